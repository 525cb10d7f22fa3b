// The placeholder image a failed sprite download gets, drawn through a
// surface on the real driver.
#include <memory>

#include "Files/Graphics/Bitmap32.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteAdd.h"
#include "Files/Sprite/SpriteTable.h"
#include "tests/Files/Surface/SurfaceFixture.h"

namespace {

TEST_F(SurfaceTest, APlaceholderIsAFilledCircleOnA64SquareAndLeavesNoSurfaceBehind) {
  Sprite_Init();
  const int slot = Sprite_AddEmpty();
  const int surfaces = GR_Surface_Count();
  // Drawn in the drawing colour; the surface's clear colour (transparent
  // black) is then taken away as the background.
  QJKZL_draw_set_colour(0x0000FF);  // red, as scripts give it
  ASSERT_EQ(Sprite_CreatePlaceholder(slot), slot);
  const CSprite* sprite = Sprite_Data(slot);
  ASSERT_EQ(sprite->i_numFrames, 1);
  EXPECT_EQ(sprite->i_width, 64);
  EXPECT_EQ(sprite->i_height, 64);
  ASSERT_EQ(sprite->i_bitmaps.size(), 1u);
  const CBitmap32& frame = *sprite->i_bitmaps[0];
  EXPECT_EQ(frame.Pixel(32, 32), 0xFF0000FFu);  // inside the circle
  EXPECT_EQ(frame.Pixel(1, 1) >> 24, 0u);       // the corner, outside it
  EXPECT_EQ(GR_Surface_Count(), surfaces);
  DrawColour_Reset();
  FINALIZE_Sprite_Main();
}

}  // namespace
