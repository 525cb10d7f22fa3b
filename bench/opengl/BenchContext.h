// The headless context and back end the OpenGL benchmarks draw with: the
// built-in programs compiled, every state applied, blending off, a pixel
// projection of the 64 x 48 window.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/OpenGLBackEnd.h"
#include "Files/OpenGL/VertexBatch.h"
#include "tests/common/opengl/GLHarness.h"

// A frame of 100k draws makes the software driver allocate tens of MB and
// free it at the frame's end. The C library's trim threshold starts low and
// rises (to 64 MB at most) only as large mapped blocks are freed, so whether
// that memory went back to the system and was faulted in again next frame
// depended on what ran before in the process: the same row took 0.25 s or
// 25-40 s. A fixed threshold keeps the heap, so every row measures the draws.
inline void KeepFreedHeap() { mallopt(M_TRIM_THRESHOLD, 1 << 30); }

inline bool OpenBenchContext(benchmark::State& state) {
  static bool opened = false;
  if (!opened) {
    KeepFreedHeap();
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
