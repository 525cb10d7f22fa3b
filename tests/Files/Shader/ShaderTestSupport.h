// Shader records for the front end's tests: a compiler that fails or
// succeeds without a device, and the chunk written by the game-data writer
// made the loaded image.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/MemoryManager.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Shader/ShaderTable.h"
#include "tools/gamedata/ShaderWriter.h"

// Compiles every record whose desktop vertex text is "ok"; the others fail,
// those whose text is "log" with a compiler text.
inline bool FakeCompile(Shader* shader) {
  const char* vertex = shader->sources[2];
  if (vertex != nullptr && std::string(vertex) == "ok") {
    shader->programIndex = -1;  // no device: the lookups answer -1
    return true;
  }
  if (vertex != nullptr && std::string(vertex) == "log") {
    static const char kLog[] = "0:1(1): error: syntax error";
    shader->errorText = static_cast<char*>(QJ_MEM_ALLOC(sizeof kLog));
    std::memcpy(shader->errorText, kLog, sizeof kLog);
  }
  shader->programIndex = -1;
  return false;
}

class WrittenShaders {
 public:
  // Writes the chunk as the file's first and makes the file the image.
  void Write(const gamedata::ShaderListSpec& spec) {
    gamedata::GameDataWriter writer;
    gamedata::WriteShaders(writer, spec);
    m_image = writer.Finish();
    Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
  }
  uint8_t* Chunk() { return m_image.data() + 16; }
  uint32_t Length() const { return ReadU32LE(m_image.data() + 12); }
  ChunkResult Load() { return FindChunkLoader(ChunkTag("SHDR"))(Chunk(), Length(), m_image.data()); }
  std::vector<uint8_t>& Image() { return m_image; }

 private:
  std::vector<uint8_t> m_image;
};
