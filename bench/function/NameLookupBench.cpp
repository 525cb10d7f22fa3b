// Compiled code finds each built-in by name once, when it is loaded: every
// name start-up registers (about 1,500) looked up through the registry
// (Code_Function_Find, which asks the script and extension tables first, and
// Function_FindBuiltin), against an absl::flat_hash_map from the same names
// to their first index as the floor.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Runner/Startup.h"
#include "absl/container/flat_hash_map.h"

namespace {

const bool g_memoryReady = (MemoryManager::Init(), true);

const std::vector<const char*>& Names() {
  static const std::vector<const char*> names = [] {
    FINALIZE_Code_Function();
    InitKZLFunctions();
    std::vector<const char*> all;
    for (int i = 0; i < the_numb; ++i) all.push_back(the_functions[i].f_name);
    return all;
  }();
  return names;
}

void FindBaseline(benchmark::State& state) {
  absl::flat_hash_map<std::string_view, int> index;
  for (size_t i = 0; i < Names().size(); ++i) index.emplace(Names()[i], int(i));  // the first wins
  for (auto _ : state) {
    int sum = 0;
    for (const char* name : Names()) sum += index.find(name)->second;
    benchmark::DoNotOptimize(sum);
  }
  state.counters["names"] = double(Names().size());
}

void FindCodeFunction(benchmark::State& state) {
  Names();
  for (auto _ : state) {
    int sum = 0;
    for (const char* name : Names()) {
      int id = -1;
      Code_Function_Find(name, &id);
      sum += id;
    }
    benchmark::DoNotOptimize(sum);
  }
}

void FindBuiltin(benchmark::State& state) {
  Names();
  for (auto _ : state) {
    int sum = 0;
    for (const char* name : Names()) sum += Function_FindBuiltin(name);
    benchmark::DoNotOptimize(sum);
  }
}

}  // namespace

BENCHMARK(FindBaseline)->Name("function_find/baseline");
BENCHMARK(FindCodeFunction)->Name("function_find/code_function_find");
BENCHMARK(FindBuiltin)->Name("function_find/function_find_builtin");
