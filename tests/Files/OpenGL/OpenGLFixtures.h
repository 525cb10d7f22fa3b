// The two ways the back end's suites run it: on the recording OpenGL (calls
// logged, answers injected) and on a real headless Mesa context whose pixels
// are read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "Files/Base/qjMatrix.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/OpenGL/BuiltinShaders.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/GLStates.h"
#include "Files/OpenGL/OpenGLBackEnd.h"
#include "Files/OpenGL/ShaderManager.h"
#include "Files/OpenGL/VertexBatch.h"
#include "common/graphics/CapturedConsole.h"
#include "common/opengl/GLHarness.h"
#include "common/opengl/RecordingGL.h"

// Layout-16 and layout-24 vertices as callers write them.
struct ColourVertex {
  float x, y, z;
  uint32_t colour;
};
struct TexturedVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
struct NormalVertex {
  float x, y, z;
  float nx, ny, nz;
  uint32_t colour;
  float u, v;
};

// Every state applied once, then nothing pending.
inline void ApplyAllStates() {
  g_States.Reset();
  VertexBatch_Flush();
}

class RecordedGLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenGL_Reset();
    GraphicsBackEnd_Reset();
    RecordingGL_Install();
    RecordingGL_WithBuiltins();
    OpenGL_Install();
    ASSERT_TRUE(Graphics::OpenWindow(nullptr, 800, 600, 0));
    ApplyAllStates();
    RecordingGL_ClearCalls();
  }
  void TearDown() override {
    Graphics_SetBackEnd(nullptr);
    OpenGL_Reset();
    GraphicsBackEnd_Reset();
    g_States.Reset();
  }
  CapturedConsole console;  // the probe's lines; quiet output

  // Reserves `count` layout-24 vertices whose x are first, first + 1, ...
  static void Request(int type, void* texture, int count, float first = 0) {
    auto* v = static_cast<TexturedVertex*>(VertexBatch_AllocVerts(type, texture, 24, count));
    for (int i = 0; i < count; ++i) v[i] = TexturedVertex{first + float(i), 0, 0, 0xFFFFFFFF, 0, 0};
  }
};

// The largest difference of one colour channel (alpha included).
inline int ChannelDistance(uint32_t a, uint32_t b) {
  int largest = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  }
  return largest;
}

// A filled rectangle of an expected image: left and top inclusive, right and
// bottom exclusive.
struct ImageRect {
  int x1, y1, x2, y2;
  uint32_t colour;
};

// Every pixel of the window: the colour of the last rectangle that holds it,
// `background` elsewhere (one step of rounding per colour channel; the
// window's alpha is not compared). Reports the first few that differ.
inline void ExpectWindowImage(std::initializer_list<ImageRect> rects, uint32_t background) {
  Graphics::Flush();
  const int w = GLHarness_Width(), h = GLHarness_Height();
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  g_GL.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  int reported = 0;
  for (int y = 0; y < h && reported < 4; ++y) {
    for (int x = 0; x < w && reported < 4; ++x) {
      uint32_t expected = background;
      for (const ImageRect& r : rects)
        if (x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2) expected = r.colour;
      const uint32_t got = pixels[size_t((h - 1 - y) * w + x)];  // OpenGL rows come bottom up
      if (ChannelDistance(got | 0xFF000000u, expected | 0xFF000000u) <= 1) continue;
      ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", expected " << expected;
      ++reported;
    }
  }
}

inline void ExpectImage(int x1, int y1, int x2, int y2, uint32_t inside, uint32_t outside) {
  ExpectWindowImage({{x1, y1, x2, y2, inside}}, outside);
}

// Pixels drawn through the real driver. The window is 64 x 48; projections
// map engine pixels to it with the top-left origin.
class RealGLTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_ready = GLHarness_InstallBackEnd(&s_why); }
  static void TearDownTestSuite() {
    GLHarness_RemoveBackEnd();
    g_States.Reset();
  }
  void SetUp() override {
    ASSERT_TRUE(s_ready) << "no headless OpenGL context: " << s_why;
    g_RenderTargetActive = 1;
    g_bManualClear = false;
    ApplyAllStates();
    g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
    GLHarness_UsePixelProjection();
    Graphics::SetViewPort(0, 0, GLHarness_Width(), GLHarness_Height());
    Graphics::Clear(0xFF000000, 1.0f, 0, kClearColour | kClearDepth | kClearStencil);
  }
  void TearDown() override {
    for (int slot = 0; slot < kMaxLights; ++slot) GR_3D_Light_Enable(slot, false);
    Graphics::Flush();
  }
  // A filled rectangle as a two-triangle list in layout 16.
  static void FillRect(float x1, float y1, float x2, float y2, uint32_t colour) {
    auto* v = static_cast<ColourVertex*>(VertexBatch_AllocVerts(kPrimTriangleList, nullptr, 16, 6));
    const float corners[6][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x2, y2}, {x1, y2}, {x1, y1}};
    for (int i = 0; i < 6; ++i) v[i] = ColourVertex{corners[i][0], corners[i][1], 0, colour};
  }
  static uint32_t PixelAfterFlush(int x, int y) {
    Graphics::Flush();
    return GLHarness_Pixel(x, y);
  }

  CapturedConsole console;
  static inline bool s_ready = false;
  static inline const char* s_why = "";
};

// A real-context test that draws from texture pages.
class RealGLPagesTest : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    GR_Texture_Init();
  }
  void TearDown() override {
    Graphics::Flush();
    GR_Texture_End();
    RealGLTest::TearDown();
  }
};

// The program the context has bound.
inline int BoundProgram() {
  GLint program = 0;
  g_GL.GetIntegerv(GL_CURRENT_PROGRAM, &program);
  return program;
}

// A built-in variation's program (built now if it was not), or -1.
inline int FamilyProgram(eShaderFamily family, int variation) {
  const GLSLShader* shader = Shader_Get(BuiltinShaders_Index(family, variation));
  return shader != nullptr ? shader->program : -1;
}
