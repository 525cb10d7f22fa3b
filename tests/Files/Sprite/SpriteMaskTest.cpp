// Mask layout and lookup, and the box and mask builders, on sprites drawn as
// text; data-file masks come through the real sprite chunk loader.
#include <gtest/gtest.h>

#include "Files/Sprite/SpriteTable.h"
#include "SpriteMaskFixture.h"
#include "SpriteTestSupport.h"

namespace {
using sprite_test::DrawnSprite;
using sprite_test::Picture;

TEST(SpriteMask, LayoutPacksColumnsMostSignificantBitFirst) {
  CSprite sprite;
  // The box edges are inclusive: columns 0 to 9 are ten pixels, so a row takes two bytes, and rows
  // 0 to 2 make three rows, which gives the six bytes of the buffer below.
  sprite.i_bbox = {0, 0, 9, 2};
  EXPECT_EQ(sprite.MaskRowBytes(), 2);
  EXPECT_EQ(sprite.MaskRows(), 3);
  uint8_t mask[6] = {};
  CSprite::SetColMaskBit(9, 1, 2, mask, 6);
  EXPECT_EQ(mask[3], 0x40);  // row 1, column 9: second byte of the row, bit 6
  EXPECT_TRUE(sprite.ColMaskSet(9, 1, mask));
  EXPECT_FALSE(sprite.ColMaskSet(8, 1, mask));
  EXPECT_FALSE(sprite.ColMaskSet(10, 1, mask));  // just outside the box
  // Row 3 would start at byte 6, one past the array, so the lookup has to turn the point down by
  // the box before it reads the mask.
  EXPECT_FALSE(sprite.ColMaskSet(9, 3, mask));
  // Column 10 was refused a moment ago with a mask. Without one the answer is true even outside
  // the box, so a caller has to check the box itself.
  EXPECT_TRUE(sprite.ColMaskSet(10, 1, nullptr));
  CSprite::SetColMaskBit(0, 3, 2, mask, 6);  // past the mask: ignored
  EXPECT_EQ(mask[5], 0);
  // Columns 5 to 2 hold nothing. Only the product is checked, as that is the byte count a mask
  // would get.
  sprite.i_bbox = {5, 0, 2, 2};  // reversed: no mask size
  EXPECT_EQ(sprite.MaskRowBytes() * sprite.MaskRows(), 0);
}

TEST(SpriteMask, LookupWrapsFramesAndFallsBackToTheFileMasks) {
  auto sprite = DrawnSprite({{"#."}, {".#"}, {"##"}});
  ASSERT_EQ(sprite->i_masks.size(), 3u);
  // The frame number wraps modulo the three masks: -1 becomes 2, and 4 below becomes 1.
  EXPECT_EQ(sprite->GetMaskData(-1), sprite->i_masks[2].mask);
  EXPECT_EQ(sprite->GetMaskData(4), sprite->i_masks[1].mask);
  // With this flag off, whatever frame is asked for gets the first mask.
  sprite->i_maskPerFrame = false;
  EXPECT_EQ(sprite->GetMaskData(2), sprite->i_masks[0].mask);

  CSprite file;
  // The box set below is two columns by one row, so each mask is a single byte and mask n starts
  // at packed + n.
  uint8_t packed[3] = {0x80, 0x40, 0xC0};
  file.i_bbox = {0, 0, 1, 0};
  file.i_maskData = packed;
  file.i_numMasks = 3;
  EXPECT_EQ(file.GetMaskData(-1), packed + 2);
  file.i_maskPerFrame = false;
  EXPECT_EQ(file.GetMaskData(2), packed);
  file.i_maskData = nullptr;
  EXPECT_EQ(file.GetMaskData(0), nullptr);  // no mask: the box is solid
}

TEST(SpriteMask, CreateMaskFillsEachFrameFromItsBitmap) {
  auto sprite =
      DrawnSprite({{"..........", "...#......", "......#..."}, {"..........", ".........#", ".#........"}});
  // The box is the union over both frames: left 1 and right 9 come from the second frame, while
  // rows 1 and 2 are used by both.
  EXPECT_EQ(sprite->i_bbox.left, 1);
  EXPECT_EQ(sprite->i_bbox.top, 1);
  EXPECT_EQ(sprite->i_bbox.right, 9);
  EXPECT_EQ(sprite->i_bbox.bottom, 2);
  ASSERT_TRUE(sprite->i_ownsMasks);
  // ColMaskSet takes image coordinates, not positions inside the box, so the pixels can be
  // compared where they were drawn even though the box starts at 1, 1.
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 2; ++y) {
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      EXPECT_EQ(sprite->ColMaskSet(x, y, sprite->GetMaskData(0)), (x == 3 && y == 1) || (x == 6 && y == 2));
      EXPECT_EQ(sprite->ColMaskSet(x, y, sprite->GetMaskData(1)), (x == 9 && y == 1) || (x == 1 && y == 2));
    }
}

TEST(SpriteMask, CreateMaskGivesAFrameWithoutBitmapAnEmptyMask) {
  auto sprite = DrawnSprite({{"##"}, {"##"}});
  // The sprite owns its bitmaps, so one taken out of the list has to be deleted by hand.
  // i_numFrames stays at 2, and the number of masks follows it, not the length of the list.
  delete sprite->i_bitmaps.back();
  sprite->i_bitmaps.pop_back();  // read-back stopped before the last frame
  sprite->CreateMask();
  ASSERT_EQ(sprite->i_masks.size(), 2u);
  EXPECT_TRUE(sprite->ColMaskSet(1, 0, sprite->GetMaskData(0)));
  // The second frame needs a real mask of clear bits: a null one would make ColMaskSet answer true
  // everywhere.
  EXPECT_FALSE(sprite->ColMaskSet(0, 0, sprite->GetMaskData(1)));
  EXPECT_FALSE(sprite->ColMaskSet(1, 0, sprite->GetMaskData(1)));
}

TEST(SpriteMask, BoxesAndMasksFromTheBuilders) {
  const tagQJRECT none = {0, 0, 0, 0};
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> frames;
    // Modes are 0 automatic, 1 full image and 2 manual. Kinds are 0 precise, 1 rectangle, 2
    // ellipse and 3 diamond.
    int mode, kind;
    tagQJRECT rect;
    unsigned tolerance;
    tagQJRECT box;
    int maskBytes;  // each mask; -1: no masks
  };
  const std::vector<std::string> opaque = {"....", ".##.", ".##.", "...."};
  // A '4' is alpha 64, or 0x40, which lies between the two tolerances used below, 0x30 and 0x50. A
  // tolerance carries its alpha in the top byte, as a pixel does.
  const std::vector<std::string> faint = {"....", ".44.", ".4..", "...."};
  const std::vector<std::string> clear = {"....", "....", "....", "...."};
  const std::vector<std::string> wide(2, std::string(64, '#'));
  // Mask bytes are bytes per row times rows. The ellipse box from -2 to 9 is 12 columns, so 2
  // bytes, by 8 rows, which gives 16; the clamped precise box is 1 byte by 3 rows. A zero box
  // still covers one pixel and so has a one-byte mask.
  const Case cases[] = {
      {"no frames", {}, 0, 0, none, 0, none, -1},
      {"automatic, nothing above the tolerance", {faint}, 0, 0, none, 0x50u << 24, none, 1},
      {"automatic, tolerance below the alpha", {faint}, 0, 0, none, 0x30u << 24, {1, 1, 2, 2}, 2},
      {"full image", {opaque}, 1, 0, none, 0, {0, 0, 3, 3}, 4},
      {"manual precise clamped into the image", {opaque}, 2, 0, {-5, -5, 500, 2}, 0, {0, 0, 3, 2}, 3},
      {"manual rectangle on a 64-wide image", {wide}, 2, 1, {-5, 0, 500, 1}, 0, {0, 0, 63, 1}, -1},
      {"manual ellipse keeps its size", {opaque}, 2, 2, {-2, -2, 9, 5}, 0, {-2, -2, 9, 5}, 16},
      {"rectangle kind makes no masks", {opaque}, 0, 1, none, 0, {1, 1, 2, 2}, -1},
      {"manual box reversed makes no masks", {opaque}, 2, 3, {3, 0, 1, 2}, 0, {3, 0, 1, 2}, -1},
      {"transparent frame among opaque ones", {opaque, clear}, 0, 0, none, 0, {1, 1, 2, 2}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto sprite = DrawnSprite(c.frames);
    // This looks at the box the fixture computed, so it has to come before ComputeMask replaces
    // it.
    if (c.frames.empty()) {
      EXPECT_EQ(sprite->i_bbox.right, 0);  // ComputeBoundingBox too
    }
    sprite->ComputeMask(true, c.mode, c.rect, c.kind, c.tolerance);
    EXPECT_EQ(sprite->i_bboxMode, c.mode);
    EXPECT_EQ(sprite->i_bbox.left, c.box.left);
    EXPECT_EQ(sprite->i_bbox.top, c.box.top);
    EXPECT_EQ(sprite->i_bbox.right, c.box.right);
    EXPECT_EQ(sprite->i_bbox.bottom, c.box.bottom);
    if (c.maskBytes < 0) {
      EXPECT_TRUE(sprite->i_masks.empty());
    } else {
      ASSERT_EQ(sprite->i_masks.size(), c.frames.size());
      for (const CMask& mask : sprite->i_masks) EXPECT_EQ(mask.size, c.maskBytes);
    }
  }
}

TEST(SpriteMask, ShapeMasksAreDrawnInsideTheBox) {
  // Every pixel is clear, so any solid bit found below comes from the shape and not from the
  // image.
  auto sprite = DrawnSprite({{"........", "........", "........", "........", "........"}});
  sprite->ComputeMask(true, 2, {0, 0, 6, 4}, 2, 0);
  const uint8_t* mask = sprite->GetMaskData(0);
  const char* expected[] = {".#####.", "#######", "#######", "#######", ".#####."};
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      EXPECT_EQ(sprite->ColMaskSet(x, y, mask), expected[y][x] == '#');
    }
  // Building the diamond replaces the ellipse, so the mask is fetched again below instead of using
  // the earlier pointer. The point 1, 0 is solid in the ellipse and clear in the diamond, which
  // tells the two apart.
  sprite->ComputeMask(true, 2, {0, 0, 6, 4}, 3, 0);  // diamond
  EXPECT_TRUE(sprite->ColMaskSet(3, 2, sprite->GetMaskData(0)));
  EXPECT_FALSE(sprite->ColMaskSet(1, 0, sprite->GetMaskData(0)));
}

TEST(SpriteMask, WithoutSeparateMasksLaterFramesHoldTheFirstFramesPixels) {
  auto sprite = DrawnSprite({{"#..", "..."}, {"...", "..#"}});
  // The full-image box keeps both corner pixels inside whatever the frames hold.
  sprite->ComputeMask(false, 1, {}, 0, 0);
  EXPECT_TRUE(sprite->ColMaskSet(0, 0, sprite->GetMaskData(1)));
  EXPECT_TRUE(sprite->ColMaskSet(2, 1, sprite->GetMaskData(1)));
  // Pixels carry forward only: frame 1 has frame 0's pixel and its own, but frame 0 does not gain
  // frame 1's, so this is not one union shared by both.
  EXPECT_FALSE(sprite->ColMaskSet(2, 1, sprite->GetMaskData(0)));
}

TEST(SpriteMask, AutomaticComputeMaskTrimsLocalPageEntries) {
  auto sprite = DrawnSprite({{"....", "..#.", "..##"}, {"....", "....", "...."}});
  // The local page entries have to exist before ComputeMask, which then trims them in place.
  sprite->InitLocalTPE();
  sprite->ComputeMask(true, 0, {}, 0, 0);
  // The solid pixels span columns 2 to 3 and rows 1 to 2. The source position x, y moves by the
  // same amount as the offset, so the trimmed entry still shows the same pixels in the same place.
  const QJTPageEntry& seen = *sprite->i_pageEntries[0];
  EXPECT_EQ(seen.XOffset, 2);
  EXPECT_EQ(seen.YOffset, 1);
  EXPECT_EQ(seen.CropWidth, 2);
  EXPECT_EQ(seen.CropHeight, 2);
  EXPECT_EQ(seen.x, 2);
  EXPECT_EQ(seen.y, 1);
  // A clear frame is cut to one pixel, not to a zero size.
  const QJTPageEntry& empty = *sprite->i_pageEntries[1];
  EXPECT_EQ(empty.XOffset, 0);
  EXPECT_EQ(empty.YOffset, 0);
  EXPECT_EQ(empty.CropWidth, 1);
  EXPECT_EQ(empty.CropHeight, 1);
  EXPECT_EQ(empty.w, 4);  // the other fields stay
}

TEST(SpriteMask, AutomaticBoxTakesInATransparentFramesZeroBox) {
  // A clear frame wider than one pixel reports 0, 0, 0, 0, which pulls the
  // union's left and top to 0.
  auto sprite = DrawnSprite({{"....", "..#.", "...."}, {"....", "....", "...."}});
  // This is the box from ComputeBoundingBox, which the fixture calls. ComputeMask differs: in the
  // table of cases above it leaves the clear frame out and keeps left and top at 1.
  EXPECT_EQ(sprite->i_bbox.left, 0);
  EXPECT_EQ(sprite->i_bbox.top, 0);
  EXPECT_EQ(sprite->i_bbox.right, 2);
  EXPECT_EQ(sprite->i_bbox.bottom, 1);
}

TEST(SpriteMask, BoxSettersFollowTheMode) {
  auto sprite = DrawnSprite({{"....", ".#..", "...."}});
  const tagQJRECT before = sprite->i_bbox;
  const tagQJRECT whole = {0, 0, 3, 2};
  sprite->SetBoundingBox(&whole);  // automatic: ignored
  EXPECT_EQ(sprite->i_bbox.right, before.right);
  // Modes outside 0 to 2 fall back to automatic.
  for (int mode : {3, -1}) {
    sprite->SetBoundingBoxMode(mode);
    EXPECT_EQ(sprite->i_bboxMode, 0);
  }
  sprite->SetBoundingBoxMode(1);
  EXPECT_EQ(sprite->i_bbox.right, 3);
  sprite->SetBoundingBoxMode(2);
  const tagQJRECT same = sprite->i_bbox;
  const uint8_t* masks = sprite->GetMaskData(0);
  sprite->SetBoundingBox(&same);
  EXPECT_EQ(sprite->GetMaskData(0), masks);  // unchanged: not rebuilt
  // A box that differs makes the setter rebuild the masks itself, with no call to CreateMask: one
  // column by one row is one byte.
  const tagQJRECT smaller = {1, 1, 1, 1};
  sprite->SetBoundingBox(&smaller);
  EXPECT_EQ(sprite->i_masks[0].size, 1);
  EXPECT_TRUE(sprite->ColMaskSet(1, 1, sprite->GetMaskData(0)));
}

TEST(SpriteMask, ADataFileSpriteKeepsItsFileMasks) {
  gamedata::SpriteSpec spec = sprite_test::Named("spr_file", 1);
  spec.frames = {0};
  spec.width = spec.height = 8;
  spec.bboxRight = 7;
  spec.bboxBottom = 1;
  // The box is eight columns by two rows, one byte each: 0xF0 sets columns 0 to 3 of row 0, and
  // 0x0F sets columns 4 to 7 of row 1.
  spec.masks = {{0xF0, 0x0F}};
  std::vector<uint8_t> image;
  Sprite_Init();
  ASSERT_TRUE(sprite_test::LoadSprites({spec}, {{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0}}, image, true));
  CSprite* sprite = Sprite_Data(0);
  ASSERT_NE(sprite, nullptr);
  const uint8_t* fileMask = sprite->GetMaskData(0);
  ASSERT_NE(fileMask, nullptr);
  // This asks for a full-image box and an ellipse, yet the mask pointer must stay the one the file
  // gave.
  sprite->ComputeMask(true, 1, {}, 2, 0);
  EXPECT_EQ(sprite->GetMaskData(0), fileMask);
  EXPECT_EQ(sprite->i_bbox.right, 7);
  EXPECT_TRUE(sprite->ColMaskSet(0, 0, fileMask));
  EXPECT_TRUE(sprite->ColMaskSet(7, 1, fileMask));
  EXPECT_FALSE(sprite->ColMaskSet(7, 0, fileMask));
  FINALIZE_Sprite_Main();
}

}  // namespace

namespace {
TEST(SpriteMask, ANewFrameThatWidensTheBoxDropsTheMasksLaidOutForTheOldOne) {
  auto sprite = DrawnSprite({{"...", ".#.", "..."}});
  // The bitmap and the frame count both go in before the update, so that it can see the new frame.
  // Adding them builds no mask, hence the single one still there.
  sprite->i_bitmaps.push_back(sprite_test::Picture({"#..", "...", "..."}));
  sprite->i_numFrames = 2;
  ASSERT_EQ(sprite->i_masks.size(), 1u);
  sprite->UpdateAutomaticBoundingBoxForNewFrame();
  EXPECT_EQ(sprite->i_bbox.left, 0);
  // The left edge moved from 1 to 0, so bits laid out for the old box would be read at the wrong
  // columns. The masks stay empty until CreateMask builds them for the new box.
  EXPECT_TRUE(sprite->i_masks.empty());
  sprite->CreateMask();
  EXPECT_TRUE(sprite->ColMaskSet(0, 0, sprite->GetMaskData(1)));
  EXPECT_TRUE(sprite->ColMaskSet(1, 1, sprite->GetMaskData(0)));
}
}  // namespace
