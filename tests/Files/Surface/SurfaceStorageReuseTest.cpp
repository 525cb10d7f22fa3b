// A freed surface's device storage serving the next surface of its size and
// format: the new surface must start as a new one (ids, cleared pixels and
// depth, no depth of another attached) and the old one must stay gone.
#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsFrame.h"
#include "Files/OpenGL/GLTargetPool.h"
#include "SurfaceFixture.h"

namespace {

constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;

Texture* ColourOf(int surface) { return GR_Texture_Get_Surface(GR_Surface_Get_Texture(surface)); }
Texture* DepthOf(int surface) { return GR_Texture_Get_Surface(GR_Surface_Get_Texture_Depth(surface)); }

// The engine depth value at (0, 0) of the surface's depth texture.
float DepthAt(int surface) {
  float* values = Graphics::Surface_GrabDepth(DepthOf(surface));
  if (values == nullptr) return -99.0f;
  const float value = values[0];
  QJ_MEM_FREE(values);
  return value;
}

class SurfaceStorageReuseTest : public SurfaceTest {
 protected:
  void SetUp() override {
    SurfaceTest::SetUp();
    GLTargetPool_Empty();
  }
  void TearDown() override {
    GLTargetPool_Empty();
    SurfaceTest::TearDown();
  }
  // A surface drawn into: colour, depth and stencil set to non-start values.
  static int UsedSurface(int w, int h, eTextureFormat format = eTextureFormat_RGBA8) {
    const int id = GR_Surface_Create(w, h, -1, format);
    EXPECT_TRUE(QJKZL_surface_set_target(id, -1));
    GR_Draw_Clear_Ext(true, kRed, true, 0.25f, true, 7);
    EXPECT_TRUE(QJKZL_surface_reset_target());
    return id;
  }
};

TEST_F(SurfaceStorageReuseTest, TheNextSurfaceOfTheSizeStartsClearedWithItsOwnIdAndPixels) {
  const int old = UsedSurface(8, 8);
  ASSERT_EQ(SurfacePixel(old, 3, 3), kRed);
  ASSERT_FLOAT_EQ(DepthAt(old), 0.25f);
  const int oldTexture = GR_Surface_Get_Texture(old);
  GR_Surface_Free(old, false);
  // Colour and depth kept (freed names come back from the driver anyway,
  // so the pool's own count is what shows the storage was kept).
  EXPECT_EQ(GLTargetPool_ColourCount(), 1);
  EXPECT_EQ(GLTargetPool_Bytes(), 8 * 8 * 4 * 2);

  const int made = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  ASSERT_GE(made, 0);
  EXPECT_EQ(made, old + 1);                             // ids move on as ever
  EXPECT_EQ(GR_Surface_Get_Texture(made), oldTexture);  // the freed table slot, as ever
  EXPECT_EQ(GLTargetPool_ColourCount(), 0);
  EXPECT_EQ(GLTargetPool_DepthCount(), 0);
  EXPECT_EQ(GLTargetPool_Bytes(), 0);
  // ... but it starts as a new surface: its size, transparent black, its
  // depth cleared to the far plane.
  EXPECT_EQ(GR_Surface_Get_Width(made), 8);
  EXPECT_EQ(GR_Surface_Get_Height(made), 8);
  EXPECT_EQ(GR_Surface_Get_Format(made), eTextureFormat_RGBA8);
  EXPECT_TRUE(GR_Surface_Has_Depth(made));
  EXPECT_EQ(SurfacePixel(made, 3, 3), 0u);
  EXPECT_FLOAT_EQ(DepthAt(made), 1.0f);

  // The old id is gone as before, and the new one holds only its own pixels.
  EXPECT_EQ(ErrorOf([&] { QJKZL_surface_set_target(old, -1); }),
            "Trying to set a surface target that does not exist.");
  ASSERT_TRUE(QJKZL_surface_set_target(made, -1));
  GR_Draw_Clear(kGreen);
  ASSERT_TRUE(QJKZL_surface_reset_target());
  EXPECT_EQ(SurfacePixel(made, 3, 3), kGreen);
  GR_Surface_Free(made, false);
}

TEST_F(SurfaceStorageReuseTest, OtherSizesAndFormatsGetStorageOfTheirOwn) {
  const struct {
    const char* what;
    int w, h, kind;  // kind -1: a plain RGBA8 surface
  } cases[] = {
      {"wider", 9, 8, -1},
      {"taller", 8, 9, -1},
      {"r8", 8, 8, kSurfaceKindR8},
      {"no named format", 8, 8, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int old = UsedSurface(8, 8);
    GR_Surface_Free(old, false);
    ASSERT_EQ(GLTargetPool_ColourCount(), 1);
    const int made = c.kind < 0 ? GR_Surface_Create(c.w, c.h, -1, eTextureFormat_RGBA8)
                                : GR_Surface_Create_Special(c.w, c.h, -1, c.kind);
    ASSERT_GE(made, 0);
    EXPECT_EQ(GLTargetPool_ColourCount(), 1);  // not taken
    if (c.kind < 0) {
      EXPECT_EQ(SurfacePixel(made, 0, 0), 0u);
    }
    GR_Surface_Free(made, false);
    GLTargetPool_Empty();
  }
}

TEST_F(SurfaceStorageReuseTest, ThePoolKeepsTheNewestWithinItsEntriesAndBytes) {
  // More surfaces than entries, each of its own size: the oldest go.
  const int count = kTargetPoolEntries + 3;
  int ids[count];
  uint32_t framebuffers[count];
  for (int i = 0; i < count; ++i) {
    ids[i] = UsedSurface(4 + i, 4);
    framebuffers[i] = ColourOf(ids[i])->m_GLFrameBuffer;
  }
  for (int id : ids) GR_Surface_Free(id, false);
  EXPECT_EQ(GLTargetPool_ColourCount(), kTargetPoolEntries);
  const int oldest = GR_Surface_Create(4, 4, -1, eTextureFormat_RGBA8);
  EXPECT_EQ(GLTargetPool_ColourCount(), kTargetPoolEntries);  // its storage went
  const int newest = GR_Surface_Create(4 + count - 1, 4, -1, eTextureFormat_RGBA8);
  EXPECT_EQ(GLTargetPool_ColourCount(), kTargetPoolEntries - 1);
  EXPECT_EQ(ColourOf(newest)->m_GLFrameBuffer, framebuffers[count - 1]);
  GR_Surface_Free(oldest, false);
  GR_Surface_Free(newest, false);
  GLTargetPool_Empty();

  // A target whose colour and depth fill the byte budget is kept whole; the
  // next one kept pushes it out.
  const int big = UsedSurface(4096, 2048);
  GR_Surface_Free(big, false);
  EXPECT_EQ(GLTargetPool_Bytes(), kTargetPoolBytes);
  const int small = UsedSurface(16, 16);
  GR_Surface_Free(small, false);
  EXPECT_EQ(GLTargetPool_ColourCount(), 1);
  EXPECT_EQ(GLTargetPool_Bytes(), 16 * 16 * 8);
  EXPECT_LE(GLTargetPool_Bytes(), kTargetPoolBytes);
}

TEST_F(SurfaceStorageReuseTest, TheGraphicsResetEmptiesThePool) {
  GR_Surface_Free(UsedSurface(8, 8), false);
  ASSERT_EQ(GLTargetPool_ColourCount(), 1);
  EXPECT_TRUE(GR_D3D_Reset());
  EXPECT_EQ(GLTargetPool_ColourCount(), 0);
  EXPECT_EQ(GLTargetPool_DepthCount(), 0);
  EXPECT_EQ(GLTargetPool_Bytes(), 0);
}

TEST_F(SurfaceStorageReuseTest, StorageTheTargetStackStillNamesIsNotKept) {
  const int below = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  const int above = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  ASSERT_TRUE(QJKZL_surface_set_target(below, -1));
  ASSERT_TRUE(QJKZL_surface_set_target(above, -1));
  GR_Surface_Free(below, false);
  EXPECT_EQ(GLTargetPool_ColourCount(), 0);
  EXPECT_EQ(GLTargetPool_Bytes(), 0);
  ASSERT_TRUE(QJKZL_surface_reset_target());
  ASSERT_TRUE(QJKZL_surface_reset_target());
  GR_Surface_Free(above, false);
}

TEST_F(SurfaceStorageReuseTest, DepthAttachedToAnotherTargetIsNeitherKeptNorCleared) {
  // `owner` draws with `lender`'s depth, so that depth belongs to neither
  // framebuffer alone.
  const int owner = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  const int lender = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  ASSERT_TRUE(QJKZL_surface_set_target(lender, -1));
  ASSERT_TRUE(QJKZL_surface_reset_target());
  ASSERT_TRUE(QJKZL_surface_set_target(owner, lender));
  GR_Draw_Clear_Ext(true, kRed, true, 0.25f, false, 0);
  ASSERT_TRUE(QJKZL_surface_reset_target());
  GR_Surface_Free(owner, false);
  EXPECT_EQ(GLTargetPool_ColourCount(), 1);
  EXPECT_EQ(GLTargetPool_DepthCount(), 0);
  // The kept framebuffer still holds the lender's depth: reused, it must
  // let go of it without clearing it.
  const int made = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  EXPECT_EQ(SurfacePixel(made, 0, 0), 0u);
  EXPECT_FLOAT_EQ(DepthAt(lender), 0.25f);
  ASSERT_TRUE(QJKZL_surface_set_target(made, -1));
  GR_Draw_Clear_Ext(false, 0, true, -0.5f, false, 0);
  ASSERT_TRUE(QJKZL_surface_reset_target());
  EXPECT_FLOAT_EQ(DepthAt(made), -0.5f);
  EXPECT_FLOAT_EQ(DepthAt(lender), 0.25f);
  GR_Surface_Free(lender, false);
  EXPECT_EQ(GLTargetPool_DepthCount(), 0);  // it was attached twice: deleted
  GR_Surface_Free(made, false);
}

}  // namespace
