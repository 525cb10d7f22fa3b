// Skeleton sprites: kind-2 payloads of the sprite chunk written by the game
// data writer and read by the real loader, file pairs from the bundle, the
// error report, the data queries and the bounds of the skin search.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Files/Animation/SkelScramble.h"
#include "Files/Animation/SkelSkeleton.h"
#include "Files/Base/SpineErrors.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/SpriteAdd.h"
#include "ImageEncoders.h"
#include "OpenGLFixtures.h"
#include "SpriteTestSupport.h"
#include "tests/Files/Code/ValueTestSupport.h"
#include "tests/Files/IO/LoadSaveTestSupport.h"
#include "tests/common/graphics/CapturedConsole.h"

namespace {

// Puts generated skeleton sprites through the loader and checks what comes out: skeleton data,
// page textures, console report, slot and skin queries, and bounds. Most tests build a payload
// from a file description, wrap it in a sprite chunk through the fixture's Load and then inspect
// the sprites in the table. The file-pair test writes JSON, atlas and picture files into the
// bundle folder instead. Loading goes through global state (texture table, sprite table, last
// error text, error counter), so the fixture sets up and tears down the tables around each test,
// and the error test compares counter differences.
const std::string kRule(77, '!');

class SkeletonSpriteTest : public RealGLTest {
 protected:
  // The base fixture comes first and the sprite table last, because loading a sprite can create
  // textures.
  void SetUp() override {
    RealGLTest::SetUp();
    GR_Texture_Init();
    Sprite_Init();
  }
  // Runs in the reverse order of SetUp, so sprites are finalized while the texture table still
  // exists.
  void TearDown() override {
    FINALIZE_Sprite_Main();
    GR_Texture_End();
    RealGLTest::TearDown();
  }

  // Loads one kind-2 sprite per payload, on `entries` atlas entries each.
  bool Load(const std::vector<std::vector<uint8_t>>& payloads, std::vector<int> atlasEntries = {0},
            std::vector<gamedata::PageEntrySpec> entries = {gamedata::PageEntrySpec{}}) {
    std::vector<gamedata::SpriteSpec> sprites;
    for (size_t i = 0; i < payloads.size(); ++i) {
      // Sprites are named spr_skeleton0, spr_skeleton1 and so on; the error report test expects
      // the first of these names in its text.
      gamedata::SpriteSpec spec = sprite_test::Named(("spr_skeleton" + std::to_string(i)).c_str(), 0);
      spec.version = 1, spec.kind = SPRITE_KIND_SKELETON, spec.atlasEntries = atlasEntries;
      spec.kindData = payloads[i];
      sprites.push_back(spec);
    }
    // The written file goes into the member m_image, so a test can find the chunk in it afterwards
    // and read it a second time.
    return sprite_test::LoadSprites(sprites, entries, m_image);
  }

  static std::vector<uint8_t> Payload(const gamedata::SkeletonFileSpec& files, uint32_t format = 2,
                                      size_t pages = 1) {
    gamedata::SkeletonPayloadSpec payload;
    payload.format = format;
    payload.json = gamedata::SkeletonJsonText(files);
    payload.atlas = gamedata::SkeletonAtlasText(files);
    // Every page record gets its own size, so a mix-up shows: three pages are 100 x 50, 101 x 51
    // and 102 x 52.
    for (size_t i = 0; i < pages; ++i) payload.pages.push_back({uint32_t(100 + i), uint32_t(50 + i), 4});
    return gamedata::SkeletonPayload(payload);
  }

  std::vector<uint8_t> m_image;
};

// A skeleton with two skins and slots with and without setup attachments.
gamedata::SkeletonFileSpec TwoSkins() {
  gamedata::SkeletonFileSpec spec = gamedata::OneRegionSkeleton("hero", 40, 20);
  spec.slots.push_back({"hand", "root", "", ""});
  gamedata::SkeletonRegionSpec sword;
  // The sword and both its copies point at the path "body", the region the skeleton already has,
  // so the atlas needs no further regions.
  sword.slot = "hand", sword.name = "sword", sword.path = "body";
  gamedata::SkeletonRegionSpec zed = sword, apple = sword;
  zed.name = "Zed", apple.name = "apple";
  spec.skins[0].regions.push_back(sword);
  spec.skins[0].regions.push_back(zed);
  // The knight skin repeats the sword and adds an apple, while Zed is only in the default skin. A
  // query over the hand slot must therefore merge both skins and drop one duplicate.
  spec.skins.push_back({"knight", {sword, apple}, {}});
  return spec;
}

TEST(SkeletonScramble, DescramblingUndoesTheWriter) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (size_t length : {size_t(0), size_t(1), size_t(2), size_t(17), size_t(300)}) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> text(length);
    for (uint8_t& byte : text) byte = uint8_t(random());
    std::vector<uint8_t> scrambled = text;
    skel::SkelText_Scramble(scrambled.data(), scrambled.size());
    // An empty text has nothing to change, so only longer ones must differ from their source once
    // scrambled.
    if (length > 0) {
      EXPECT_NE(scrambled, text);
    }
    // Both directions work in place on the same buffer, so the comparison below sees the full
    // round trip.
    CSkeletonSprite::SimpleDecode(scrambled.data(), int(scrambled.size()));
    EXPECT_EQ(scrambled, text);
  }
}

TEST_F(SkeletonSpriteTest, RecordPayloadsBuildTheSkeletonAndLeaveTheFileAsRead) {
  for (uint32_t format : {2u, 3u}) {
    SCOPED_TRACE(format);
    ASSERT_TRUE(Load({Payload(TwoSkins(), format)}));
    const CSprite* sprite = Sprite_Data(0);
    // The largest signed 32-bit value, not a count of stored frames.
    EXPECT_EQ(sprite->i_numFrames, 2147483647);
    ASSERT_NE(sprite->i_skeleton, nullptr);
    ASSERT_TRUE(sprite->i_skeleton->HasData());
    EXPECT_EQ(sprite->i_skeleton->Data()->slots.size(), 2u);
    // The texts were descrambled into copies: the file image is unchanged,
    // so reading the same chunk again gives the same skeleton.
    const std::vector<uint8_t> before = m_image;
    uint32_t length = 0;
    uint8_t* chunk = sprite_test::FindChunk(m_image, "SPRT", &length);
    ASSERT_TRUE(Sprite_Load(chunk, length, m_image.data()));
    // The copy was taken after the first load, so this catches a write made by the second one.
    EXPECT_EQ(m_image, before);
    ASSERT_TRUE(Sprite_Data(0)->i_skeleton->HasData());
    EXPECT_EQ(Sprite_Data(0)->i_skeleton->Data()->skins.size(), 2u);
  }
}

TEST_F(SkeletonSpriteTest, AnnouncedPagesComeFromTheSpritesEntriesInOrder) {
  gamedata::SkeletonFileSpec files = TwoSkins();
  // Three extra pages join the one the skeleton starts with, which makes four.
  for (int i = 1; i < 4; ++i) files.pages.push_back({"page" + std::to_string(i) + ".png", 8, 8, {}});
  std::vector<gamedata::PageEntrySpec> entries(3);
  // The entries sit on texture pages 7, 8 and 9, so a texture id tells which entry a page was
  // given.
  for (int i = 0; i < 3; ++i) entries[size_t(i)].page = int16_t(7 + i);
  // Three pages announced for a four-page atlas.
  ASSERT_TRUE(Load({Payload(files, 2, 3)}, {0, 1, 2}, entries));
  const CSprite* sprite = Sprite_Data(0);
  const skel::Atlas* atlas = sprite->i_skeleton->GetAtlas();
  ASSERT_EQ(atlas->PageCount(), 4u);
  // Atlas page 3 has no record or entry of its own and takes over the last one, index 2.
  const int expectedEntry[4] = {0, 1, 2, 2};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto* record = static_cast<const SkeletonPageTexture*>(atlas->Page(i)->rendererObject);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->entry, sprite->i_pageEntries[expectedEntry[i]]);
    // No texture of its own: the page is drawn from the texture page.
    EXPECT_EQ(record->textureId, -1);
  }
  EXPECT_EQ(atlas->Page(1)->width, 101);  // the page record's size, not the atlas text's
  EXPECT_EQ(atlas->Page(3)->width, 102);  // past the announced ones: the last one's
  EXPECT_EQ(sprite->i_skeleton->GetNumAtlasTextures(), 4);
  // Atlas page 3 shares entry 2, and that entry lies on texture page 7 + 2 = 9.
  EXPECT_EQ(sprite->i_skeleton->GetAtlasTextureID(3), 9);
  // An index outside 0 to 3 answers as page 0 does, with 7; 4 is the first index past the end.
  for (int page : {-5, 0, 99, 4}) {
    SCOPED_TRACE(page);
    EXPECT_EQ(sprite->i_skeleton->GetAtlasTextureID(page), 7);
  }
}

TEST_F(SkeletonSpriteTest, UnreadableSkeletonsPrintTheReportBetweenRules) {
  gamedata::SkeletonPayloadSpec notSkeleton;
  notSkeleton.format = 4;
  gamedata::SkeletonPayloadSpec badJson;
  badJson.json = "{\"bones\": [";
  badJson.atlas = gamedata::SkeletonAtlasText(TwoSkins());
  badJson.pages = {{4, 4, 4}};
  struct Case {
    const char* name;
    gamedata::SkeletonPayloadSpec payload;
    bool hasSkeleton;
    int errorsCounted;
    std::string report;
  };
  const Case cases[] = {
      {"format 4", notSkeleton, false, 0, "Spine Error Detected: spr_skeleton0 - earlier\n"},
      {"unparsable JSON", badJson, true, 1, "Spine Error Detected: spr_skeleton0 - Invalid skeleton JSON\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeds the last error text. Format 4 records no error of its own, so its report must carry
    // this older text, while the JSON failure must replace it.
    std::snprintf(g_lastSpineError, sizeof g_lastSpineError, "earlier");
    // The counter is global and keeps growing, so only the difference across the load is checked.
    const int before = g_totalSpineErrors;
    CapturedConsole console;
    // An unreadable skeleton doesn't refuse the chunk: the load succeeds and the sprite keeps its
    // kind.
    ASSERT_TRUE(Load({gamedata::SkeletonPayload(c.payload)}));
    const CSprite* sprite = Sprite_Data(0);
    EXPECT_EQ(sprite->i_kind, SPRITE_KIND_SKELETON);
    // The two failures differ here: an unknown format leaves no skeleton object, whereas bad JSON
    // leaves one without data.
    EXPECT_EQ(sprite->i_skeleton != nullptr, c.hasSkeleton);
    if (sprite->i_skeleton != nullptr) {
      EXPECT_FALSE(sprite->i_skeleton->HasData());
    }
    EXPECT_EQ(g_totalSpineErrors, before + c.errorsCounted);
    EXPECT_STREQ(g_pLastSpineError, c.report.c_str());
    std::string printed;
    // Drops lines that begin with "Spine Error:". The report itself stays, since it begins with
    // "Spine Error Detected:" and has a space where the filter wants the colon.
    for (const std::string& line : console.lines)
      if (line.rfind("Spine Error:", 0) != 0) printed += line;
    const std::string rules = kRule + "\n" + kRule + "\n";
    EXPECT_EQ(printed, rules + c.report + rules);
  }
}

TEST_F(SkeletonSpriteTest, PayloadsThatLeaveTheFileRefuseTheChunk) {
  gamedata::SkeletonPayloadSpec longJson;
  longJson.json = "{}";
  // Claims 2^30 bytes for a text of two.
  longJson.claimedJsonLength = 1u << 30;
  gamedata::SkeletonPayloadSpec longAtlas = longJson;
  // Clears the claim copied from longJson, so that the atlas length alone is at fault.
  longAtlas.claimedJsonLength = 0;
  // Read as a signed number this is -1, so a check that only compares signed lengths against the
  // end would let it through.
  longAtlas.claimedAtlasLength = 0xFFFFFFFFu;
  gamedata::SkeletonPayloadSpec embedded;
  embedded.format = 0;
  embedded.json = "{}";
  std::vector<uint8_t> manyPages = gamedata::SkeletonPayload(gamedata::SkeletonPayloadSpec{});
  // In little-endian order these bytes make 0x7FFFFFFF: still positive as a signed count, but
  // multiplied by a record size it overflows 32 bits.
  manyPages[16] = 0xFF, manyPages[17] = 0xFF, manyPages[18] = 0xFF, manyPages[19] = 0x7F;  // page count
  std::vector<uint8_t> bigImage = gamedata::SkeletonPayload(embedded);
  bigImage[16] = 0xFF, bigImage[17] = 0xFF, bigImage[18] = 0xFF, bigImage[19] = 0xFF;  // image size
  for (const auto& payload :
       {gamedata::SkeletonPayload(longJson), gamedata::SkeletonPayload(longAtlas), manyPages, bigImage}) {
    CapturedConsole console;
    EXPECT_FALSE(Load({payload}));
  }
}

TEST_F(SkeletonSpriteTest, AnEmbeddedImageBecomesThePagesOwnTexture) {
  const gamedata::SkeletonFileSpec files = TwoSkins();
  // A 16-byte header: the four letters, then little-endian width 2 and height 3, then a zero word.
  // The next line appends 2 * 3 * 4 = 24 bytes of pixels.
  std::vector<uint8_t> raw = {'R', 'A', 'W', ' ', 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
  raw.resize(raw.size() + 2 * 3 * 4, 0x7F);
  Image picture{5, 4, Bytes(5 * 4 * 4, 0xC0)};
  const Bytes png = EncodeRGBAPNG(picture);
  struct Case {
    uint32_t format;
    std::vector<uint8_t> image;
    int width, height;
  };
  const Case cases[] = {{0, raw, 2, 3}, {1, std::vector<uint8_t>(png.begin(), png.end()), 5, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    gamedata::SkeletonPayloadSpec payload;
    payload.format = c.format;
    payload.json = gamedata::SkeletonJsonText(files);
    payload.atlas = gamedata::SkeletonAtlasText(files);
    payload.image = c.image;
    // No atlas entries are passed, so the page can only get its picture from the payload.
    ASSERT_TRUE(Load({gamedata::SkeletonPayload(payload)}, {}, {}));
    const CSkeletonSprite* skeleton = Sprite_Data(0)->i_skeleton;
    ASSERT_TRUE(skeleton->HasData());
    const skel::AtlasPage* page = skeleton->GetAtlas()->Page(0);
    const auto* record = static_cast<const SkeletonPageTexture*>(page->rendererObject);
    ASSERT_NE(record, nullptr);
    // The reverse of a page taken from the sprite's entries, which has an entry and a texture id
    // of -1.
    EXPECT_EQ(record->entry, nullptr);
    EXPECT_GE(record->textureId, 0);
    EXPECT_EQ(skeleton->GetAtlasTextureID(0), record->textureId);
    // The size comes from the embedded picture, 2 x 3 or 5 x 4, not from the 40 x 20 skeleton
    // description.
    EXPECT_EQ(page->width, c.width);
    EXPECT_EQ(page->height, c.height);
  }
}

TEST_F(SkeletonSpriteTest, SlotDataAndAttachmentNamesFollowTheData) {
  ASSERT_TRUE(Load({Payload(TwoSkins())}));
  const CSkeletonSprite* skeleton = Sprite_Data(0)->i_skeleton;
  CDS_List list;
  skeleton->GetSlotData(&list);
  ASSERT_EQ(list.Size(), 2);
  const struct {
    const char *name, *bone, *attachment;
  } expected[] = {{"body", "root", "body"}, {"hand", "root", "(none)"}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // The list holds map ids stored as numbers, so each is cast back before the lookup.
    const int map = int(list.GetValue(i)->val);
    const CDS_Map* slot = GetDsMap(map);
    ASSERT_NE(slot, nullptr);
    for (const auto& [key, want] : {std::pair{"name", expected[i].name}, std::pair{"bone", expected[i].bone},
                                    std::pair{"attachment", expected[i].attachment}}) {
      const QJRValue name(key);
      const MapStore* entry = slot->Find(&name);
      ASSERT_NE(entry, nullptr) << key;
      EXPECT_EQ(TextForm(entry->m_value), want) << key;
    }
    // The query created one map per slot; the test destroys each by its id.
    DestroyDsMap(map);
  }
  // Both skins hold a sword for the hand: it comes once, names in byte order.
  EXPECT_EQ(skeleton->GetAttachmentsForSlot("hand"), (std::vector<std::string>{"Zed", "apple", "sword"}));
  // An unknown slot name gives an empty result, not an error.
  EXPECT_TRUE(skeleton->GetAttachmentsForSlot("ghost").empty());

  CDS_List names;
  // All four queries fill the same list, so the expected order below also proves that each appends
  // without clearing.
  skeleton->GetSkinList(&names);
  skeleton->GetAnimationList(&names);
  skeleton->GetBoneList(&names);
  skeleton->GetSlotList(&names);
  // A null list must be accepted, and no entry may turn up for it.
  skeleton->GetSkinList(nullptr);
  std::vector<std::string> shown;
  for (int i = 0; i < names.Size(); ++i) shown.push_back(TextForm(*names.GetValue(i)));
  EXPECT_EQ(shown, (std::vector<std::string>{"default", "knight", "idle", "root", "body", "hand"}));
}

TEST_F(SkeletonSpriteTest, FilePairsLoadFromTheBundleByEitherName) {
  LoadSaveFolders folders;
  folders.SetUp();
  const gamedata::SkeletonFileSpec files = gamedata::OneRegionSkeleton("hero", 40, 20);
  LoadSaveFolders::Put(folders.Bundle() + "dir/hero.json", gamedata::SkeletonJsonText(files));
  LoadSaveFolders::Put(folders.Bundle() + "dir/hero.atlas", gamedata::SkeletonAtlasText(files));
  Image picture{40, 20, Bytes(40 * 20 * 4, 0xFF)};
  const Bytes png = EncodeRGBAPNG(picture);
  LoadSaveFolders::Put(folders.Bundle() + "dir/hero.png", std::string(png.begin(), png.end()));
  // The name works with or without its extension; the atlas and picture are found beside it.
  for (const char* path : {"dir/hero.json", "dir/hero"}) {
    SCOPED_TRACE(path);
    CapturedConsole console;
    CSkeletonSprite skeleton(path, -1);
    ASSERT_TRUE(skeleton.HasData());
    EXPECT_GE(skeleton.GetAtlasTextureID(0), 0);
    EXPECT_EQ(console.lines, (std::vector<std::string>{"First region name: body, x: 0, y: 0\n",
                                                       "First page name: hero.png, size: 40, 20\n",
                                                       "Default skin name: default\n"}));
  }
  {
    CapturedConsole console;
    // A missing file is silent: no data and no console line, unlike the broken JSON below.
    EXPECT_FALSE(CSkeletonSprite("dir/villain.json", -1).HasData());
    EXPECT_TRUE(console.lines.empty());
  }
  LoadSaveFolders::Put(folders.Bundle() + "dir/broken.json", "{\"bones\": [");
  LoadSaveFolders::Put(folders.Bundle() + "dir/broken.atlas", gamedata::SkeletonAtlasText(files));
  {
    CapturedConsole console;
    EXPECT_FALSE(CSkeletonSprite("dir/broken.json", -1).HasData());
    // Must be an ASSERT, because back() on an empty vector is undefined.
    ASSERT_FALSE(console.lines.empty());
    EXPECT_EQ(console.lines.back(), "Error: Invalid skeleton JSON\n");
  }
  // Added as a sprite: a skeleton sized by its pose, its box the pose's.
  {
    CapturedConsole console;
    const int added = Sprite_Add("dir/hero.json", 1, false, false, false, false, 0, 0, false);
    ASSERT_GE(added, 0);
    const CSprite* sprite = Sprite_Data(added);
    EXPECT_EQ(sprite->i_kind, SPRITE_KIND_SKELETON);
    EXPECT_EQ(sprite->i_numFrames, kSkeletonFrameCount);
    EXPECT_EQ(sprite->i_width, 40);
    EXPECT_EQ(sprite->i_height, 20);
    EXPECT_EQ(sprite->i_bboxMode, BBOX_MODE_FULL);
    EXPECT_EQ(sprite->i_collisionKind, COLLISION_KIND_BOX);
    // The 40 x 20 pose is centred on the origin, so its left edge is -40 / 2 = -20 and its bottom
    // 20 / 2 = 10.
    EXPECT_FLOAT_EQ(sprite->i_bbox.left, -20);
    EXPECT_FLOAT_EQ(sprite->i_bbox.bottom, 10);
  }
  // A ".json" that is no skeleton is an image after all.
  Image strip{6, 3, Bytes(6 * 3 * 4, 0xFF)};
  const Bytes stripPng = EncodeRGBAPNG(strip);
  // PNG bytes under a .json name, to show that the content decides the sprite's kind when the
  // skeleton attempt fails.
  LoadSaveFolders::Put(folders.Bundle() + "dir/picture.json", std::string(stripPng.begin(), stripPng.end()));
  {
    CapturedConsole console;
    const int added = Sprite_Add("dir/picture.json", 1, false, false, false, false, 0, 0, false);
    ASSERT_GE(added, 0);
    EXPECT_EQ(Sprite_Data(added)->i_kind, SPRITE_KIND_BITMAP);
    EXPECT_EQ(Sprite_Data(added)->i_width, 6);
  }
  folders.TearDown();
}

TEST_F(SkeletonSpriteTest, BoundsComeFromTheFirstSkinShowingSomething) {
  gamedata::SkeletonFileSpec files = gamedata::OneRegionSkeleton("hero", 40, 20);
  gamedata::SkeletonRegionSpec body = files.skins[0].regions[0];
  // Fractional values make rounding visible: the edges are 0.3 - 20.3 = -20.0 and 0.3 + 20.3 =
  // 20.6, the top -20.4 / 2 = -10.2.
  body.width = 40.6f, body.height = 20.4f, body.x = 0.3f;
  files.skins[0].regions.clear();  // the setup pose shows nothing
  files.skins.push_back({"second", {body}, {}});
  ASSERT_TRUE(Load({Payload(files)}));
  const CSprite* sprite = Sprite_Data(0);
  skel::Skeleton pose(sprite->i_skeleton->Data());
  tagQJRECT box{};
  // This call looks at the pose as it stands, with nothing showing; the next one goes on through
  // the skins and finds the body in "second".
  EXPECT_FALSE(sprite->GetSkeletonBounds(&pose, &box));
  ASSERT_TRUE(sprite->GetSkeletonSpriteBounds(&pose, &box));
  EXPECT_NEAR(box.left, -20.0f, 1e-4);
  EXPECT_NEAR(box.right, 20.6f, 1e-4);
  EXPECT_NEAR(box.top, -10.2f, 1e-4);
  // Starting at -1 makes it visible whether the size call wrote anything.
  int w = -1, h = -1;
  sprite->GetSkeletonSpriteSize(&pose, w, h);
  EXPECT_EQ(w, 41);  // (int)(40.6 + 0.5)
  EXPECT_EQ(h, 20);  // (int)(20.4 + 0.5)

  // A skeleton that shows nothing in any skin writes nothing.
  gamedata::SkeletonFileSpec bare = gamedata::OneRegionSkeleton("hero", 40, 20);
  bare.skins[0].regions.clear();
  ASSERT_TRUE(Load({Payload(bare)}));
  // The second load put another skeleton in slot 0, so a new pose is built on that skeleton's
  // data.
  skel::Skeleton nothing(Sprite_Data(0)->i_skeleton->Data());
  w = h = -1;
  Sprite_Data(0)->GetSkeletonSpriteSize(&nothing, w, h);
  EXPECT_EQ(w, -1);
  EXPECT_FALSE(Sprite_Data(0)->GetSkeletonSpriteBounds(&nothing, &box));
}

}  // namespace
