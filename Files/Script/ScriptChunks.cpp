// The chunk loaders this module gives the game data reader.
#include "Files/Base/Console.h"
#include "Files/Code/CodeUnit.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Script/CodeChunks.h"
#include "Files/Script/Script.h"

int32_t g_numGlobalScripts = 0;
const uint8_t* g_pGlobalScripts = nullptr;

bool GlobalScripts_Load(uint8_t* chunk, uint32_t length, uint8_t*) {
  uint32_t count;
  if (!Chunk_CountedList(chunk, length, "Global script", count)) return false;
  g_numGlobalScripts = int32_t(count);
  g_pGlobalScripts = chunk + 4;
  return true;
}

void GlobalScripts_Reset() {
  g_numGlobalScripts = 0;
  g_pGlobalScripts = nullptr;
}

namespace {

// The variable chunk is read in the first pass; a failure there fails the
// second pass too, so that a broken file does not start.
bool VariablesRead(uint8_t*, uint32_t, uint8_t*) { return g_bVariableChunkOk; }

// The global initialisation list, refused when an entry has no compiled function.
bool GlobalScripts(uint8_t* chunk, uint32_t length, uint8_t* base) {
  if (!GlobalScripts_Load(chunk, length, base)) return false;
  if (!g_fQJC) return true;
  for (int32_t i = 0; i < g_numGlobalScripts; ++i) {
    if (!Code_RequireCompiled(ReadU32LE(g_pGlobalScripts + 4 * size_t(i)), "Global initialisation script")) {
      GlobalScripts_Reset();
      return false;
    }
  }
  return true;
}

}  // namespace

void Script_RegisterChunkLoaders() {
  RegisterChunkLoader(ChunkTag("CODE"), MalformedUnlessLoaded<Code_Patch>);
  RegisterChunkLoader(ChunkTag("FUNC"), MalformedUnlessLoaded<FUNC_Load>);
  RegisterChunkLoader(ChunkTag("VARI"), MalformedUnlessLoaded<VariablesRead>);
  RegisterChunkLoader(ChunkTag("SCPT"), MalformedUnlessLoaded<Script_Load>);
  RegisterChunkLoader(ChunkTag("GLOB"), MalformedUnlessLoaded<GlobalScripts>);
}
