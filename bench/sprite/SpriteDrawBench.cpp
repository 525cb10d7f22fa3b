// 100k sprite draws per frame on Mesa's software renderer, each scaled and
// rotated, half of them outside the view; a frame ends by reading a pixel
// back, so the driver's work is inside the timing.
//
// "baseline" is SDL2's own renderer (its opengl driver) given the same
// sprites as quads through one SDL_RenderGeometry call: corners computed
// here, no culling (SDL has none, so it sends all 100k). "csprite" calls
// CSprite::Draw for each, which culls against the view and batches the rest.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "BenchContext.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

namespace {

constexpr int kSprites = 100000;
constexpr int kFrame = 16;
constexpr float kXScale = 1.5f, kYScale = 0.5f;

struct Placed {
  float x, y, angle;
};

// Even sprites inside the 64 x 48 view, odd ones far to its left.
const std::vector<Placed>& Placements() {
  static const std::vector<Placed> placed = [] {
    std::vector<Placed> p;
    for (int i = 0; i < kSprites; ++i)
      p.push_back(
          {i % 2 == 0 ? float(i % 64) : -1000.0f - float(i % 64), float((i / 64) % 48), float(i % 360)});
    return p;
  }();
  return placed;
}

std::vector<uint32_t> FramePixels() { return std::vector<uint32_t>(kFrame * kFrame, 0xFF4080C0u); }

void Baseline(benchmark::State& state) {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  if (!OpenBenchContext(state)) return;  // the video subsystem and offscreen driver
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer =
      window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (renderer == nullptr) {
    state.SkipWithError("no SDL opengl renderer");
    if (window != nullptr) SDL_DestroyWindow(window);
    return;
  }
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kFrame, kFrame);
  const std::vector<uint32_t> pixels = FramePixels();
  SDL_UpdateTexture(texture, nullptr, pixels.data(), kFrame * 4);
  std::vector<SDL_Vertex> vertices(size_t(kSprites) * 4);
  std::vector<int> indices;
  for (int i = 0; i < kSprites; ++i)
    for (int corner : {0, 1, 2, 2, 3, 0}) indices.push_back(i * 4 + corner);
  const float half = kFrame / 2.0f;
  for (auto _ : state) {
    const std::vector<Placed>& placed = Placements();
    for (int i = 0; i < kSprites; ++i) {
      const float radians = placed[size_t(i)].angle * 3.1415927f / 180.0f;
      const float c = std::cos(radians), s = std::sin(radians);
      const float lx[4] = {-half * kXScale, half * kXScale, half * kXScale, -half * kXScale};
      const float ly[4] = {-half * kYScale, -half * kYScale, half * kYScale, half * kYScale};
      const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
      for (int k = 0; k < 4; ++k) {
        SDL_Vertex& out = vertices[size_t(i) * 4 + size_t(k)];
        out.position = {placed[size_t(i)].x + lx[k] * c + ly[k] * s,
                        placed[size_t(i)].y - lx[k] * s + ly[k] * c};
        out.color = {255, 255, 255, 255};
        out.tex_coord = {u[k], v[k]};
      }
    }
    SDL_RenderGeometry(renderer, texture, vertices.data(), int(vertices.size()), indices.data(),
                       int(indices.size()));
    uint32_t pixel = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ABGR8888, &pixel, 4);
    benchmark::DoNotOptimize(pixel);
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
}

void SpriteDraws(benchmark::State& state) {
  if (!OpenBenchContext(state)) return;
  GLHarness_Open();  // current again after the SDL renderer's context
  GR_Texture_Init();
  Sprite_Init();
  const std::vector<uint32_t> pixels = FramePixels();
  const int page =
      GR_Texture_Create_And_Fill(kFrame, kFrame, reinterpret_cast<const unsigned char*>(pixels.data()),
                                 unsigned(pixels.size() * 4), eTextureFormat_RGBA8, 0);
  QJTPageEntry entry{0, 0, kFrame, kFrame, 0, 0, kFrame, kFrame, kFrame, kFrame, int16_t(page)};
  QJTPageEntry* entries[1] = {&entry};
  CSprite* sprite = Sprite_Data(Sprite_AddEmpty());
  sprite->i_width = sprite->i_height = kFrame;
  sprite->i_xorigin = sprite->i_yorigin = kFrame / 2;
  sprite->i_numFrames = 1;
  sprite->ComputeCullRadius();
  sprite->i_pageEntries = entries;  // borrowed for the run; taken back before the table goes
  for (auto _ : state) {
    for (const Placed& p : Placements()) sprite->Draw(0, p.x, p.y, kXScale, kYScale, p.angle, 0xFFFFFF, 1);
    Graphics::Flush();
    benchmark::DoNotOptimize(GLHarness_Pixel(0, 0));
  }
  sprite->i_pageEntries = nullptr;
  FINALIZE_Sprite_Main();
  GR_Texture_End();
}

}  // namespace

BENCHMARK(Baseline)->Name("sprite_draw_100k/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(SpriteDraws)->Name("sprite_draw_100k/csprite")->Unit(benchmark::kMillisecond);
