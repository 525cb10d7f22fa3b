// asset_get_index over about 3,000 names of every installed kind (objects,
// sprites, paths, timelines, rooms, scripts and the built-ins): 100,000
// lookups, three in four hits spread over the kinds and one in four a miss,
// which asks every table. The floor is one warmed absl::flat_hash_map from
// every name to its (index, kind).
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/AssetLookup.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Resource/ResourceFunctions.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Path/PathMain.h"
#include "Files/Room/RoomList.h"
#include "Files/Script/Script.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/TimeLine/TimeLineTable.h"
#include "absl/container/flat_hash_map.h"

namespace {

// Compares three ways of resolving the same query list: a prebuilt hash map, a direct call to
// ResourceGetTypeIndex, and the registered built-in's handler called with script strings. All
// three draw on one Fixture, built on the first call to Assets, which fills the asset tables and
// then derives the names and queries from them. The comma expression here runs the memory
// manager's Init during static initialization, before a benchmark can build the fixture.
const bool g_memoryReady = (MemoryManager::Init(), true);

constexpr int kPerKind = 500;
constexpr int kScripts = 300;
constexpr int kLookups = 100000;

// Gives the script entries a function to point at; it hands back the result untouched.
RValue& NoScript(CInstance*, CInstance*, RValue& result, int, RValue**) { return result; }

struct Fixture {
  std::vector<std::string> names;    // every asset name
  std::vector<std::string> queries;  // kLookups names, hits and misses
  std::vector<RValue> queryValues;   // the same as script strings
  // The entries point into the strings of scriptNames, so neither vector may change once they are
  // registered.
  std::vector<QJCompiledFunction> scripts;
  std::vector<std::string> scriptNames;
  int assetGetIndex = -1;

  Fixture() {
    FINALIZE_Code_Function();
    InitResourceFunctions();
    // The index is only valid after the registration above, and is kept so the benchmark does not
    // search for it again.
    assetGetIndex = Function_FindBuiltin("asset_get_index");
    Object_Init();
    Sprite_Init();
    Path_Init();
    TimeLine_Init();
    Room_Init();
    Script_StubClear();
    // Only objects are named here; the names of the other kinds are read back from their tables
    // below.
    for (int i = 0; i < kPerKind; ++i) {
      Object_Data(Object_Add())->SetName(("obj_" + std::to_string(i)).c_str());
      Sprite_AddEmpty();
      Path_Add();
      TimeLine_Add();
      Room_Add();
    }
    scriptNames.reserve(kScripts);
    for (int i = 0; i < kScripts; ++i) scriptNames.push_back("kzl_Script_scr_" + std::to_string(i));
    // Pointers are taken only once scriptNames is complete, because growing it could move the
    // characters.
    for (const std::string& name : scriptNames) scripts.push_back({name.c_str(), NoScript, nullptr});
    // A separate loop, since a push_back on scripts could move entries whose addresses were
    // already handed over.
    for (QJCompiledFunction& entry : scripts) Script_StubAdd(&entry, false);
    for (int i = 0; i < kPerKind; ++i) {
      names.push_back("obj_" + std::to_string(i));
      names.push_back(Sprite_Name(i));
      names.push_back(Path_Name(i));
      names.push_back(TimeLine_Name(i));
      names.push_back(Room_Name(i));
    }
    // Scripts are queried without the kzl_Script_ prefix they were registered with.
    for (int i = 0; i < kScripts; ++i) names.push_back("scr_" + std::to_string(i));
    for (int i = 0; i < the_numb; ++i) names.push_back(the_functions[i].f_name);
    for (int i = 0; i < kLookups; ++i) {
      if (i % 4 == 3)
        queries.push_back("missing_" + std::to_string(i));
      else
        queries.push_back(names[size_t(i * 7919) % names.size()]);
    }
    for (const std::string& query : queries) {
      RValue value;
      RValue_SetUndefined(&value);
      QJCreateString(&value, query.c_str());
      queryValues.push_back(value);
    }
  }
};

Fixture& Assets() {
  static Fixture fixture;
  return fixture;
}

void LookupBaseline(benchmark::State& state) {
  Fixture& f = Assets();
  // The keys are views into f.names, which must stay unchanged while the map lives.
  absl::flat_hash_map<std::string_view, std::pair<int, int>> index;
  for (const std::string& name : f.names) {
    int kind = -1;
    // Filled from the real lookup, so the map gives the same indices.
    const int found = ResourceGetTypeIndex(name.c_str(), &kind);
    index.emplace(name, std::make_pair(found, kind));
  }
  for (auto _ : state) {
    int64_t sum = 0;
    for (const std::string& query : f.queries) {
      auto hit = index.find(query);
      sum += hit != index.end() ? hit->second.first : -1;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["names"] = double(f.names.size());
}

void LookupResourceGetTypeIndex(benchmark::State& state) {
  Fixture& f = Assets();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const std::string& query : f.queries) {
      int kind = -1;
      sum += ResourceGetTypeIndex(query.c_str(), &kind);
    }
    benchmark::DoNotOptimize(sum);
  }
}

void LookupAssetGetIndex(benchmark::State& state) {
  Fixture& f = Assets();
  RFunction& builtin = the_functions[f.assetGetIndex];
  for (auto _ : state) {
    int64_t sum = 0;
    for (RValue& query : f.queryValues) {
      RValue result;
      RValue_SetUndefined(&result);
      // The single query serves as an argument array of length one; self and other are null.
      builtin.f_routine(result, nullptr, nullptr, 1, &query);
      sum += result.v64;
    }
    benchmark::DoNotOptimize(sum);
  }
}

}  // namespace

// One iteration covers all 100000 lookups, so 2000000 ns means 20 ns each.
BENCHMARK(LookupBaseline)->Name("asset_lookup/baseline");
BENCHMARK(LookupResourceGetTypeIndex)->Name("asset_lookup/resource_get_type_index");
BENCHMARK(LookupAssetGetIndex)->Name("asset_lookup/asset_get_index");
