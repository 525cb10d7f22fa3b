// Targets nobody reads: what is dropped, what is still drawn, and what each
// read path answers, through the real driver.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/OpenGL/GLPixelTransfer.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/OpenGL/GLUnreadFrames.h"
#include "OpenGLFixtures.h"

namespace {

constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFFFF0000;

class UnreadFrames : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    GLUnread_Reset();
    unread = NewTarget();
    own = NewTarget();
    other = NewTarget();
  }
  void TearDown() override {
    for (Texture* t : {unread, own, other}) Graphics::FreeTexture(t);
    GLUnread_Reset();
    RealGLTest::TearDown();
  }
  static Texture* NewTarget() {
    Texture* t = Graphics::CreateTexture(4, 4, 0, eTextureFlags_RenderTarget, eTextureFormat_RGBA8);
    EXPECT_TRUE(t != nullptr && t->HasFrameBuffer());
    return t;
  }
  // Makes `t` the target, runs `draw` there and returns to the window.
  static void Into(Texture* t, const std::function<void()>& draw, bool markUnread = false) {
    ASSERT_TRUE(Graphics::SaveRenderTarget());
    ASSERT_TRUE(Graphics::SetRenderTarget(0, t, nullptr));
    if (markUnread) GLUnread_MarkCurrentTargetUnread();
    draw();
    Graphics::Flush();
    ASSERT_TRUE(Graphics::RestoreRenderTarget());
  }
  static void Fill(uint32_t colour) { FillRect(-1000, -1000, 1000, 1000, colour); }
  // The first pixel of a read, or nothing when the read failed.
  static std::string First(uint8_t* bytes) {
    if (bytes == nullptr) return "no pixels";
    uint32_t pixel = 0;
    std::memcpy(&pixel, bytes, 4);
    QJ_MEM_FREE(bytes);
    char text[16];
    std::snprintf(text, sizeof text, "%08X", pixel);
    return text;
  }
  static std::string Hex(uint32_t pixel) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", pixel);
    return text;
  }
  std::string Said() const {
    std::string text;
    for (const std::string& line : console.lines) text += line;
    return text;
  }

  Texture* unread = nullptr;
  Texture* own = nullptr;
  Texture* other = nullptr;
};

// Every way pixels are read back: a surface read, a texture read, a read of
// the current target, and a copy into a surface of the game's own read from
// there.
struct ReadPath {
  const char* name;
  std::function<uint8_t*(Texture* from, Texture* scratch)> read;
};
const ReadPath kReadPaths[] = {
    {"surface read", [](Texture* from, Texture*) { return GL_SurfaceGrabRect(from, 0, 0, 1, 1); }},
    {"texture read", [](Texture* from, Texture*) { return GL_TextureGrabRect(from, 0, 0, 1, 1); }},
    {"read of the current target",
     [](Texture* from, Texture*) {
       uint8_t* bytes = nullptr;
       EXPECT_TRUE(Graphics::SaveRenderTarget());
       EXPECT_TRUE(Graphics::SetRenderTarget(0, from, nullptr));
       bytes = GL_GrabScreenRect(0, 0, 1, 1, nullptr);
       EXPECT_TRUE(Graphics::RestoreRenderTarget());
       return bytes;
     }},
    {"copy, then a read of the copy",
     [](Texture* from, Texture* scratch) {
       g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
       Graphics::SurfaceCopy(scratch, 0, 0, from, 0, 0, 4, 4);
       return GL_SurfaceGrabRect(scratch, 0, 0, 1, 1);
     }},
};

TEST_F(UnreadFrames, WhileDroppingTheGamesOwnSurfacesAreDrawnAndReadAsEver) {
  GLUnread_Allow(true);
  for (const ReadPath& path : kReadPaths) {
    SCOPED_TRACE(path.name);
    Into(other, [] { Fill(kBlue); });
    Into(
        unread, [] { Fill(kRed); }, true);
    Into(own, [] { Fill(kGreen); });
    EXPECT_EQ(First(path.read(own, other)), Hex(kGreen));
    EXPECT_TRUE(GLUnread_Dropping());
    EXPECT_TRUE(GLUnread_TargetUndrawn(unread));
  }
  EXPECT_EQ(Said().find("not drawn"), std::string::npos) << Said();
}

// A read of pixels that were dropped fails, whichever path asks, says so
// once, and ends dropping for good: the next frame drawn whole is read right.
TEST_F(UnreadFrames, AReadOfDroppedPixelsFailsAndEveryLaterFrameIsDrawn) {
  for (const ReadPath& path : kReadPaths) {
    SCOPED_TRACE(path.name);
    GLUnread_Reset();
    GLUnread_Allow(true);
    Into(other, [] { Fill(kBlue); });
    Into(
        unread,
        [] {
          Graphics::Clear(kGreen, 1.0f, 0, kClearColour);
          Fill(kRed);
        },
        true);
    ASSERT_TRUE(GLUnread_TargetUndrawn(unread));

    EXPECT_EQ(First(path.read(unread, other)), "no pixels");
    EXPECT_FALSE(GLUnread_Dropping());

    // The next frame, allowed again by the shell, is drawn: a whole clear
    // makes a target drawn again (the copy's too, which the failed copy left
    // undrawn), and the same read answers what was drawn.
    GLUnread_Allow(true);
    Into(other, [] {
      Graphics::SetViewPort(0, 0, 4, 4);
      Graphics::Clear(kBlue, 1.0f, 0, kClearColour);
    });
    Into(
        unread,
        [] {
          Graphics::SetViewPort(0, 0, 4, 4);
          Graphics::Clear(kGreen, 1.0f, 0, kClearColour);
          Fill(kRed);
        },
        true);
    EXPECT_FALSE(GLUnread_TargetUndrawn(unread));
    EXPECT_EQ(First(path.read(unread, other)), Hex(kRed));
  }
}

TEST_F(UnreadFrames, AReaderKnownBeforeTheFrameGetsItDrawn) {
  GLUnread_Allow(false);  // a capture waits for this frame
  Into(
      unread, [] { Fill(kRed); }, true);
  EXPECT_FALSE(GLUnread_TargetUndrawn(unread));
  for (const ReadPath& path : kReadPaths) {
    SCOPED_TRACE(path.name);
    EXPECT_EQ(First(path.read(unread, other)), Hex(kRed));
  }
  // The window is dropped only while allowed.
  Fill(kGreen);
  EXPECT_EQ(PixelAfterFlush(0, 0), kGreen);
  EXPECT_FALSE(GLUnread_WindowUndrawn());
  GLUnread_Allow(true);
  Fill(kBlue);
  EXPECT_EQ(PixelAfterFlush(0, 0), kGreen);
  EXPECT_TRUE(GLUnread_WindowUndrawn());
}

// Drawing the undrawn into a surface of the game's own leaves that surface
// undrawn too, so its read fails rather than show the stale pixels.
TEST_F(UnreadFrames, WhatIsDrawnFromUndrawnPixelsIsUndrawnToo) {
  GLUnread_Allow(true);
  Into(own, [] { Fill(kGreen); });
  Into(
      unread, [] { Fill(kRed); }, true);
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
  Graphics::SurfaceCopy(own, 0, 0, unread, 0, 0, 4, 4);
  EXPECT_TRUE(GLUnread_TargetUndrawn(own));
  EXPECT_TRUE(GLUnread_Dropping());
  EXPECT_EQ(First(GL_SurfaceGrabRect(own, 0, 0, 1, 1)), "no pixels");
  EXPECT_NE(Said().find("not drawn"), std::string::npos) << Said();
}

// A freed target's framebuffer name may come back for a new surface: the new
// surface starts drawn and read like any other.
TEST_F(UnreadFrames, ANewTargetUnderAnOldNameStartsDrawn) {
  GLUnread_Allow(true);
  Into(
      unread, [] { Fill(kRed); }, true);
  ASSERT_TRUE(GLUnread_TargetUndrawn(unread));
  GLUnread_TargetMade(unread->m_GLFrameBuffer);
  EXPECT_FALSE(GLUnread_TargetUndrawn(unread));
  Into(unread, [] { Fill(kGreen); });
  EXPECT_EQ(First(GL_SurfaceGrabRect(unread, 0, 0, 1, 1)), Hex(kGreen));
}

// A driver of frames that lets dropping go on after a failed read (the next
// test case, say): what was undrawn stays undrawn and its read fails again,
// each failure is seen, and what is drawn whole meanwhile reads right.
TEST_F(UnreadFrames, AfterResumingAReadOfTheStillUndrawnFailsAgain) {
  GLUnread_Allow(true);
  Into(
      unread, [] { Fill(kRed); }, true);
  EXPECT_FALSE(GLUnread_ReadFailed());
  EXPECT_EQ(First(GL_SurfaceGrabRect(unread, 0, 0, 1, 1)), "no pixels");
  EXPECT_TRUE(GLUnread_ReadFailed());
  EXPECT_FALSE(GLUnread_Dropping());

  GLUnread_Resume();
  EXPECT_FALSE(GLUnread_ReadFailed());
  EXPECT_TRUE(GLUnread_Dropping());
  EXPECT_TRUE(GLUnread_TargetUndrawn(unread));
  Into(
      unread, [] { Fill(kGreen); }, true);  // dropped again
  EXPECT_EQ(First(GL_SurfaceGrabRect(unread, 0, 0, 1, 1)), "no pixels");
  EXPECT_TRUE(GLUnread_ReadFailed());

  GLUnread_Resume();
  GLUnread_Allow(false);
  Into(unread, [] {
    Graphics::SetViewPort(0, 0, 4, 4);
    Graphics::Clear(kBlue, 1.0f, 0, kClearColour);
  });
  EXPECT_EQ(First(GL_SurfaceGrabRect(unread, 0, 0, 1, 1)), Hex(kBlue));
  EXPECT_FALSE(GLUnread_ReadFailed());
}

}  // namespace
