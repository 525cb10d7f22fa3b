// Start-up to the end of the second pass over a large game data file, against
// reading the same file into memory: the floor any start-up must pay.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/GameData.h"
#include "Files/Runner/Header.h"
#include "Files/Runner/Startup.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"

namespace {

// A game of `megabytes` one-megabyte chunks behind a header, written once.
const std::string& GameFile(int megabytes) {
  static std::string path;
  if (!path.empty()) return path;
  path = (std::filesystem::temp_directory_path() / ("bench_startup_" + std::to_string(::getpid()) + ".ios")).string();
  gamedata::GameDataWriter w;
  gamedata::WriteHeader(w, gamedata::HeaderSpec{});
  const std::vector<uint8_t> block(1 << 20, 0x5A);
  for (int i = 0; i < megabytes; ++i) w.AddChunk(i % 2 ? "DAFL" : "STAT").Bytes(block.data(), block.size());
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

void ReadIntoMemory(benchmark::State& state) {
  const std::string& path = GameFile(int(state.range(0)));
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
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) << 20);
}

void StartUpToSecondPass(benchmark::State& state) {
  const std::string commandLine = "-game \"" + GameFile(int(state.range(0))) + "\" -headless";
  g_fInhibitDefaultOutput = true;
  for (auto _ : state) {
    CommandLine_ResetAll();
    Header_Reset();
    GameData_Reset();
    Startup_Reset();
    ProcessCommandLine(commandLine.c_str());
    BeginToEnd();
    if (!BeginToEnd()) state.SkipWithError("start-up failed");
  }
  GameData_Reset();
  g_fInhibitDefaultOutput = false;
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) << 20);
}

}  // namespace

BENCHMARK(ReadIntoMemory)->Name("startup/baseline")->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(StartUpToSecondPass)->Name("startup/second_pass")->Arg(200)->Unit(benchmark::kMillisecond);
