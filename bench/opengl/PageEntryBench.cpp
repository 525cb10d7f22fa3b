// 100k texture-page entries drawn per frame with scale and rotation, half of
// them off the view, on Mesa's software renderer; a frame ends by reading a
// pixel back, so the driver's work is inside the timing.
//
// "baseline" is SDL2's own renderer on its OpenGL driver (batching on)
// drawing the same source rectangles to the same places with
// SDL_RenderCopyExF; "page_entries" draws them with GR_Texture_Draw through
// the texture table and the vertex batch. Both draw into a 64 x 48 window.
// The time compared is the drawing thread's CPU time per frame: the software
// renderer rasterises on threads of its own, which stand in for the GPU.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <vector>

#include "BenchContext.h"
#include "Files/Graphics/TextureDraw.h"
#include "Files/Graphics/TextureTable.h"

namespace {

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

constexpr int kEntryDraws = 100000;
constexpr int kEntryPage = 64;   // the page is 64 x 64
constexpr int kEntryImage = 16;  // each image 16 x 16, four across

struct Placement {
  float x, y, xscale, yscale, angle;  // angle in radians
  int image;
};

// The same placements for both variants: every second one lies off the view.
const std::vector<Placement>& EntryPlacements() {
  static const std::vector<Placement> placements = [] {
    std::vector<Placement> out(kEntryDraws);
    for (int i = 0; i < kEntryDraws; ++i) {
      const bool off = (i & 1) != 0;
      const float x = float(i % 61), y = float((i / 61) % 45);
      out[size_t(i)] =
          Placement{off ? x + 200.0f : x,        off ? y - 150.0f : y,        0.5f + float(i % 5) * 0.25f,
                    0.5f + float(i % 3) * 0.25f, float(i % 360) * 0.0174533f, i % 16};
    }
    return out;
  }();
  return placements;
}

std::vector<uint32_t> EntryPagePixels() {
  std::vector<uint32_t> pixels(size_t(kEntryPage) * kEntryPage);
  for (int y = 0; y < kEntryPage; ++y)
    for (int x = 0; x < kEntryPage; ++x)
      pixels[size_t(y * kEntryPage + x)] = 0xFF000000u | uint32_t(x * 4) | uint32_t(y * 4) << 8;
  return pixels;
}

void PageEntries(benchmark::State& state) {
  if (!OpenBenchContext(state)) return;
  static int page = -1;
  static std::vector<QJTPageEntry> entries;
  if (page < 0) {
    const std::vector<uint32_t> pixels = EntryPagePixels();
    page = GR_Texture_Create_And_Fill(kEntryPage, kEntryPage,
                                      reinterpret_cast<const unsigned char*>(pixels.data()),
                                      unsigned(pixels.size() * 4), eTextureFormat_RGBA8, 0);
    for (int i = 0; i < 16; ++i) {
      const auto x = int16_t(i % 4 * kEntryImage), y = int16_t(i / 4 * kEntryImage);
      entries.push_back(QJTPageEntry{x, y, kEntryImage, kEntryImage, 0, 0, kEntryImage, kEntryImage,
                                     kEntryImage, kEntryImage, int16_t(page)});
    }
  }
  const std::vector<Placement>& placements = EntryPlacements();
  for (auto _ : state) {
    const double start = ThreadSeconds();
    for (const Placement& p : placements)
      GR_Texture_Draw(&entries[size_t(p.image)], kEntryImage / 2, kEntryImage / 2, p.x, p.y, p.xscale,
                      p.yscale, p.angle, 0xFFFFFF, 1.0f);
    Graphics::Flush();
    benchmark::DoNotOptimize(GLHarness_Pixel(0, 0));
    state.SetIterationTime(ThreadSeconds() - start);
  }
}

// SDL's renderer on a window of its own; the harness context is made
// current again afterwards so the other benchmarks keep drawing into theirs.
void SDLRenderer(benchmark::State& state) {
  if (!OpenBenchContext(state)) return;
  SDL_Window* harnessWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext harnessContext = SDL_GL_GetCurrentContext();
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer =
      window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (renderer == nullptr) {
    state.SkipWithError("no SDL OpenGL renderer");
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_GL_MakeCurrent(harnessWindow, harnessContext);
    return;
  }
  const std::vector<uint32_t> pixels = EntryPagePixels();
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kEntryPage, kEntryPage);
  SDL_UpdateTexture(texture, nullptr, pixels.data(), kEntryPage * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  const std::vector<Placement>& placements = EntryPlacements();
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  state.SetLabel(info.name != nullptr ? info.name : "?");  // the driver SDL chose
  for (auto _ : state) {
    const double start = ThreadSeconds();
    for (const Placement& p : placements) {
      const SDL_Rect source{p.image % 4 * kEntryImage, p.image / 4 * kEntryImage, kEntryImage, kEntryImage};
      const float w = kEntryImage * p.xscale, h = kEntryImage * p.yscale;
      const SDL_FPoint origin{kEntryImage / 2 * p.xscale, kEntryImage / 2 * p.yscale};
      const SDL_FRect target{p.x - origin.x, p.y - origin.y, w, h};
      // SDL turns clockwise in degrees about a point of the target.
      SDL_RenderCopyExF(renderer, texture, &source, &target, -double(p.angle) * 57.29578, &origin,
                        SDL_FLIP_NONE);
    }
    uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ABGR8888, &pixel, 4);
    benchmark::DoNotOptimize(pixel);
    state.SetIterationTime(ThreadSeconds() - start);
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_GL_MakeCurrent(harnessWindow, harnessContext);
}

}  // namespace

BENCHMARK(SDLRenderer)
    ->Name("page_entry_draws/baseline")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.5);
BENCHMARK(PageEntries)
    ->Name("page_entry_draws/page_entries")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.5);
