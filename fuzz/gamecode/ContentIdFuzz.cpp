// The content getters' id conversion over arbitrary values (texts, numbers,
// arrays, undefined): a plain getter on a table of 13 rows either answers the
// cell of a row in range or raises a script error, never reads outside.
#include <cstdlib>

#include "Files/Runner/Startup.h"
#include "Files/Variable/GlobalVariables.h"
#include "fuzz/function/BuiltinFuzzInput.h"
#include "game/code/content/ContentTables.h"

namespace {

constexpr int kRows = 13;
game_code::ContentTable s_table("conteudo_fuzz");

RValue& GetRow(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("GetRow", 1);
  return game_code::ContentGetPlain(s_table, 0, self, other, result, argc, args);
}

bool Setup() {
  EnsureTestObjectContainer();
  InitKZLFunctions();
  Variable_CreateGlobalObject(nullptr);
  // The table hangs off the global object, which the sweeps below keep.
  GC_AddDynamicRootSource([]() -> QJObjectBase* { return g_pGlobal; });
  QJRValue rows;
  for (int i = 0; i < kRows; ++i) {
    QJRValue row;
    QJArraySet(row, 0, QJRValue(i));
    QJArraySet(rows, i, row);
  }
  QJMemberSet(g_pGlobal, s_table.Global().Id(), rows);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  if (!ready) return 0;
  {
    Input input(data, size);
    QJRValue id = Argument(input, 0);
    RValue* args[] = {&id};
    try {
      QJRValue result;
      GetRow(nullptr, nullptr, result, 1, args);
      if (result.Kind() != VALUE_INT32 && result.Kind() != VALUE_REAL) std::abort();
      const double row = result.asReal();
      if (row < 0 || row >= kRows) std::abort();
    } catch (const QJKZLException&) {
    }
  }
  // Once the id is gone: the error a bad id raised is a struct, and without
  // a collection every input would leave one behind.
  SweepUnreachableForTest();
  return 0;
}
