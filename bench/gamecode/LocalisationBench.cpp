// txt, the localised text of an id in the current language, as draw events
// call it every frame: 100k look-ups over a table of 2k ids in the five
// languages (20k in each language, the ids in turn), against the same two
// look-ups (language, then id) in nested std::unordered_map and in nested
// absl::flat_hash_map holding the same texts. Each look-up hands out the
// text: txt as a value sharing the table's string, the baselines as a
// reference to theirs.
//
// Not within its aim of 3x: 3.73, 3.74, 3.81x against std::unordered_map
// (median 3.74x) and 5.13, 4.89, 5.20x against absl (median 5.13x) in three
// runs pinned to one core (taskset -c 6, bench lock); txt 8.4-9.4 ms against
// 2.2-2.5 ms. Before string keys kept their hash in their record and the
// compiled ds_map_find_value read without copying its arguments: 5.37, 5.49,
// 5.20x (5.37x) and 7.12, 7.91, 7.30x (7.30x), txt 12.1-13.0 ms. Then a map
// entry moved into its chain node's block, a copied string's text into its
// record's block, and txt reads its two globals in place; run alternately
// with main's program: main 3.89, 3.81, 4.16x (median 3.89x; txt 9.9-11.2
// ms) and absl 5.95, 5.80, 5.57x (5.80x); this 3.59, 3.78, 3.80x (median
// 3.78x; txt 9.5-10.2 ms) and absl 5.56, 5.20, 5.22x (5.22x). A small step:
// the entry's load was one of four, and the loads left still miss.
// What is left (perf, dwarf call graphs, release; shares of txt) is mostly
// memory latency along the map's chain, now three dependent loads where the
// baseline has two: the first-node index slot, the node with its entry, the
// stored key's record with its text (CDS_Map::FindNode 30 %, about a quarter
// of it the slot's load and two fifths the node's; the key compare, strcmp
// and StringAgainstString, 25 %); the built-in call and the quick form about
// 15 %, the structures' lock 8 %, the two global reads 6 %. Going further
// needs the stored key's text reachable without the record (the slot or the
// node carrying a short key's bytes, or the key's record address beside the
// node so both loads start together), keeping the chains' order.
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
