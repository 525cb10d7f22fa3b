// Pixels between textures and CPU memory, through the real driver.
#include <cstring>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/OpenGL/GLPixelTransfer.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/OpenGL/GLTextures.h"
#include "OpenGLFixtures.h"

namespace {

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
    uint8_t* bytes = GL_TextureGrabRect(texture, 0, 0, 4, 4);
    EXPECT_NE(bytes, nullptr);
    std::vector<uint32_t> pixels(16);
    if (bytes != nullptr) std::memcpy(pixels.data(), bytes, 64);
    QJ_MEM_FREE(bytes);
    return pixels;
  }
  static GLint BoundFramebuffer() {
    GLint bound = -1;
    g_GL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return bound;
  }
  Texture* texture = nullptr;
};

TEST_F(PixelTransfer, SetRectIsClippedToTheTexture) {
  std::vector<uint32_t> source(16);
  for (uint32_t i = 0; i < 16; ++i) source[i] = 0xFF000000u | (i + 1);

  // Entirely outside on any side: nothing written.
  struct Place {
    int x, y;
  };
  for (const Place& at : {Place{4, 0}, Place{0, 4}, Place{-4, 0}, Place{0, -4}}) {
    GL_SurfaceSetRect(source.data(), texture, at.x, at.y, 4, 4);
    EXPECT_EQ(DevicePixels(), std::vector<uint32_t>(16, 0)) << at.x << ", " << at.y;
  }

  // From (-1, -1): the buffer's lower-right 3 x 3 lands at (0, 0).
  GL_SurfaceSetRect(source.data(), texture, -1, -1, 4, 4);
  const std::vector<uint32_t> pixels = DevicePixels();
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      const uint32_t expected = x < 3 && y < 3 ? source[size_t((y + 1) * 4 + x + 1)] : 0;
      EXPECT_EQ(pixels[size_t(y * 4 + x)], expected);
    }
  }
  EXPECT_EQ(BoundFramebuffer(), GLint(g_CurrentFrameBuffer));
}

TEST_F(PixelTransfer, GrabRectRefusesRectanglesReachingOutside) {
  const uint32_t corner[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
  GL_SurfaceSetRect(corner, texture, 2, 2, 2, 2);
  uint8_t* inside = GL_TextureGrabRect(texture, 2, 2, 2, 2);
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(std::memcmp(inside, corner, sizeof corner), 0);
  QJ_MEM_FREE(inside);
  struct Rect {
    int x, y, w, h;
  };
  for (const Rect& r : {Rect{3, 3, 2, 2}, Rect{-1, 0, 2, 2}, Rect{0, 0, 0, 2}, Rect{0, 2, 4, 3}}) {
    SCOPED_TRACE(testing::Message() << r.x << ", " << r.y << ", " << r.w << ", " << r.h);
    EXPECT_EQ(GL_TextureGrabRect(texture, r.x, r.y, r.w, r.h), nullptr);
  }
  EXPECT_EQ(BoundFramebuffer(), GLint(g_CurrentFrameBuffer));
}

TEST_F(PixelTransfer, TexturesWithoutADeviceObjectAreReadFromTheirPixels) {
  std::vector<uint32_t> pixels(8 * 2);
  for (uint32_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | i;
  Texture* cpu = Graphics::CreateTextureFromData(pixels.data(), 64, 8, 2, nullptr, eTextureFormat_RGBA8, 0);
  Graphics::FlushTexture(cpu);  // the pixels stay, the device object goes
  ASSERT_FALSE(cpu->HasGLObject());
  uint8_t* part = GL_TextureGrabRect(cpu, 5, 1, 3, 1);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(std::memcmp(part, &pixels[13], 12), 0);
  QJ_MEM_FREE(part);
  EXPECT_FALSE(cpu->HasGLObject());
  EXPECT_EQ(GL_SurfaceGrabRect(cpu, 0, 0, 1, 1), nullptr);  // not a render target
  Graphics::FreeTexture(cpu);
}

}  // namespace
