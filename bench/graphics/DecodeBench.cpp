// Decoding a 2048 x 2048 texture page: PNG and the QOI variant, synchronously
// and spread over the job workers, against libpng's simplified-API decode of
// the same PNG. Every variant decodes the same number of pages per iteration.
#include <benchmark/benchmark.h>
#include <png.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/ImageMemory.h"
#include "Files/Run/JobManager.h"
#include "ImageEncoders.h"

namespace {

constexpr int kPageSize = 2048;

// A page like a packed sprite sheet: flat areas, gradients, soft shapes and
// some noisy tiles.
Image MakePage() {
  Image page{kPageSize, kPageSize, Bytes(size_t(kPageSize) * kPageSize * 4)};
  std::mt19937 random(42);
  for (int y = 0; y < kPageSize; ++y) {
    for (int x = 0; x < kPageSize; ++x) {
      unsigned char* p = &page.rgba[(size_t(y) * kPageSize + x) * 4];
      int tile = (y / 128) * 16 + x / 128;
      int tx = x % 128 - 64, ty = y % 128 - 64;
      switch (tile % 4) {
        case 0:
          p[0] = uint8_t(tile * 7), p[1] = uint8_t(tile * 13), p[2] = 200, p[3] = 255;
          break;
        case 1:
          p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x + y), p[3] = 255;
          break;
        case 2: {
          double r = std::sqrt(double(tx * tx + ty * ty)) / 64;
          p[0] = 255, p[1] = uint8_t(180 * (1 - std::min(r, 1.0))), p[2] = 40;
          p[3] = uint8_t(r < 1 ? 255 * (1 - r) : 0);
          break;
        }
        default:
          p[0] = uint8_t(random()), p[1] = uint8_t(random()), p[2] = uint8_t(random()), p[3] = 255;
      }
    }
  }
  return page;
}

struct Pages {
  Bytes png, qoi, qoiPacked;
  Pages() {
    Image page = MakePage();
    png = EncodeRGBAPNG(page);
    std::mt19937 choices(7);
    qoi = EncodeQOIF(page, choices);
    qoiPacked = PackQOIF(qoi);
  }
};

const Pages& GetPages() {
  static Pages pages;
  return pages;
}

JobManager* Jobs() {
  static JobManager* manager = [] {
    std::atexit(DestroyJobManager);  // workers are joined before the process ends
    return CreateJobManager();
  }();
  return manager;
}

void BM_Baseline(benchmark::State& state) {
  const Bytes& file = GetPages().png;
  Bytes out(size_t(kPageSize) * kPageSize * 4);
  for (auto _ : state) {
    for (int i = 0; i < state.range(0); ++i) {
      png_image image;
      std::memset(&image, 0, sizeof(image));
      image.version = PNG_IMAGE_VERSION;
      png_image_begin_read_from_memory(&image, file.data(), file.size());
      image.format = PNG_FORMAT_RGBA;
      png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
      benchmark::DoNotOptimize(out.data());
    }
  }
}

void BM_PNGSync(benchmark::State& state) {
  const Bytes& file = GetPages().png;
  for (auto _ : state) {
    for (int i = 0; i < state.range(0); ++i) {
      int w, h;
      benchmark::DoNotOptimize(ReadPNGFile(file.data(), int(file.size()), &w, &h, false));
      FreePNGFile();
    }
  }
}

template <const Bytes Pages::*kFile>
void BM_QOISync(benchmark::State& state) {
  const Bytes& file = GetPages().*kFile;
  for (auto _ : state) {
    for (int i = 0; i < state.range(0); ++i) {
      int w, h;
      FreeQOIFFile(ReadQOIFFile(file.data(), int(file.size()), &w, &h, false));
    }
  }
}

std::atomic<int> g_done;
void Done(char const* pixels, int, int, long) {
  ImageMemory::Free(const_cast<char*>(pixels));
  g_done.fetch_add(1);
  g_done.notify_one();
}

using AsyncDecode = bool (*)(const void*, int, ImageDecodedCallback, long, int, bool);

template <AsyncDecode kDecode, const Bytes Pages::*kFile>
void BM_Jobs(benchmark::State& state) {
  const Bytes& file = GetPages().*kFile;
  Jobs();
  for (auto _ : state) {
    g_done = 0;
    int pages = int(state.range(0));
    for (int i = 0; i < pages; ++i) kDecode(file.data(), int(file.size()), Done, 0, -1, false);
    // Blocks rather than spins, so the waiting thread takes no core from the workers.
    for (int done = g_done.load(); done < pages; done = g_done.load()) g_done.wait(done);
  }
}

constexpr int kPages = 6;

// A decode of a few pages is short and its first run pays for starting the
// worker threads: warm up, then run long enough for a steady ratio.
void Steady(benchmark::internal::Benchmark* b) {
  b->Arg(kPages)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.5)->MinTime(2.0);
}

}  // namespace

BENCHMARK(BM_Baseline)->Name("page_decode/baseline")->Apply(Steady);
BENCHMARK(BM_PNGSync)->Name("page_decode/png_sync")->Apply(Steady);
BENCHMARK(BM_Jobs<ReadPNGFileAsync, &Pages::png>)->Name("page_decode/png_jobs")->Apply(Steady);
BENCHMARK(BM_QOISync<&Pages::qoi>)->Name("page_decode/qoi_sync")->Apply(Steady);
BENCHMARK(BM_Jobs<ReadQOIFFileAsync, &Pages::qoi>)->Name("page_decode/qoi_jobs")->Apply(Steady);
BENCHMARK(BM_QOISync<&Pages::qoiPacked>)->Name("page_decode/qoi_bzip2_sync")->Apply(Steady);
BENCHMARK(BM_Jobs<ReadQOIFFileAsync, &Pages::qoiPacked>)->Name("page_decode/qoi_bzip2_jobs")->Apply(Steady);
