// The runtime the game-code fuzz targets call scripts in: the built-ins and
// the global object, without a game; scripts run with the global object as
// self, and a script error is an answer, not a fault.
#pragma once

#include <initializer_list>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptException.h"
#include "Files/Runner/Startup.h"
#include "Files/Variable/GlobalVariables.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace fuzz_world {

inline void StartRuntime() {
  EnsureTestObjectContainer();
  InitKZLFunctions();
  Variable_CreateGlobalObject(nullptr);
  GC_AddDynamicRootSource([]() -> QJObjectBase* { return g_pGlobal; });
}

inline CInstance* Global() { return AsInstance(g_pGlobal); }

// The script's answer; undefined after a script error.
inline QJRValue Run(PFUNC_QJC script, std::initializer_list<QJRValue> arguments) {
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  for (QJRValue& value : values) pointers.push_back(&value);
  QJRValue result;
  try {
    script(Global(), Global(), result, int(pointers.size()), pointers.data());
  } catch (const QJKZLException&) {
  }
  return result;
}

}  // namespace fuzz_world
