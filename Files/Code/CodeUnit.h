// Code units: every piece of script code the runner can run (an object's
// event, a room's creation code, a timeline moment, a script). In this
// program every unit runs a natively compiled function; ExecuteIt is the one
// entry that runs a unit. Also the objects compiled code makes directly:
// plain structs, locals objects and the static objects behind constructors.
#pragma once

#include <cstdint>

#include "Files/Code/CompiledCode.h"
#include "Files/Code/RValue.h"

class QJObjectBase;
class CInstance;
class VMBuffer;

enum : uint32_t {
  CODE_KIND_CODE = 1,
  CODE_KIND_CODE_FLAGGED = 2,
  CODE_KIND_CONSTANT = 3,
};

class CCode {
 public:
  CCode(int codeIndex, bool flag);
  virtual ~CCode();
  CCode(const CCode&) = delete;
  CCode& operator=(const CCode&) = delete;

  const char* GetText() const { return m_text; }
  QJObjectBase* GetStatic();

  CCode* m_pNext = nullptr;
  uint32_t m_kind = CODE_KIND_CODE;
  uint8_t m_ready = 0;
  const char* m_text = "";
  int64_t m_interpreterState[7] = {};
  RValue m_constant;
  VMBuffer* m_pVM = nullptr;           // bytecode (interpreter)
  VMBuffer* m_pVMDebugInfo = nullptr;  // its debug records
  const char* m_text2 = "";
  const char* m_pName = nullptr;
  uint32_t m_index = 0;
  QJCompiledFunction* m_pCompiledEntry = nullptr;
  bool m_notListed = false;
  uint32_t m_scriptFlagOrOffset = 0;  // 1: a script function (result and arguments)
  int32_t m_localsCount = 0;
  int32_t m_argumentCount = 0;
  uint32_t m_flags = 0;  // bit 31: a constructor
  QJObjectBase* m_pStatic = nullptr;
};

// Natively compiled scripts (always set in this program).
extern bool g_fQJC;
extern CCode* g_pFirstCode;
extern int g_TotalCodeBlocks;
extern bool Code_Error_Occured;

int Code_CreateEntry(int codeIndex, bool flag);
CCode* Code_GetEntry(int position);
// Deletes every unit of the code table and empties it.
void Code_FreeEntries();

// The compiled event function a unit runs as (self and other only, no result
// or arguments), or null when it runs otherwise: a script function, a
// constant, or no compiled function. ExecuteIt runs it as
// `Code_Error_Occured = false; function(self, other);`.
inline PFUNC_QJC_EVENT Code_EventFunction(const CCode* unit) {
  if (unit->m_kind != CODE_KIND_CODE && unit->m_kind != CODE_KIND_CODE_FLAGGED) return nullptr;
  if (unit->m_pCompiledEntry == nullptr || unit->m_scriptFlagOrOffset == 1) return nullptr;
  return reinterpret_cast<PFUNC_QJC_EVENT>(reinterpret_cast<void*>(unit->m_pCompiledEntry->function));
}

bool ExecuteIt(CInstance* self, CInstance* other, CCode* unit, RValue* result, int argumentBase = 0);
bool Code_Execute(CInstance* self, CInstance* other, CCode* unit, RValue* result, int argumentBase = 0);
bool Code_Execute_Special(CInstance* self, CInstance* other, CCode* unit, RValue* result,
                          int argumentBase = 0);
// Whether arguments are relative; every event run saves, clears and restores
// it, so the accessors are inline.
extern bool g_CodeArgumentRelative;
inline void Code_Main_SET_Argument_Relative(int n) { g_CodeArgumentRelative = n == 1; }
inline bool Code_Main_GET_Argument_Relative() { return g_CodeArgumentRelative; }
void FINALIZE_Code_Main();

// value becomes a struct value holding a new plain struct (old contents are
// not looked at: the value must hold nothing counted).
void QJSetInstance(RValue* value);
QJObjectBase* QJAllocLocalStackNew(int count);
QJObjectBase* Code_CreateStatic();
QJObjectBase* QJKZL_GetStaticObject(int functionId);
QJObjectBase* QJKZL_GetStaticObject(QJObjectBase* object);
void QJKZL_SetStaticObject(QJObjectBase* object, QJObjectBase* staticObject);
void QJKZL_PrepareInheritanceCall();
void QJKZL_SetObjectConstructorName(QJObjectBase* object, const char* name);
extern int g_QJCConstructorCalledFromNew;
// Forgets the static-object map (tests that rebuild the script table).
void Code_ResetStaticObjects();
