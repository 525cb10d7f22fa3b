// Clearing: the flags and values each clear sends, and the spare row and
// column of a surface texture cleared with the surface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Graphics/DrawClear.h"
#include "Files/Graphics/ViewArea.h"
#include "tests/Files/Graphics/GraphicsSetupFixture.h"

namespace {

// Opens a 640 x 480 window on the recording back end for a test and takes the target source away
// afterwards, since a source left installed would go on answering for later tests.
struct DrawClear : GraphicsSetupFixture {
  DrawClear() { graphics->OpenWindow(nullptr, 640, 480, 0); }
  ~DrawClear() override { DrawClear_SetTargetSource(nullptr); }
  // The flushes, viewports and clears logged, in order.
  std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    for (const GraphicsCall& call : graphics->calls)
      if (call.op == GraphicsOp::Flush || call.op == GraphicsOp::Clear || call.op == GraphicsOp::SetViewPort)
        calls.push_back(call.Text());
    return calls;
  }
};

TEST_F(DrawClear, EachClearFlushesThenSendsItsFlags) {
  // The logged arguments are colour, depth, stencil and flags, where 1 is colour, 2 depth and 4
  // stencil. The chosen clear leaves colour out, so its flags are 2 + 4 = 6, though the colour
  // value 0x1 is still passed along. An alpha of 0.5 becomes 0x7F, as 0.5 x 255 = 127.5 loses its
  // fraction.
  const struct {
    const char* name;
    void (*clear)();
    const char* call;
  } cases[] = {
      {"colour", [] { GR_Draw_Clear(0x80112233); }, "Clear(0x80112233, 1, 0, 7)"},
      {"colour and alpha", [] { GR_Draw_Clear_Alpha(0x112233, 0.5f); }, "Clear(0x7F112233, 1, 0, 7)"},
      {"depth", [] { GR_Draw_Clear_Depth(0.25f); }, "Clear(0x0, 0.25, 0, 2)"},
      {"stencil", [] { GR_Draw_Clear_Stencil(5); }, "Clear(0x0, 1, 5, 4)"},
      {"chosen", [] { GR_Draw_Clear_Ext(false, 0x1, true, 0.5f, true, 3); }, "Clear(0x1, 0.5, 3, 6)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    graphics->ClearLog();
    c.clear();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Flush()", c.call}));
  }
}

// A 100 x 50 surface on a 128 x 64 texture is the colour target.
bool SurfaceTarget(int* width, int* height, int* textureWidth, int* textureHeight) {
  *width = 100, *height = 50, *textureWidth = 128, *textureHeight = 64;
  return true;
}
// Surface and texture are both 128 x 64, which leaves no spare row or column to reach.
bool SnugSurfaceTarget(int* width, int* height, int* textureWidth, int* textureHeight) {
  *width = *textureWidth = 128, *height = *textureHeight = 64;
  return true;
}

TEST_F(DrawClear, AWholeSurfaceClearReachesItsTexturesSpareRowAndColumn) {
  // Only a viewport covering the whole surface is widened. For 100 x 50 on a 128 x 64 texture it
  // grows by one pixel each way to 101 x 51 for the clear and then goes back, with a flush ahead
  // of both changes. A viewport starting at x = 10 clears just its own part.
  const struct {
    const char* name;
    ClearTargetSource target;
    int viewport[4];
    std::vector<std::string> calls;
  } cases[] = {
      {"the window", nullptr, {0, 0, 100, 50}, {"Flush()", "Clear(0x0, 1, 0, 7)"}},
      {"the whole surface",
       SurfaceTarget,
       {0, 0, 100, 50},
       {"Flush()", "Flush()", "SetViewPort(0, 0, 101, 51)", "Clear(0x0, 1, 0, 7)", "Flush()",
        "SetViewPort(0, 0, 100, 50)"}},
      {"part of the surface", SurfaceTarget, {10, 0, 90, 50}, {"Flush()", "Clear(0x0, 1, 0, 7)"}},
      {"a texture without spare pixels",
       SnugSurfaceTarget,
       {0, 0, 128, 64},
       {"Flush()", "Clear(0x0, 1, 0, 7)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DrawClear_SetTargetSource(c.target);
    GR_D3D_Set_View_Port(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
    // Emptied after the viewport is set, so that call stays out of the expected lists.
    graphics->ClearLog();
    GR_Draw_Clear(0);
    EXPECT_EQ(Calls(), c.calls);
  }
}

}  // namespace
