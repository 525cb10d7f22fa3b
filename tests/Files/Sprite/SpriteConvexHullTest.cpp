// The convex hull of a sprite's first frame, on frames drawn as text.
#include <gtest/gtest.h>

#include "Files/Sprite/SpriteConvexHull.h"
#include "SpriteMaskFixture.h"
#include "SpriteTestSupport.h"

namespace {

class SpriteConvexHull : public testing::Test {
 protected:
  void SetUp() override { Sprite_Init(); }
  void TearDown() override { FINALIZE_Sprite_Main(); }

  // The sprite in table slot 0 with this first frame and a full box.
  static void Frame(const std::vector<std::string>& rows) {
    CSprite* sprite = sprite_test::PutSprite(0);
    sprite->FreeBitmapData();
    sprite->i_bitmaps.push_back(sprite_test::Picture(rows));
    sprite->i_numFrames = 1;
    sprite->i_width = int(rows[0].size());
    sprite->i_height = int(rows.size());
    sprite->i_bbox = {0, 0, float(sprite->i_width - 1), float(sprite->i_height - 1)};
  }
  static std::vector<std::pair<float, float>> Hull(int maxPoints = -1) {
    std::vector<std::pair<float, float>> points;
    for (const HullPt& p : GenConvHull(0, maxPoints)) points.emplace_back(p.x, p.y);
    return points;
  }
  using Points = std::vector<std::pair<float, float>>;
};

TEST_F(SpriteConvexHull, SmallFramesGiveTheirPixels) {
  Frame({"....", "..#.", "...."});
  EXPECT_EQ(Hull(), (Points{{2, 1}}));
  Frame({"....", ".#.#", "...."});
  EXPECT_EQ(Hull(), (Points{{3, 1}, {1, 1}}));  // right, then left
  Frame({"....", "....", "...."});
  EXPECT_TRUE(Hull().empty());
  EXPECT_TRUE(GenConvHull(7, -1).empty());  // no such sprite
}

TEST_F(SpriteConvexHull, RunsCounterClockwiseFromTheLowestRowsRightmostPixel) {
  Frame({"..#..", ".###.", "#####", ".###.", "..#.."});
  EXPECT_EQ(Hull(), (Points{{2, 4}, {4, 2}, {2, 0}, {0, 2}}));
  Frame({"#...#", ".....", ".....", "##.##"});
  // The collinear pixels of the bottom row and the inner ones drop out.
  EXPECT_EQ(Hull(), (Points{{4, 3}, {4, 0}, {0, 0}, {0, 3}}));
}

TEST_F(SpriteConvexHull, ReductionMergesTheShortestEdgeEnds) {
  Frame({"..#..", ".###.", "#####", ".###.", "..#.."});
  for (int maxPoints : {0, -3, 4, 9}) {
    SCOPED_TRACE(maxPoints);
    EXPECT_EQ(Hull(maxPoints).size(), 4u);
  }
  // Every edge is as long: the first one merges, (2, 4) and (4, 2) into (3, 3).
  EXPECT_EQ(Hull(3), (Points{{3, 3}, {2, 0}, {0, 2}}));
  EXPECT_EQ(Hull(1).size(), 1u);
  Frame({"#....", ".....", "....#"});
  // The closing edge is the shortest: point 0 goes, the merged point stays last.
  EXPECT_EQ(Hull(), (Points{{4, 2}, {0, 0}}));
  EXPECT_EQ(Hull(1), (Points{{2, 1}}));
}

TEST_F(SpriteConvexHull, PixelsOutsideTheBoxAreNeverRead) {
  Frame({"#...", ".##.", "...#"});
  Sprite_Data(0)->i_bbox = {1, 1, 2, 1};
  EXPECT_EQ(Hull(), (Points{{2, 1}, {1, 1}}));
  Sprite_Data(0)->i_bbox = {-3, -3, 9, 9};  // past the image: nothing there is visible
  EXPECT_EQ(Hull().size(), 4u);             // all four visible pixels stand in convex position
}

}  // namespace
