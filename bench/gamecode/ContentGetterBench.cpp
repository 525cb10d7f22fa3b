// A content getter called with string ids, as the game calls them while it
// builds cards, against the same work done by hand: string_digits and real
// through the registry, then the two array reads. The getter adds only its
// frame and the read of the table's global. The class getter likewise
// against its steps by hand: the id, a new array, array_concat of the four
// class lists and array_remove of each of the three placeholders.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Runner/Startup.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/content/ContentTables.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/Utilitarios.h"

namespace {

constexpr int kRows = 100;
constexpr int kCalls = 1000000;

game_code::ContentTable s_table("conteudo_bench");

RValue& GetNome(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("GetNome", 1);
  return game_code::ContentGetPlain(s_table, 1, self, other, result, argc, args);
}

// A class getter: the rarity in column 3, the four class lists in 4 to 7.
RValue& GetClass(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("GetClass", 1);
  return game_code::ContentGetClasses(s_table, {3, {4, 5, 6, 7}}, self, other, result, argc, args);
}

QJRValue List(std::initializer_list<const char*> items) {
  QJRValue list;
  int i = 0;
  for (const char* item : items) QJArraySet(list, i++, QJRValue(item));
  return list;
}

// The runtime and a table of kRows rows of three cells in its global.
const QJRValue& Table() {
  static const QJRValue table = [] {
    MemoryManager::Init();
    InitKZLFunctions();
    Variable_CreateGlobalObject(nullptr);
    QJRValue rows;
    for (int i = 0; i < kRows; ++i) {
      QJRValue row;
      QJArraySet(row, 0, QJRValue(("AR" + std::to_string(1000 + i).substr(1)).c_str()));
      QJArraySet(row, 1, QJRValue(("nome " + std::to_string(i)).c_str()));
      QJArraySet(row, 2, QJRValue(i * 1.5));
      QJArraySet(row, 3, QJRValue("Raro"));
      QJArraySet(row, 4, List({"Ferro", "-"}));
      QJArraySet(row, 5, List({"Terra", ""}));
      QJArraySet(row, 6, List({"NÃO SE APLICA"}));
      QJArraySet(row, 7, List({"Humano", "Ferro"}));
      QJArraySet(rows, i, row);
    }
    QJMemberSet(g_pGlobal, s_table.Global().Id(), rows);
    return rows;
  }();
  return table;
}

std::vector<QJRValue> Ids() {
  std::vector<QJRValue> ids;
  for (int i = 0; i < kRows; ++i) ids.emplace_back(("AR" + std::to_string(1000 + i).substr(1)).c_str());
  return ids;
}

void ByHandBaseline(benchmark::State& state) {
  const QJRValue& table = Table();
  std::vector<QJRValue> ids = Ids();
  QJBuiltin digits("string_digits");
  QJBuiltin real("real");
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      QJRValue number;
      QJRValue index;
      digits.Call(nullptr, nullptr, number, {&ids[i % kRows]});
      real.Call(nullptr, nullptr, index, {&number});
      const QJRValue row(table[index.asInt32()]);
      QJRValue cell(row[1]);
      benchmark::DoNotOptimize(cell.pRefString);
    }
  }
}

void Getter(benchmark::State& state) {
  Table();
  std::vector<QJRValue> ids = Ids();
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      QJRValue result;
      RValue* args[] = {&ids[i % kRows]};
      GetNome(nullptr, nullptr, result, 1, args);
      benchmark::DoNotOptimize(result.pRefString);
    }
  }
}

void ClassesByHandBaseline(benchmark::State& state) {
  const QJRValue& table = Table();
  std::vector<QJRValue> ids = Ids();
  QJBuiltin digits("string_digits");
  QJBuiltin real("real");
  QJBuiltin create("array_create");
  QJBuiltin concat("array_concat");
  QJRValue zero(0.0);
  QJRValue placeholders[] = {QJRValue("NÃO SE APLICA"), QJRValue("-"), QJRValue("")};
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      QJRValue number;
      QJRValue index;
      digits.Call(nullptr, nullptr, number, {&ids[i % kRows]});
      real.Call(nullptr, nullptr, index, {&number});
      const QJRValue row(table[index.asInt32()]);
      QJRValue lists[] = {QJRValue(row[4]), QJRValue(row[5]), QJRValue(row[6]), QJRValue(row[7])};
      QJRValue empty;
      create.Call(nullptr, nullptr, empty, {&zero});
      QJRValue classes;
      concat.Call(nullptr, nullptr, classes, {&empty, &lists[0], &lists[1], &lists[2], &lists[3]});
      for (QJRValue& placeholder : placeholders) {
        QJRValue ignored;
        RValue* removeArgs[] = {&classes, &placeholder};
        kzl_Script_array_remove(nullptr, nullptr, ignored, 2, removeArgs);
      }
      benchmark::DoNotOptimize(classes.pRefArray);
    }
  }
}

void ClassGetter(benchmark::State& state) {
  Table();
  std::vector<QJRValue> ids = Ids();
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      QJRValue result;
      RValue* args[] = {&ids[i % kRows]};
      GetClass(nullptr, nullptr, result, 1, args);
      benchmark::DoNotOptimize(result.pRefArray);
    }
  }
}

}  // namespace

BENCHMARK(ByHandBaseline)->Name("getter_1e6/baseline")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
BENCHMARK(Getter)->Name("getter_1e6/content_get_plain")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
BENCHMARK(ClassesByHandBaseline)
    ->Name("class_getter_1e6/baseline")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.2);
BENCHMARK(ClassGetter)
    ->Name("class_getter_1e6/content_get_classes")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.2);
