// Start-up to the end of the second pass over a large game data file of code,
// variable, function, script and object records, against reading the same
// file into memory: the floor any start-up must pay.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/CompiledGameCode.h"
#include "Files/Runner/GameData.h"
#include "Files/Runner/Header.h"
#include "Files/Runner/LaunchCommandLine.h"
#include "Files/Runner/Startup.h"
#include "Files/Script/CodeBinding.h"
#include "tools/gamedata/CodeWriter.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/ScriptWriter.h"

namespace {

// Record counts of the benchmark game: about 200 MB, nearly all of it code
// streams, with the variable and function chains threaded through them.
constexpr int kScripts = 40000;
constexpr int kObjects = 2000;
constexpr int kEventsPerObject = 5;
constexpr int kCodeRecords = kScripts + kObjects * kEventsPerObject;
constexpr size_t kWordsPerRecord = 1000;
constexpr int kVariables = 2000;
constexpr int kFunctions = 1000;
constexpr int kUsesPerName = 40;

std::string CodeName(int index) {
  char name[64];
  if (index < kScripts) {
    std::snprintf(name, sizeof name, "kzl_Script_s%d", index);
  } else {
    const int event = index - kScripts;
    std::snprintf(name, sizeof name, "kzl_Object_obj%d_Create_%d", event / kEventsPerObject,
                  event % kEventsPerObject);
  }
  return name;
}

RValue& CompiledStub(CInstance*, CInstance*, RValue& result, int, RValue**) { return result; }
void BuiltinStub(RValue&, CInstance*, CInstance*, int, RValue*) {}

// prefix followed by the number.
std::string Numbered(const char* prefix, int number) {
  std::string text(prefix);
  text += std::to_string(number);
  return text;
}

std::string FunctionName(int index) { return Numbered("bench_function", index); }

// The compiled game's side: one function per code record, found by name.
struct CompiledGame {
  CompiledGame() {
    // The built-ins the function chunk names (the registry keeps the name pointers).
    for (int f = 0; f < kFunctions; ++f) functionNames.push_back(FunctionName(f));
    for (const std::string& name : functionNames) Function_Add(name.c_str(), BuiltinStub, 1, false);
    names.reserve(kCodeRecords);
    for (int i = 0; i < kCodeRecords; ++i) names.push_back(CodeName(i));
    for (int i = 0; i < kCodeRecords; ++i) table.push_back({names[size_t(i)].c_str(), CompiledStub, nullptr});
  }
  std::vector<std::string> functionNames;
  std::vector<std::string> names;
  std::vector<QJCompiledFunction> table;
};

CompiledGame& Compiled() {
  static CompiledGame game;
  return game;
}

// Spreads `count` names' uses over the code records, `kUsesPerName` each, at
// instruction words `wordBase + 2k` so that variable and function uses never
// share a word.
std::vector<gamedata::Occurrence> Uses(int name, size_t wordBase) {
  std::vector<gamedata::Occurrence> uses;
  for (int k = 0; k < kUsesPerName; ++k)
    uses.push_back({size_t((name * 7919 + k * 104729) % kCodeRecords), wordBase + 2 * size_t(k)});
  // A chain runs forward through the code.
  std::sort(uses.begin(), uses.end(),
            [](const gamedata::Occurrence& a, const gamedata::Occurrence& b) { return a.record < b.record; });
  return uses;
}

// The benchmark game, written once: code, variables, functions, scripts and
// objects, as a game holds them.
const std::string& GameFile() {
  static std::string path;
  if (!path.empty()) return path;
  path = (std::filesystem::temp_directory_path() / ("bench_startup_" + std::to_string(::getpid()) + ".ios"))
             .string();
  gamedata::GameDataWriter w;
  gamedata::WriteHeader(w, gamedata::HeaderSpec{});
  std::vector<gamedata::CodeRecordSpec> records(kCodeRecords);
  for (int i = 0; i < kCodeRecords; ++i) {
    records[size_t(i)].name = CodeName(i);
    records[size_t(i)].words.assign(kWordsPerRecord, 0);
  }
  gamedata::CodeChunkWriter code(w, true, records);
  std::vector<gamedata::VariableSpec> variables;
  for (int v = 0; v < kVariables; ++v)
    variables.push_back({Numbered("var", v), v < kVariables / 2 ? -5 : -1, -1, Uses(v, 0)});
  gamedata::WriteVariables(w, code, {kVariables / 2, kVariables / 2, 0}, variables);
  std::vector<gamedata::FunctionSpec> functions;
  for (int f = 0; f < kFunctions; ++f) functions.push_back({FunctionName(f), Uses(f, 2 * kUsesPerName)});
  gamedata::WriteFunctions(w, code, functions);
  std::vector<gamedata::ScriptSpec> scripts;
  for (int i = 0; i < kScripts; ++i) scripts.push_back({Numbered("s", i), uint32_t(i)});
  gamedata::WriteScripts(w, scripts);
  gamedata::ObjectListSpec objects;
  for (int o = 0; o < kObjects; ++o) {
    gamedata::ObjectSpec object;
    object.name = Numbered("obj", o);
    for (int e = 0; e < kEventsPerObject; ++e)
      object.events.push_back({0, e, kScripts + o * kEventsPerObject + e});
    objects.objects.push_back(object);
  }
  gamedata::WriteObjects(w, objects, 15);
  w.AddChunk("GLOB").U32(0);
  w.PlaceStringTable();
  gamedata::WriteFile(path, w.Finish());
  // One untimed read, so that every variant starts from a cached file.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::vector<char> scratch(1 << 20);
  while (std::fread(scratch.data(), 1, scratch.size(), f) > 0) {
  }
  std::fclose(f);
  std::atexit([] { std::filesystem::remove(path); });
  return path;
}

int64_t FileBytes() { return int64_t(std::filesystem::file_size(GameFile())); }

void ReadIntoMemory(benchmark::State& state) {
  const std::string& path = GameFile();
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(size) + 1]);
    benchmark::DoNotOptimize(std::fread(bytes.get(), 1, size_t(size), f));
    std::fclose(f);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * FileBytes());
}

void StartUpToSecondPass(benchmark::State& state) {
  const std::string commandLine = "-game " + Launch_QuoteArgument(GameFile()) + " -headless";
  CompiledGame& compiled = Compiled();
  g_fInhibitDefaultOutput = true;
  for (auto _ : state) {
    CommandLine_ResetAll();
    Header_Reset();
    GameData_Reset();
    Startup_Reset();
    ProcessCommandLine(commandLine.c_str());
    BeginToEnd();
    // The compiled game is this program's table (the runner's own holds none
    // yet): hand it over and bind the code to it, as the first pass does.
    g_pLLVMVars->pKZLFuncs = compiled.table.data();
    g_pLLVMVars->nCodeFuncs = int32_t(compiled.table.size());
    CodeBinding_Bind(g_pLLVMVars->pKZLFuncs, g_pLLVMVars->nCodeFuncs);
    if (!BeginToEnd()) {
      state.SkipWithError("start-up failed");
      break;
    }
  }
  GameData_Reset();
  g_fInhibitDefaultOutput = false;
  state.SetBytesProcessed(int64_t(state.iterations()) * FileBytes());
}

}  // namespace

BENCHMARK(ReadIntoMemory)->Name("startup/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(StartUpToSecondPass)->Name("startup/second_pass")->Unit(benchmark::kMillisecond);
