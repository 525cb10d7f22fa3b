// Surface records: ids, resizing and freeing around the target stack, and
// reading rectangles back.
#include <memory>

#include "Files/Code/HandleValidation.h"
#include "Files/Code/RefTypes.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/GraphicsFrame.h"
#include "Files/MainLoop/RunGlobals.h"
#include "SurfaceFixture.h"

namespace {

// Red is the low byte and alpha the high one, so this is opaque red.
constexpr uint32_t kRed = 0xFF0000FF;

// An id of -1 asks for a new record, while any other id must already have one. A refused call
// returns -1 and leaves no record behind.
TEST_F(SurfaceTest, AnExplicitIdWithoutARecordMakesNothing) {
  const int textures = GR_Texture_Count();
  EXPECT_EQ(GR_Surface_Create(8, 8, 5, eTextureFormat_RGBA8), -1);
  EXPECT_EQ(GR_Surface_Count(), 0);
  EXPECT_FALSE(GR_Surface_Exists(5));
  const int s = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  EXPECT_EQ(s, 0);
  EXPECT_GE(GR_Texture_Count(), textures);
  EXPECT_EQ(GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8), 1);
  GR_Surface_Free(s, false);
  // Id 0 has just been freed but is not handed out again, so an old id does not come to mean a new
  // surface here.
  EXPECT_EQ(GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8), 2);  // ids move on
}

// With ids 0 and 1 in use, 2 is refused. Freeing 1 makes that handle invalid too.
TEST_F(SurfaceTest, SurfaceHandlesAreCheckedAgainstTheHighestIdInUse) {
  EXPECT_FALSE(ValidateHandle(REFTYPE_SURFACE, 0));
  const int first = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  const int second = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  EXPECT_TRUE(ValidateHandle(REFTYPE_SURFACE, first));
  EXPECT_TRUE(ValidateHandle(REFTYPE_SURFACE, second));
  EXPECT_FALSE(ValidateHandle(REFTYPE_SURFACE, second + 1));
  GR_Surface_Free(second, false);
  EXPECT_FALSE(ValidateHandle(REFTYPE_SURFACE, second));
}

// Setting b while a is the target saves a beneath it, so the loop tries both the current target
// and one that is only waiting on the stack.
TEST_F(SurfaceTest, ASurfaceSavedAnywhereInTheStackCannotBeResized) {
  const int a = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  const int b = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  const int c = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  ASSERT_TRUE(QJKZL_surface_set_target(a, -1));
  ASSERT_TRUE(QJKZL_surface_set_target(b, -1));
  for (int id : {a, b}) {
    SCOPED_TRACE(id);
    // ErrorOf turns the thrown script error into its message. The width check after it shows that
    // the refused resize left the surface as it was.
    EXPECT_EQ(
        ErrorOf([&] { GR_Surface_Resize(id, 16, 16); }),
        "Surface in use via surface_set_target(). It can not be resized until it has been removed from the "
        "surface stack.");
    EXPECT_EQ(GR_Surface_Get_Width(id), 8);
  }
  // c was never set as a target, so it can be resized even while the stack is in use, and it keeps
  // its format.
  EXPECT_TRUE(GR_Surface_Resize(c, 16, 4));
  EXPECT_EQ(GR_Surface_Get_Width(c), 16);
  EXPECT_EQ(GR_Surface_Get_Height(c), 4);
  EXPECT_EQ(GR_Surface_Get_Format(c), eTextureFormat_RGBA8);
  // One reset for each set, so that a and b both leave the stack before the fixture's teardown.
  ASSERT_TRUE(QJKZL_surface_reset_target());
  ASSERT_TRUE(QJKZL_surface_reset_target());
}

TEST_F(SurfaceTest, FreeingTheCurrentTargetResetsItFirst) {
  const int s = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  ASSERT_TRUE(QJKZL_surface_set_target(s, -1));
  GR_Surface_Free(s, false);
  EXPECT_FALSE(GR_Surface_Exists(s));
  EXPECT_EQ(Surface_StackDepth(), 0);
  // The entry that remains is the window's, pushed by the fixture's SetUp, so a count of 0 would
  // mean that freeing popped one too many.
  EXPECT_EQ(countRenderBufferStack(), 1);
  EXPECT_EQ(QJKZL_surface_get_target(), -1);
}

TEST_F(SurfaceTest, TheApplicationSurfaceIsFreedOnlyWhenForcedAndSizesTheApplication) {
  const int s = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  g_ApplicationSurface = s;
  // Creating over the existing id keeps that id and, as this is the application surface, carries
  // the new size into the application globals.
  ASSERT_EQ(GR_Surface_Create(40, 30, s, eTextureFormat_RGBA8), s);
  EXPECT_EQ(g_ApplicationWidth, 40);
  // Without the force flag the call leaves the application surface in place and raises no error.
  GR_Surface_Free(s, false);
  EXPECT_TRUE(GR_Surface_Exists(s));
  // Called with the surface id, this takes the textures away: the surface then reports -1 as its
  // texture and the application width drops to 1.
  EXPECT_TRUE(GR_Texture_Free_Only(s));
  EXPECT_EQ(g_ApplicationWidth, 1);
  EXPECT_EQ(GR_Surface_Get_Texture(s), -1);
  GR_Surface_FreeAll();
  EXPECT_EQ(GR_Surface_Count(), 0);
  EXPECT_EQ(g_ApplicationSurface, kNoApplicationSurface);
}

TEST_F(SurfaceTest, TheGraphicsResetFreesEverySurfaceAndLetsGoOfTheTarget) {
  const int s = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  g_ApplicationSurface = GR_Surface_Create(16, 16, -1, eTextureFormat_RGBA8);
  // The texture ids are collected before the reset, because afterwards there are no surface
  // records left to ask for them.
  const int textures[] = {GR_Surface_Get_Texture(s), GR_Surface_Get_Texture_Depth(s),
                          GR_Surface_Get_Texture(g_ApplicationSurface),
                          GR_Surface_Get_Texture_Depth(g_ApplicationSurface)};
  // The reset has to cope with a surface that is still the target, so this set has no matching
  // reset call.
  ASSERT_TRUE(QJKZL_surface_set_target(s, -1));
  EXPECT_TRUE(GR_D3D_Reset());
  EXPECT_EQ(GR_Surface_Count(), 0);
  // Freeing the records is not enough: the colour and depth textures of both surfaces must have
  // lost their driver surfaces as well.
  for (int texture : textures) EXPECT_EQ(GR_Texture_Get_Surface(texture), nullptr) << texture;
  EXPECT_EQ(g_ApplicationSurface, kNoApplicationSurface);
  EXPECT_EQ(QJKZL_surface_get_target(), -1);
  EXPECT_EQ(countRenderBufferStack(), 1);
}

// Kind 1 gives R8 and kind 2 gives RG8; the kinds 0 and 7 report no format, yet still make a
// surface with depth that can be drawn to.
TEST_F(SurfaceTest, SpecialSurfacesTakeTheirKindsFormatAndServeAsTargets) {
  const struct {
    int kind;
    eTextureFormat format;
  } cases[] = {
      {1, eTextureFormat_R8}, {2, eTextureFormat_RG8}, {0, eTextureFormat_None}, {7, eTextureFormat_None}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const int s = GR_Surface_Create_Special(8, 4, -1, c.kind);
    ASSERT_GE(s, 0);
    EXPECT_EQ(GR_Surface_Get_Format(s), c.format);
    EXPECT_EQ(GR_Surface_Get_Width(s), 8);
    EXPECT_TRUE(GR_Surface_Has_Depth(s));
    EXPECT_TRUE(QJKZL_surface_set_target(s, -1));
    EXPECT_TRUE(QJKZL_surface_reset_target());
    // The id stays the same while the size goes from 8 by 4 to 16 by 16, so holders of the id see
    // the new surface.
    EXPECT_EQ(GR_Surface_Create_Special(16, 16, s, c.kind), s);  // new textures for the record
    EXPECT_EQ(GR_Surface_Get_Height(s), 16);
  }
  // As with the ordinary create call, an explicit id without a record is refused.
  EXPECT_EQ(GR_Surface_Create_Special(8, 8, 99, 1), -1);
}

// The rectangle starts two columns left of the surface and ends three rows below it. The bitmap
// still has the full size asked for, with zeros where the surface has no pixels.
TEST_F(SurfaceTest, ARectanglePartlyOutsideReadsBackTransparentBlackThere) {
  const int s = FilledSurface(8, 8, kRed);
  std::unique_ptr<IBitmap> bitmap(GR_Surface_Screenshot_Part(s, -2, 5, 6, 6));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetWidth(), 6);
  EXPECT_EQ(bitmap->GetHeight(), 6);
  void* row = nullptr;
  int stride = 0;
  auto* bits = static_cast<uint8_t*>(bitmap->LockBits(0, &row, &stride));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      // Bitmap column x is surface column x - 2 and bitmap row y is surface row y + 5, so x from 2
      // to 5 and y from 0 to 2 hit the surface.
      const bool inside = x >= 2 && y < 3;  // surface columns 0-3, rows 5-7
      // The stride is in bytes, so the row is reached through the byte pointer before the cast to
      // whole pixels.
      EXPECT_EQ(reinterpret_cast<uint32_t*>(bits + y * stride)[x], inside ? kRed : 0u);
    }
  }
  // The lock ends before the unique_ptr deletes the bitmap on leaving the test.
  bitmap->UnlockBits();
}

// Refused are a float format, an empty or negative side, an id without a record, and a size of
// 65536 by 65536, whose pixel count of 2^32 no longer fits in 32 bits.
TEST_F(SurfaceTest, ReadBacksRefuseOtherFormatsAndEmptyOrHugeRectangles) {
  const int s = FilledSurface(8, 8, kRed);
  const int floats = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA32F);
  struct Case {
    int id, x, y, w, h;
  };
  const Case cases[] = {{floats, 0, 0, 4, 4},        {s, 0, 0, 0, 4},  {s, 0, 0, 4, -1},
                        {s, 0, 0, 1 << 16, 1 << 16}, {99, 0, 0, 4, 4}, {s, 100, 100, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.x << " " << c.y << " " << c.w << " " << c.h);
    std::unique_ptr<IBitmap> bitmap(GR_Surface_Screenshot_Part(c.id, c.x, c.y, c.w, c.h));
    // The x of 100 marks the one row that succeeds: a rectangle that misses the surface entirely
    // is still a valid request, unlike one with no area.
    const bool expectBitmap = c.x == 100;  // wholly outside: all transparent black
    EXPECT_EQ(bitmap != nullptr, expectBitmap);
  }
}

}  // namespace
