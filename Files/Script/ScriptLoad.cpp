// Reading the script chunk into the script table.
#include "Files/Base/Console.h"
#include "Files/Code/CodeUnit.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Script/Script.h"
#include "Files/Script/ScriptTableInternal.h"

// Fills the script table from a chunk that holds a count word and then that many record offsets.
// Script_Load empties the table, sizes the two parallel vectors and lets each CScript read its own
// eight-byte record, a name offset followed by a code index. A failure on the way empties the
// table again, so a load leaves either the whole list or nothing.
bool CScript::LoadFromChunk(const uint8_t* record, uint8_t*) {
  delete m_pCode;
  m_pCode = nullptr;
  m_pCompiledEntry = nullptr;
  m_pStaticObject = nullptr;
  m_value = 0;
  m_codeIndex = ReadU32LE(record + 4);
  return Wad_Text(ReadU32LE(record), m_name);
}

void Script_Init() {
  if (!g_Script_Main.empty())
    dbg_csol->Output("Script_Init called with Script_Main_number %d\n", Script_Number());
  Script_EmptyTable();
  Script_RegisterChunkLoaders();
}

bool Script_Load(uint8_t* chunk, uint32_t length, uint8_t* base) {
  Script_EmptyTable();
  uint32_t count;
  // The count takes one of the chunk's words itself, so 16 bytes hold at most 3 entries. The
  // 64-bit sum keeps a count of 0xFFFFFFFF from wrapping to 0.
  if (!Chunk_Word(chunk, length, 0, count) || uint64_t(count) + 1 > length / 4) {
    dbg_csol->Output("Error on load\nScript list runs past its chunk\n");
    return false;
  }
  g_Script_Main.assign(count, nullptr);
  g_Script_Main_names.assign(count, nullptr);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* record;
    if (!Wad_Pointer(ReadU32LE(chunk + 4 + 4 * size_t(i)), 8, record)) {
      dbg_csol->Output("Error on load\nScript record %u lies outside the game file\n", i);
      Script_EmptyTable();
      return false;
    }
    // The slot stays null, so the scripts after it keep their indexes.
    if (record == nullptr) continue;
    auto* script = new CScript();
    // Stored before it is read, so that Script_EmptyTable deletes it too when the read fails.
    g_Script_Main[i] = script;
    if (!script->LoadFromChunk(record, base)) {
      dbg_csol->Output("Error on load\nName of script %u lies outside the game file\n", i);
      Script_EmptyTable();
      return false;
    }
    g_Script_Main_names[i] = Script_CopyName(script->m_name);
    // A script whose code no compiled function answers could never run.
    if (g_fQJC && !Code_RequireCompiled(script->m_codeIndex,
                                        script->m_name != nullptr ? script->m_name : "<unnamed script>")) {
      Script_EmptyTable();
      return false;
    }
  }
  Script_ForgetNameIndex();
  return true;
}
