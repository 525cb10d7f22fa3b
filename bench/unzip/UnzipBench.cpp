// Extracting a 500-entry, 50 MiB deflated archive with the runner's
// synchronous unzip and with the scripts' asynchronous one (read as a buffer
// load, unpacked on a job-manager worker, written on the main thread, timed
// to its event), against the system's "unzip -q -o" of the same archive into
// a folder of its own (all with a warm cache: the first run is not timed).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Function/File/UnzipAsync.h"
#include "Files/IO/LoadSave.h"
#include "Files/Run/JobManager.h"
#include "Files/Unzip/Unzip.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

constexpr int kEntries = 500;
constexpr size_t kEntryBytes = 100 * 1024;  // 500 x 100 KiB, about 50 MiB

// Bytes of little entropy, so deflate has real work and the archive is
// smaller than its contents, as game data usually is.
std::vector<char> EntryBytes(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<char> bytes(kEntryBytes);
  for (char& byte : bytes) byte = static_cast<char>('a' + random() % 16);
  return bytes;
}

const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/bench_unzip_XXXXXX";
    const std::string made = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    std::vector<std::vector<char>> contents;
    int error = 0;
    zip_t* archive = zip_open((made + "/archive.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (int i = 0; i < kEntries && archive != nullptr; ++i) {
      contents.push_back(EntryBytes(static_cast<unsigned>(i)));
      const std::string name = "dir" + std::to_string(i % 10) + "/file" + std::to_string(i) + ".bin";
      zip_source_t* source = zip_source_buffer(archive, contents.back().data(), contents.back().size(), 0);
      zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    if (archive != nullptr) zip_close(archive);
    return made;
  }();
  // About 150 MiB of archive and extracted copies: gone when the program ends.
  static const struct Remover {
    ~Remover() {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  } remover;
  return folder;
}

void UnzipBaseline(benchmark::State& state) {
  const std::string command =
      "unzip -q -o " + Folder() + "/archive.zip -d " + Folder() + "/baseline >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) state.SkipWithError("unzip failed");
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}

void UnzipSync(benchmark::State& state) {
  const std::string archive = Folder() + "/archive.zip";
  const std::string out = Folder() + "/sync";
  if (Command_Unzip(archive.c_str(), out.c_str(), 0, 0, nullptr) != kEntries)
    state.SkipWithError("extraction failed");
  for (auto _ : state) benchmark::DoNotOptimize(Command_Unzip(archive.c_str(), out.c_str(), 0, 0, nullptr));
}

int g_events = 0;
void CountEvent(int) { ++g_events; }
std::string g_asyncDestination;

// One asynchronous extraction, stepped as frames would step it until its
// event arrives.
bool UnzipAsyncOnce() {
  g_events = 0;
  if (Command_Unzip_Async("archive.zip", g_asyncDestination.c_str()) < 0) return false;
  while (g_events == 0) {
    AsyncQueue_Deliver(CountEvent);
    g_pJobMan->Process(1000000);
    // Leave the core to the worker between passes, as a frame would.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void UnzipAsync(benchmark::State& state) {
  EnsureTestObjectContainer();
  DataStructures_Init();
  // The archive's folder holds the game and its save area.
  std::FILE* game = std::fopen((Folder() + "/game.ios").c_str(), "wb");
  if (game != nullptr) std::fclose(game);
  LoadSave::Reset();
  LoadSave::SetGamePath((Folder() + "/game.ios").c_str());
  LoadSave::SetSaveDirectory(Folder());
  const std::string saveArea = LoadSave::SavePrePend();
  g_asyncDestination = saveArea + "async";
  // Asynchronous loads read from the save area's folder of their group.
  std::error_code copyError;
  std::filesystem::create_directories(saveArea + "default", copyError);
  std::filesystem::copy_file(Folder() + "/archive.zip", saveArea + "default/archive.zip",
                             std::filesystem::copy_options::overwrite_existing, copyError);
  CreateJobManager();
  g_pJobMan->Init(2);
  if (!UnzipAsyncOnce() || !std::filesystem::exists(saveArea + "async/dir0/file0.bin"))
    state.SkipWithError("extraction failed");
  for (auto _ : state) benchmark::DoNotOptimize(UnzipAsyncOnce());
  DestroyJobManager();
  LoadSave::Reset();
}

BENCHMARK(UnzipBaseline)->Name("unzip/baseline")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(UnzipSync)->Name("unzip/sync")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(UnzipAsync)->Name("unzip/async")->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
