// One shape of 10,000 coloured triangles with a fringe of 500 outer edges
// (1,000 more triangles) per frame, on Mesa's software renderer; a frame
// ends by reading a pixel back, so the driver's work is inside the timing.
//
// "baseline" is SDL2's own renderer (its opengl driver) given the same
// 11,000 coloured triangles, already placed, through one SDL_RenderGeometry
// call. "swf_mesh" draws the shape through the mesh drawer, which places
// every vertex, colours it through the colour transform, builds the fringe
// and fills the batch in its runs.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchContext.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/SWFMesh.h"
#include "Files/Sprite/Sprite.h"

namespace {

constexpr int kColumns = 100, kRows = 50;  // 100 x 50 cells of two triangles: 10,000
constexpr int kFringeEdges = 500;

// The grid over the 64 x 48 window in twips, its outer edges along the top
// and bottom rows, normals pointing out.
Vector_Shape Grid() {
  Vector_Shape shape;
  shape.groups.resize(1);
  Vector_StyleGroup& g = shape.groups[0];
  g.fillStyles.resize(1);
  g.fillStyles[0].kind = FILL_GRADIENT;  // per-vertex colours
  Vector_SubShape s;
  s.fillStyle = 0;
  for (int y = 0; y <= kRows; ++y)
    for (int x = 0; x <= kColumns; ++x) {
      s.fillVerts.push_back(float(x) * 64.0f * 20.0f / kColumns);
      s.fillVerts.push_back(float(y) * 48.0f * 20.0f / kRows);
      s.vertColours.push_back(0xFF000000u | uint32_t(x * 2) | uint32_t(y * 4) << 8);
      s.fillAANormals.push_back(0.0f);
      s.fillAANormals.push_back(y == 0 ? -1.0f : 1.0f);
    }
  auto at = [](int x, int y) { return uint16_t(y * (kColumns + 1) + x); };
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kColumns; ++x)
      s.fillTris.insert(s.fillTris.end(),
                        {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y), at(x + 1, y + 1), at(x, y + 1)});
  for (int e = 0; e < kFringeEdges; ++e) {
    const int x = e % kColumns, y = (e / kColumns) % 2 == 0 ? 0 : kRows;
    s.fillAAEdges.insert(s.fillAAEdges.end(), {at(x, y), at(x + 1, y)});
  }
  g.subshapes = {s};
  return shape;
}

ShapeDrawParams Params() {
  ShapeDrawParams p;
  p.matrix = SWF_MatrixFrom(0.05f, 0, 0, 0, 0.05f, 0);
  p.aa = true;
  p.aaWidth = 20.0f;
  p.gradientNormaliser = SWF_GradientNormaliser();
  return p;
}

// What the mesh drawer submits, as SDL vertices: the fringe quads, then the triangles.
std::vector<SDL_Vertex> SameTriangles(const Vector_Shape& shape, const ShapeDrawParams& p) {
  const Vector_SubShape& s = shape.groups[0].subshapes[0];
  auto corner = [&](bool fringe, uint16_t i) {
    float x = s.fillVerts[2 * i], y = s.fillVerts[2 * i + 1];
    if (fringe) {
      x += s.fillAANormals[2 * i] * p.aaWidth;
      y += s.fillAANormals[2 * i + 1] * p.aaWidth;
    }
    const uint32_t c =
        SWF_TransformColour(s.vertColours[i], fringe ? p.fringeColour : p.drawColour, p.multiply, p.add);
    SDL_Vertex v;
    v.position = {x * 0.05f, y * 0.05f};
    v.color = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)};
    v.tex_coord = {0, 0};
    return v;
  };
  std::vector<SDL_Vertex> out;
  for (size_t e = 0; e + 1 < s.fillAAEdges.size(); e += 2) {
    const uint16_t i0 = s.fillAAEdges[e], i1 = s.fillAAEdges[e + 1];
    for (auto [f, i] : {std::pair{false, i0}, {false, i1}, {true, i0}, {true, i0}, {false, i1}, {true, i1}})
      out.push_back(corner(f, i));
  }
  for (uint16_t i : s.fillTris) out.push_back(corner(false, i));
  return out;
}

void Baseline(benchmark::State& state) {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  if (!OpenBenchContext(state)) return;
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer =
      window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (renderer == nullptr) {
    state.SkipWithError("no SDL opengl renderer");
    if (window != nullptr) SDL_DestroyWindow(window);
    return;
  }
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  const std::vector<SDL_Vertex> vertices = SameTriangles(Grid(), Params());
  for (auto _ : state) {
    SDL_RenderGeometry(renderer, nullptr, vertices.data(), int(vertices.size()), nullptr, 0);
    uint32_t pixel = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ABGR8888, &pixel, 4);
    benchmark::DoNotOptimize(pixel);
  }
  state.counters["triangles"] = double(vertices.size() / 3);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
}

void SWFMesh(benchmark::State& state) {
  if (!OpenBenchContext(state)) return;
  GLHarness_Open();  // current again after the SDL renderer's context
  GR_Texture_Init();
  CSprite sprite;
  const Vector_Shape shape = Grid();
  const ShapeDrawParams p = Params();
  int triangles = 0;
  for (auto _ : state) {
    triangles = SWF_DrawShapeMesh(sprite, shape, p);
    Graphics::Flush();
    benchmark::DoNotOptimize(GLHarness_Pixel(0, 0));
  }
  state.counters["triangles"] = double(triangles);
  GR_Texture_End();
}

}  // namespace

BENCHMARK(Baseline)->Name("swf_mesh_10k/baseline")->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);
BENCHMARK(SWFMesh)->Name("swf_mesh_10k/swf_mesh")->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);
