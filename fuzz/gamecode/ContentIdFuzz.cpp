// The content getters over arbitrary values. First the id conversion: a
// plain getter on a table of 13 rows either answers the cell of a row in
// range or raises a script error, never reads outside. Then every getter
// kind through its descriptor, on a table the input makes: short rows, rows
// that are no array, cells of every kind (texts, numbers, lists, undefined)
// read as ids and as cells. Only the runtime's script errors may come out.
#include <cstdlib>

#include "Files/Runner/Startup.h"
#include "Files/Variable/GlobalVariables.h"
#include "fuzz/function/BuiltinFuzzInput.h"
#include "game/code/content/ContentGetterList.h"
#include "game/code/system/CodeValues.h"

namespace {

constexpr int kRows = 13;
game_code::ContentTable s_table("conteudo_fuzz");
game_code::ContentTable s_madeTable("conteudo_fuzz_feita");
QJMemberName s_lookupName("fuzz_get_funcao");

RValue& GetRow(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("GetRow", 1);
  return game_code::ContentGetPlain(s_table, 0, self, other, result, argc, args);
}

// A family's lookup: it answers the name it was given, whatever it is.
RValue& EchoLookup(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  return game_code::Return(result, QJArgument(argc, args, 0));
}

bool Setup() {
  EnsureTestObjectContainer();
  InitKZLFunctions();
  Variable_CreateGlobalObject(nullptr);
  // The tables hang off the global object, which the sweeps below keep.
  GC_AddDynamicRootSource([]() -> QJObjectBase* { return g_pGlobal; });
  QJRValue rows;
  for (int i = 0; i < kRows; ++i) {
    QJRValue row;
    QJArraySet(row, 0, QJRValue(i));
    QJArraySet(rows, i, row);
  }
  QJMemberSet(g_pGlobal, s_table.Global().Id(), rows);
  game_code::BindGlobalFunction(AsInstance(g_pGlobal), s_lookupName, EchoLookup);
  return true;
}

void ReadRowById(Input& input) {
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

// Up to 5 rows of up to 7 cells; a row may be any value instead, a cell a
// list of values (what class columns hold).
QJRValue MadeTable(Input& input) {
  QJRValue rows;
  const int count = input.Byte() % 6;
  for (int r = 0; r < count; ++r) {
    if (input.Byte() % 5 == 0) {
      QJArraySet(rows, r, Argument(input, 0));
      continue;
    }
    QJRValue row;
    const int cells = input.Byte() % 8;
    for (int c = 0; c < cells; ++c) {
      if (input.Byte() % 3 != 0) {
        QJArraySet(row, c, Argument(input, 0));
        continue;
      }
      QJRValue list;
      const int items = input.Byte() % 4;
      for (int i = 0; i < items; ++i) QJArraySet(list, i, Argument(input, 1));
      QJArraySet(row, c, list);
    }
    QJArraySet(rows, r, row);
  }
  return rows;
}

// Any kind of the lists on a column from -1 to 7, or the class getter on
// five such columns.
void RunMadeGetter(Input& input, QJRValue& result, int argc, RValue** args) {
  CInstance* global = AsInstance(g_pGlobal);
  const int kind = input.Byte() % 8;
  const int column = input.Byte() % 9 - 1;
  if (kind == 7) {
    game_code::ContentClassColumns classes{column, {}};
    for (int& list : classes.lists) list = input.Byte() % 8;
    game_code::ContentGetClasses(s_madeTable, classes, global, global, result, argc, args);
    if (result.Kind() != VALUE_ARRAY) std::abort();
    return;
  }
  const game_code::ContentGetter getter{"fuzz_get", column, static_cast<game_code::ContentGetterKind>(kind)};
  game_code::RunContentGetter(s_madeTable, &s_lookupName, getter, global, global, result, argc, args);
}

void ReadMadeTable(Input& input) {
  QJMemberSet(g_pGlobal, s_madeTable.Global().Id(), MadeTable(input));
  QJRValue id = Argument(input, 0);
  QJRValue flag = Argument(input, 0);
  RValue* args[] = {&id, &flag};
  try {
    QJRValue result;
    RunMadeGetter(input, result, 1 + input.Byte() % 2, args);
  } catch (const QJKZLException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  if (!ready) return 0;
  {
    Input input(data, size);
    ReadRowById(input);
    ReadMadeTable(input);
  }
  // Once the values are gone: the error a bad id raised is a struct, and
  // without a collection every input would leave one behind.
  SweepUnreachableForTest();
  return 0;
}
