// Posing: setup pose, y-down world transforms worked out by hand, world
// vertices of regions and weighted meshes, world-to-local, and skins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Files/Animation/SkelJson.h"
#include "Files/Animation/SkelSkeleton.h"
#include "tests/Files/Animation/SkelFixture.h"

namespace skel {
namespace {

// Poses the fixture skeleton at (100, 200). The members are declared in the order they depend on
// each other, so destruction runs backwards: the skeleton goes before the data it points into, and
// the data before the atlas that holds its regions.
class SkelSkeletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    atlas = Atlas::Parse(fixture::kAtlas, std::strlen(fixture::kAtlas), "", nullptr, nullptr);
    AtlasAttachmentLoader loader(atlas.get());
    SkeletonJson json(&loader);
    data = json.ReadSkeletonData(fixture::kJson, std::strlen(fixture::kJson));
    // A fatal failure in SetUp keeps the test body from running, so the tests may use the skeleton
    // without checking it.
    ASSERT_NE(data, nullptr);
    skeleton = std::make_unique<Skeleton>(data.get());
    skeleton->x = 100;
    skeleton->y = 200;
    // World values are computed only here, so the position has to be set before the call.
    skeleton->UpdateWorldTransform();
  }
  std::unique_ptr<Atlas> atlas;
  std::unique_ptr<SkeletonData> data;
  std::unique_ptr<Skeleton> skeleton;
};

// Compares as many floats as the expected list has, so the array behind got must hold at least
// that many.
void ExpectPoints(const float* got, const std::vector<float>& want) {
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << "float " << i;
}

TEST_F(SkelSkeletonTest, WorldTransformsFollowTheScreen) {
  const Bone& root = skeleton->bones[0];
  EXPECT_FLOAT_EQ(root.worldX, 100);
  EXPECT_FLOAT_EQ(root.worldY, 200);
  EXPECT_FLOAT_EQ(root.d, -1);  // the data's y up is the screen's y down
  const Bone& arm = skeleton->bones[1];
  EXPECT_FLOAT_EQ(arm.worldX, 110);
  EXPECT_FLOAT_EQ(arm.worldY, 200);
  // A quarter turn: the arm's x axis points up the screen.
  float wx, wy;
  Bone_LocalToWorld(arm, 5, 0, wx, wy);
  EXPECT_NEAR(wx, 110, 1e-4);
  EXPECT_NEAR(wy, 195, 1e-4);
  // The data turns the arm by 90 with y up. Seen with y down, the same turn is -90.
  EXPECT_NEAR(arm.WorldRotationX(), -90, 1e-3);
  EXPECT_NEAR(arm.WorldScaleX(), 1, 1e-6);
  // Only the parent's translation reaches the tail; the skeleton's flip stays.
  const Bone& tail = skeleton->bones[2];
  // The offset (-5, 2) is applied to (100, 200) with y flipped: 100 - 5 = 95 and 200 - 2 = 198.
  EXPECT_FLOAT_EQ(tail.worldX, 95);
  EXPECT_FLOAT_EQ(tail.worldY, 198);
  EXPECT_FLOAT_EQ(tail.a, 2);
  // The y axis stands at 90 degrees plus the shear of 3, and the minus sign is the flip.
  EXPECT_NEAR(tail.d, -std::sin(93 * 3.14159265f / 180), 1e-6);

  // The scale stretches the bones' offsets but not the skeleton's own position: 100 + 2 * 10 =
  // 120.
  skeleton->scaleX = 2;
  skeleton->UpdateWorldTransform();
  EXPECT_FLOAT_EQ(skeleton->bones[1].worldX, 120);
}

TEST_F(SkelSkeletonTest, WorldVerticesOfRegionsAndWeightedMeshes) {
  float corners[8];
  RegionAttachment_ComputeWorldVertices(*static_cast<RegionAttachment*>(skeleton->slots[0].attachment),
                                        *skeleton->slots[0].bone, corners, 0, 2);
  // Corners run from bottom-left through top-left and top-right to bottom-right. With y down, the
  // bottom of the 20 high region is at 200 + 10 = 210.
  ExpectPoints(corners, {80, 210, 80, 190, 120, 190, 120, 210});
  RegionAttachment_ComputeWorldVertices(*static_cast<RegionAttachment*>(skeleton->slots[1].attachment),
                                        *skeleton->slots[1].bone, corners, 0, 2);
  // For the arm, a local point (x, y) lands at (110 - y, 200 - x). The sword's bottom-left corner
  // is (4 - 4, -16) = (0, -16), which gives (126, 200).
  ExpectPoints(corners, {126, 200, 94, 200, 94, 192, 126, 192});

  const Slot& capeSlot = skeleton->slots[2];
  const auto& cape = *static_cast<const MeshAttachment*>(capeSlot.attachment);
  float mesh[6];
  VertexAttachment_ComputeWorldVertices(cape, capeSlot, *skeleton, 0, 6, mesh, 0, 2);
  // The second vertex is (10, 0) for both bones. The root puts it at (110, 200) and the arm at
  // (110, 190), and half of each makes (110, 195).
  ExpectPoints(mesh, {100, 200, 110, 195, 100, 200});
  // Starting at the second vertex skips the first one's weights.
  float tail[4];
  // The start of 2 and the count of 4 are in floats, so they mean one vertex skipped and two
  // written.
  VertexAttachment_ComputeWorldVertices(cape, capeSlot, *skeleton, 2, 4, tail, 0, 2);
  ExpectPoints(tail, {110, 195, 100, 200});
  // A weighted deform moves each (vertex, bone) position.
  Slot deformed = capeSlot;
  // A weighted mesh needs two floats for each of its four vertex and bone pairs, so eight, and not
  // the six of its three vertices.
  deformed.deform.assign(8, 0);
  deformed.deform[0] = 4;  // vertex 0, bone root: x + 4
  VertexAttachment_ComputeWorldVertices(cape, deformed, *skeleton, 0, 6, mesh, 0, 2);
  ExpectPoints(mesh, {104, 200, 110, 195, 100, 200});

  const Slot& boxSlot = skeleton->slots[3];
  VertexAttachment_ComputeWorldVertices(*static_cast<const VertexAttachment*>(boxSlot.attachment), boxSlot,
                                        *skeleton, 0, 6, mesh, 0, 2);
  ExpectPoints(mesh, {100, 200, 110, 200, 100, 190});
}

TEST_F(SkelSkeletonTest, WorldToLocalUndoesTheBoneTransform) {
  const Bone& arm = skeleton->bones[1];
  float lx, ly;
  // The point is the sword's top-right corner from the region test, which is (8, 16) for the arm.
  Bone_WorldToLocal(arm, 94, 192, lx, ly);
  EXPECT_NEAR(lx, 8, 1e-4);
  EXPECT_NEAR(ly, 16, 1e-4);
  // Going there and back covers the tail too, whose scale and shear make its inverse more than a
  // turn.
  for (const Bone& bone : skeleton->bones) {
    float wx, wy;
    Bone_LocalToWorld(bone, 3, -7, wx, wy);
    Bone_WorldToLocal(bone, wx, wy, lx, ly);
    EXPECT_NEAR(lx, 3, 1e-3);
    EXPECT_NEAR(ly, -7, 1e-3);
  }
  Bone flat;
  // With all four at 0 the determinant is 0, and dividing by it would give no usable numbers. The
  // result is the origin instead.
  flat.a = flat.b = flat.c = flat.d = 0;  // no inverse
  Bone_WorldToLocal(flat, 1, 1, lx, ly);
  EXPECT_EQ(lx, 0);
  EXPECT_EQ(ly, 0);
}

TEST_F(SkelSkeletonTest, SkinsSwapWhatSlotsShow) {
  // A reference is enough to follow the changes, because a skin change updates the slots in place.
  Slot& hand = skeleton->slots[1];
  const Attachment* defaultSword = hand.attachment;
  ASSERT_NE(defaultSword, nullptr);
  EXPECT_EQ(skeleton->slots[5].attachment, nullptr);

  ASSERT_TRUE(skeleton->SetSkinByName("knight"));
  EXPECT_EQ(hand.attachment->name, "sword2");
  EXPECT_EQ(skeleton->slots[5].attachment, nullptr);       // no setup attachment named
  EXPECT_EQ(skeleton->slots[0].attachment->name, "body");  // the default skin's, kept

  ASSERT_TRUE(skeleton->SetSkinByName("rogue"));
  // Both skins have an attachment under the key "sword", so changing from one to the other
  // replaces what the hand shows.
  EXPECT_EQ(hand.attachment, data->FindSkin("rogue")->GetAttachment(1, "sword"));
  // An unknown name is refused and the skin shown before stays, as the next check confirms.
  EXPECT_FALSE(skeleton->SetSkinByName("pirate"));
  EXPECT_EQ(skeleton->skin, data->FindSkin("rogue"));

  // Lookups ask the shown skin, then the default one.
  EXPECT_NE(skeleton->GetAttachment(1, "dagger"), nullptr);
  EXPECT_NE(skeleton->GetAttachment(0, "body"), nullptr);
  // Only the knight has the shield, and a skin that is not shown is not searched.
  EXPECT_EQ(skeleton->GetAttachment(5, "shield"), nullptr);
  EXPECT_TRUE(skeleton->SetAttachment("hand", "dagger"));
  EXPECT_EQ(hand.attachment->name, "dagger");
  EXPECT_FALSE(skeleton->SetAttachment("hand", "shield"));
  EXPECT_FALSE(skeleton->SetAttachment("ghost", "dagger"));
  // A null name clears the slot and counts as success, unlike a name that cannot be found.
  EXPECT_TRUE(skeleton->SetAttachment("hand", nullptr));
  EXPECT_EQ(hand.attachment, nullptr);

  skeleton->slots[0].color.r = 0;
  std::swap(skeleton->drawOrder[0], skeleton->drawOrder[1]);
  // Puts back colours, the draw order and the setup attachments. The hand's attachment is looked
  // up again through the current skin, so it gets the rogue's sword and not the default one.
  skeleton->SetSlotsToSetupPose();
  EXPECT_EQ(skeleton->slots[0].color, data->slots[0]->color);
  EXPECT_EQ(skeleton->drawOrder[0], &skeleton->slots[0]);
  EXPECT_EQ(hand.attachment, data->FindSkin("rogue")->GetAttachment(1, "sword"));
}

TEST_F(SkelSkeletonTest, CopiedSkinsShareAttachmentsAndLaterOnesWin) {
  Skin combined("mix");
  combined.CopySkin(*data->FindSkin("knight"));
  combined.CopySkin(*data->FindSkin("rogue"));
  EXPECT_EQ(combined.GetAttachment(1, "sword"), data->FindSkin("rogue")->GetAttachment(1, "sword"));
  EXPECT_EQ(combined.GetAttachment(5, "shield"), data->FindSkin("knight")->GetAttachment(5, "shield"));
  // Entries are told apart by slot and key. The knight brings sword and shield, the rogue sword
  // and dagger, and the shared sword leaves 2 + 2 - 1 = 3.
  EXPECT_EQ(combined.Entries().size(), 3u);
  // Source and target are the same object here, so the copy must neither add entries nor be upset
  // by changing what it reads.
  combined.CopySkin(combined);
  EXPECT_EQ(combined.Entries().size(), 3u);
}

}  // namespace
}  // namespace skel
