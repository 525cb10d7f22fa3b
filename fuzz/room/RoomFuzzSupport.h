// What the room fuzz targets share: compiled functions for the first code
// indices (so that records naming them load) and the clean-up after each input.
#pragma once

#include <cstring>
#include <vector>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/Console.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Code/ScriptError.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/RoomList.h"
#include "Files/Script/CodeBinding.h"

namespace room_fuzz {

inline void NoCode(CInstance*, CInstance*) {}

inline void Begin() {
  static QJCompiledFunction table[64];
  for (auto& entry : table)
    entry = {"kzl_RoomCC_fuzz", reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(&NoCode)), nullptr};
  g_fInhibitDefaultOutput = true;
  g_fSuppressErrors = true;
  QJC_StubSetFunctionTable(table, 64);
  CLayerManager::Init();
}

// Makes the input the game image and loads its ROOM chunk: the first chunk
// of a file starting "FORM" (as the seeds, written by the game-data writer,
// are), else the whole file. The last byte picks the file version.
inline bool LoadRoomChunkInput(std::vector<uint8_t>& image) {
  const size_t size = image.size();
  Wad_SetImage(image.data(), uint32_t(size));
  g_wadVersion = image[size - 1] % 16;
  uint8_t* chunk = image.data();
  uint32_t length = uint32_t(size);
  if (size >= 16 && std::memcmp(image.data(), "FORM", 4) == 0 && ReadU32LE(image.data() + 12) <= size - 16) {
    chunk += 16;
    length = ReadU32LE(image.data() + 12);
  }
  Room_Init();
  return Room_Load(chunk, length, image.data());
}

inline void End() {
  Room_Free();
  ClearChunkLoaders();
  Code_FreeEntries();
  CodeBinding_Reset();
  CameraManager_Reset();
  g_DoneFirstRoomCreation = false;
  CLayerManager::m_LayerIDWatermark = CLayerManager::m_CurrentLayerID = CLayerManager::m_CurrentElementID = 0;
  Wad_SetImage(nullptr, 0);
}

}  // namespace room_fuzz
