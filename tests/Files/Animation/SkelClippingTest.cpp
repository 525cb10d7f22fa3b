// Cutting clipping outlines into triangles (either winding, concave, with
// flat corners) and clipping drawn triangles to them: what is kept covers
// exactly the overlap, texture coordinates follow the positions, and the
// clipping ends at its end slot.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Files/Animation/SkelClipping.h"

namespace {

// Adds up half the absolute cross product of each triangle's edges, so the winding does not
// matter: (0,0), (10,0), (10,10) gives |10 * 10 - 0 * 10| / 2 = 50. Triangles that overlap count
// twice, so a sum equal to the outline's area also speaks against overlaps.
float Area(const std::vector<float>& p, const std::vector<int>& triangles) {
  float sum = 0;
  // Comparing t + 2 with the size, instead of subtracting from it, keeps an empty list from
  // wrapping around the unsigned size.
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const float* a = &p[size_t(2 * triangles[t])];
    const float* b = &p[size_t(2 * triangles[t + 1])];
    const float* c = &p[size_t(2 * triangles[t + 2])];
    sum += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
  }
  return sum;
}

TEST(SkelClippingTest, OutlinesAreCutIntoTrianglesCoveringTheirArea) {
  struct Case {
    const char* name;
    std::vector<float> outline;
    float area;
  };
  // The L is a 20 x 10 bar with a 10 x 10 block on it, 200 + 100 = 300. Two points enclose
  // nothing, so no triangles may come back.
  const Case cases[] = {
      {"square, anticlockwise", {0, 0, 10, 0, 10, 10, 0, 10}, 100},
      {"square, clockwise", {0, 0, 0, 10, 10, 10, 10, 0}, 100},
      {"L shape (concave)", {0, 0, 20, 0, 20, 10, 10, 10, 10, 20, 0, 20}, 300},
      {"a flat corner on an edge", {0, 0, 5, 0, 10, 0, 10, 10, 0, 10}, 100},
      {"two points", {0, 0, 1, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int> triangles = skel::Polygon_Triangulate(c.outline);
    EXPECT_EQ(triangles.size() % 3, 0u);
    EXPECT_NEAR(Area(c.outline, triangles), c.area, 1e-3);
  }
}

// One bone and three slots in drawing order, with a clipping outline that ends at the middle slot.
// The skeleton points into data, so data is declared first and destroyed last.
class SkelClipping : public ::testing::Test {
 protected:
  void SetUp() override {
    data.bones.push_back(std::make_unique<skel::BoneData>());
    data.bones[0]->name = "root";
    for (const char* name : {"clip", "drawn", "after"}) {
      auto slot = std::make_unique<skel::SlotData>();
      slot->name = name;
      slot->bone = data.bones[0].get();
      // Taken before the push, the size is the position the slot is about to get.
      slot->index = int(data.slots.size());
      data.slots.push_back(std::move(slot));
    }
    clip.vertices = {0, 0, 20, 0, 20, 10, 10, 10, 10, 20, 0, 20};  // an L, y up
    // Counted in floats, not points: six corners of two coordinates.
    clip.worldVerticesLength = 12;
    clip.endSlot = data.slots[1].get();
    // Made only after the bones and slots are in data, because the tests use the slots it builds
    // from them.
    skeleton = std::make_unique<skel::Skeleton>(&data);
    // With y left up and the root at the origin, world positions equal the outline's own numbers,
    // so the tests can write their triangles in the same coordinates. It has to be set before the
    // world transform is computed.
    skeleton->yDown = false;
    skeleton->UpdateWorldTransform();
  }
  skel::SkeletonData data;
  skel::ClippingAttachment clip{"cut"};
  std::unique_ptr<skel::Skeleton> skeleton;
};

TEST_F(SkelClipping, TrianglesKeepTheOverlapWithTheirTextureCoordinates) {
  skel::SkeletonClipping clipper;
  clipper.ClipStart(skeleton->slots[0], clip, *skeleton);
  ASSERT_TRUE(clipper.IsClipping());
  // A 30 x 30 square from the origin, texture coordinates = position / 30.
  const float quad[8] = {0, 0, 30, 0, 30, 30, 0, 30};
  const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  const uint16_t triangles[6] = {0, 1, 2, 2, 3, 0};
  clipper.ClipTriangles(quad, triangles, 6, uvs);
  const std::vector<float>& v = clipper.ClippedVertices();
  const std::vector<float>& t = clipper.ClippedUVs();
  ASSERT_EQ(v.size(), t.size());
  std::vector<int> indices(clipper.ClippedTriangles().begin(), clipper.ClippedTriangles().end());
  // The square covers the whole outline, so all of the L remains out of the square's 900.
  EXPECT_NEAR(Area(v, indices), 300, 1e-2);  // the L's area
  for (size_t i = 0; i + 1 < v.size(); i += 2) {
    EXPECT_NEAR(t[i], v[i] / 30, 1e-5);
    EXPECT_NEAR(t[i + 1], v[i + 1] / 30, 1e-5);
    // The L lies where x or y is at most 10, so a point with both above 10 is in the notch. The
    // extra 0.001 allows for rounding at the inner corner.
    EXPECT_FALSE(v[i] > 10.001f && v[i + 1] > 10.001f) << "kept a point in the L's notch";
  }
  // A triangle wholly outside keeps nothing.
  const float away[6] = {40, 40, 50, 40, 50, 50};
  const uint16_t one[3] = {0, 1, 2};
  // The same clipper still holds the square's result at this point. The empty list shows that each
  // call replaces the output of the one before.
  clipper.ClipTriangles(away, one, 3, uvs);
  EXPECT_TRUE(clipper.ClippedTriangles().empty());
}

TEST_F(SkelClipping, ClippingEndsAtItsEndSlotOnly) {
  skel::SkeletonClipping clipper;
  clipper.ClipStart(skeleton->slots[0], clip, *skeleton);
  // The third slot is not the outline's end slot, so this call must leave the clipping running.
  clipper.ClipEnd(skeleton->slots[2]);
  EXPECT_TRUE(clipper.IsClipping());
  clipper.ClipEnd(skeleton->slots[1]);
  EXPECT_FALSE(clipper.IsClipping());
  // An outline of fewer than three points never starts.
  clip.worldVerticesLength = 4;
  // Four floats are two points. The clipper was stopped just above, so a start that is wrongly
  // accepted would show here.
  clipper.ClipStart(skeleton->slots[0], clip, *skeleton);
  EXPECT_FALSE(clipper.IsClipping());
}

}  // namespace
