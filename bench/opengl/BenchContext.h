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
// free it at the frame's end, and one large draw takes a block of several MB
// for its vertices. The C library's thresholds for returning freed memory to
// the system and for mapping large blocks start low and rise only as large
// mapped blocks are freed, so whether that memory was faulted in again every
// frame depended on what ran before in the process: the same row took 0.25 s
// or 25-40 s. Fixed thresholds keep the heap, so every row measures the draws.
inline void KeepFreedHeap() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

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
