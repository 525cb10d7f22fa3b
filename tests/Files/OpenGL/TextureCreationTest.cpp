// Creating textures, their CPU pixels and mip chains, and when a bind
// re-creates the object.
#include <random>
#include <string>

#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/OpenGL/GLTextureBinding.h"
#include "Files/OpenGL/GLTextures.h"
#include "OpenGLFixtures.h"
#include "TextureFiles.h"

namespace {

using TextureCreationTest = RecordedGLTest;
using MipChainReadBackTest = RealGLTest;

// Follows a texture from its CPU pixels to its GL object, using recorded calls for the rules and
// the real driver for the contents of a mip chain. A plain CreateTexture leaves the object to the
// first bind, while CreateTextureFromData normally uploads at once. Each bind then weighs stage
// 0's mip mode against the texture's flags and replaces the object when the two disagree.
// SetMipMode therefore has to come before the bind it is meant to affect. Flushing drops the
// object but keeps the pixels, so the next bind can make it again.
void SetMipMode(int mode) {
  g_States.SetSamplerState(0, eSamplerState_MipEnable, uint32_t(mode));
  Graphics::Flush();
}

// The second argument of TexImage2D is the mip level. The list holds, in order, the levels sent
// since the log was last cleared, so callers clear it just before the bind they study.
std::vector<int> UploadedLevels() {
  std::vector<int> levels;
  for (const GLCall& call : RecordingGL_Calls("TexImage2D")) levels.push_back(int(call.args[1]));
  return levels;
}

TEST_F(TextureCreationTest, AZeroSizedRequestHasNoPixelsAndNeverAnObject) {
  // One zero side is enough to empty the whole texture: 0 x 16 is recorded as 0 x 0.
  for (auto [w, h] : {std::pair{0, 16}, std::pair{16, 0}, std::pair{0, 0}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    Texture* t = Graphics::CreateTexture(w, h, 0, 0, eTextureFormat_RGBA8);
    EXPECT_EQ(t->m_Width, 0);
    EXPECT_EQ(t->m_Height, 0);
    EXPECT_EQ(t->m_pPixels, nullptr);
    RecordingGL_ClearCalls();
    // For a texture with pixels this bind would make the object.
    Graphics::SetTexture(0, t);
    EXPECT_FALSE(t->HasGLObject());
    EXPECT_EQ(RecordingGL_Count("TexImage2D"), 0);
    Graphics::FreeTexture(t);
  }
}

TEST_F(TextureCreationTest, LargeRequestsKeepTheirSizeOnlyWithNonPowerOfTwoSupport) {
  ASSERT_EQ(Graphics::GetMaxTextureSize(), 4096);
  for (bool npot : {true, false}) {
    SCOPED_TRACE(npot);
    g_SupportNPOT = npot;
    Texture* t = Graphics::CreateTexture(5000, 100, 0, 0, eTextureFormat_RGBA8);
    // With the support, 5000 is kept even though it exceeds the 4096 limit. Without it the width
    // is cut to 4096, but the height of 100 stays and is not rounded to a power of two.
    EXPECT_EQ(t->m_Width, npot ? 5000 : 4096);
    EXPECT_EQ(t->m_Height, 100);
    ImageInfo info;
    const uint8_t pixel[4] = {};
    // Four bytes are far short of the 20000 that 5000 x 1 pixels take; only the size and depth
    // reported in `info` are looked at.
    Texture* fromData = Graphics::CreateTextureFromData(pixel, 4, 5000, 1, &info, eTextureFormat_RGBA8,
                                                        eTextureFlags_RecordOnly);
    EXPECT_EQ(info.width, npot ? 5000 : 4096);
    EXPECT_EQ(info.bitsPerPixel, 32);
    Graphics::FreeTexture(t);
    Graphics::FreeTexture(fromData);
  }
}

TEST_F(TextureCreationTest, CopySurfaceZeroesWhatASmallerSourceLeaves) {
  Texture* t = Graphics::CreateTexture(16, 16, 0, 0, eTextureFormat_RGBA8);
  // Filled with a value that is neither zero nor the source's, so any byte the copy failed to
  // write would show.
  std::memset(t->m_pPixels, 0x5A, 16 * 16 * 4);
  std::vector<uint8_t> block(8 * 8 * 4, 0xC3);
  ASSERT_TRUE(Graphics::CopySurface(t, 8, 8, block.data(), int(block.size()), eTextureFormat_RGBA8));
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      const uint8_t expected = x < 8 && y < 8 ? 0xC3 : 0;
      // The first and last channels are checked, so colour and alpha are both covered.
      ASSERT_EQ(t->m_pPixels[(y * 16 + x) * 4], expected);
      ASSERT_EQ(t->m_pPixels[(y * 16 + x) * 4 + 3], expected);
    }
  }
  EXPECT_TRUE(t->HasGLObject());  // made by the copy
  Graphics::FreeTexture(t);
}

TEST_F(TextureCreationTest, CopySurfaceRefusesAnotherFormatOrTooLittleData) {
  Texture* t = Graphics::CreateTexture(16, 16, 0, 0, eTextureFormat_RGBA8);
  std::vector<uint8_t> block(16 * 16 * 4, 1);
  struct Case {
    const char* name;
    int w, h, size;
    eTextureFormat format;
    const char* message;
  };
  // Each case breaks one rule only: 1024 bytes are enough for 16 x 16 at four bytes a pixel, so
  // the first can be refused only for its format, and the second is one byte short at 1279 of
  // 1280.
  const Case cases[] = {
      {"format", 16, 16, 1024, eTextureFormat_RGBA4,
       "Graphics::CopySurface - source buffer does not match format of destination texture\n"},
      // 20 wide rows, 16 of them copied: 20 x 16 x 4 bytes needed.
      {"short", 20, 16, 20 * 16 * 4 - 1, eTextureFormat_RGBA8,
       "Graphics::CopySurface - source buffer does not have enough data for specified width/height\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console.lines.clear();
    // The buffer really holds one byte more than the call is told, so the refusal has to come from
    // the size passed in.
    std::vector<uint8_t> source(size_t(c.size) + 1, 9);
    EXPECT_FALSE(Graphics::CopySurface(t, c.w, c.h, source.data(), c.size, c.format));
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(console.lines[0], c.message);
    // New pixels start at zero and the source is all nines, so a partial copy would show here.
    EXPECT_EQ(t->m_pPixels[0], 0);  // untouched
  }
  Graphics::FreeTexture(t);
}

TEST_F(TextureCreationTest, UpdateRegionSendsTheClippedRectangle) {
  Texture* t = Graphics::CreateTexture(16, 8, 0, 0, eTextureFormat_RGBA8);
  EXPECT_TRUE(Graphics::UpdateRegion(t, 4, 4, 4, 4));  // no object yet: nothing to send
  EXPECT_EQ(RecordingGL_Count("TexSubImage2D"), 0);
  Graphics::SetTexture(0, t);
  RecordingGL_ClearCalls();
  // Columns -2 to 27 are cut to 0 to 15 and rows 6 to 14 to 6 and 7, which gives the offset 0, 6
  // and the size 16 x 2 expected below.
  EXPECT_TRUE(Graphics::UpdateRegion(t, -2, 6, 30, 9));
  const auto updates = RecordingGL_Calls("TexSubImage2D");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].args,
            (std::vector<double>{GL_TEXTURE_2D, 0, 0, 6, 16, 2, GL_RGBA, GL_UNSIGNED_BYTE, 0}));
  // Column 16 is the first one past the edge. Having nothing to send still counts as success, and
  // the total stays at one because the log was not cleared.
  EXPECT_TRUE(Graphics::UpdateRegion(t, 16, 0, 4, 4));  // wholly outside
  EXPECT_EQ(RecordingGL_Count("TexSubImage2D"), 1);
  EXPECT_FALSE(Graphics::UpdateRegion(nullptr, 0, 0, 1, 1));
  Graphics::FreeTexture(t);
}

TEST(MipLevelTest, EachLevelAveragesItsParent) {
  struct Case {
    const char* name;
    int w, h;
    std::vector<uint8_t> src;  // one channel shown; all four carry it
    std::vector<uint8_t> expected;
  };
  // Sums are divided with the remainder dropped: 1 + 2 + 3 + 5 is 11, and a quarter of it gives 2.
  // In the 3 x 3 case only 4, 8, 12 and 16 are read, giving 10, and a 255 leaking in would raise
  // it. With one side at 1, pairs are averaged instead: 10 and 21 give 15.
  const Case cases[] = {
      {"2 x 2 rounds down", 2, 2, {1, 2, 3, 5}, {2}},
      {"3 x 3 never reads the odd row and column", 3, 3, {4, 8, 255, 12, 16, 255, 255, 255, 255}, {10}},
      {"4 x 1 row", 4, 1, {10, 21, 200, 100}, {15, 150}},
      {"1 x 4 column", 1, 4, {0, 255, 7, 8}, {127, 7}},
      {"3 x 1 leaves the last pixel", 3, 1, {2, 4, 250}, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> src;
    for (uint8_t v : c.src) src.insert(src.end(), {v, v, v, v});
    // Sized for exactly the expected level and filled with 0xEE, so a pixel left unwritten fails
    // the comparison.
    std::vector<uint8_t> dst(c.expected.size() * 4, 0xEE);
    BuildMipLevel(src.data(), c.w, c.h, dst.data());
    std::vector<uint8_t> expected;
    for (uint8_t v : c.expected) expected.insert(expected.end(), {v, v, v, v});
    EXPECT_EQ(dst, expected);
  }
}

// Levels computed here straight from the rule, then read back from the
// driver level by level.
TEST_F(MipChainReadBackTest, A256By64ChainEndsAt4By1Then2By1Then1By1) {
  // A fixed seed gives the same image on every run.
  std::mt19937 random(5);
  const Image image = MakeVariedImage(256, 64, random);
  Texture* t = Graphics::CreateTextureFromData(image.rgba.data(), int(image.rgba.size()), 256, 64, nullptr,
                                               eTextureFormat_RGBA8, 0);
  SetMipMode(eMipEnable_All);
  Graphics::SetTexture(0, t);
  ASSERT_NE(t->m_Flags & kTexFlag_HasMips, 0u);

  std::vector<uint8_t> parent = image.rgba;
  int w = 256, h = 64;
  std::vector<std::pair<int, int>> sizes;
  // Runs until both sides are 1, with a side that is already 1 staying there: 128x32, 64x16, 32x8,
  // 16x4, 8x2, 4x1, 2x1, 1x1.
  for (int level = 1; w > 1 || h > 1; ++level) {
    SCOPED_TRACE(level);
    const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
    std::vector<uint8_t> child(size_t(nw) * nh * 4);
    for (int y = 0; y < nh; ++y) {
      for (int x = 0; x < nw; ++x) {
        for (int c = 0; c < 4; ++c) {
          // Returns an int so that four channel values, up to 1020 together, can be summed before
          // the shift.
          auto at = [&](int px, int py) { return int(parent[(size_t(py) * w + px) * 4 + c]); };
          child[(size_t(y) * nw + x) * 4 + c] =
              w > 1 && h > 1 ? uint8_t((at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                                        at(2 * x + 1, 2 * y + 1)) >>
                                       2)
              : w > 1        ? uint8_t((at(2 * x, 0) + at(2 * x + 1, 0)) >> 1)
                             : uint8_t((at(0, 2 * y) + at(0, 2 * y + 1)) >> 1);
        }
      }
    }
    EXPECT_EQ(ReadTextureLevel(t, level, nw, nh), child);
    sizes.emplace_back(nw, nh);
    // The next level is worked out from the level computed here, not from the one read back, so
    // the expected chain never depends on the driver. The move has to follow the comparison, as it
    // empties `child`.
    parent = std::move(child);
    w = nw;
    h = nh;
  }
  ASSERT_EQ(sizes.size(), 8u);
  EXPECT_EQ(sizes[5], std::make_pair(4, 1));
  EXPECT_EQ(sizes[6], std::make_pair(2, 1));
  EXPECT_EQ(sizes[7], std::make_pair(1, 1));
  SetMipMode(eMipEnable_Off);
  Graphics::SetTexture(0, nullptr);
  Graphics::FreeTexture(t);
}

TEST(RecreationRuleTest, ModesAgainstTheMipFlags) {
  constexpr uint32_t kAsks = kTexFlag_WantsMips, kHas = kTexFlag_HasMips, kRGBA = kTexFlag_RGBA8Upload,
                     kOwn = kTexFlag_OwnMipChain;
  // The last three fields say whether a bind must re-create the object under the modes Off, All
  // and Asked, in that order.
  struct Case {
    uint32_t flags;
    bool mode0, mode1, mode2;
  };
  // Off rejects any existing chain. All wants one where the RGBA8 upload flag is set and none
  // exists yet. Asked re-creates when asking and having differ, except that an own chain nobody
  // asked for is left alone.
  const Case cases[] = {
      {0, false, false, false},
      {kRGBA, false, true, false},
      {kRGBA | kHas, true, false, true},
      {kRGBA | kAsks, false, true, true},
      {kRGBA | kAsks | kHas, true, false, false},
      {kHas | kOwn, true, false, false},
      {kOwn, false, false, false},
      {kAsks, false, false, true},
      {kAsks | kOwn, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Texture t;
    // Any name other than kNoGLName stands for an existing object; no driver is involved.
    t.m_GLTexture = 7;
    t.m_Flags = c.flags;
    EXPECT_EQ(Texture_NeedsRecreate(&t, eMipEnable_Off), c.mode0);
    EXPECT_EQ(Texture_NeedsRecreate(&t, eMipEnable_All), c.mode1);
    EXPECT_EQ(Texture_NeedsRecreate(&t, eMipEnable_Asked), c.mode2);
    EXPECT_FALSE(Texture_NeedsRecreate(&t, eMipEnable_Never));
    t.m_GLTexture = kNoGLName;
    EXPECT_TRUE(Texture_NeedsRecreate(&t, eMipEnable_Off));  // no object: always
  }
}

TEST_F(TextureCreationTest, AModeChangeBetweenBindsRecreatesTheChain) {
  std::vector<uint8_t> pixels(8 * 4 * 4, 0x80);
  Texture* plain = Graphics::CreateTextureFromData(pixels.data(), int(pixels.size()), 8, 4, nullptr,
                                                   eTextureFormat_RGBA8, 0);
  Texture* asks = Graphics::CreateTextureFromData(pixels.data(), int(pixels.size()), 8, 4, nullptr,
                                                  eTextureFormat_RGBA8, 0);
  asks->m_Flags |= kTexFlag_WantsMips;
  struct Step {
    int mode;
    Texture* texture;
    std::vector<int> levels;  // uploaded by the bind; empty: kept
  };
  // The steps build on each other, since each texture keeps the object its last step left. `plain`
  // gains a chain under All, loses it under Off, and then suits Asked as it is because it never
  // asked. `asks` gains, loses and regains its chain.
  const Step steps[] = {
      {eMipEnable_All, plain, {0, 1, 2, 3}},  // 8x4, 4x2, 2x1, 1x1
      {eMipEnable_All, plain, {}},           {eMipEnable_Off, plain, {0}},
      {eMipEnable_Asked, plain, {}},         {eMipEnable_Asked, asks, {0, 1, 2, 3}},
      {eMipEnable_Off, asks, {0}},           {eMipEnable_Asked, asks, {0, 1, 2, 3}},
  };
  int index = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(index++);
    SetMipMode(step.mode);
    // Puts another texture on the stage, so that the bind being studied is a real change and not a
    // repeat. It comes before the log is cleared to stay out of the counts.
    Graphics::SetTexture(0, nullptr);
    RecordingGL_ClearCalls();
    Graphics::SetTexture(0, step.texture);
    EXPECT_EQ(UploadedLevels(), step.levels);
    // Re-creating deletes the old object once. This holds for the first step too, because creating
    // from data had already made an object without a chain.
    EXPECT_EQ(RecordingGL_Count("DeleteTextures"), step.levels.empty() ? 0 : 1);
    if (!step.levels.empty()) {
      EXPECT_EQ((step.texture->m_Flags & kTexFlag_HasMips) != 0, step.levels.size() > 1);
    }
  }
  Graphics::FreeTexture(plain);
  Graphics::FreeTexture(asks);
}

}  // namespace

namespace {

// Kept outside the test so that the listener, a lambda that captures nothing, can reach it.
std::vector<std::pair<Texture*, bool>> g_statusChanges;

TEST_F(TextureCreationTest, AFlushDropsTheObjectUntilTheNextBindAndTellsTheTable) {
  g_statusChanges.clear();
  GLTextures_SetStatusListener([](Texture* t, bool ready) { g_statusChanges.emplace_back(t, ready); });
  Texture* t = Graphics::CreateTexture(4, 4, 0, 0, eTextureFormat_RGBA8);
  Graphics::SetTexture(0, t);
  ASSERT_TRUE(t->HasGLObject());
  Graphics::FlushTexture(t);
  EXPECT_FALSE(t->HasGLObject());
  // Were the stage still to record the texture, the next bind could pass for a repeat and never
  // make the object again.
  EXPECT_EQ(_pLastTexture[0], nullptr);
  EXPECT_NE(t->m_pPixels, nullptr);  // kept to make it again
  Graphics::SetTexture(0, t);
  EXPECT_TRUE(t->HasGLObject());
  Graphics::FreeTexture(t);
  // The four entries come from the first bind, the flush, the second bind and the free.
  EXPECT_EQ(g_statusChanges,
            (std::vector<std::pair<Texture*, bool>>{{t, true}, {t, false}, {t, true}, {t, false}}));
}

TEST_F(TextureCreationTest, RenderTargetsSurviveAFlushUnlessAllObjectsGo) {
  pushRenderBufferStack();
  bindFBO(0, 800, 600);
  Texture* target = Graphics::CreateTexture(16, 16, 0, eTextureFlags_RenderTarget, eTextureFormat_RGBA8);
  const uint32_t framebuffer = target->m_GLFrameBuffer;
  // Asking for this one texture to be flushed changes nothing on a target: the same framebuffer
  // name is still there afterwards.
  Graphics::FlushTexture(target);
  EXPECT_EQ(target->m_GLFrameBuffer, framebuffer);
  EXPECT_TRUE(target->HasGLObject());

  FlushAllTextures();  // the context is going
  EXPECT_FALSE(target->HasGLObject());
  EXPECT_EQ(target->m_GLFrameBuffer, kNoGLName);
  RecordingGL_ClearCalls();
  ASSERT_TRUE(Graphics::SaveRenderTarget());
  ASSERT_TRUE(Graphics::SetRenderTarget(0, target, nullptr));  // made again, framebuffer and all
  EXPECT_TRUE(target->HasGLObject());
  EXPECT_NE(target->m_GLFrameBuffer, kNoGLName);
  EXPECT_EQ(g_CurrentFrameBuffer, target->m_GLFrameBuffer);
  // The log was cleared after the flush, so this counts only the framebuffer made on becoming the
  // target again.
  EXPECT_EQ(RecordingGL_Count("GenFramebuffers"), 1);
  ASSERT_TRUE(Graphics::RestoreRenderTarget());
  Graphics::FreeTexture(target);
}

TEST_F(TextureCreationTest, APrefetchWithDecodedPixelsUploadsThemWithoutDecoding) {
  // Begins like a PNG but holds no image, so an attempt to decode it could not succeed.
  const Bytes notReallyPNG = {0x89, 'P', 'N', 'G', 0, 0, 0, 0};
  Texture* t = TextureFromBytes(notReallyPNG);
  std::vector<uint8_t> rgba(3 * 2 * 4, 0x77);
  Graphics::PrefetchTextureWithData(t, rgba.data(), 3, 2);
  EXPECT_TRUE(t->HasGLObject());
  // Size and format come from the pixels handed in, not from the stored bytes.
  EXPECT_EQ(t->m_Width, 3);
  EXPECT_EQ(t->m_Height, 2);
  EXPECT_EQ(t->m_Format, eTextureFormat_RGBA8);
  // The missing error line is the evidence that the decoder was not run on the stored bytes.
  for (const std::string& line : console.lines) EXPECT_EQ(line.find("PNG error"), std::string::npos);
  RecordingGL_ClearCalls();
  Graphics::PrefetchTexture(t);  // has what stage 0 asks for: nothing to do
  EXPECT_EQ(RecordingGL_Count("TexImage2D"), 0);
  Graphics::FreeTexture(t);
}

}  // namespace
