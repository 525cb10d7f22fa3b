// Pixels between textures and CPU memory, through the real driver.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/MemoryInternal.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Base/Setting.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/OpenGL/GLPixelTransfer.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/OpenGL/GLTextures.h"
#include "OpenGLFixtures.h"
#include "TextureFiles.h"

namespace {

// Asks the driver itself rather than the engine, so comparing the answer with g_CurrentFrameBuffer
// shows whether a transfer left a framebuffer of its own bound. The start value of -1 keeps a
// query that writes nothing from passing as framebuffer 0.
GLint BoundFramebuffer() {
  GLint bound = -1;
  g_GL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  return bound;
}

// Gives each test a 4 x 4 RGBA8 texture of zeros that already has its device object. A pixel that
// is not zero in a test was therefore written by that test.
class PixelTransfer : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    const std::vector<uint32_t> zero(16, 0);
    texture = Graphics::CreateTextureFromData(zero.data(), 64, 4, 4, nullptr, eTextureFormat_RGBA8, 0);
    Graphics::PrefetchTexture(texture);
    ASSERT_TRUE(texture->HasGLObject());
  }
  void TearDown() override {
    Graphics::FreeTexture(texture);
    RealGLTest::TearDown();
  }
  // The texture's 16 pixels read back from the device.
  std::vector<uint32_t> DevicePixels() const {
    // The grabbed block belongs to the caller and goes back through QJ_MEM_FREE. On a null answer
    // the failure is recorded here and sixteen zeros are returned, so a caller that expects zeros
    // still ends in a failed test.
    uint8_t* bytes = GL_TextureGrabRect(texture, 0, 0, 4, 4);
    EXPECT_NE(bytes, nullptr);
    std::vector<uint32_t> pixels(16);
    if (bytes != nullptr) std::memcpy(pixels.data(), bytes, 64);
    QJ_MEM_FREE(bytes);
    return pixels;
  }
  Texture* texture = nullptr;
};

TEST_F(PixelTransfer, SetRectIsClippedToTheTexture) {
  std::vector<uint32_t> source(16);
  // The values run from 0xFF000001 to 0xFF000010. All differ and none is zero, so a pixel that
  // lands in the wrong place can be told from its neighbours and from the untouched texture.
  for (uint32_t i = 0; i < 16; ++i) source[i] = 0xFF000000u | (i + 1);

  // Entirely outside on any side: nothing written.
  struct Place {
    int x, y;
  };
  // Each place is off by exactly the texture's size, the nearest one that shares no pixel with it:
  // x = 4 covers columns 4 to 7, and x = -4 covers columns -4 to -1.
  for (const Place& at : {Place{4, 0}, Place{0, 4}, Place{-4, 0}, Place{0, -4}}) {
    GL_SurfaceSetRect(source.data(), texture, at.x, at.y, 4, 4);
    EXPECT_EQ(DevicePixels(), std::vector<uint32_t>(16, 0)) << at.x << ", " << at.y;
  }
  // No area, however far the place and size reach.
  struct Rect {
    int x, y, w, h;
  };
  // The first two rectangles would overflow if place and size were added as int: INT32_MIN - 5
  // lies below the range, and so does -5 + INT32_MIN. The other two have a zero and a negative
  // side at an ordinary place.
  for (const Rect& r :
       {Rect{INT32_MIN, 0, -5, 4}, Rect{0, -5, 4, INT32_MIN}, Rect{0, 0, 0, 4}, Rect{0, 0, 4, -1}}) {
    GL_SurfaceSetRect(source.data(), texture, r.x, r.y, r.w, r.h);
    EXPECT_EQ(DevicePixels(), std::vector<uint32_t>(16, 0))
        << r.x << ", " << r.y << ", " << r.w << ", " << r.h;
  }

  // From (-1, -1): the buffer's lower-right 3 x 3 lands at (0, 0).
  GL_SurfaceSetRect(source.data(), texture, -1, -1, 4, 4);
  const std::vector<uint32_t> pixels = DevicePixels();
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      // Clipping moves the start inside the buffer but keeps its row length of 4. Pixel (0, 0)
      // takes source[5], which is 0xFF000006, and (2, 2) takes source[15], which is 0xFF000010.
      // Column 3 and row 3 are not reached and stay zero.
      const uint32_t expected = x < 3 && y < 3 ? source[size_t((y + 1) * 4 + x + 1)] : 0;
      EXPECT_EQ(pixels[size_t(y * 4 + x)], expected);
    }
  }
  EXPECT_EQ(BoundFramebuffer(), GLint(g_CurrentFrameBuffer));
}

// A read is refused as a whole where a write would be clipped: null is the answer as soon as part
// of the rectangle lies outside, so a caller does not get a partly filled buffer.
TEST_F(PixelTransfer, GrabRectRefusesRectanglesReachingOutside) {
  const uint32_t corner[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
  GL_SurfaceSetRect(corner, texture, 2, 2, 2, 2);
  uint8_t* inside = GL_TextureGrabRect(texture, 2, 2, 2, 2);
  ASSERT_NE(inside, nullptr);
  // The four colours all differ, so the comparison also fixes the order: rows come back in the
  // order they were written, with no padding between them.
  EXPECT_EQ(std::memcmp(inside, corner, sizeof corner), 0);
  QJ_MEM_FREE(inside);
  struct Rect {
    int x, y, w, h;
  };
  // In turn: one column and one row too far (3 + 2 = 5 > 4), a negative start, no width, and rows
  // 2 to 4 where the last row is 3.
  for (const Rect& r : {Rect{3, 3, 2, 2}, Rect{-1, 0, 2, 2}, Rect{0, 0, 0, 2}, Rect{0, 2, 4, 3}}) {
    SCOPED_TRACE(testing::Message() << r.x << ", " << r.y << ", " << r.w << ", " << r.h);
    EXPECT_EQ(GL_TextureGrabRect(texture, r.x, r.y, r.w, r.h), nullptr);
  }
  EXPECT_EQ(BoundFramebuffer(), GLint(g_CurrentFrameBuffer));
}

// Without a device object the read falls back to the pixels the texture keeps in CPU memory, and
// it must answer just as a device read would.
TEST_F(PixelTransfer, TexturesWithoutADeviceObjectAreReadFromTheirPixels) {
  std::vector<uint32_t> pixels(8 * 2);
  for (uint32_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | i;
  Texture* cpu = Graphics::CreateTextureFromData(pixels.data(), 64, 8, 2, nullptr, eTextureFormat_RGBA8, 0);
  Graphics::FlushTexture(cpu);  // the pixels stay, the device object goes
  ASSERT_FALSE(cpu->HasGLObject());
  uint8_t* part = GL_TextureGrabRect(cpu, 5, 1, 3, 1);
  ASSERT_NE(part, nullptr);
  // Pixel (5, 1) of a page 8 wide is number 1 * 8 + 5 = 13, and three pixels take 12 bytes. They
  // are columns 5 to 7, so the rectangle ends exactly on the right edge and is still accepted.
  EXPECT_EQ(std::memcmp(part, &pixels[13], 12), 0);
  QJ_MEM_FREE(part);
  // Reading must not bring the device object back as a side effect.
  EXPECT_FALSE(cpu->HasGLObject());
  EXPECT_EQ(GL_SurfaceGrabRect(cpu, 0, 0, 1, 1), nullptr);  // not a render target
  Graphics::FreeTexture(cpu);
}

TEST_F(PixelTransfer, AScaledPageIsReadFromItsFileAtTheFileSize) {
  // Pages scaled at load keep the file's size for the page entries that
  // point into them, so a rectangle is read from the unscaled pixels.
  Image image{8, 4, Bytes(8 * 4 * 4)};
  // The factor 7 is odd, so the 128 bytes are all different even after wrapping at 256. A read
  // from a wrong offset cannot match by chance.
  for (size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = uint8_t(i * 7 + 1);
  // The scale has to be set before the page is loaded, because the size of the device object is
  // decided then.
  const Setting<int> scale(g_TextureScale, 2);
  Texture* page = TextureFromBytes(EncodeRGBAPNG(image));
  Graphics::PrefetchTexture(page);
  ASSERT_TRUE(page->HasGLObject());
  ASSERT_EQ(page->m_Width, 4);  // the device object is halved
  // Columns 5 to 7 do not exist in a device object 4 pixels wide, so this read can only succeed if
  // the rectangle is measured against the file's 8 x 4.
  uint8_t* part = GL_TextureGrabRect(page, 5, 2, 3, 2);
  ASSERT_NE(part, nullptr);
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    // The result is packed at 12 bytes a row, while the file's rows are 32 bytes apart. Row 0
    // starts at byte (2 * 8 + 5) * 4 = 84 and row 1 at (3 * 8 + 5) * 4 = 116.
    EXPECT_EQ(std::memcmp(part + row * 12, &image.rgba[size_t(((2 + row) * 8 + 5) * 4)], 12), 0);
  }
  QJ_MEM_FREE(part);
  EXPECT_EQ(GL_TextureGrabRect(page, 6, 0, 3, 1), nullptr);  // past the file's right edge
  Graphics::FreeTexture(page);
}

TEST_F(PixelTransfer, AlphaBytesMakeAWhiteImage) {
  const uint8_t alpha[6] = {0, 1, 0x7F, 0x80, 0xFE, 0xFF};
  EXPECT_EQ(GR_Texture_Create_Bytes(3, 2, alpha, 5), -1);  // short of 3 x 2
  const int id = GR_Texture_Create_Bytes(3, 2, alpha, 6);
  ASSERT_GE(id, 0);
  uint8_t* bytes = Graphics::Texture_GrabRect(GR_Texture_Get_Surface(id), 0, 0, 3, 2);
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 6; ++i) {
    uint32_t pixel = 0;
    std::memcpy(&pixel, bytes + i * 4, 4);
    // The byte becomes the alpha and the colour stays white whatever the alpha is: 0x80 gives
    // 0x80FFFFFF, and 0 gives 0x00FFFFFF rather than transparent black.
    EXPECT_EQ(pixel, uint32_t(alpha[i]) << 24 | 0xFFFFFFu) << i;
  }
  QJ_MEM_FREE(bytes);
  GR_Texture_Free(id);
  EXPECT_TRUE(GR_Texture_Is_Format_Supported(eTextureFormat_RGBA8));
  EXPECT_FALSE(GR_Texture_Is_Format_Supported(eTextureFormat_Depth));
}

// Depth textures through a framebuffer of their own.
using DepthTransfer = RealGLTest;

TEST_F(DepthTransfer, WrittenDepthReadsBackInTheEngineRange) {
  struct Size {
    int w, h;
  };
  // Two of the sizes are not square and have odd sides, so exchanging width and height, or
  // assuming a row length, would put values in the wrong place.
  for (const Size& size : {Size{4, 4}, Size{5, 3}, Size{2, 7}}) {
    SCOPED_TRACE(testing::Message() << size.w << " x " << size.h);
    Texture* depth =
        Graphics::CreateTexture(size.w, size.h, 0, eTextureFlags_DepthBuffer, eTextureFormat_Depth);
    ASSERT_TRUE(depth->HasGLObject());
    std::vector<float> values(size_t(size.w * size.h));
    // The values climb in even steps from -1 to just below 1. With 16 of them the step is 0.125,
    // from -1 to 0.875, so every pixel has a depth of its own.
    for (size_t i = 0; i < values.size(); ++i) values[i] = -1.0f + 2.0f * float(i) / float(values.size());
    ASSERT_TRUE(Graphics::Surface_SetDepth(values.data(), depth));
    float* back = Graphics::Surface_GrabDepth(depth);
    ASSERT_NE(back, nullptr);
    // The comparison is not exact because the depths pass through the device's own storage and may
    // be rounded on the way.
    for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(back[i], values[i], 1e-6) << i;
    QJ_MEM_FREE(back);
    EXPECT_EQ(BoundFramebuffer(), GLint(g_CurrentFrameBuffer));
    Graphics::FreeTexture(depth);
  }
}

// A texture made as a record only has nothing on the device to read or write, so the read answers
// null and the write false.
TEST_F(DepthTransfer, ATextureWithoutADeviceObjectHasNoDepthToMove) {
  Texture* record = Graphics::CreateTexture(4, 4, 0, eTextureFlags_RecordOnly, eTextureFormat_Depth);
  ASSERT_FALSE(record->HasGLObject());
  EXPECT_EQ(Graphics::Surface_GrabDepth(record), nullptr);
  const float values[16] = {};
  EXPECT_FALSE(Graphics::Surface_SetDepth(values, record));
  Graphics::FreeTexture(record);
}

// Copies drawn into a render target.
class SurfaceCopyTest : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    target = Graphics::CreateTexture(4, 4, 0, eTextureFlags_RenderTarget, eTextureFormat_RGBA8);
    ASSERT_TRUE(target->HasFrameBuffer());
    // RGBA8 bytes read as a little-endian word put alpha on top and red at the bottom, so
    // 0xFFFF0000 is opaque blue and 0x800000FF is red at half alpha.
    const std::vector<uint32_t> blue(16, 0xFFFF0000);
    GL_SurfaceSetRect(blue.data(), target, 0, 0, 4, 4);
    // Opaque green at (0, 0), half-transparent red at (1, 0).
    const uint32_t pixels[2] = {0xFF00FF00, 0x800000FF};
    source = Graphics::CreateTextureFromData(pixels, 8, 2, 1, nullptr, eTextureFormat_RGBA8, 0);
  }
  void TearDown() override {
    Graphics::FreeTexture(source);
    Graphics::FreeTexture(target);
    RealGLTest::TearDown();
  }
  std::vector<uint32_t> TargetPixels() const {
    uint8_t* bytes = Graphics::Surface_GrabRect(target, 0, 0, 4, 4);
    EXPECT_NE(bytes, nullptr);
    std::vector<uint32_t> pixels(16);
    if (bytes != nullptr) std::memcpy(pixels.data(), bytes, 64);
    QJ_MEM_FREE(bytes);
    return pixels;
  }
  Texture* target = nullptr;
  Texture* source = nullptr;
};

TEST_F(SurfaceCopyTest, TheRectangleLandsUnscaledUnderTheCurrentBlend) {
  struct Case {
    bool blend;
    uint32_t copied;  // the half-transparent red source pixel over blue
  };
  // Without blending the pixel is stored as it is. With it, alpha 0x80 weighs the source by
  // 128/255: red becomes 0x80, blue keeps 127 of 255 (0x7F), and alpha is 128 * 128/255 + 127,
  // about 191, within one step of 0xC0.
  for (const Case& c : {Case{false, 0x800000FF}, Case{true, 0xC07F0080}}) {
    SCOPED_TRACE(c.blend);
    const std::vector<uint32_t> blue(16, 0xFFFF0000);
    // The surface is made blue again for each case, since the pixels copied by the case before
    // would otherwise lie under this blend.
    GL_SurfaceSetRect(blue.data(), target, 0, 0, 4, 4);
    g_States.SetRenderState(eRenderState_AlphaBlendEnable, c.blend ? 1 : 0);
    g_States.SetRenderState(eRenderState_SrcBlend, 5);   // source alpha
    g_States.SetRenderState(eRenderState_DestBlend, 6);  // inverse source alpha
    g_States.SetRenderState(eRenderState_SrcBlendAlpha, 5);
    g_States.SetRenderState(eRenderState_DestBlendAlpha, 6);
    Graphics::Flush();
    // A copy draws into the surface, while the caller's projection and viewport belong to whatever
    // it was drawing. They are noted here so that the checks after the copy can tell whether they
    // were put back.
    float projection[16];
    Graphics::GetMatrix(eMatrix_Projection, projection);
    const int viewport[4] = {old_view_port_x, old_view_port_y, old_view_port_w, old_view_port_h};

    Graphics::SurfaceCopy(target, 2, 1, source, 0, 0, 2, 1);

    const std::vector<uint32_t> pixels = TargetPixels();
    for (int i = 0; i < 16; ++i) {
      SCOPED_TRACE(i);
      // The 2 x 1 source lands at (2, 1) of a surface 4 wide, which makes pixels 1 * 4 + 2 = 6 and
      // 7. Green is opaque, so it comes out the same with and without the blend.
      const uint32_t expected = i == 6 ? 0xFF00FF00 : i == 7 ? c.copied : 0xFFFF0000;
      const uint32_t got = pixels[size_t(i)];
      for (int shift = 0; shift < 32; shift += 8)  // one step of rounding per channel
        EXPECT_NEAR(double((got >> shift) & 0xFF), double((expected >> shift) & 0xFF), 1.0) << shift;
    }
    float after[16];
    Graphics::GetMatrix(eMatrix_Projection, after);
    EXPECT_EQ(std::memcmp(after, projection, sizeof after), 0);
    EXPECT_EQ(old_view_port_w, viewport[2]);
    EXPECT_EQ(old_view_port_h, viewport[3]);
    EXPECT_EQ(BoundFramebuffer(), GLint(g_CurrentFrameBuffer));
  }
}

TEST_F(SurfaceCopyTest, ACopyFarOffTheSurfaceLeavesItAlone) {
  struct Case {
    int dx, dy, sx, sy, w, h;
  };
  // Every one lies wholly off the 4 x 4 surface, its far corner past the int range.
  const Case cases[] = {{INT32_MAX, INT32_MAX, 0, 0, INT32_MAX, INT32_MAX},
                        {INT32_MAX, 0, INT32_MAX, INT32_MAX, INT32_MAX, 1},
                        {INT32_MIN, 0, INT32_MIN, 0, INT32_MIN, 1},
                        {0, INT32_MIN, 0, INT32_MIN, 1, INT32_MIN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy << ", " << c.w << ", " << c.h);
    // Far corners worked out in int would leave the range. Wrapped, INT32_MAX + INT32_MAX gives -2
    // and INT32_MIN + INT32_MIN gives 0, which are next to the surface and could make the copy
    // look as if it touched it.
    Graphics::SurfaceCopy(target, c.dx, c.dy, source, c.sx, c.sy, c.w, c.h);
    EXPECT_EQ(TargetPixels(), std::vector<uint32_t>(16, 0xFFFF0000));
    EXPECT_EQ(BoundFramebuffer(), GLint(g_CurrentFrameBuffer));
  }
}

TEST_F(SurfaceCopyTest, TheScreenReadReportsTheFormatOfTheTargetBeingRead) {
  ASSERT_TRUE(Graphics::SaveRenderTarget());
  ASSERT_TRUE(Graphics::SetRenderTarget(0, target, nullptr));
  // Starting at -1, which is no texture format, shows that the read really wrote its answer. Width
  // and height are passed by pointer too, so they must be variables.
  int width = 2, height = 2, format = -1;
  uint8_t* pixels = Graphics::GrabScreenRect(4, 4, 0, 0, &width, &height, &format);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(format, int(target->m_Format));
  uint32_t first = 0;
  std::memcpy(&first, pixels, 4);
  EXPECT_EQ(first, 0xFFFF0000u);
  QJ_MEM_FREE(pixels);
  ASSERT_TRUE(Graphics::RestoreRenderTarget());
}

TEST_F(SurfaceCopyTest, AScreenReadOfASurfaceComesBackTopRowFirstLikeTheWindow) {
  // Green copied to (2, 1): the second row from the top as the engine draws.
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
  Graphics::SurfaceCopy(target, 2, 1, source, 0, 0, 1, 1);
  ASSERT_TRUE(Graphics::SaveRenderTarget());
  ASSERT_TRUE(Graphics::SetRenderTarget(0, target, nullptr));
  // Only two of the four rows are read. Rows taken from the wrong end of the surface would hold no
  // green at all, and rows in reverse order would have it at index 2 instead of 1 * 4 + 2 = 6.
  int width = 4, height = 2, format = -1;
  uint8_t* bytes = Graphics::GrabScreenRect(4, 4, 0, 0, &width, &height, &format);
  // The old target comes back before the bytes are checked, so a null answer ends the test without
  // leaving the surface bound as the target when TearDown frees it.
  ASSERT_TRUE(Graphics::RestoreRenderTarget());
  ASSERT_NE(bytes, nullptr);
  std::vector<uint32_t> pixels(8);
  std::memcpy(pixels.data(), bytes, 32);
  QJ_MEM_FREE(bytes);
  std::vector<uint32_t> expected(8, 0xFFFF0000);
  expected[6] = 0xFF00FF00;
  EXPECT_EQ(pixels, expected);
}

// A surface format the context cannot hold is stored as RGBA8: four bytes a
// pixel on the device against the format's own size in every buffer. Only
// a format of four bytes a pixel still moves its bytes unchanged. The same
// holds for textures filled from pixels of such a format.
TEST_F(PixelTransfer, SurfacesInAFormatTheContextCannotHoldMoveNoPixels) {
  struct Case {
    eTextureFormat format;
    bool* support;
    bool movesUnsupported;
  };
  const Case cases[] = {
      {eTextureFormat_R8, &g_SupportSubFourChannelIntSurfs, false},
      {eTextureFormat_RG8, &g_SupportSubFourChannelIntSurfs, false},
      {eTextureFormat_R16F, &g_SupportSubFourChannelHalfFloatSurfs, false},
      {eTextureFormat_RGBA16F, &g_SupportHalfFloatSurfs, false},
      {eTextureFormat_R32F, &g_SupportSubFourChannelFloatSurfs, true},
      {eTextureFormat_RGBA32F, &g_SupportFloatSurfs, false},
  };
  for (const Case& c : cases) {
    for (const bool supported : {true, false}) {
      SCOPED_TRACE(testing::Message() << "format " << int(c.format) << (supported ? "" : ", unsupported"));
      // The support flag is overridden before the surface is created, because the storage format
      // is chosen at creation. Each pass makes and frees its own textures, so none carries over to
      // the other setting.
      const Setting<bool> support(*c.support, supported);
      const size_t bytes = size_t(16 * Texture_BytesPerPixel(c.format));
      // Finite and exact in every one of these formats.
      std::vector<uint8_t> source(bytes);
      // The bytes repeat 3C 3D 3E 3F. As half floats they are 0x3D3C and 0x3F3E, about 1.31 and
      // 1.81, and as a float 0x3F3E3D3C, about 0.74. None is infinite or not a number, so a trip
      // through the device can return the same bits.
      for (size_t i = 0; i < bytes; ++i) source[i] = uint8_t(0x3C + i % 4);
      Texture* surface = Graphics::CreateTexture(4, 4, 0, eTextureFlags_RenderTarget, c.format);
      ASSERT_TRUE(surface->HasFrameBuffer());
      GL_SurfaceSetRect(source.data(), surface, 0, 0, 4, 4);
      uint8_t* grabbed = GL_SurfaceGrabRect(surface, 0, 0, 4, 4);
      uint8_t* read = GL_TextureGrabRect(surface, 0, 0, 4, 4);
      ASSERT_TRUE(Graphics::SaveRenderTarget());
      ASSERT_TRUE(Graphics::SetRenderTarget(0, surface, nullptr));
      int width = 4, height = 4, format = -1;
      uint8_t* screen = Graphics::GrabScreenRect(4, 4, 0, 0, &width, &height, &format);
      ASSERT_TRUE(Graphics::RestoreRenderTarget());
      // The same pixels are asked for in three ways: through the surface's framebuffer, as a
      // texture, and as the current screen target. All three must agree on whether the format can
      // be moved.
      for (uint8_t* got : {grabbed, read, screen}) {
        if (supported || c.movesUnsupported) {
          ASSERT_NE(got, nullptr);
          EXPECT_EQ(std::memcmp(got, source.data(), bytes), 0);
        } else {
          // Buffers are sized by the format, but the device holds four bytes a pixel. For R8 at 4
          // x 4 that is 16 bytes against 64, so moving them would overrun the buffer. For RGBA32F
          // it is 256 against 64, which would leave most of it unfilled.
          EXPECT_EQ(got, nullptr);
        }
        QJ_MEM_FREE(got);
      }
      EXPECT_EQ(BoundFramebuffer(), GLint(g_CurrentFrameBuffer));
      Graphics::FreeTexture(surface);

      // A texture filled with such pixels gets its object without them.
      Texture* filled =
          Graphics::CreateTextureFromData(source.data(), int(bytes), 4, 4, nullptr, c.format, 0);
      Graphics::PrefetchTexture(filled);
      ASSERT_TRUE(filled->HasGLObject());
      const bool moves = supported || c.movesUnsupported;
      // The update reports whether pixels were sent. False here means that the object exists but
      // was left without the source's pixels, and the read below must refuse as well.
      EXPECT_EQ(GL_UpdateRegion(filled, 0, 0, 4, 4), moves);
      uint8_t* back = GL_TextureGrabRect(filled, 0, 0, 4, 4);
      if (moves) {
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(std::memcmp(back, source.data(), bytes), 0);
      } else {
        EXPECT_EQ(back, nullptr);
      }
      QJ_MEM_FREE(back);
      Graphics::FreeTexture(filled);
    }
  }
}

// The system refuses every block of a megabyte or more while one lives.
class NoLargeBlocks {
 public:
  // The refusal lasts as long as the object, so a test limits it with a block of its own.
  NoLargeBlocks() { Memory_SetSystemAllocator(&kRefusing); }
  ~NoLargeBlocks() { Memory_SetSystemAllocator(nullptr); }

 private:
  // The allocator is handed over by address, so it is static and does not depend on the life of
  // one object. Requests below 1048576 bytes still go to malloc, which lets small allocations made
  // during a transfer succeed.
  static inline const SystemAllocator kRefusing{
      [](size_t bytes) -> void* { return bytes >= (size_t(1) << 20) ? nullptr : std::malloc(bytes); },
      [](void* block) { std::free(block); }};
};

// A transfer that gets no memory for its pixels answers null (or false),
// reads and writes nothing and leaves the current framebuffer bound.
TEST_F(PixelTransfer, TransfersWithoutMemoryForTheirPixelsAnswerNothing) {
  // 1024 * 512 * 4 is 2097152 bytes, twice the limit at which NoLargeBlocks starts to refuse.
  constexpr int kW = 1024, kH = 512;  // 2 MB of RGBA8 or of depth floats
  const std::vector<uint32_t> zero(size_t(kW * kH), 0);
  Texture* large =
      Graphics::CreateTextureFromData(zero.data(), kW * kH * 4, kW, kH, nullptr, eTextureFormat_RGBA8, 0);
  Graphics::PrefetchTexture(large);
  ASSERT_TRUE(large->HasGLObject());
  Texture* depth = Graphics::CreateTexture(kW, kH, 0, eTextureFlags_DepthBuffer, eTextureFormat_Depth);
  ASSERT_TRUE(depth->HasGLObject());
  const std::vector<float> values(size_t(kW * kH), 0.5f);
  // The surface is only 4 x 4. The size of the rectangle asked for below, not that of the surface,
  // makes the request a large one.
  Texture* target = Graphics::CreateTexture(4, 4, 0, eTextureFlags_RenderTarget, eTextureFormat_RGBA8);
  ASSERT_TRUE(target->HasFrameBuffer());
  {
    // All textures are made before this point, so the refusals meet only the transfers. The block
    // ends before the textures are freed.
    const NoLargeBlocks refusing;
    int width = kW, height = kH, format = -1;
    EXPECT_EQ(Graphics::GrabScreenRect(64, 48, 0, 0, &width, &height, &format), nullptr);
    // A failed read leaves the caller's format variable as it was.
    EXPECT_EQ(format, -1);
    EXPECT_EQ(GL_SurfaceGrabRect(target, 0, 0, kW, kH), nullptr);
    EXPECT_EQ(GL_TextureGrabRect(large, 0, 0, kW, kH), nullptr);
    EXPECT_EQ(GL_SurfaceGrabDepth(depth), nullptr);
    EXPECT_FALSE(GL_SurfaceSetDepth(values.data(), depth));
    Graphics::FlushTexture(large);  // read from its pixels now
    ASSERT_FALSE(large->HasGLObject());
    EXPECT_EQ(GL_TextureGrabRect(large, 0, 0, kW, kH), nullptr);
    EXPECT_EQ(BoundFramebuffer(), GLint(g_CurrentFrameBuffer));
  }
  for (Texture* t : {large, depth, target}) Graphics::FreeTexture(t);
}

// A screen read of `w` x `h` pixels at (x, y) of the current target.
std::vector<uint32_t> ScreenRead(int x, int y, int w, int h) {
  int width = w, height = h;
  uint8_t* bytes = Graphics::GrabScreenRect(64, 48, x, y, &width, &height, nullptr);
  // An empty vector stands for a refused read. It equals none of the expected images, so the
  // calling test fails at its comparison instead of copying from null.
  if (bytes == nullptr) return {};
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  std::memcpy(pixels.data(), bytes, pixels.size() * 4);
  QJ_MEM_FREE(bytes);
  return pixels;
}

// OpenGL leaves pixels outside the framebuffer undefined: a read reaching
// outside the window or the surface target gives transparent black there,
// never a block's old bytes or an earlier read's, and the part inside as
// drawn. Each outside read follows a read of red, which would leave red
// behind in a reused block.
TEST_F(PixelTransfer, PixelsOutsideTheTargetReadAsTransparentBlack) {
  constexpr uint32_t kRed = 0xFF0000FF;
  Texture* surface = Graphics::CreateTexture(64, 48, 0, eTextureFlags_RenderTarget, eTextureFormat_RGBA8);
  ASSERT_TRUE(surface->HasFrameBuffer());
  const std::vector<uint32_t> red(64 * 48, kRed);
  GL_SurfaceSetRect(red.data(), surface, 0, 0, 64, 48);
  struct Case {
    int x, y;
  };
  // Some places are just past an edge, as x = 64 and y = 48 are, and some are far away. The
  // extreme ones catch int overflow: INT32_MAX plus a width of 3 leaves the range, and so does
  // taking INT32_MIN + 2 from the height to count rows from the bottom.
  const Case outside[] = {{-50, -50}, {5000, 20}, {20, 48}, {64, 0}, {0, INT32_MIN + 2}, {INT32_MAX, 0}};
  for (const bool onSurface : {false, true}) {
    SCOPED_TRACE(onSurface ? "surface target" : "window");
    if (onSurface) {
      ASSERT_TRUE(Graphics::SaveRenderTarget());
      ASSERT_TRUE(Graphics::SetRenderTarget(0, surface, nullptr));
    } else {
      Graphics::Clear(kRed, 1.0f, 0, kClearColour);
    }
    for (const Case& c : outside) {
      SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
      ASSERT_EQ(ScreenRead(11, 11, 1, 1), std::vector<uint32_t>{kRed});
      EXPECT_EQ(ScreenRead(c.x, c.y, 1, 1), std::vector<uint32_t>{0});
      EXPECT_EQ(ScreenRead(c.x, c.y, 3, 2), std::vector<uint32_t>(6, 0));
    }
    // Straddling the bottom-right corner: the top-left 2 x 2 inside.
    EXPECT_EQ(ScreenRead(62, 46, 3, 3), (std::vector<uint32_t>{kRed, kRed, 0, kRed, kRed, 0, 0, 0, 0}));
    if (onSurface) {
      ASSERT_TRUE(Graphics::RestoreRenderTarget());
    }
  }
  Graphics::FreeTexture(surface);
}

// The n-th call of one entry point leaves an OpenGL error behind.
template <auto Member>
struct Failing;
// The argument types are deduced from the pointer to member, so one template wraps any entry point
// that returns void. The state is static because the function table holds plain function pointers,
// and each entry point gets its own copy of it.
template <typename... A, void (*GLFunctions::*Member)(A...)>
struct Failing<Member> {
  static void Install(int nth) {
    // The real entry is saved before its slot is overwritten. Installing twice without restoring
    // g_GL in between would save Call as the original, and Call would then call itself without
    // end.
    original = g_GL.*Member;
    countdown = nth;
    g_GL.*Member = &Call;
  }
  static void Call(A... a) {
    original(a...);
    // The real call is made first, so it is logged as usual and only the error is added. The
    // countdown goes on below zero, so exactly one call fails: with nth = 2 the first passes, the
    // second leaves the error and later ones pass.
    if (--countdown == 0) RecordingGL().pendingError = GL_INVALID_OPERATION;
  }
  static inline void (*original)(A...) = nullptr;
  static inline int countdown = 0;
};

// Transfers on the recording OpenGL while a surface is the current target.
class TransferPathsTest : public RecordedGLTest {
 protected:
  void SetUp() override {
    RecordedGLTest::SetUp();
    // The support flags are set before the textures are made, because the depth texture below must
    // get a device object.
    g_SupportDepthTexture = true;
    g_SupportPackedDepthStencil = false;
    pushRenderBufferStack();
    bindFBO(0, 800, 600);
    current = Graphics::CreateTexture(8, 8, 0, eTextureFlags_RenderTarget, eTextureFormat_RGBA8);
    ASSERT_TRUE(Graphics::SaveRenderTarget());
    ASSERT_TRUE(Graphics::SetRenderTarget(0, current, nullptr));
    // The current framebuffer must not be 0. Otherwise a transfer that simply bound the window at
    // its end would look the same as one that bound the current target again.
    ASSERT_NE(g_CurrentFrameBuffer, 0u);
    const std::vector<uint32_t> zero(16, 0);
    plain = Graphics::CreateTextureFromData(zero.data(), 64, 4, 4, nullptr, eTextureFormat_RGBA8, 0);
    Graphics::PrefetchTexture(plain);
    target = Graphics::CreateTexture(4, 4, 0, eTextureFlags_RenderTarget, eTextureFormat_RGBA8);
    depth = Graphics::CreateTexture(4, 4, 0, eTextureFlags_DepthBuffer, eTextureFormat_Depth);
    ASSERT_TRUE(plain->HasGLObject());
    ASSERT_TRUE(target->HasFrameBuffer());
    ASSERT_TRUE(depth->HasGLObject());
  }
  void TearDown() override {
    // The textures go first, while the back end that owns their device objects is still installed;
    // the base class removes it.
    for (Texture* t : {plain, target, depth, current}) Graphics::FreeTexture(t);
    RecordedGLTest::TearDown();
  }
  Texture* current = nullptr;
  Texture* plain = nullptr;
  Texture* target = nullptr;
  Texture* depth = nullptr;
};

TEST_F(TransferPathsTest, EveryPathLogsItsFailureFreesItsBufferAndBindsTheCurrentFramebufferAgain) {
  // Each transfer answers whether it gave (and freed) a buffer or succeeded.
  using Transfer = bool (*)(Texture * plain, Texture * target, Texture * depth);
  // The transfers capture nothing, so they convert to plain function pointers and fit in the
  // table. That is why the fixture's textures arrive as parameters, of which each transfer uses
  // those it needs.
  const Transfer readTexture = [](Texture* t, Texture*, Texture*) {
    uint8_t* out = GL_TextureGrabRect(t, 1, 1, 2, 2);
    QJ_MEM_FREE(out);
    return out != nullptr;
  };
  const Transfer readSurface = [](Texture*, Texture* t, Texture*) {
    uint8_t* out = GL_SurfaceGrabRect(t, 0, 0, 4, 4);
    QJ_MEM_FREE(out);
    return out != nullptr;
  };
  const Transfer readDepth = [](Texture*, Texture*, Texture* t) {
    float* out = GL_SurfaceGrabDepth(t);
    QJ_MEM_FREE(out);
    return out != nullptr;
  };
  const Transfer writeDepth = [](Texture*, Texture*, Texture* t) {
    const float values[16] = {};
    return GL_SurfaceSetDepth(values, t);
  };
  // A write and a copy return nothing, so they report success themselves. What is really tested
  // for them is the log, the framebuffer count and the last bind below.
  const Transfer writeRect = [](Texture* t, Texture*, Texture*) {
    const uint32_t pixels[16] = {};
    GL_SurfaceSetRect(pixels, t, -1, -1, 4, 4);
    return true;
  };
  const Transfer copy = [](Texture* source, Texture* t, Texture*) {
    GL_SurfaceCopy(t, 1, 1, source, 0, 0, 2, 2);
    return true;
  };
  // kBind fails the first framebuffer bind of a transfer and kBindBack the second, the one that
  // returns to the current framebuffer. kIncomplete raises no OpenGL error; it changes the answer
  // to the completeness check.
  enum Fault { kNone, kAttach, kRead, kBind, kBindBack, kIncomplete };
  struct Case {
    const char* what;
    Transfer transfer;
    Fault fault;
    bool succeeds;
    const char* line;  // logged, when not null
  };
  // The lines are compared in full, including the step they name. 0x0502 is GL_INVALID_OPERATION,
  // which Failing leaves behind, and 0x8cd6 is GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT.
  const Case cases[] = {
      {"texture read", readTexture, kNone, true, nullptr},
      {"texture read, attaching", readTexture, kAttach, false,
       "OpenGL Error: glFramebufferTexture2DOES(2): 0x0502\n"},
      {"texture read, reading", readTexture, kRead, false, "OpenGL Error: glReadPixels(2): 0x0502\n"},
      {"surface read", readSurface, kNone, true, nullptr},
      {"surface read, binding", readSurface, kBind, false, "OpenGL Error: glBindFramebufferOES(1): 0x0502\n"},
      {"surface read, reading", readSurface, kRead, false, "OpenGL Error: glReadPixels: 0x0502\n"},
      {"surface read, binding back", readSurface, kBindBack, false,
       "OpenGL Error: glBindFramebufferOES(2): 0x0502\n"},
      {"depth read", readDepth, kNone, true, nullptr},
      {"depth read, incomplete", readDepth, kIncomplete, false, "OpenGL Framebuffer Error: 0x8cd6\n"},
      {"depth read, reading", readDepth, kRead, false, "OpenGL Error Check: glReadPixels: 0x0502\n"},
      {"depth write", writeDepth, kNone, true, nullptr},
      {"clipped write", writeRect, kNone, true, nullptr},
      {"surface copy", copy, kNone, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy of the whole function table, put back after the transfer, removes whichever hook this
    // case installs. Without it the fault would reach into the cases that follow.
    const GLFunctions healthy = g_GL;
    RecordingGL().framebufferStatus =
        c.fault == kIncomplete ? GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT : GL_FRAMEBUFFER_COMPLETE;
    if (c.fault == kAttach) Failing<&GLFunctions::FramebufferTexture2D>::Install(1);
    if (c.fault == kRead) Failing<&GLFunctions::ReadPixels>::Install(1);
    if (c.fault == kBind) Failing<&GLFunctions::BindFramebuffer>::Install(1);
    // By now the pixels have been read, yet the transfer must still free its buffer and answer
    // null.
    if (c.fault == kBindBack) Failing<&GLFunctions::BindFramebuffer>::Install(2);
    // Cleared after the hooks are in place and right before the transfer, so the counts and lines
    // below belong to this transfer alone.
    RecordingGL_ClearCalls();
    console.lines.clear();

    EXPECT_EQ(c.transfer(plain, target, depth), c.succeeds);

    g_GL = healthy;
    RecordingGL().framebufferStatus = GL_FRAMEBUFFER_COMPLETE;
    // A fault logs exactly one line and a success none, so an error that is reported twice fails
    // here as well.
    EXPECT_EQ(console.lines,
              c.line != nullptr ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    // A framebuffer made for the transfer is gone again.
    EXPECT_EQ(RecordingGL_Count("GenFramebuffers"), RecordingGL_Count("DeleteFramebuffers"));
    const std::vector<GLCall> binds = RecordingGL_Calls("BindFramebuffer");
    // A path that binds no framebuffer has not disturbed the current one, so there is nothing to
    // check. Otherwise the last bind decides, and its second argument is the framebuffer, logged
    // as a double.
    if (!binds.empty()) {
      EXPECT_EQ(binds.back().args[1], double(g_CurrentFrameBuffer));
    }
  }
}

}  // namespace
