// The attribute converter as the game calls it while effects switch on and
// off: 10^6 calls of csv_data_to_tipo_de_atributo through its global name,
// round the 27 attribute texts, against the same look-ups of the same texts
// in a std::unordered_map<std::string, int64_t>. Aim: at most 5x.
//
// Medians of runs on the shared 8-core machine (load 11-20): 7.3x when the
// converter ran strcmp down the member list and CallGlobal put the argument
// pointers in a std::vector; 3.6x comparing lengths first (std::string_view
// members); 2.6x with the pointers passed in place as well.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Runner/Startup.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/system/CodeValues.h"
#include "tools/gamemanifest/AttributeTexts.h"

RValue& kzl_GlobalScript_scr_planilha_conteudo_conexao(CInstance*, CInstance*, RValue&, int, RValue**);

namespace {

constexpr int kCalls = 1000000;

// The attribute texts, each at the position of its number.
const auto& kTexts = manifest::kAttributeTexts;
constexpr int kTextCount = int(std::size(kTexts));

CInstance* Global() { return AsInstance(g_pGlobal); }

// The runtime, with the converters bound to their global names.
void Start() {
  static const bool started = [] {
    MemoryManager::Init();
    InitKZLFunctions();
    Variable_CreateGlobalObject(nullptr);
    QJRValue ignored;
    kzl_GlobalScript_scr_planilha_conteudo_conexao(Global(), Global(), ignored, 0, nullptr);
    return true;
  }();
  (void)started;
}

void MapBaseline(benchmark::State& state) {
  std::unordered_map<std::string, int64_t> members;
  for (int i = 0; i < kTextCount; ++i) members.emplace(kTexts[i], i);
  std::vector<std::string> texts(std::begin(kTexts), std::end(kTexts));
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      const auto it = members.find(texts[i % kTextCount]);
      int64_t member = it != members.end() ? it->second : -1;
      benchmark::DoNotOptimize(member);
    }
  }
}

void Converter(benchmark::State& state) {
  Start();
  QJMemberName converter("csv_data_to_tipo_de_atributo");
  std::vector<QJRValue> texts(std::begin(kTexts), std::end(kTexts));
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      const QJRValue member = game_code::CallGlobal(Global(), Global(), converter, {&texts[i % kTextCount]});
      benchmark::DoNotOptimize(member.v64);
    }
  }
}

}  // namespace

BENCHMARK(MapBaseline)->Name("atributo_1e6/baseline")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
BENCHMARK(Converter)
    ->Name("atributo_1e6/csv_data_to_tipo_de_atributo")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.2);
