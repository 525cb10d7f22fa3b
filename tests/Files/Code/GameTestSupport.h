// A small test "game": built-ins registered in order, compiled scripts in
// the script table, and a fresh registry, script table and method cache per
// test.
#pragma once

#include <vector>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/MethodValues.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Script/Script.h"
#include "tests/Files/Code/ObjectTestSupport.h"

class GameTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    ResetGame();
  }
  void TearDown() override {
    ResetGame();
    g_strictMethodOther = true;  // its start value
    g_QJCConstructorCalledFromNew = 0;
    ObjectTest::TearDown();
  }
  static void ResetGame() {
    Code_FreeEntries();
    QJC_StubSetFunctionTable(nullptr, 0);
    FINALIZE_Code_Function();
    Script_StubClear();
    QJKZL_ResetScriptTable();
    Code_ResetStaticObjects();
    F_Method_ClearCache();
  }
  // Adds a compiled script; answers its script id.
  int AddScript(QJCompiledFunction* entry, bool constructor = false) {
    return FUNCTION_ID_SCRIPT_BASE + Script_StubAdd(entry, constructor);
  }
};
