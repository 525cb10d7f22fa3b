// A 16-page dynamic texture group of 2048 x 2048 PNG pages brought to the
// device: run to the end on the main thread (the baseline) against queued
// requests moved on by one draw pass after another while the pages decode on
// job workers. Two groups of figures: the time until the group is fetched,
// and the longest the main thread spends in one frame (for the baseline the
// whole load is one frame).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/ImageMemory.h"
#include "Files/Graphics/NullGraphicsBackEnd.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/IO/LoadSave.h"
#include "Files/Run/JobManager.h"
#include "Files/TextureLoad/TextureLoadManager.h"
#include "ImageEncoders.h"

namespace {

constexpr int kPageSize = 2048;
constexpr int kPages = 16;
using Clock = std::chrono::steady_clock;

// The device side as the GL back end does it: a page fetched from its file
// is decoded on the main thread, decoded pixels are only copied up.
class DecodingBackEnd : public NullGraphicsBackEnd {
 public:
  std::vector<uint8_t> device = std::vector<uint8_t>(size_t(kPageSize) * kPageSize * 4);
  void PrefetchTexture(Texture* t) override {
    int w = 0, h = 0;
    if (ReadPNGFile(t->m_pFileData, t->m_FileSize, &w, &h, false) != nullptr) FreePNGFile();
    Ready(t);
  }
  void PrefetchTextureWithData(Texture* t, const void* rgba, int w, int h) override {
    std::memcpy(device.data(), rgba, std::min(device.size(), size_t(w) * h * 4));
    Ready(t);
  }
  static void Ready(Texture* t) {
    t->m_Flags |= kTexFlag_Ready;
    GR_Texture_StatusChanged(t, true);
  }
};

// Pages like packed sprite sheets: flat tiles, gradients and some noise.
Bytes MakePage(int seed) {
  Image page{kPageSize, kPageSize, Bytes(size_t(kPageSize) * kPageSize * 4)};
  std::mt19937 random{uint32_t(seed)};
  for (int y = 0; y < kPageSize; ++y)
    for (int x = 0; x < kPageSize; ++x) {
      uint8_t* p = &page.rgba[(size_t(y) * kPageSize + x) * 4];
      const int tile = (y / 128) * 16 + x / 128 + seed;
      const bool noisy = tile % 5 == 0;
      p[0] = uint8_t(noisy ? random() : tile * 7);
      p[1] = uint8_t(x + seed);
      p[2] = uint8_t(y);
      p[3] = 255;
    }
  return EncodeRGBAPNG(page);
}

struct Setup {
  std::filesystem::path folder;
  DecodingBackEnd backEnd;
  Setup() {
    MemoryManager::Init();
    folder = std::filesystem::temp_directory_path() / ("textureload_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "gfx");
    for (int i = 0; i < kPages; ++i) {
      const Bytes png = MakePage(i);
      std::ofstream(folder / "gfx" / ("Level1_" + std::to_string(i) + ".png"), std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    LoadSave::SetBundleDirectory(folder.string());
    Graphics_SetBackEnd(&backEnd);
    GR_Texture_Init();
    std::vector<TextureGroupInfo> groups(1);
    groups[0].name = "Level1";
    groups[0].directory = "gfx";
    groups[0].extension = ".png";
    groups[0].loadType = kTextureGroupDynamic;
    for (int i = 0; i < kPages; ++i) {
      const int id = GR_Texture_Create(nullptr, 0, false, false);
      GR_Texture_SetPageRecord(id, i, i, 0, kPageSize, kPageSize);
      groups[0].textures.push_back(id);
    }
    TextureGroupInfo_Set(std::move(groups));
    TextureGroupInfo_UpdateTextureGroupIDs();
    CreateJobManager();
    TextureLoadManager_CreateInit();
    std::atexit([] {
      TextureLoadManager_Destroy();
      DestroyJobManager();
    });
  }
  ~Setup() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

Setup& Ready() {
  static Setup setup;
  return setup;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One load of the group; answers the time to fetched and the longest frame.
std::pair<double, double> LoadOnce(bool async) {
  Ready();
  const Clock::time_point start = Clock::now();
  double worst = 0;
  if (!async) {
    g_pTexLoadMan->LoadGroup(0, true, false);
    worst = Seconds(Clock::now() - start);
  } else {
    g_pTexLoadMan->LoadGroup(0, true, true);
    while (TextureGroupInfo_GetStatus(0) != 3) {
      const Clock::time_point frame = Clock::now();
      g_pTexLoadMan->Process();
      worst = std::max(worst, Seconds(Clock::now() - frame));
      // The rest of a frame draws without the manager's lock, which is when
      // the jobs hand their results over.
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
  const double total = Seconds(Clock::now() - start);
  g_pTexLoadMan->UnloadGroup(0);
  return {total, worst};
}

void TimeToLoaded(benchmark::State& state, bool async) {
  for (auto _ : state) state.SetIterationTime(LoadOnce(async).first);
}

void WorstFrame(benchmark::State& state, bool async) {
  for (auto _ : state) state.SetIterationTime(LoadOnce(async).second);
}

BENCHMARK_CAPTURE(TimeToLoaded, sync, false)
    ->Name("time_to_fetched/baseline")
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(TimeToLoaded, async, true)->Name("time_to_fetched/async")->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(WorstFrame, sync, false)->Name("worst_frame/baseline")->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(WorstFrame, async, true)->Name("worst_frame/async")->UseManualTime()->Iterations(5);

}  // namespace
