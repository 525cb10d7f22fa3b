// Skeleton instances: skins by name and as objects, run-time attachments,
// slot tints and bone data and state through ds maps.
#include <cmath>
#include <string>
#include <vector>

#include "Files/Animation/SkelSkeleton.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/SkeletonInstance.h"
#include "Files/Sprite/SkeletonSkin.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "OpenGLFixtures.h"
#include "SpriteTestSupport.h"
#include "tests/Files/Code/ValueTestSupport.h"
#include "tests/common/graphics/CapturedConsole.h"

namespace {

// root; arm under it (x 10, a quarter turn); slots body (root, "body"), hand
// (arm, "sword"), cape (root, nothing); skins default and knight.
gamedata::SkeletonFileSpec Hero() {
  // Slots are later addressed by position, so the order they are pushed in matters: body is 0,
  // hand is 1 and cape is 2. The base spec has to bring the root, the body slot and a first skin,
  // since skins[0] is extended below.
  gamedata::SkeletonFileSpec spec = gamedata::OneRegionSkeleton("hero", 40, 20);
  gamedata::SkeletonBoneSpec arm;
  arm.name = "arm", arm.parent = "root", arm.x = 10, arm.rotation = 90, arm.length = 5;
  spec.bones.push_back(arm);
  // The text colour runs red, green, blue, alpha, while GetSlotColour returns alpha in the top
  // byte and red in the lowest. FF8040FF therefore reads back as 0xFF4080FF.
  spec.slots.push_back({"hand", "arm", "sword", "FF8040FF"});
  spec.slots.push_back({"cape", "root", "", ""});
  gamedata::SkeletonRegionSpec sword;
  sword.slot = "hand", sword.name = "sword", sword.path = "body", sword.width = 8, sword.height = 8;
  // Copied once the sword is complete, so the axe takes over its slot, path and 8 by 8 size and
  // differs in name alone.
  gamedata::SkeletonRegionSpec axe = sword;
  axe.name = "axe";
  spec.skins[0].regions.push_back(sword);
  // Same name and slot as the default skin's sword, but 16 wide instead of 8. The width is what
  // tells a test which skin an attachment was taken from.
  gamedata::SkeletonRegionSpec knightSword = sword;
  knightSword.width = 16;
  // The axe is in knight and not in default, so finding it while default is shown proves that
  // other skins are searched.
  spec.skins.push_back({"knight", {knightSword, axe}, {}});
  return spec;
}

// Loads two sprites afresh for each test: index 0 is the skeleton and index 1 a plain one-frame
// sprite whose image is a trimmed part of a blank texture. Because setup runs per test, one that
// edits the shared setup data cannot affect the next.
class SkeletonInstanceTest : public RealGLTest {
 protected:
  void SetUp() override {
    // The base fixture goes first because creating textures needs its GL context. The texture
    // table must then exist before a texture is created in it.
    RealGLTest::SetUp();
    GR_Texture_Init();
    Sprite_Init();
    gamedata::SkeletonPayloadSpec payload;
    const gamedata::SkeletonFileSpec files = Hero();
    payload.json = gamedata::SkeletonJsonText(files);
    payload.atlas = gamedata::SkeletonAtlasText(files);
    payload.pages = {{40, 20, 3200}};
    // Created before the page entries, since the second entry stores this index.
    texture = GR_Texture_Create_Empty(64, 32, false, false, eTextureFormat_RGBA8);
    std::vector<gamedata::PageEntrySpec> entries(2);
    // The frame is stored at 4,2 with size 10 by 8, and sits 1,3 inside its full 12 by 8 area.
    // Those offsets give the texture coordinates and shifted position checked in the sprite frame
    // test.
    entries[1] = {4, 2, 10, 8, 1, 3, 10, 8, 12, 8, int16_t(texture)};  // trimmed: 10 of 12 wide
    gamedata::SpriteSpec skeleton = sprite_test::Named("spr_hero", 0);
    skeleton.version = 1, skeleton.kind = SPRITE_KIND_SKELETON, skeleton.atlasEntries = {0};
    skeleton.kindData = gamedata::SkeletonPayload(payload);
    gamedata::SpriteSpec hat = sprite_test::Named("spr_hat", 1);
    hat.frames = {1};
    // The bytes are kept in a fixture member instead of a local, so they outlast SetUp for as long
    // as the test runs.
    ASSERT_TRUE(sprite_test::LoadSprites({skeleton, hat}, entries, image));
    sprite = Sprite_Data(0)->i_skeleton;
    ASSERT_TRUE(sprite->HasData());
  }
  // Undoes SetUp in reverse: sprites, then the texture table, then the GL context they depend on.
  void TearDown() override {
    FINALIZE_Sprite_Main();
    GR_Texture_End();
    RealGLTest::TearDown();
  }

  // The width is cut to a whole number on the way in. Using a different one for a replacement, 9
  // instead of 6, shows which of two hats with the same name is present.
  bool MakeHat(CSkeletonInstance& instance, const char* name, bool replace, float width = 6) {
    return instance.CreateAttachment(name, "hats", texture, int(width), 4, 0, 0, 0.5f, 0.5f, 1, 2, 1, 1, 0,
                                     skel::Color{}, replace);
  }

  std::vector<uint8_t> image;
  const CSkeletonSprite* sprite = nullptr;
  int texture = -1;
};

// The map's number under key; NaN when missing.
double Number(int map, const char* key) {
  const QJRValue name(key);
  const MapStore* entry = GetDsMap(map)->Find(&name);
  // NaN compares unequal to everything and is near nothing, so a missing key fails a check instead
  // of passing as zero. The map itself must exist, as the lookup is not guarded.
  return entry != nullptr ? entry->m_value.val : std::nan("");
}
// For checks where the absence of a key is the expected result.
bool Has(int map, const char* key) {
  const QJRValue name(key);
  return GetDsMap(map)->Find(&name) != nullptr;
}
std::string Text(int map, const char* key) {
  const QJRValue name(key);
  const MapStore* entry = GetDsMap(map)->Find(&name);
  // The marker keeps a missing key apart from one holding an empty string, which is what a root
  // bone's parent gives.
  return entry != nullptr ? TextForm(entry->m_value) : "<missing>";
}

TEST_F(SkeletonInstanceTest, SelectingTheShownSkinKeepsSlotsAndAnotherResetsThem) {
  CSkeletonInstance instance(sprite);
  skel::Skeleton& pose = *instance.GetSkeleton();
  EXPECT_STREQ(instance.GetSkin(), "default");
  EXPECT_STREQ(instance.GetAttachment("hand"), "sword");
  // A null name empties the slot. With the tint and the swapped draw order, this makes three
  // changes a skin reset would undo.
  instance.SetAttachment("hand", nullptr, false);
  instance.SetSlotColour("hand", 0x00FF00);
  std::swap(pose.drawOrder[0], pose.drawOrder[1]);

  // The skin is already shown, so the call must leave the emptied slot and its tint alone.
  instance.SelectSkin("default");
  EXPECT_STREQ(instance.GetAttachment("hand"), "");
  EXPECT_EQ(instance.GetSlotColour("hand"), 0xFF00FF00u);

  instance.SelectSkin("knight");
  EXPECT_STREQ(instance.GetSkin(), "knight");
  EXPECT_STREQ(instance.GetAttachment("hand"), "sword");
  // The cast is unchecked and relies on Hero() building nothing but region attachments. Width 16
  // shows the sword is knight's, not default's.
  EXPECT_FLOAT_EQ(static_cast<skel::RegionAttachment*>(pose.slots[1].attachment)->width, 16);
  EXPECT_EQ(instance.GetSlotColour("hand"), 0xFF4080FFu);  // the setup colour FF8040
  EXPECT_EQ(pose.drawOrder[0], &pose.slots[0]);

  // The cast picks the name overload; a bare nullptr could equally mean a skin object. A null name
  // goes back to the default skin.
  instance.SelectSkin(static_cast<const char*>(nullptr));
  EXPECT_STREQ(instance.GetSkin(), "default");
  instance.SelectSkin("pirate");  // unknown: the runtime keeps its skin
  EXPECT_STREQ(instance.GetSkin(), "default");
}

TEST_F(SkeletonInstanceTest, AttachmentsComeFromSkinsThenRunTimeOnes) {
  CSkeletonInstance instance(sprite);
  // Another skin's attachment for the slot is found too.
  instance.SetAttachment("hand", "axe", false);
  EXPECT_STREQ(instance.GetAttachment("hand"), "axe");
  // A name found nowhere leaves the slot as it was, unlike a null name, which clears it.
  instance.SetAttachment("hand", "nothing", false);
  EXPECT_STREQ(instance.GetAttachment("hand"), "axe");
  // A run-time name goes on any slot, whatever slot it was made for.
  ASSERT_TRUE(MakeHat(instance, "hat", false));
  instance.SetAttachment("cape", "hat", false);
  instance.SetAttachment("body", "hat", true);
  EXPECT_STREQ(instance.GetAttachment("cape"), "hat");
  EXPECT_STREQ(instance.GetAttachment("body"), "hat");
  instance.SetAttachment("hand", "axe", true);  // custom only: skins are not asked
  EXPECT_STREQ(instance.GetAttachment("hand"), "axe");
  EXPECT_STREQ(instance.GetAttachment("ghost"), "");

  EXPECT_STREQ(instance.FindAttachment("hand", "axe", false), "axe");
  // The last argument limits the search to run-time attachments, so knight's axe is not found.
  EXPECT_EQ(instance.FindAttachment("hand", "axe", true), nullptr);
  // Skin attachments are filed by slot, so without a slot they cannot be found. Run-time ones are
  // found by name alone, as the hat shows next.
  EXPECT_EQ(instance.FindAttachment(nullptr, "axe", false), nullptr);
  EXPECT_STREQ(instance.FindAttachment(nullptr, "hat", false), "hat");
  EXPECT_EQ(instance.FindAttachment("ghost", "sword", false), nullptr);

  // Destroyed: no slot shows it any more.
  EXPECT_TRUE(instance.DestroyAttachment("hat"));
  EXPECT_STREQ(instance.GetAttachment("cape"), "");
  EXPECT_STREQ(instance.GetAttachment("body"), "");
  // The first call removed the name, so a second finds nothing and reports false.
  EXPECT_FALSE(instance.DestroyAttachment("hat"));
}

TEST_F(SkeletonInstanceTest, ARunTimeNameIsMadeOnceUnlessReplaced) {
  CSkeletonInstance instance(sprite);
  ASSERT_TRUE(MakeHat(instance, "hat", false));
  instance.SetAttachment("cape", "hat", false);
  // The refused duplicate raises an error and leaves the existing hat in place, so the count stays
  // at 1.
  EXPECT_EQ(ErrorOf([&] { MakeHat(instance, "hat", false); }),
            "Custom attachment with name 'hat' already exists");
  EXPECT_EQ(instance.RuntimeAttachmentCount(), 1);
  ASSERT_TRUE(MakeHat(instance, "hat", true, 9));
  EXPECT_EQ(instance.RuntimeAttachmentCount(), 1);
  // The cape was given the hat before the replacement. Its slot has to be moved to the new object,
  // or it would still point at the one that was replaced.
  const skel::Attachment* shown = instance.GetSkeleton()->FindSlot("cape")->attachment;
  EXPECT_EQ(shown, instance.RuntimeAttachment(0));
  EXPECT_FLOAT_EQ(instance.RuntimeAttachment(0)->width, 9);
  // The page's record names the texture without owning it.
  const auto* record =
      static_cast<const SkeletonPageTexture*>(instance.RuntimeAttachment(0)->region->page->rendererObject);
  EXPECT_EQ(record->textureId, texture);
  EXPECT_TRUE(record->notOwned);
}

TEST_F(SkeletonInstanceTest, SpriteFramesBecomeAttachmentsOverTheirStoredRectangle) {
  CSkeletonInstance instance(sprite);
  CapturedConsole console;
  // Cropping only brings a warning; the attachment is still made. The colour has red in its low
  // byte, so 0x0000FF is pure red.
  ASSERT_TRUE(instance.CreateAttachment("hat", Sprite_Data(1), 0, 5, 5, 1, 1, 0, 0x0000FF, 0.5f, false));
  EXPECT_EQ(console.lines,
            std::vector<std::string>{
                "WARNING: Sprite 'spr_hat' is cropped, sprites used by Spine must be uncropped\n"});
  const skel::RegionAttachment& hat = *instance.RuntimeAttachment(0);
  const TextureTableEntry* page = GR_Texture_Get(texture, true, false, false, false);
  EXPECT_FLOAT_EQ(hat.region->u, 4 * page->inverseTextureWidth);
  // The right edge is 4 + 10 = 14 and the bottom edge 2 + 8 = 10, in texels, scaled by the inverse
  // texture size.
  EXPECT_FLOAT_EQ(hat.region->u2, 14 * page->inverseTextureWidth);
  EXPECT_FLOAT_EQ(hat.region->v2, 10 * page->inverseTextureHeight);
  // 5 less the crop offset of 1 gives 4, and 5 less 3 gives 2.
  EXPECT_FLOAT_EQ(hat.x, 4);  // less the frame's crop offset
  EXPECT_FLOAT_EQ(hat.y, 2);
  EXPECT_FLOAT_EQ(hat.color.r, 1);
  EXPECT_FLOAT_EQ(hat.color.b, 0);
  EXPECT_FLOAT_EQ(hat.color.a, 0.5f);
  // The stored width of 10 is used, not the full 12, which is why a cropped sprite draws the
  // warning.
  EXPECT_FLOAT_EQ(hat.width, 10);

  // Cleared so that the count below covers the second call alone.
  console.lines.clear();
  const int empty = Sprite_AddEmpty();
  EXPECT_FALSE(instance.CreateAttachment("nothing", Sprite_Data(empty), 0, 0, 0, 1, 1, 0, 0, 1, false));
  EXPECT_EQ(instance.RuntimeAttachmentCount(), 1);
  ASSERT_EQ(console.lines.size(), 1u);
  // The new sprite's name is generated, so the text before and after it is matched instead of the
  // whole line.
  EXPECT_EQ(console.lines[0].rfind("ERROR: Sprite '", 0), 0u);
  EXPECT_NE(console.lines[0].find("' is not valid for use as an attachment\n"), std::string::npos);
}

TEST_F(SkeletonInstanceTest, SkinObjectsLiveWhileAnInstanceShowsThem) {
  // Held by pointer so the instance can be destroyed halfway through while the skin object is
  // still examined.
  auto instance = std::make_unique<CSkeletonInstance>(sprite);
  CapturedConsole console;
  // The order decides which skin wins a shared name. The unknown one in the middle must be
  // reported and skipped without stopping the merge.
  const char* names[] = {"knight", "pirate", "default"};
  CSkeletonSkin* mix = instance->CreateSkinFromSkins("mix", names, 3);
  ASSERT_NE(mix, nullptr);
  EXPECT_EQ(console.lines, std::vector<std::string>{"Skin pirate not found in skeleton\n"});
  // Later skins win: default's sword over knight's.
  EXPECT_EQ(mix->Skin()->GetAttachment(1, "sword"), sprite->Data()->defaultSkin->GetAttachment(1, "sword"));
  // Default has no axe to put over it, so knight's survives the merge.
  EXPECT_NE(mix->Skin()->GetAttachment(1, "axe"), nullptr);

  instance->SelectSkin(mix);
  EXPECT_STREQ(instance->GetSkin(), "mix");
  EXPECT_EQ(mix->GlobalRefCount(), 1);
  // Selecting the shown skin again must not add a reference, or the single release later would
  // leave the count at 1.
  instance->SelectSkin(mix);  // already shown
  EXPECT_EQ(mix->GlobalRefCount(), 1);
  {
    // A copy shows the same skin object and so takes a reference of its own, given back when it
    // leaves this scope.
    CSkeletonInstance copy(*instance);
    EXPECT_EQ(copy.GetRuntimeSkin(), mix);
    EXPECT_EQ(mix->GlobalRefCount(), 2);
  }
  EXPECT_EQ(mix->GlobalRefCount(), 1);
  instance->SelectSkin("knight");
  EXPECT_EQ(mix->GlobalRefCount(), 0);
  instance->SelectSkin(mix);
  instance.reset();
  // Reading the count after the instance is gone works because reaching zero does not delete the
  // skin. The test still has to free it.
  EXPECT_EQ(mix->GlobalRefCount(), 0);
  mix->Free(false);
}

TEST_F(SkeletonInstanceTest, SlotTintsAndSlotData) {
  CSkeletonInstance instance(sprite);
  instance.SetSlotColour("body", 0x0080FF);
  EXPECT_EQ(instance.GetSlotColour("body"), 0xFF0080FFu);
  instance.SetSlotAlpha("body", 0.25f);
  EXPECT_FLOAT_EQ(instance.GetSlotAlpha("body"), 0.25f);
  // An unknown slot reads as untinted: opaque white here and alpha 1 below.
  EXPECT_EQ(instance.GetSlotColour("ghost"), 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(instance.GetSlotAlpha("ghost"), 1);
  instance.GetSkeleton()->slots[0].color.r = 2;  // clamped
  // Without the clamp, 2 * 255 = 510 would leave 0xFE in the low byte instead of 0xFF.
  EXPECT_EQ(instance.GetSlotColour("body") & 0xFF, 0xFFu);

  CDS_List list;
  // Adds one map per slot, in slot order, so entry 2 is the cape. The list holds just the map ids,
  // and the test destroys the maps itself at the end.
  instance.GetSlotData(&list);
  ASSERT_EQ(list.Size(), 3);
  const int cape = int(list.GetValue(2)->val);
  EXPECT_EQ(Text(cape, "name"), "cape");
  EXPECT_EQ(Text(cape, "bone"), "root");
  EXPECT_EQ(Text(cape, "attachment"), "(none)");
  EXPECT_EQ(Text(int(list.GetValue(1)->val), "attachment"), "sword");
  for (int i = 0; i < 3; ++i) DestroyDsMap(int(list.GetValue(i)->val));
}

TEST_F(SkeletonInstanceTest, BoneDataAndStateThroughMaps) {
  CSkeletonInstance instance(sprite);
  skel::Skeleton& pose = *instance.GetSkeleton();
  pose.x = 100, pose.y = 50;
  // World values are computed here from the local ones, so reading bone state before this call
  // would miss the new position.
  pose.UpdateWorldTransform();
  const int map = CreateDsMap(0);

  ASSERT_TRUE(instance.GetBoneData("root", map));
  EXPECT_EQ(Text(map, "parent"), "");
  // The same map is filled again, so the parent must change from the empty string to "root".
  ASSERT_TRUE(instance.GetBoneData("arm", map));
  EXPECT_EQ(Text(map, "parent"), "root");
  EXPECT_EQ(Number(map, "angle"), 90);
  EXPECT_EQ(Number(map, "length"), 5);
  EXPECT_FALSE(instance.GetBoneData("ghost", map));
  EXPECT_FALSE(instance.GetBoneData("root", map + 1000));

  ASSERT_TRUE(instance.GetBoneState(0, "root", map));
  // The previous fill left "parent" as "root". Reading the state of a bone without a parent has to
  // remove that key, not leave it stale.
  EXPECT_FALSE(Has(map, "parent"));
  EXPECT_EQ(Number(map, "worldX"), 100);
  ASSERT_TRUE(instance.GetBoneState(90, "arm", map));
  EXPECT_EQ(Text(map, "parent"), "root");
  // The arm lies 10 to the right of the skeleton; an image turned a quarter
  // shows it 10 above (y down).
  EXPECT_NEAR(Number(map, "worldX"), 100, 1e-4);
  EXPECT_NEAR(Number(map, "worldY"), 40, 1e-4);
  // The bone's own quarter turn and the image's add up, and both count as negative with y down:
  // -180 in all.
  EXPECT_NEAR(Number(map, "worldAngleX"), -90 - 90, 1e-3);
  DestroyDsMap(map);

  // Only "worldX": the bone moves to that screen x at its screen y.
  for (float angle : {0.0f, 30.0f}) {
    SCOPED_TRACE(angle);
    // The previous pass moved the arm, so each angle starts again from the setup pose. At 30
    // degrees the screen axes no longer line up with the skeleton's, so keeping screen y means
    // changing both coordinates.
    pose.SetBonesToSetupPose();
    pose.UpdateWorldTransform();
    const int before = CreateDsMap(0);
    ASSERT_TRUE(instance.GetBoneState(angle, "arm", before));
    const double screenY = Number(before, "worldY");
    DestroyDsMap(before);
    const int change = CreateDsMap(1, "worldX", 130.0, nullptr);
    ASSERT_TRUE(instance.SetBoneState(angle, "arm", change));
    // Setting the state changes local values, and the world position read back below is stale
    // until this update.
    pose.UpdateWorldTransform();
    ASSERT_TRUE(instance.GetBoneState(angle, "arm", change));
    EXPECT_NEAR(Number(change, "worldX"), 130, 1e-3);
    EXPECT_NEAR(Number(change, "worldY"), screenY, 1e-3);
    DestroyDsMap(change);
  }
  // "worldX" where the bone already is and a new "x": only the local x changes.
  pose.SetBonesToSetupPose();
  pose.UpdateWorldTransform();
  const int state = CreateDsMap(0);
  ASSERT_TRUE(instance.GetBoneState(0, "arm", state));
  // Each entry is a key, a number and a string, with null for no string. The "worldX" given is the
  // current 110, so it asks for no move and must not override the new "x".
  const int change = CreateDsMap(2, "worldX", Number(state, "worldX"), nullptr, "x", 17.0, nullptr);
  ASSERT_TRUE(instance.SetBoneState(0, "arm", change));
  EXPECT_FLOAT_EQ(pose.FindBone("arm")->x, 17);
  EXPECT_FLOAT_EQ(pose.FindBone("arm")->y, 0);
  // The root moves within the skeleton's space.
  const int root = CreateDsMap(2, "worldX", 90.0, nullptr, "worldY", 45.0, nullptr);
  ASSERT_TRUE(instance.SetBoneState(0, "root", root));
  pose.UpdateWorldTransform();
  EXPECT_FLOAT_EQ(pose.bones[0].worldX, 90);
  EXPECT_FLOAT_EQ(pose.bones[0].worldY, 45);

  // Setup data is written back for every instance of the sprite.
  const int setup = CreateDsMap(2, "angle", 45.0, nullptr, "xscale", 2.0, nullptr);
  // Writes to the sprite's shared data, not this instance's pose. Keys missing from the map keep
  // their values, so x stays 10.
  ASSERT_TRUE(instance.SetBoneData("arm", setup));
  EXPECT_FLOAT_EQ(sprite->Data()->FindBone("arm")->rotation, 45);
  EXPECT_FLOAT_EQ(sprite->Data()->FindBone("arm")->scaleX, 2);
  EXPECT_FLOAT_EQ(sprite->Data()->FindBone("arm")->x, 10);
  for (int m : {state, change, root, setup}) DestroyDsMap(m);
}

TEST_F(SkeletonInstanceTest, CopiesShowWhatTheSourceShowsWithTheirOwnAttachments) {
  CSkeletonInstance source(sprite);
  source.SelectSkin("knight");
  ASSERT_TRUE(MakeHat(source, "hat", false));
  // Attachments are set after the skin, because changing skins resets the slots.
  source.SetAttachment("cape", "hat", false);
  source.SetAttachment("hand", "axe", false);
  source.GetSkeleton()->x = 33;
  CSkeletonInstance copy(source);
  EXPECT_STREQ(copy.GetSkin(), "knight");
  EXPECT_STREQ(copy.GetAttachment("hand"), "axe");
  EXPECT_STREQ(copy.GetAttachment("cape"), "hat");
  ASSERT_EQ(copy.RuntimeAttachmentCount(), 1);
  EXPECT_NE(copy.RuntimeAttachment(0), source.RuntimeAttachment(0));
  // The copied slot must point at the copy's own hat. Pointing at the source's would leave it
  // dangling once the source is destroyed.
  EXPECT_EQ(copy.GetSkeleton()->FindSlot("cape")->attachment, copy.RuntimeAttachment(0));
  EXPECT_FLOAT_EQ(copy.GetSkeleton()->x, 33);

  // An instance without a sprite can be made and called: setting an attachment logs a message and
  // does nothing more, and the skin name is an empty string, not null.
  CSkeletonInstance empty(nullptr);
  CapturedConsole console;
  empty.SetAttachment("hand", "axe", false);
  EXPECT_EQ(console.lines,
            std::vector<std::string>{
                "Skeleton instance invalid - attempting to set attachment \"axe\" on slot \"hand\"\n"});
  EXPECT_STREQ(empty.GetSkin(), "");
}

}  // namespace
