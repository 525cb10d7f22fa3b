// The headless context and back end the OpenGL benchmarks draw with: the
// built-in programs compiled, every state applied, blending off, a pixel
// projection of the 64 x 48 window.
#pragma once

#include <benchmark/benchmark.h>

#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/OpenGLBackEnd.h"
#include "Files/OpenGL/VertexBatch.h"
#include "tests/common/opengl/GLHarness.h"

inline bool OpenBenchContext(benchmark::State& state) {
  static bool opened = false;
  if (!opened) {
    if (!GLHarness_Open()) {
      state.SkipWithError("no headless OpenGL context");
      return false;
    }
    OpenGL_Install();
    Graphics::OpenWindow(nullptr, GLHarness_Width(), GLHarness_Height(), 0);
    opened = true;
  }
  g_States.Reset();
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
  GLHarness_UsePixelProjection();
  Graphics::SetViewPort(0, 0, GLHarness_Width(), GLHarness_Height());
  Graphics::Flush();
  return true;
}
