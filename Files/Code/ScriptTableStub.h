// The script table: scripts by index (script id 100000 + index), their
// compiled functions and static objects.
#pragma once

#include <cstdint>

#include "Files/Code/CompiledCode.h"

class QJObjectBase;
class CCode;

class CScript {
 public:
  CCode* m_pCode = nullptr;
  QJCompiledFunction* m_pCompiledEntry = nullptr;
  QJObjectBase* m_pStaticObject = nullptr;
  uint32_t m_codeIndex = 0;  // bit 31: the script is a constructor
  const char* m_name = nullptr;
  int32_t m_value = 0;

  bool IsConstructor() const { return (m_codeIndex & 0x80000000u) != 0; }
};

int Script_Number();
CScript* Script_Data(int index);
bool Script_Exists(int id);
int Script_Find(const char* name);
CScript* Script_FindCallQJC(PFUNC_QJC function);
CScript* Script_FindCompileIndex(int codeIndex);

// Test and start-up seam until the script chunk loader exists: appends a
// script bound to a compiled entry and returns its index.
int Script_StubAdd(QJCompiledFunction* entry, bool constructor);
void Script_StubClear();

// The compiled-function table of the hand-over record.
int QJC_FunctionCount();
QJCompiledFunction* QJC_FunctionEntry(int index);
void QJC_StubSetFunctionTable(QJCompiledFunction* table, int count);
