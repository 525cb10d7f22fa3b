// A render target handed out again from a freed one's storage, next to the
// dropping of frames nobody reads and the quad lane into the open batch:
// each must meet it exactly as it meets a target made new.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/QuadLane.h"
#include "Files/OpenGL/GLPixelTransfer.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/OpenGL/GLTargetPool.h"
#include "Files/OpenGL/GLUnreadFrames.h"
#include "OpenGLFixtures.h"
#include "TargetPixels.h"

namespace {

using target_pixels::First;
using target_pixels::Hex;
using target_pixels::NewTarget;
using target_pixels::RawPixel;

constexpr uint32_t kPoolRed = 0xFF0000FF;
constexpr uint32_t kPoolGreen = 0xFF00FF00;
constexpr uint32_t kPoolBlue = 0xFFFF0000;
constexpr uint32_t kPoolBlack = 0xFF000000;

class TargetPool : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    GLUnread_Reset();
    GLTargetPool_Empty();
  }
  void TearDown() override {
    GLUnread_Reset();
    GLTargetPool_Empty();
    RealGLTest::TearDown();
  }
  static Texture* NewDepth() {
    Texture* t = Graphics::CreateTexture(4, 4, 0, eTextureFlags_DepthBuffer, eTextureFormat_Depth);
    EXPECT_TRUE(t != nullptr && t->HasGLObject());
    return t;
  }
  // Makes `t` the target (with `depth`), runs `draw` there and returns to
  // the window.
  static void Into(Texture* t, const std::function<void()>& draw) { Into(t, nullptr, draw); }
  static void Into(Texture* t, Texture* depth, const std::function<void()>& draw) {
    ASSERT_TRUE(Graphics::SaveRenderTarget());
    ASSERT_TRUE(Graphics::SetRenderTarget(0, t, depth));
    Graphics::SetViewPort(0, 0, 4, 4);
    draw();
    Graphics::Flush();
    ASSERT_TRUE(Graphics::RestoreRenderTarget());
  }
  static void ClearWhole(uint32_t colour) {
    Graphics::Clear(colour, 0.25f, 7, kClearColour | kClearDepth | kClearStencil);
  }
  // A quad of `t` requested through the back end (which opens the lane),
  // and one through the lane (false when it is closed).
  static void TextureQuad(Texture* t, float x1, float y1, float x2, float y2) {
    Fill(static_cast<TexturedVertex*>(Graphics::AllocVerts(kPrimTriangleList, t, 24, 6)), x1, y1, x2, y2);
  }
  static bool LaneQuad(Texture* t, float x1, float y1, float x2, float y2) {
    auto* v = static_cast<TexturedVertex*>(QuadLane_Take(t));
    if (v == nullptr) return false;
    Fill(v, x1, y1, x2, y2);
    return true;
  }
  static void Fill(TexturedVertex* v, float x1, float y1, float x2, float y2) {
    const float corners[6][4] = {{x1, y1, 0, 0}, {x2, y1, 1, 0}, {x2, y2, 1, 1},
                                 {x2, y2, 1, 1}, {x1, y2, 0, 1}, {x1, y1, 0, 0}};
    for (int i = 0; i < 6; ++i)
      v[i] = TexturedVertex{corners[i][0], corners[i][1], 0, 0xFFFFFFFF, corners[i][2], corners[i][3]};
  }
};

// Made while dropping, a target is undrawn and waits for its first drawing
// for storage, whether it is new or a freed one's handed out again: its
// read fails, and the storage it gets holds nothing of the freed target's
// pixels. Made while drawing, it starts drawn and transparent black, even
// when the freed target was left undrawn. The depth store kept with the
// freed target is handed out the same way.
TEST_F(TargetPool, ATargetHandedOutAgainStartsAsANewOneDroppingOrNot) {
  const struct {
    const char* name;
    bool again, dropping;
  } cases[] = {
      {"made new, drawing", false, false},
      {"handed out again, drawing", true, false},
      {"made new, dropping", false, true},
      {"handed out again, dropping", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GLUnread_Reset();
    GLTargetPool_Empty();
    // A target with a depth store of its own, drawn, then left undrawn by a
    // dropped frame, then freed.
    Texture* old = NewTarget();
    Texture* oldDepth = NewDepth();
    Into(old, oldDepth, [] { ClearWhole(kPoolRed); });
    GLUnread_Allow(true);
    Into(old, oldDepth, [] { Graphics::Clear(kPoolGreen, 1.0f, 0, kClearColour); });
    ASSERT_TRUE(GLUnread_TargetUndrawn(old));
    Graphics::FreeTexture(old);
    Graphics::FreeTexture(oldDepth);
    ASSERT_EQ(GLTargetPool_ColourCount(), 1);
    // Its undrawn pixels went with it: no live target holds any.
    EXPECT_TRUE(GLUnread_MayReadDepth());
    if (!c.again) GLTargetPool_Empty();

    GLUnread_Allow(c.dropping);
    Texture* made = NewTarget();
    EXPECT_EQ(GLTargetPool_DepthCount(), c.again ? 1 : 0);
    Texture* depth = NewDepth();
    EXPECT_EQ(GLTargetPool_ColourCount() + GLTargetPool_DepthCount(), 0);
    EXPECT_EQ(GLUnread_HasStorage(made), !c.dropping);
    EXPECT_EQ(GLUnread_HasStorage(depth), !c.dropping);
    EXPECT_EQ(GLUnread_TargetUndrawn(made), c.dropping);
    EXPECT_EQ(First(GL_SurfaceGrabRect(made, 0, 0, 1, 1)), c.dropping ? "no pixels" : "00000000");
    EXPECT_FALSE(GLUnread_Dropping());  // a failed read ends it; drawing never had it
    if (c.dropping) {
      // A drawing that goes ahead but covers nothing gives the storage,
      // cleared; the target stays undrawn until a whole clear.
      Into(made, depth, [] { FillRect(0, 0, 0, 0, kPoolGreen); });
      EXPECT_TRUE(GLUnread_HasStorage(made));
      EXPECT_TRUE(GLUnread_HasStorage(depth));
      EXPECT_EQ(Hex(RawPixel(made)), "00000000");
      EXPECT_EQ(First(GL_SurfaceGrabRect(made, 0, 0, 1, 1)), "no pixels");
    }
    Into(made, depth, [] { Graphics::Clear(kPoolBlue, 1.0f, 0, kClearColour); });
    EXPECT_EQ(First(GL_SurfaceGrabRect(made, 0, 0, 1, 1)), Hex(kPoolBlue));
    Graphics::FreeTexture(made);
    Graphics::FreeTexture(depth);
  }
}

// A target still waiting for its storage has nothing to hand out: freed, it
// is deleted, as is the depth store made with it.
TEST_F(TargetPool, ATargetFreedBeforeItGotStorageIsNotKept) {
  GLUnread_Allow(true);
  Texture* made = NewTarget();
  Texture* depth = NewDepth();
  Into(made, depth, [] { ClearWhole(kPoolRed); });  // dropped: still no storage
  ASSERT_FALSE(GLUnread_HasStorage(made));
  Graphics::FreeTexture(made);
  Graphics::FreeTexture(depth);
  EXPECT_EQ(GLTargetPool_ColourCount(), 0);
  EXPECT_EQ(GLTargetPool_DepthCount(), 0);
  EXPECT_EQ(GLTargetPool_Bytes(), 0);
}

// The quad lane stays open while a target is made, new or handed out
// again, and closes when the target is bound: the quads taken before the
// bind land in the window, none in the target, which starts cleared.
TEST_F(TargetPool, TheQuadLaneMeetsATargetHandedOutAgainAsANewOne) {
  for (const bool again : {false, true}) {
    SCOPED_TRACE(again ? "handed out again" : "made new");
    GLTargetPool_Empty();
    Texture* source = NewTarget();
    Into(source, [] { Graphics::Clear(kPoolGreen, 1.0f, 0, kClearColour); });
    Texture* old = NewTarget();
    Into(old, [] { Graphics::Clear(kPoolRed, 1.0f, 0, kClearColour); });
    Graphics::FreeTexture(old);
    if (!again) GLTargetPool_Empty();
    ASSERT_EQ(GLTargetPool_ColourCount(), again ? 1 : 0);
    GLHarness_UsePixelProjection();
    Graphics::SetViewPort(0, 0, GLHarness_Width(), GLHarness_Height());
    Graphics::Clear(kPoolBlack, 1.0f, 0, kClearColour);
    Graphics::Flush();

    TextureQuad(source, 0, 0, 8, 8);
    ASSERT_TRUE(LaneQuad(source, 8, 0, 16, 8));
    Texture* made = NewTarget();
    EXPECT_EQ(GLTargetPool_ColourCount(), 0);
    EXPECT_TRUE(LaneQuad(source, 16, 0, 24, 8));
    Into(made, [] { EXPECT_EQ(g_QuadLane.limit, 0); });
    EXPECT_FALSE(LaneQuad(source, 24, 0, 32, 8));
    ExpectWindowImage({{0, 0, 24, 8, kPoolGreen}}, kPoolBlack);
    EXPECT_EQ(First(GL_SurfaceGrabRect(made, 0, 0, 1, 1)), "00000000");
    Graphics::FreeTexture(made);
    Graphics::FreeTexture(source);
  }
}

// Freeing the texture the open batch draws with closes the lane before its
// storage is kept: a target handed that storage (and perhaps the freed
// record's address) never joins the batch through the lane.
TEST_F(TargetPool, FreeingTheBatchTextureClosesTheLaneBeforeItsStorageIsKept) {
  Texture* old = NewTarget();
  Into(old, [] { Graphics::Clear(kPoolRed, 1.0f, 0, kClearColour); });
  Graphics::Flush();
  TextureQuad(old, 0, 0, 8, 8);
  ASSERT_GT(g_QuadLane.limit, 0);
  Graphics::FreeTexture(old);
  EXPECT_EQ(g_QuadLane.limit, 0);
  ASSERT_EQ(GLTargetPool_ColourCount(), 1);
  Texture* made = NewTarget();
  EXPECT_EQ(GLTargetPool_ColourCount(), 0);
  EXPECT_EQ(QuadLane_Take(made), nullptr);
  Graphics::Flush();
  EXPECT_EQ(First(GL_SurfaceGrabRect(made, 0, 0, 1, 1)), "00000000");
  Graphics::FreeTexture(made);
}

}  // namespace
