// surface_set_target / surface_reset_target pairs: 10000 per iteration, as a
// frame drawing into many small surfaces would make them, each pair saving
// and restoring viewport, camera, matrices and the render-buffer entry.
//
// The baseline binds the surface's framebuffer and sets its viewport, then
// binds the window's and sets the window's viewport: the raw OpenGL calls a
// pair cannot do without.
#include <benchmark/benchmark.h>

#include "../opengl/BenchContext.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Camera/ViewCameras.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/Surface/Surface.h"
#include "Files/Surface/SurfaceTargets.h"

namespace {

constexpr int kPairs = 10000;
constexpr int kSide = 32;

// One surface and the window's frame entry, made once.
int Surface(benchmark::State& state) {
  static int surface = -1;
  if (!OpenBenchContext(state)) return -1;
  if (surface < 0) {
    pushRenderBufferStack();
    bindFBO(0, GLHarness_Width(), GLHarness_Height());
    CreateDefaultCamera();
    surface = GR_Surface_Create(kSide, kSide, -1, eTextureFormat_RGBA8);
  }
  GR_D3D_Set_View_Port(0, 0, GLHarness_Width(), GLHarness_Height());
  UpdateDefaultCamera(0, 0, float(GLHarness_Width()), float(GLHarness_Height()), 0);
  return surface;
}

void RawBindAndViewport(benchmark::State& state) {
  const int surface = Surface(state);
  if (surface < 0) return;
  const uint32_t framebuffer = GR_Texture_Get_Surface(GR_Surface_Get_Texture(surface))->m_GLFrameBuffer;
  for (auto _ : state) {
    for (int pair = 0; pair < kPairs; ++pair) {
      g_GL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
      g_GL.Viewport(0, 0, kSide, kSide);
      g_GL.BindFramebuffer(GL_FRAMEBUFFER, 0);
      g_GL.Viewport(0, 0, GLHarness_Width(), GLHarness_Height());
    }
    benchmark::DoNotOptimize(g_GL.GetError());
  }
}

void SetAndReset(benchmark::State& state) {
  const int surface = Surface(state);
  if (surface < 0) return;
  for (auto _ : state) {
    for (int pair = 0; pair < kPairs; ++pair) {
      QJKZL_surface_set_target(surface, -1);
      QJKZL_surface_reset_target();
    }
    benchmark::DoNotOptimize(g_GL.GetError());
  }
}

}  // namespace

BENCHMARK(RawBindAndViewport)
    ->Name("surface_target_pairs/baseline")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.2);
BENCHMARK(SetAndReset)
    ->Name("surface_target_pairs/surface")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.2);
