// The render-buffer stack: targets set and reset in nesting order, extra
// colour attachments, depth attachments, and drawing into a target on the
// real driver.
#include <string>

#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/OpenGL/GLTargetPool.h"
#include "Files/OpenGL/GLTextures.h"
#include "OpenGLFixtures.h"
#include "TextureFiles.h"

namespace {

class RenderTargetTest : public RecordedGLTest {
 protected:
  void SetUp() override {
    RecordedGLTest::SetUp();
    // The frame's own entry, as the platform view pushes it.
    pushRenderBufferStack();
    bindFBO(0, 800, 600);
    RecordingGL_ClearCalls();
  }
  static Texture* Target(int w, int h, eTextureFormat format = eTextureFormat_RGBA8) {
    return Graphics::CreateTexture(w, h, 0, eTextureFlags_RenderTarget, format);
  }
  static bool Set(Texture* colour, Texture* depth = nullptr) {
    return Graphics::SaveRenderTarget() && Graphics::SetRenderTarget(0, colour, depth);
  }
  static double LastFramebufferBound() {
    const auto binds = RecordingGL_Calls("BindFramebuffer");
    return binds.empty() ? -1 : binds.back().args[1];
  }
  static std::vector<std::vector<double>> Attachments() {
    std::vector<std::vector<double>> found;
    for (const GLCall& call : RecordingGL_Calls("FramebufferTexture2D")) found.push_back(call.args);
    return found;
  }
};

TEST_F(RenderTargetTest, RestoringWithNothingPushedAnswersFalseAndChangesNothing) {
  popRenderBufferStack();
  ASSERT_EQ(countRenderBufferStack(), 0);
  RecordingGL_ClearCalls();
  EXPECT_FALSE(Graphics::RestoreRenderTarget());
  EXPECT_EQ(RecordingGL_Count("BindFramebuffer"), 0);
  EXPECT_EQ(countRenderBufferStack(), 0);
  EXPECT_EQ(g_RenderTargetActive, 1);
}

TEST_F(RenderTargetTest, NestedTargetsComeBackInOrder) {
  Texture* first = Target(32, 16);
  Texture* second = Target(64, 8, eTextureFormat_RGBA4);
  ASSERT_TRUE(Set(first));
  ASSERT_TRUE(Set(second));
  EXPECT_EQ(g_CurrentFrameBuffer, second->m_GLFrameBuffer);
  EXPECT_EQ(countRenderBufferStack(), 3);

  ASSERT_TRUE(Graphics::RestoreRenderTarget());
  EXPECT_EQ(LastFramebufferBound(), double(first->m_GLFrameBuffer));
  EXPECT_EQ(g_CurrentFrameBuffer, first->m_GLFrameBuffer);
  EXPECT_EQ(g_CurrFBOWidth, 32);
  EXPECT_EQ(g_CurrFBOHeight, 16);
  EXPECT_EQ(g_CurrentFrameBufferFormat, eTextureFormat_RGBA8);
  EXPECT_EQ(g_RenderTargetActive, -1);

  ASSERT_TRUE(Graphics::RestoreRenderTarget());
  EXPECT_EQ(LastFramebufferBound(), 0);
  EXPECT_EQ(g_CurrFBOWidth, 800);
  EXPECT_EQ(g_RenderTargetActive, 1);
  EXPECT_EQ(countRenderBufferStack(), 1);
  Graphics::FreeTexture(first);
  Graphics::FreeTexture(second);
}

TEST_F(RenderTargetTest, ExtraColourTargetsNeedATargetFramebuffer) {
  Texture* main = Target(16, 16);
  Texture* extra = Target(16, 16);
  RecordingGL_ClearCalls();
  ASSERT_TRUE(Graphics::SetRenderTarget(1, extra, nullptr));  // the frame's own framebuffer
  EXPECT_TRUE(Attachments().empty());
  EXPECT_EQ(currentRenderBufferEntry().colour[1], 0u);

  ASSERT_TRUE(Set(main));
  RecordingGL_ClearCalls();
  ASSERT_TRUE(Graphics::SetRenderTarget(1, extra, nullptr));
  EXPECT_EQ(Attachments(),
            (std::vector<std::vector<double>>{
                {GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, double(extra->m_GLTexture), 0}}));
  ASSERT_EQ(RecordingGL_Count("DrawBuffers"), 1);
  EXPECT_EQ(RecordingGL_Calls("DrawBuffers")[0].args[0], 2);
  EXPECT_FALSE(Graphics::SetRenderTarget(4, extra, nullptr));  // at most four colour targets

  // Binding another framebuffer into the entry detaches the extra target first.
  RecordingGL_ClearCalls();
  bindFBO(main->m_GLFrameBuffer, 16, 16);
  EXPECT_EQ(Attachments(),
            (std::vector<std::vector<double>>{{GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, 0, 0}}));
  EXPECT_EQ(currentRenderBufferEntry().colour[1], 0u);
  Graphics::FreeTexture(main);
  Graphics::FreeTexture(extra);
}

TEST_F(RenderTargetTest, CreatingATargetLeavesTheBoundFramebufferBound) {
  Texture* first = Target(16, 16);
  ASSERT_TRUE(Set(first));
  RecordingGL_ClearCalls();
  Texture* second = Target(8, 8);
  const auto binds = RecordingGL_Calls("BindFramebuffer");
  ASSERT_EQ(binds.size(), 2u);
  EXPECT_EQ(binds[0].args[1], double(second->m_GLFrameBuffer));  // cleared in its own framebuffer
  EXPECT_EQ(binds[1].args[1], double(first->m_GLFrameBuffer));
  Graphics::FreeTexture(first);
  Graphics::FreeTexture(second);
}

TEST_F(RenderTargetTest, AFullStackRefusesAnotherPush) {
  for (int pushed = 1; pushed < kRenderBufferStackSize - 1; ++pushed) ASSERT_TRUE(pushRenderBufferStack());
  EXPECT_EQ(countRenderBufferStack(), 99);
  EXPECT_FALSE(pushRenderBufferStack());
  EXPECT_FALSE(Graphics::SaveRenderTarget());
  EXPECT_EQ(countRenderBufferStack(), 99);
}

TEST_F(RenderTargetTest, IncompleteFramebuffersAreLogged) {
  RecordingGL().framebufferStatus = GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT;
  console.lines.clear();
  Texture* target = Target(16, 16);
  ASSERT_EQ(console.lines.size(), 1u);
  EXPECT_EQ(console.lines[0], "CreateTexture(): Ooops frame buffer Kaput(1) 0x8cd6 (36054)\n");
  EXPECT_TRUE(Set(target));
  ASSERT_EQ(console.lines.size(), 2u);
  EXPECT_EQ(console.lines[1], "Framebuffer error: 0x8cd6\n");
  Graphics::FreeTexture(target);
}

TEST_F(RenderTargetTest, DepthBuffersAttachByWhatTheContextSupports) {
  struct Case {
    const char* name;
    bool packed;
    GLenum attachment;
  };
  const Case cases[] = {{"packed", true, GL_DEPTH_STENCIL_ATTACHMENT},
                        {"separate", false, GL_DEPTH_ATTACHMENT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_SupportPackedDepthStencil = c.packed;
    g_SupportSeparate8bitStencil = true;
    Texture* colour = Target(16, 16);
    Texture* depth = Graphics::CreateTexture(16, 16, 0, eTextureFlags_DepthBuffer, eTextureFormat_Depth);
    EXPECT_NE(depth->m_Flags & kTexFlag_Depth, 0u);
    EXPECT_EQ(depth->m_GLStencilBuffer != kNoGLName, !c.packed);
    RecordingGL_ClearCalls();
    ASSERT_TRUE(Set(colour, depth));
    const auto attached = Attachments();
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0][1], double(c.attachment));
    EXPECT_EQ(g_CurrentDepthTexture, depth->m_GLTexture);
    EXPECT_EQ(RecordingGL_Count("FramebufferRenderbuffer"), c.packed ? 0 : 1);  // the stencil buffer
    ASSERT_TRUE(Graphics::RestoreRenderTarget());
    Graphics::FreeTexture(colour);
    Graphics::FreeTexture(depth);
  }
}

// A framebuffer bound again keeps its depth attachment, draw buffers and
// completeness: only the bind is made. Any freed name may come back for
// another object, so after one every call is made again; a freed target
// whose storage the pool keeps frees no name. An incomplete framebuffer is
// reported on every set either way.
TEST_F(RenderTargetTest, ATargetBoundAgainMakesOnlyTheBindUntilANameIsFreed) {
  g_SupportPackedDepthStencil = true;
  Texture* colour = Target(16, 16);
  Texture* depth = Graphics::CreateTexture(16, 16, 0, eTextureFlags_DepthBuffer, eTextureFormat_Depth);
  Texture* unrelated = Target(4, 4);
  RecordingGL().framebufferStatus = GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT;
  struct Step {
    const char* name;
    void (*before)(Texture* unrelated);
    int attachments;  // FramebufferTexture2D, DrawBuffers and CheckFramebufferStatus each
  };
  const Step steps[] = {
      {"first bind", [](Texture*) {}, 1},
      {"bound again", [](Texture*) {}, 0},
      {"after another target was freed into the pool", [](Texture* t) { Graphics::FreeTexture(t); }, 0},
      {"after the pool deleted its names", [](Texture*) { GLTargetPool_Empty(); }, 1},
      {"bound again after that", [](Texture*) {}, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.before(unrelated);
    RecordingGL_ClearCalls();
    console.lines.clear();
    ASSERT_TRUE(Set(colour, depth));
    EXPECT_EQ(RecordingGL_Count("BindFramebuffer"), 1);
    EXPECT_EQ(RecordingGL_Count("FramebufferTexture2D"), step.attachments);
    EXPECT_EQ(RecordingGL_Count("DrawBuffers"), step.attachments);
    EXPECT_EQ(RecordingGL_Count("CheckFramebufferStatus"), step.attachments);
    EXPECT_EQ(g_CurrentDepthTexture, depth->m_GLTexture);
    EXPECT_EQ(console.lines, std::vector<std::string>{"Framebuffer error: 0x8cd6\n"});
    ASSERT_TRUE(Graphics::RestoreRenderTarget());
  }
  Graphics::FreeTexture(colour);
  Graphics::FreeTexture(depth);
}

// An extra colour target changes the attachments: completeness is asked
// again, and the draw buffers follow the slots in use.
TEST_F(RenderTargetTest, ExtraColourTargetsAreRecordedAsAttachmentChanges) {
  Texture* main = Target(16, 16);
  Texture* extra = Target(16, 16);
  ASSERT_TRUE(Set(main));
  ASSERT_TRUE(Graphics::RestoreRenderTarget());
  ASSERT_TRUE(Set(main));
  RecordingGL_ClearCalls();
  ASSERT_TRUE(Graphics::SetRenderTarget(1, extra, nullptr));
  EXPECT_EQ(RecordingGL_Count("DrawBuffers"), 1);
  EXPECT_EQ(RecordingGL_Count("CheckFramebufferStatus"), 1);
  ASSERT_TRUE(Graphics::RestoreRenderTarget());  // detaches the extra target

  RecordingGL_ClearCalls();
  ASSERT_TRUE(Set(main));
  ASSERT_EQ(RecordingGL_Count("DrawBuffers"), 1);  // back to the first slot alone
  EXPECT_EQ(RecordingGL_Calls("DrawBuffers")[0].args[0], 1);
  EXPECT_EQ(RecordingGL_Count("CheckFramebufferStatus"), 1);
  ASSERT_TRUE(Graphics::RestoreRenderTarget());
  Graphics::FreeTexture(main);
  Graphics::FreeTexture(extra);
}

using RenderTargetReadBackTest = RealGLTest;

TEST_F(RenderTargetReadBackTest, DrawingIntoATargetLandsInItsTexture) {
  pushRenderBufferStack();
  bindFBO(0, GLHarness_Width(), GLHarness_Height());
  Texture* target = Graphics::CreateTexture(8, 4, 0, eTextureFlags_RenderTarget, eTextureFormat_RGBA8);
  EXPECT_EQ(ReadTextureLevel(target, 0, 8, 4), std::vector<uint8_t>(8 * 4 * 4, 0));  // starts transparent

  ASSERT_TRUE(Graphics::SaveRenderTarget());
  ASSERT_TRUE(Graphics::SetRenderTarget(0, target, nullptr));
  Graphics::SetViewPort(0, 0, 8, 4);
  // Red, green and blue apart: a target stored in another byte order than
  // it is read in would swap two of them.
  Graphics::Clear(0xFF2080FF, 1.0f, 0, kClearColour);  // opaque orange
  // Stored as BGRA, which Mesa presents on the window by copying instead of
  // drawing.
  GLint readFormat = 0;
  g_GL.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
  EXPECT_EQ(readFormat, GL_BGRA);
  ASSERT_TRUE(Graphics::RestoreRenderTarget());
  EXPECT_EQ(g_RenderTargetActive, 1);

  std::vector<uint8_t> orange;
  for (int i = 0; i < 8 * 4; ++i) orange.insert(orange.end(), {255, 128, 32, 255});
  EXPECT_EQ(ReadTextureLevel(target, 0, 8, 4), orange);
  ExpectWindowImage({}, 0xFF000000u);  // the window was not drawn into
  popRenderBufferStack();
  Graphics::SetTexture(0, nullptr);
  Graphics::FreeTexture(target);
}

// A freed target's storage kept for the next of its size comes back
// transparent black even while writes to some channels are off, and the
// masks in force stay as they were.
TEST_F(RenderTargetReadBackTest, AKeptTargetComesBackClearedWhateverTheWriteMasks) {
  GLTargetPool_Empty();
  pushRenderBufferStack();
  bindFBO(0, GLHarness_Width(), GLHarness_Height());
  Texture* first = Graphics::CreateTexture(8, 4, 0, eTextureFlags_RenderTarget, eTextureFormat_RGBA8);
  ASSERT_TRUE(Graphics::SaveRenderTarget());
  ASSERT_TRUE(Graphics::SetRenderTarget(0, first, nullptr));
  Graphics::SetViewPort(0, 0, 8, 4);
  Graphics::Clear(0xFFFFFFFF, 1.0f, 0, kClearColour);  // every channel set
  ASSERT_TRUE(Graphics::RestoreRenderTarget());
  const uint32_t framebuffer = first->m_GLFrameBuffer;
  Graphics::SetTexture(0, nullptr);
  Graphics::FreeTexture(first);

  g_GL.ColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
  Texture* again = Graphics::CreateTexture(8, 4, 0, eTextureFlags_RenderTarget, eTextureFormat_RGBA8);
  GLboolean mask[4] = {};
  g_GL.GetBooleanv(GL_COLOR_WRITEMASK, mask);
  g_GL.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  EXPECT_EQ(again->m_GLFrameBuffer, framebuffer);
  EXPECT_EQ(ReadTextureLevel(again, 0, 8, 4), std::vector<uint8_t>(8 * 4 * 4, 0));
  EXPECT_EQ(std::vector<int>(mask, mask + 4), (std::vector<int>{GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE}));
  popRenderBufferStack();
  Graphics::SetTexture(0, nullptr);
  Graphics::FreeTexture(again);
  GLTargetPool_Empty();
}

}  // namespace

namespace {

// Both buffers take the size the texture got, so an oversized surface's
// framebuffer stays complete.
TEST_F(RenderTargetTest, DepthAndStencilRenderbuffersShareTheClampedSize) {
  g_SupportNPOT = false;
  g_SupportPackedDepthStencil = false;
  g_SupportDepthTexture = false;
  g_SupportSeparate8bitStencil = true;
  Texture* depth = Graphics::CreateTexture(5000, 100, 0, eTextureFlags_DepthBuffer, eTextureFormat_Depth);
  const auto storage = RecordingGL_Calls("RenderbufferStorage");
  ASSERT_EQ(storage.size(), 2u);
  EXPECT_EQ(storage[0].args, (std::vector<double>{GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, 4096, 100}));
  EXPECT_EQ(storage[1].args, (std::vector<double>{GL_RENDERBUFFER, GL_STENCIL_INDEX8, 4096, 100}));
  EXPECT_FALSE(depth->HasGLObject());
  Graphics::FreeTexture(depth);
  EXPECT_EQ(RecordingGL_Count("DeleteRenderbuffers"), 2);
}

}  // namespace
