#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tools/gameart/PagePacker.h"
#include "tools/gameart/PlaceholderArt.h"
#include "tools/gameart/PngWrite.h"

namespace {

using gameart::PackItem;

bool Overlap(const gameart::Placement& a, const PackItem& ia, const gameart::Placement& b,
             const PackItem& ib) {
  return a.page == b.page && a.x < b.x + ib.width && b.x < a.x + ia.width && a.y < b.y + ib.height &&
         b.y < a.y + ia.height;
}

TEST(PagePacker, ItemsStayInsideTheirPageAndNeverOverlap) {
  std::mt19937 random(7);
  std::vector<PackItem> items;
  for (int i = 0; i < 400; ++i) items.push_back({int(random() % 300) + 1, int(random() % 300) + 1});
  items.push_back({3000, 100});  // wider than a page: a page of its own
  const gameart::PackedPages packed = gameart::PackItems(items, 1024, 2);
  ASSERT_EQ(packed.placements.size(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const gameart::Placement& p = packed.placements[i];
    const auto [pw, ph] = packed.pageSizes[size_t(p.page)];
    ASSERT_GE(p.x, 2);
    ASSERT_GE(p.y, 2);
    ASSERT_LE(p.x + items[i].width + 2, pw);
    ASSERT_LE(p.y + items[i].height + 2, ph);
    for (size_t j = i + 1; j < items.size(); ++j) {
      ASSERT_FALSE(Overlap(p, items[i], packed.placements[j], items[j])) << i << " and " << j;
    }
  }
  EXPECT_EQ(packed.pageSizes[size_t(packed.placements.back().page)], std::make_pair(3004, 104));
  const gameart::PackedPages again = gameart::PackItems(items, 1024, 2);
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(again.placements[i].x, packed.placements[i].x);
    EXPECT_EQ(again.placements[i].page, packed.placements[i].page);
  }
}

class PlaceholderArt : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(font.Open(gameart::kDefaultLabelFont, error)) << error;
  }
  gameart::LabelFont font;
};

// Counts pixels of exactly the label's ink over the fill.
int InkPixels(const gameart::Canvas& c, uint8_t ink) {
  int n = 0;
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) n += c.Row(y)[x * 4] == ink && c.Row(y)[x * 4 + 3] == 255;
  }
  return n;
}

TEST_F(PlaceholderArt, ShapesKeepTheirSizeAndCarryALabel) {
  for (const char* shape : {"rectangle", "rounded-rect", "ellipse", "frame", "silhouette"}) {
    SCOPED_TRACE(shape);
    gameart::ArtRequest r;
    r.shape = shape;
    r.width = 300;
    r.height = 200;
    r.colour = 0x2050A0;  // dark: white ink
    r.label = "spr_teste";
    const gameart::Canvas c = gameart::RenderPlaceholder(r, 0, 1, font);
    EXPECT_EQ(c.Width(), 300);
    EXPECT_EQ(c.Height(), 200);
    if (std::string(shape) != "frame") {
      EXPECT_GT(InkPixels(c, 0xF8), 50);
    }
  }
}

// The game's art carries no words: the same picture with and without its
// label differs only by the label's ink, and without it every pixel is the
// shape's; frames still differ by their bar.
TEST_F(PlaceholderArt, WithoutWordsOnlyTheShapeAndTheFrameBarAreDrawn) {
  gameart::ArtRequest r;
  r.shape = "rounded-rect";
  r.width = 300;
  r.height = 200;
  r.colour = 0x2050A0;
  r.label = "spr_teste";
  r.caption = "1k";
  gameart::ArtRequest blank = r;
  blank.label.clear();
  blank.caption.clear();
  r.words = false;
  const gameart::Canvas named = gameart::RenderPlaceholder(blank, 0, 1, font);
  const gameart::Canvas still = gameart::RenderPlaceholder(r, 0, 1, font);
  EXPECT_EQ(InkPixels(still, 0xF8), 0);
  EXPECT_EQ(still.Pixels(), named.Pixels());
  const gameart::Canvas first = gameart::RenderPlaceholder(r, 0, 4, font);
  const gameart::Canvas second = gameart::RenderPlaceholder(r, 1, 4, font);
  EXPECT_NE(first.Pixels(), second.Pixels());
  EXPECT_EQ(InkPixels(first, 0xF8), 0);  // the bar is drawn faint, never in full ink
}

TEST_F(PlaceholderArt, AnimationFramesDiffer) {
  gameart::ArtRequest r;
  r.width = 120;
  r.height = 80;
  r.label = "anim";
  const gameart::Canvas a = gameart::RenderPlaceholder(r, 0, 4, font);
  const gameart::Canvas b = gameart::RenderPlaceholder(r, 1, 4, font);
  EXPECT_NE(a.Pixels(), b.Pixels());
  EXPECT_EQ(a.Pixels(), gameart::RenderPlaceholder(r, 0, 4, font).Pixels());
}

// A boxed animation (a panel collapsing over 17 frames): each frame is the
// whole picture, drawn at its box's size into the box, which moves linearly
// from the first box to the last; every pixel outside it is transparent.
TEST_F(PlaceholderArt, BoxedFramesDrawOnlyInsideABoxMovingFromTheFirstToTheLast) {
  gameart::ArtRequest r;
  r.shape = "frame";
  r.width = 1240;
  r.height = 1140;
  r.colour = 0x5d4037;
  r.border = 30;
  r.label = "banner";
  r.boxed = true;
  r.firstBox = {210, 75, 1030, 1100};
  r.lastBox = {268, 117, 968, 608};
  struct Row {
    int frame;
    gameart::PixelBox box;
  };
  // Frame 4 of 16 is a quarter of the way: 210 + 58 / 4 = 224.5 rounds to 225.
  const Row rows[] = {{0, {210, 75, 1030, 1100}},
                      {4, {225, 86, 1015, 977}},
                      {8, {239, 96, 999, 854}},
                      {16, {268, 117, 968, 608}}};
  gameart::Canvas c;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.frame);
    const gameart::PixelBox& b = row.box;
    gameart::RenderPlaceholder(r, row.frame, 17, font, c);
    ASSERT_EQ(c.Width(), 1240);
    ASSERT_EQ(c.Height(), 1140);
    int left = c.Width(), top = c.Height(), right = 0, bottom = 0, outside = 0;
    for (int y = 0; y < c.Height(); ++y) {
      for (int x = 0; x < c.Width(); ++x) {
        if (c.Row(y)[x * 4 + 3] == 0) continue;
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
        outside += x < b.left || x >= b.right || y < b.top || y >= b.bottom;
      }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(left, b.left);
    EXPECT_EQ(top, b.top);
    EXPECT_EQ(right, b.right);
    EXPECT_EQ(bottom, b.bottom);
    // Inside, the picture as drawn unboxed at the box's size.
    gameart::ArtRequest plain = r;
    plain.boxed = false;
    plain.width = b.right - b.left;
    plain.height = b.bottom - b.top;
    const gameart::Canvas alone = gameart::RenderPlaceholder(plain, row.frame, 17, font);
    bool same = true;
    for (int y = 0; y < alone.Height() && same; ++y) {
      same = std::equal(alone.Row(y), alone.Row(y) + alone.Width() * 4, c.Row(b.top + y) + b.left * 4);
    }
    EXPECT_TRUE(same);
  }
}

// Frames told apart by their colours carry no bar: the frame's bottom edge
// keeps its colour.
TEST_F(PlaceholderArt, FramesOfTheirOwnColourHaveNoBar) {
  gameart::ArtRequest r;
  r.shape = "frame";
  r.width = 120;
  r.height = 96;
  r.border = 12;
  r.colour = 0x78281F;
  r.label = "mod";
  const auto bottomRed = [](const gameart::Canvas& c) { return c.Row(c.Height() - 2)[4 * 4]; };
  EXPECT_NE(bottomRed(gameart::RenderPlaceholder(r, 1, 2, font)), 0x78);
  r.frameBar = false;
  EXPECT_EQ(bottomRed(gameart::RenderPlaceholder(r, 1, 2, font)), 0x78);
}

TEST_F(PlaceholderArt, PngRoundTripsAndEncodesTheSameBytesTwice) {
  gameart::ArtRequest r;
  r.width = 64;
  r.height = 48;
  r.shape = "ellipse";
  r.label = "Ç É º";  // Latin-1 letters of the game's texts
  const gameart::Canvas c = gameart::RenderPlaceholder(r, 0, 1, font);
  const std::vector<uint8_t> png = gameart::EncodePng(c);
  EXPECT_EQ(png, gameart::EncodePng(c));
  gameart::Canvas back;
  ASSERT_TRUE(gameart::DecodePng(png, back));
  EXPECT_EQ(back.Pixels(), c.Pixels());
  EXPECT_FALSE(gameart::DecodePng({1, 2, 3}, back));
}

}  // namespace
