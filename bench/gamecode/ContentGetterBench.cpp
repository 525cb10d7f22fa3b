// A content getter called with string ids, as the game calls them while it
// builds cards, against the same work done by hand: string_digits and real
// through the registry, then the two array reads. The getter adds only its
// frame and the read of the table's global.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Runner/Startup.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/content/ContentTables.h"

namespace {

constexpr int kRows = 100;
constexpr int kCalls = 1000000;

game_code::ContentTable s_table("conteudo_bench");

RValue& GetNome(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("GetNome", 1);
  return game_code::ContentGetPlain(s_table, 1, self, other, result, argc, args);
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

}  // namespace

BENCHMARK(ByHandBaseline)->Name("getter_1e6/baseline")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
BENCHMARK(Getter)->Name("getter_1e6/content_get_plain")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
