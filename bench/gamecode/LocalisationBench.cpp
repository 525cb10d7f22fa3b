// txt, the localised text of an id in the current language, as draw events
// call it every frame: 100k look-ups over a table of 2k ids in the five
// languages (20k in each language, the ids in turn), against the same two
// look-ups (language, then id) in nested std::unordered_map and in nested
// absl::flat_hash_map holding the same texts. Each look-up hands out the
// text: txt as a value sharing the table's string, the baselines as a
// reference to theirs.
//
// Not within its aim of 3x: 3.88, 4.99, 4.66x against std::unordered_map
// (median 4.66x) and 7.03, 7.65, 8.29x against absl (median 7.65x) in three
// runs pinned to one core (taskset -c 6, bench lock). Half the time is the
// ds_map look-up itself (perf, release): the key's CRC worked out at every
// look-up (14 %), the bucket chain (13 %) and its string compares (20 %);
// the built-in call 6 % and the variable reads 6 %. It takes string keys
// that carry their hash.
#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/Collector.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/IO/LoadSave.h"
#include "Files/Runner/Startup.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/presentation/LocalisationRules.h"
#include "game/code/presentation/Presentation.h"

RValue& kzl_GlobalScript_scr_localizacao(CInstance*, CInstance*, RValue&, int, RValue**);

namespace {

namespace fs = std::filesystem;

constexpr int kIds = 2000;
constexpr int kLookUps = 100000;
constexpr int kPerLanguage = kLookUps / 5;

std::string Id(int i) { return "TXT_" + std::to_string(100000 + i).substr(1); }
std::string TextOf(const char* language, int i) {
  return std::string("Texto ") + language + " número " + std::to_string(i);
}

// The runtime with the table loaded from a "strings.array" of its own.
void StartGame() {
  static const bool started = [] {
    MemoryManager::Init();
    InitKZLFunctions();
    Variable_CreateGlobalObject(nullptr);
    GC_AddDynamicRootSource([]() -> QJObjectBase* { return g_pGlobal; });
    const fs::path folder = fs::temp_directory_path() / ("bench_txt_" + std::to_string(::getpid()));
    fs::create_directories(folder / "save");
    std::ofstream table(folder / game_code::kStringsTableFile);
    table << "[[\"ID\"";
    for (const char* code : game_code::kLanguageCodes) table << ",\"" << code << "\"";
    table << "]";
    for (int i = 0; i < kIds; ++i) {
      table << ",[\"" << Id(i) << "\"";
      for (const char* code : game_code::kLanguageCodes) table << ",\"" << TextOf(code, i) << "\"";
      table << "]";
    }
    table << "]";
    table.close();
    LoadSave::SetBundleDirectory(folder.string());
    LoadSave::SetSaveDirectory((folder / "save").string());
    CInstance* global = AsInstance(g_pGlobal);
    QJRValue ignored;
    kzl_GlobalScript_scr_localizacao(global, global, ignored, 0, nullptr);
    fs::remove_all(folder);
    return true;
  }();
  (void)started;
}

template <typename Map>
void NestedBaseline(benchmark::State& state) {
  Map table;
  for (const char* code : game_code::kLanguageCodes)
    for (int i = 0; i < kIds; ++i) table[code][Id(i)] = TextOf(code, i);
  std::vector<std::string> ids, languages(game_code::kLanguageCodes.begin(), game_code::kLanguageCodes.end());
  for (int i = 0; i < kIds; ++i) ids.push_back(Id(i));
  for (auto _ : state) {
    for (const std::string& language : languages) {
      for (int i = 0; i < kPerLanguage; ++i) {
        const std::string& text = table.find(language)->second.find(ids[i % kIds])->second;
        benchmark::DoNotOptimize(text.data());
      }
    }
  }
}
using StdTable = std::unordered_map<std::string, std::unordered_map<std::string, std::string>>;
using FlatTable = absl::flat_hash_map<std::string, absl::flat_hash_map<std::string, std::string>>;

void Txt(benchmark::State& state) {
  StartGame();
  std::vector<QJRValue> ids, languages;
  for (int i = 0; i < kIds; ++i) ids.emplace_back(Id(i).c_str());
  for (const char* code : game_code::kLanguageCodes) languages.emplace_back(code);
  CInstance* global = AsInstance(g_pGlobal);
  for (auto _ : state) {
    for (QJRValue& language : languages) {
      RValue* choose[] = {&language};
      QJRValue ignored;
      kzl_Script_localizacao_set_idioma(global, global, ignored, 1, choose);
      for (int i = 0; i < kPerLanguage; ++i) {
        QJRValue text;
        RValue* args[] = {&ids[i % kIds]};
        kzl_Script_txt(global, global, text, 1, args);
        benchmark::DoNotOptimize(text.pRefString);
      }
    }
  }
}

}  // namespace

BENCHMARK(NestedBaseline<StdTable>)
    ->Name("txt_1e5/baseline")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.2);
BENCHMARK(Txt)->Name("txt_1e5/txt")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
BENCHMARK(NestedBaseline<FlatTable>)
    ->Name("txt_1e5_flat/baseline")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.2);
BENCHMARK(Txt)->Name("txt_1e5_flat/txt")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
