// The script table: one CScript per record of the script chunk, addressed by
// script index (script id 100000 + index), each bound to its compiled
// function (or to a bytecode unit when scripts are not natively compiled).
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Code/CompiledCode.h"

class QJObjectBase;
class CCode;
class CInstance;
struct RValue;
struct NameKey;

class CScript {
 public:
  CScript() = default;
  virtual ~CScript();
  CScript(const CScript&) = delete;
  CScript& operator=(const CScript&) = delete;

  // Name and code index of a script record (word 0: name offset, word 1:
  // code index). False when the name lies outside the game file.
  bool LoadFromChunk(const uint8_t* record, uint8_t* base);
  // Binds the script to its compiled function or bytecode unit.
  bool Compile();
  // The bytecode unit; none when natively compiled.
  CCode* GetCode() const { return m_pCode; }
  bool IsConstructor() const { return (m_codeIndex & 0x80000000u) != 0; }

  CCode* m_pCode = nullptr;  // owned
  QJCompiledFunction* m_pCompiledEntry = nullptr;
  QJObjectBase* m_pStaticObject = nullptr;
  uint32_t m_codeIndex = 0;  // bit 31: the script is a constructor
  const char* m_name = nullptr;
  int32_t m_value = 0;
};

constexpr int SCRIPT_ID_BASE = 100000;

// The global initialisation list of the game data file ("GLOB"): code
// indexes, a view into the file.
extern int32_t g_numGlobalScripts;
extern const uint8_t* g_pGlobalScripts;
bool GlobalScripts_Load(uint8_t* chunk, uint32_t length, uint8_t* base);
// No global initialisation list (before a file is loaded, and after a refused one).
void GlobalScripts_Reset();

// The global initialisation units made by Script_Prepare.
extern CCode** g_ppGlobalScripts;
extern int32_t g_nGlobalScriptUnits;

void Script_Init();
bool Script_Load(uint8_t* chunk, uint32_t length, uint8_t* base);
bool Script_Prepare();
void Script_Free();
void FINALIZE_Script_Main();

int Script_Number();
CScript* Script_Data(int index);
bool Script_Exists(int id);
int Script_Find(const char* name);
int Script_Find_Id(const char* name);
int Script_Find_Id(const NameKey& key);
const char* Script_Name(int index);
const char* Script_Id_Name(int id);
void Script_List(std::vector<int32_t>& list);
CScript* Script_FindCompileIndex(int codeIndex);
CScript* Script_FindCallQJC(PFUNC_QJC function);

// Runs a script (id 100000 + index) or a built-in (its registry index) with
// the arguments; false for any other id or an empty script entry.
bool Script_Perform(int id, CInstance* self, CInstance* other, int argumentCount, RValue* result,
                    RValue* arguments);
// The same with the arguments taken from a list of values (none: no arguments).
bool Script_Perform(int id, CInstance* self, CInstance* other, RValue* result,
                    std::vector<RValue>* arguments);

// Test seams: append a script bound to a compiled entry (its code index is
// its position), and empty the table.
int Script_StubAdd(QJCompiledFunction* entry, bool constructor);
void Script_StubClear();

// Registers the chunk loaders of this module (called by Script_Init).
void Script_RegisterChunkLoaders();
