// Targets nobody reads: what is dropped, what is still drawn, and what each
// read path answers, through the real driver.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/GLPixelTransfer.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/OpenGL/GLUnreadFrames.h"
#include "OpenGLFixtures.h"
#include "TargetPixels.h"

namespace {

using target_pixels::First;
using target_pixels::Hex;
using target_pixels::NewTarget;
using target_pixels::RawPixel;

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
  // Makes `t` the target, runs `draw` there and returns to the window.
  static void Into(Texture* t, const std::function<void()>& draw) {
    ASSERT_TRUE(Graphics::SaveRenderTarget());
    ASSERT_TRUE(Graphics::SetRenderTarget(0, t, nullptr));
    draw();
    Graphics::Flush();
    ASSERT_TRUE(Graphics::RestoreRenderTarget());
  }
  static void Fill(uint32_t colour) { FillRect(-1000, -1000, 1000, 1000, colour); }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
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

// While dropping, a draw into any target, the game's own surfaces as much
// as the application surface, never reaches the driver: the target keeps
// what it held and is marked undrawn. Nothing has read it, so dropping goes
// on and nothing is said.
TEST_F(UnreadFrames, WhileDroppingEveryTargetIsLeftUndrawnAtNoDrawingCost) {
  GLUnread_Allow(true);
  const uint32_t made = RawPixel(own);
  Into(own, [] {
    Graphics::SetViewPort(0, 0, 4, 4);
    Graphics::Clear(kBlue, 1.0f, 0, kClearColour);
    Fill(kGreen);
  });
  Into(unread, [] { Fill(kRed); });
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
  Graphics::SurfaceCopy(other, 0, 0, own, 0, 0, 4, 4);
  for (Texture* t : {own, unread, other}) {
    EXPECT_TRUE(GLUnread_TargetUndrawn(t));
    EXPECT_EQ(Hex(RawPixel(t)), Hex(made));
  }
  EXPECT_TRUE(GLUnread_Dropping());
  EXPECT_EQ(Said().find("not drawn"), std::string::npos) << Said();
}

// A read of pixels that were dropped fails, whichever path asks and
// whichever target was drawn (the application surface or a surface of the
// game's own), says so once, and ends dropping for good: the next frame is
// drawn, and the same read answers what it drew.
TEST_F(UnreadFrames, AReadOfDroppedPixelsFailsOnceAndTheNextFrameReadsRight) {
  for (const ReadPath& path : kReadPaths) {
    SCOPED_TRACE(path.name);
    console.lines.clear();
    GLUnread_Reset();
    GLUnread_Allow(true);
    Into(other, [] { Fill(kBlue); });
    Into(unread, [] {
      Graphics::Clear(kGreen, 1.0f, 0, kClearColour);
      Fill(kRed);
    });
    ASSERT_TRUE(GLUnread_TargetUndrawn(unread));

    EXPECT_EQ(First(path.read(unread, other)), "no pixels");
    EXPECT_FALSE(GLUnread_Dropping());
    // Asked again before anything drew it: still nothing, said once.
    EXPECT_EQ(First(path.read(unread, other)), "no pixels");
    EXPECT_EQ(Count(Said(), "not drawn"), 1u) << Said();

    // The next frame, allowed again by the shell, is drawn: a whole clear
    // makes a target drawn again (the copy's too, which the failed copy
    // left undrawn), and the same read answers what was drawn.
    GLUnread_Allow(true);
    Into(other, [] {
      Graphics::SetViewPort(0, 0, 4, 4);
      Graphics::Clear(kBlue, 1.0f, 0, kClearColour);
    });
    Into(unread, [] {
      Graphics::SetViewPort(0, 0, 4, 4);
      Graphics::Clear(kGreen, 1.0f, 0, kClearColour);
      Fill(kRed);
    });
    EXPECT_FALSE(GLUnread_TargetUndrawn(unread));
    EXPECT_EQ(First(path.read(unread, other)), Hex(kRed));
  }
}

// A surface drawn while dropping and never read cost no drawing. Once
// dropping has ended (something else was read), it is still undrawn: drawn
// into another target it leaves that one undrawn too, with no stale pixels
// put there, until the game clears it whole and draws it again; from then on
// it reads and copies right. A surface made after the end is drawn as ever.
TEST_F(UnreadFrames, ASurfaceNeverReadIsDrawnRightAfterDroppingEnds) {
  GLUnread_Allow(true);
  Into(own, [] { Fill(kGreen); });
  Into(unread, [] { Fill(kRed); });
  ASSERT_EQ(First(GL_SurfaceGrabRect(unread, 0, 0, 1, 1)), "no pixels");
  ASSERT_FALSE(GLUnread_Dropping());

  GLUnread_Allow(true);
  Into(other, [] {
    Graphics::SetViewPort(0, 0, 4, 4);
    Graphics::Clear(kBlue, 1.0f, 0, kClearColour);
  });
  ASSERT_FALSE(GLUnread_TargetUndrawn(other));
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
  Graphics::SurfaceCopy(other, 0, 0, own, 0, 0, 4, 4);
  EXPECT_TRUE(GLUnread_TargetUndrawn(other));
  EXPECT_EQ(Hex(RawPixel(other)), Hex(kBlue));
  EXPECT_EQ(First(GL_SurfaceGrabRect(other, 0, 0, 1, 1)), "no pixels");

  Into(own, [] {
    Graphics::SetViewPort(0, 0, 4, 4);
    Graphics::Clear(kRed, 1.0f, 0, kClearColour);
    Fill(kGreen);
  });
  Into(other, [] {
    Graphics::SetViewPort(0, 0, 4, 4);
    Graphics::Clear(kBlue, 1.0f, 0, kClearColour);
  });
  EXPECT_EQ(First(GL_SurfaceGrabRect(own, 0, 0, 1, 1)), Hex(kGreen));
  Graphics::SurfaceCopy(other, 0, 0, own, 0, 0, 4, 4);
  EXPECT_EQ(First(GL_SurfaceGrabRect(other, 0, 0, 1, 1)), Hex(kGreen));

  Texture* later = NewTarget();
  Into(later, [] {
    Graphics::SetViewPort(0, 0, 4, 4);
    Fill(kBlue);
  });
  EXPECT_EQ(First(GL_SurfaceGrabRect(later, 0, 0, 1, 1)), Hex(kBlue));
  Graphics::FreeTexture(later);
}

// Which clears and fills make an undrawn target drawn again: only those
// that reach every pixel in every channel.
TEST_F(UnreadFrames, OnlyAWholeClearOrFillMakesATargetDrawnAgain) {
  struct Case {
    const char* name;
    std::function<void()> draw;
    bool drawn;
  };
  const Case cases[] = {
      {"whole clear",
       [] {
         Graphics::SetViewPort(0, 0, 4, 4);
         Graphics::Clear(kBlue, 1.0f, 0, kClearColour);
       },
       true},
      {"clear of part of it",
       [] {
         Graphics::SetViewPort(0, 0, 2, 4);
         Graphics::Clear(kBlue, 1.0f, 0, kClearColour);
       },
       false},
      {"whole clear of depth alone",
       [] {
         Graphics::SetViewPort(0, 0, 4, 4);
         Graphics::Clear(kBlue, 1.0f, 0, kClearDepth);
       },
       false},
      {"whole clear with alpha masked",
       [] {
         Graphics::SetViewPort(0, 0, 4, 4);
         g_States.SetRenderState(eRenderState_ColourWriteEnable, 0x7);
         Graphics::Clear(kBlue, 1.0f, 0, kClearColour);
         g_States.SetRenderState(eRenderState_ColourWriteEnable, 0xF);
       },
       false},
      {"opaque fill of the whole viewport",
       [] {
         Graphics::SetViewPort(0, 0, 4, 4);
         EXPECT_TRUE(Graphics::FillViewportOpaque(kBlue));
       },
       true},
      {"opaque fill of part of it",
       [] {
         Graphics::SetViewPort(0, 0, 4, 2);
         EXPECT_TRUE(Graphics::FillViewportOpaque(kBlue));
       },
       false},
      {"a quad over all of it", [] { Fill(kBlue); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GLUnread_Reset();
    GLUnread_Allow(true);
    Into(own, [] { Fill(kGreen); });
    ASSERT_TRUE(GLUnread_TargetUndrawn(own));
    GLUnread_Allow(false);  // a frame a capture waits for
    Into(own, c.draw);
    EXPECT_EQ(GLUnread_TargetUndrawn(own), !c.drawn);
    EXPECT_EQ(First(GL_SurfaceGrabRect(own, 0, 0, 1, 1)), c.drawn ? Hex(kBlue) : "no pixels");
  }
}

// Which target a depth texture serves is not tracked: while any target
// holds undrawn pixels a depth read fails like the others; with none it
// reads.
TEST_F(UnreadFrames, ADepthReadFailsWhileAnyTargetIsUndrawn) {
  Texture* depth = Graphics::CreateTexture(4, 4, 0, eTextureFlags_DepthBuffer, eTextureFormat_Depth);
  ASSERT_TRUE(depth != nullptr && depth->HasGLObject());
  float* values = GL_SurfaceGrabDepth(depth);
  EXPECT_NE(values, nullptr);
  QJ_MEM_FREE(values);

  GLUnread_Allow(true);
  Into(own, [] { Fill(kGreen); });
  EXPECT_EQ(GL_SurfaceGrabDepth(depth), nullptr);
  EXPECT_FALSE(GLUnread_Dropping());
  Graphics::FreeTexture(depth);
}

TEST_F(UnreadFrames, AReaderKnownBeforeTheFrameGetsItDrawn) {
  GLUnread_Allow(false);  // a capture waits for this frame
  Into(unread, [] { Fill(kRed); });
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

// Drawing the undrawn into a surface drawn before leaves that surface
// undrawn too, so its read fails rather than show the stale pixels.
TEST_F(UnreadFrames, WhatIsDrawnFromUndrawnPixelsIsUndrawnToo) {
  Into(own, [] { Fill(kGreen); });
  ASSERT_FALSE(GLUnread_TargetUndrawn(own));
  GLUnread_Allow(true);
  Into(unread, [] { Fill(kRed); });
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
  Graphics::SurfaceCopy(own, 0, 0, unread, 0, 0, 4, 4);
  EXPECT_TRUE(GLUnread_TargetUndrawn(own));
  EXPECT_TRUE(GLUnread_Dropping());
  EXPECT_EQ(First(GL_SurfaceGrabRect(own, 0, 0, 1, 1)), "no pixels");
  EXPECT_NE(Said().find("not drawn"), std::string::npos) << Said();
}

// Targets made while dropping get no storage from the driver: whatever is
// drawn into them is dropped anyway. They are undrawn from the start, so a
// read fails like any read of dropped pixels. Storage comes, cleared, with
// the first thing that really writes into them, after which they are drawn
// and read as ever; a depth texture made with them comes with the drawing
// into a target it is attached to, or with a write or read of its own.
TEST_F(UnreadFrames, TargetsMadeWhileDroppingGetStorageWhenSomethingWritesThem) {
  struct Case {
    const char* name;
    std::function<void(Texture* made, Texture* depth)> write;
    const char* read;  // the first pixel read after the write
  };
  const Case cases[] = {
      {"a whole clear and a draw",
       [](Texture* made, Texture*) {
         Into(made, [] {
           Graphics::SetViewPort(0, 0, 4, 4);
           Graphics::Clear(kBlue, 1.0f, 0, kClearColour);
           Fill(kGreen);
         });
       },
       "FF00FF00"},
      {"a draw alone (the rest of the target still undrawn)",
       [](Texture* made, Texture*) {
         Into(made, [] {
           Graphics::SetViewPort(0, 0, 4, 4);
           Fill(kGreen);
         });
       },
       "no pixels"},
      {"pixels written into every texel (as a video frame is)",
       [](Texture* made, Texture*) {
         const uint32_t pixels[16] = {kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed,
                                      kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed};
         GL_SurfaceSetRect(pixels, made, 0, 0, 4, 4);
       },
       "FF0000FF"},
      {"pixels written into part of it",
       [](Texture* made, Texture*) {
         const uint32_t pixels[4] = {kRed, kRed, kRed, kRed};
         GL_SurfaceSetRect(pixels, made, 0, 0, 2, 2);
       },
       "no pixels"},
      {"a whole clear with its depth texture attached",
       [](Texture* made, Texture* depth) {
         ASSERT_TRUE(Graphics::SaveRenderTarget());
         ASSERT_TRUE(Graphics::SetRenderTarget(0, made, depth));
         Graphics::SetViewPort(0, 0, 4, 4);
         Graphics::Clear(kBlue, 1.0f, 0, kClearColour | kClearDepth);
         Graphics::Flush();
         EXPECT_TRUE(GLUnread_HasStorage(depth));
         ASSERT_TRUE(Graphics::RestoreRenderTarget());
       },
       "FFFF0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GLUnread_Reset();
    GLUnread_Allow(true);
    Texture* made = NewTarget();
    Texture* depth = Graphics::CreateTexture(4, 4, 0, eTextureFlags_DepthBuffer, eTextureFormat_Depth);
    ASSERT_TRUE(depth != nullptr && depth->HasGLObject());
    EXPECT_FALSE(GLUnread_HasStorage(made));
    EXPECT_FALSE(GLUnread_HasStorage(depth));
    EXPECT_TRUE(GLUnread_TargetUndrawn(made));
    // Drawn into and from while dropping: still nothing for the driver.
    Into(made, [] {
      Graphics::SetViewPort(0, 0, 4, 4);
      Graphics::Clear(kBlue, 1.0f, 0, kClearColour);
      Fill(kRed);
    });
    g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
    Graphics::SurfaceCopy(other, 0, 0, made, 0, 0, 4, 4);
    EXPECT_FALSE(GLUnread_HasStorage(made));
    EXPECT_EQ(First(GL_SurfaceGrabRect(made, 0, 0, 1, 1)), "no pixels");
    EXPECT_FALSE(GLUnread_Dropping());
    EXPECT_FALSE(GLUnread_HasStorage(made));

    GLUnread_Allow(true);
    c.write(made, depth);
    EXPECT_TRUE(GLUnread_HasStorage(made));
    EXPECT_EQ(First(GL_SurfaceGrabRect(made, 0, 0, 1, 1)), c.read);
    if (std::string(c.read) == "no pixels") {
      EXPECT_NE(Hex(RawPixel(made)), Hex(0));
    }
    // A depth read gives the depth texture its storage too, once no target
    // holds undrawn pixels.
    for (Texture* t : {unread, other, made})
      Into(t, [] {
        Graphics::SetViewPort(0, 0, 4, 4);
        Graphics::Clear(kBlue, 1.0f, 0, kClearColour);
      });
    float* values = GL_SurfaceGrabDepth(depth);
    EXPECT_NE(values, nullptr);
    QJ_MEM_FREE(values);
    EXPECT_TRUE(GLUnread_HasStorage(depth));
    Graphics::FreeTexture(depth);
    Graphics::FreeTexture(made);
  }
}

// A target made and freed while dropping, never written, leaves nothing
// behind: a target made later under the same framebuffer name gets storage
// from the driver at once and is drawn as ever.
TEST_F(UnreadFrames, ATargetFreedBeforeItGotStorageLeavesNothingBehind) {
  GLUnread_Allow(true);
  Texture* made = NewTarget();
  const uint32_t name = made->m_GLFrameBuffer;
  Texture* depth = Graphics::CreateTexture(4, 4, 0, eTextureFlags_DepthBuffer, eTextureFormat_Depth);
  Graphics::FreeTexture(depth);
  Graphics::FreeTexture(made);
  GLUnread_Allow(false);
  Texture* again = NewTarget();
  EXPECT_TRUE(GLUnread_HasStorage(again));
  EXPECT_FALSE(GLUnread_TargetUndrawn(again));
  Into(again, [] {
    Graphics::SetViewPort(0, 0, 4, 4);
    Fill(kGreen);
  });
  EXPECT_EQ(First(GL_SurfaceGrabRect(again, 0, 0, 1, 1)), Hex(kGreen));
  (void)name;
  Graphics::FreeTexture(again);
}

// A freed target's framebuffer name may come back for a new surface: the new
// surface starts drawn and read like any other.
TEST_F(UnreadFrames, ANewTargetUnderAnOldNameStartsDrawn) {
  GLUnread_Allow(true);
  Into(unread, [] { Fill(kRed); });
  ASSERT_TRUE(GLUnread_TargetUndrawn(unread));
  GLUnread_TargetMade(unread->m_GLFrameBuffer);
  EXPECT_FALSE(GLUnread_TargetUndrawn(unread));
  EXPECT_NE(First(GL_SurfaceGrabRect(unread, 0, 0, 1, 1)), "no pixels");
  EXPECT_TRUE(GLUnread_Dropping());
}

// A driver of frames that lets dropping go on after a failed read (the next
// test case, say): what was undrawn stays undrawn and its read fails again,
// each failure is seen, and what is drawn whole meanwhile reads right.
TEST_F(UnreadFrames, AfterResumingAReadOfTheStillUndrawnFailsAgain) {
  GLUnread_Allow(true);
  Into(unread, [] { Fill(kRed); });
  EXPECT_FALSE(GLUnread_ReadFailed());
  EXPECT_EQ(First(GL_SurfaceGrabRect(unread, 0, 0, 1, 1)), "no pixels");
  EXPECT_TRUE(GLUnread_ReadFailed());
  EXPECT_FALSE(GLUnread_Dropping());

  GLUnread_Resume();
  EXPECT_FALSE(GLUnread_ReadFailed());
  EXPECT_TRUE(GLUnread_Dropping());
  EXPECT_TRUE(GLUnread_TargetUndrawn(unread));
  Into(unread, [] { Fill(kGreen); });  // dropped again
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
