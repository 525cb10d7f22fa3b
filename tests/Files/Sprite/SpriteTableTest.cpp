// The sprite chunk read back as the game data writer makes it, malformed
// chunks, and the table's lookups, deletion and copying.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Collector.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/Graphics/Bitmap32.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/NineSlice.h"
#include "SpriteTestSupport.h"

namespace {

using sprite_test::Named;

// Builds sprite chunks in memory, runs them through the real loader and checks the resulting
// sprites and the table that holds them. Each test starts from a reset table; a load writes page
// entries and sprites into the fixture's image, makes it the game image and reads the sprites from
// it. Loaded sprites keep pointing into that image for their page entries and masks, so it has to
// outlive them, and a further load replaces it. Tests of run-time sprites build theirs by hand and
// bracket them with the texture table's own start and end calls.
class SpriteTableTest : public ::testing::Test {
 protected:
  void SetUp() override { Sprite_Init(); }
  // The sprites go first, while the image their entries and masks point into is still there. The
  // game image is then cleared because the vector behind it dies with the fixture.
  void TearDown() override {
    FINALIZE_Sprite_Main();
    Wad_SetImage(nullptr, 0);
  }
  bool Load(const std::vector<gamedata::SpriteSpec>& sprites,
            const std::vector<gamedata::PageEntrySpec>& entries = {}) {
    return sprite_test::LoadSprites(sprites, entries, m_image);
  }
  // The file offset of a page entry as a sprite holds it.
  uint32_t OffsetOf(const QJTPageEntry* entry) const {
    return entry == nullptr ? 0 : uint32_t(reinterpret_cast<const uint8_t*>(entry) - m_image.data());
  }

  std::vector<uint8_t> m_image;
};

// The entries get x = 0, 10 and 20, so a test can tell from x alone which entry a frame was
// resolved to.
std::vector<gamedata::PageEntrySpec> ThreeEntries() {
  std::vector<gamedata::PageEntrySpec> entries(3);
  for (int i = 0; i < 3; ++i) entries[size_t(i)].x = int16_t(10 * i);
  return entries;
}

TEST_F(SpriteTableTest, EveryLayoutVersionReadsItsFramesAndFields) {
  struct Case {
    int version;
    bool countInNextWord;
  } cases[] = {{0, false}, {0, true}, {1, false}, {2, false}, {3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << " count in next word "
                                    << c.countInNextWord);
    gamedata::SpriteSpec spec = Named("spr_walk");
    spec.version = c.version;
    spec.countInNextWord = c.countInNextWord;
    // The frames run backwards with a gap, so reading them in the wrong order shows: index 2 must
    // give the entry at x = 20, -1 a null entry, and 0 the entry at x = 0.
    spec.frames = {2, -1, 0};
    spec.width = 32;
    spec.height = 48;
    spec.bboxLeft = 1, spec.bboxTop = 2, spec.bboxRight = 30, spec.bboxBottom = 40;
    // Transparent and smooth get opposite values, so a loader that swapped the two flags would
    // fail.
    spec.transparent = true, spec.smooth = false, spec.preload = true;
    spec.bboxMode = 2, spec.collisionKind = 0;
    spec.xorigin = 16, spec.yorigin = 47;
    spec.playbackSpeed = 12.5f;
    spec.playbackSpeedType = 1;
    // Only layout 3 is given nine-slice data here; the earlier ones must leave the sprite's
    // pointer null, as checked below.
    if (c.version >= 3) spec.nineSlice = gamedata::NineSliceSpec{4, 5, 6, 7, true, {1, 2, 3, 4, 0}};
    ASSERT_TRUE(Load({spec}, ThreeEntries()));
    ASSERT_EQ(Sprite_Number(), 1);
    const CSprite* sprite = Sprite_Data(0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_STREQ(sprite->i_name, "spr_walk");
    EXPECT_EQ(sprite->i_index, 0);
    EXPECT_EQ(sprite->i_kind, SPRITE_KIND_BITMAP);
    EXPECT_TRUE(sprite->i_fromGameData);
    EXPECT_EQ(sprite->i_numFrames, 3);
    EXPECT_EQ(sprite->i_width, 32);
    EXPECT_EQ(sprite->i_height, 48);
    EXPECT_EQ(sprite->i_bbox.left, 1);
    EXPECT_EQ(sprite->i_bbox.top, 2);
    EXPECT_EQ(sprite->i_bbox.right, 30);
    EXPECT_EQ(sprite->i_bbox.bottom, 40);
    EXPECT_TRUE(sprite->i_transparent);
    EXPECT_FALSE(sprite->i_smooth);
    EXPECT_EQ(sprite->i_bboxMode, 2);
    EXPECT_EQ(sprite->i_collisionKind, 0);
    EXPECT_EQ(sprite->i_xorigin, 16);
    EXPECT_EQ(sprite->i_yorigin, 47);
    // The plain layout keeps the initial playback speed.
    EXPECT_EQ(sprite->i_playbackSpeed, c.version == 0 ? 30.0f : 12.5f);
    EXPECT_EQ(sprite->i_playbackSpeedType, c.version == 0 ? 0 : 1);
    ASSERT_NE(sprite->i_pageEntries, nullptr);
    EXPECT_EQ(sprite->i_pageEntries[0]->x, 20);
    EXPECT_EQ(sprite->i_pageEntries[1], nullptr);
    EXPECT_EQ(sprite->i_pageEntries[2]->x, 0);
    // Loaded entries lie inside the game image, so the sprite must not count them as its own to
    // free.
    EXPECT_FALSE(sprite->i_ownsPageEntries);
    EXPECT_EQ(sprite->i_nineSlice != nullptr, c.version >= 3);
    if (sprite->i_nineSlice != nullptr) {
      const CNineSliceData& n = *sprite->i_nineSlice;
      EXPECT_EQ(n.m_left, 4);
      EXPECT_EQ(n.m_top, 5);
      EXPECT_EQ(n.m_right, 6);
      EXPECT_EQ(n.m_bottom, 7);
      EXPECT_TRUE(n.m_enabled);
      EXPECT_EQ(n.m_tileModes[0], 1);
      EXPECT_EQ(n.m_tileModes[3], 4);
      EXPECT_EQ(n.m_tileModes[4], 0);
      EXPECT_NE(sprite->i_gcProxy, nullptr);
    }
  }
}

// Masks belong to single frames only when there is one for each of the three frames. With 1 or 2
// the count is still kept as written, but the masks are not per frame. With 0 there is no mask
// data and the perFrame value of the case is not looked at.
TEST_F(SpriteTableTest, MaskCountChoosesPerFrameSharedOrNoMasks) {
  struct Case {
    int masks;
    bool perFrame;
  } cases[] = {{3, true}, {1, false}, {2, false}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.masks);
    gamedata::SpriteSpec spec = Named("spr_masked", 3);
    spec.bboxRight = 9, spec.bboxBottom = 1;  // 10 x 2: two bytes a row, four bytes a mask
    // Ten pixels need two bytes, so 0xFF 0xC0 is a full first row, and 0x80 0x00 a second row with
    // one pixel set.
    spec.masks.assign(size_t(c.masks), std::vector<uint8_t>{0xFF, 0xC0, 0x80, 0x00});
    ASSERT_TRUE(Load({spec}));
    const CSprite* sprite = Sprite_Data(0);
    EXPECT_EQ(sprite->i_numMasks, c.masks);
    EXPECT_EQ(sprite->i_maskData != nullptr, c.masks > 0);
    if (c.masks > 0) {
      EXPECT_EQ(sprite->i_maskPerFrame, c.perFrame);
      EXPECT_EQ(sprite->i_maskData[1], 0xC0);
    }
  }
}

// The radius is the distance from the origin to the farthest corner of the frame, rounded up. For
// 10 x 20 with the origin at a corner that is sqrt(500) = 22.4, so 23; with the origin in the
// middle sqrt(125) = 11.2, so 12. An origin at -10, outside the frame, puts the far corner 20
// across and 20 down: sqrt(800) = 28.3, so 29.
TEST_F(SpriteTableTest, CullRadiusHoldsTheFrameAroundTheOrigin) {
  struct Case {
    int xorigin, yorigin, radius;
  } cases[] = {{0, 0, 23}, {5, 10, 12}, {10, 20, 23}, {-10, 0, 29}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xorigin << ", " << c.yorigin);
    gamedata::SpriteSpec spec = Named("spr_box");
    spec.width = 10, spec.height = 20;
    spec.xorigin = c.xorigin, spec.yorigin = c.yorigin;
    ASSERT_TRUE(Load({spec}));
    EXPECT_EQ(Sprite_Data(0)->i_cullRadius, c.radius);
  }
  // Sizes past any real image keep the largest radius rather than wrapping.
  gamedata::SpriteSpec huge = Named("spr_huge");
  // The far edge is 2147483647 + 2147483647 from the origin, which does not fit in an int; the
  // result must stop at the largest int.
  huge.width = 2147483647, huge.xorigin = -2147483647;
  ASSERT_TRUE(Load({huge}));
  EXPECT_EQ(Sprite_Data(0)->i_cullRadius, 2147483647);
}

// An empty slot keeps its index, so spr_c stays at 2 and code that walks the table up to
// Sprite_Number must expect null sprites. Indexes just outside the table (-1 and 3) answer the
// same way as the empty slot.
TEST_F(SpriteTableTest, EmptySlotsStayEmptyAndCountOnlyAsSlots) {
  gamedata::SpriteSpec hole;
  hole.empty = true;
  ASSERT_TRUE(Load({Named("spr_a"), hole, Named("spr_c")}));
  EXPECT_EQ(Sprite_Number(), 3);
  EXPECT_EQ(CountSprites(), 2);
  EXPECT_FALSE(Sprite_Exists(1));
  EXPECT_EQ(Sprite_Data(1), nullptr);
  EXPECT_STREQ(Sprite_Name(1), "<undefined>");
  EXPECT_EQ(Sprite_Find("spr_c"), 2);
  std::vector<int> listed;
  Sprite_List(listed);
  EXPECT_EQ(listed, (std::vector<int>{0, 2}));
  for (int index : {-1, 3}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(Sprite_Data(index), nullptr);
    EXPECT_FALSE(Sprite_Exists(index));
    EXPECT_STREQ(Sprite_Name(index), "<undefined>");
  }
}

TEST_F(SpriteTableTest, DeletedSpriteLeavesAnUnnamedSlotAndItsNameUnknown) {
  ASSERT_TRUE(Load({Named("spr_a"), Named("spr_b")}));
  ASSERT_TRUE(Sprite_Delete(0));
  // Deleting an empty slot reports failure, so a second delete of the same index does no harm.
  EXPECT_FALSE(Sprite_Delete(0));
  EXPECT_EQ(Sprite_Find("spr_a"), -1);
  EXPECT_EQ(Sprite_Find("spr_b"), 1);
  EXPECT_STREQ(Sprite_Name(0), "<undefined>");
  EXPECT_EQ(Sprite_Number(), 2);
  EXPECT_EQ(CountSprites(), 1);
  // New sprites are appended: the deleted index is not reused.
  EXPECT_EQ(Sprite_AddEmpty(), 2);
  // The default name is built from the new index, here 2, which is the slot count before the
  // append and not the number of live sprites (1).
  EXPECT_STREQ(Sprite_Name(2), "__newsprite2");
  EXPECT_EQ(Sprite_Find("__newsprite2"), 2);
  EXPECT_EQ(Sprite_Data(2)->i_index, 2);
}

// The lookup reads its own note of the slots' place and length: every add,
// drop, load and reset must leave it naming the table's current slots.
TEST_F(SpriteTableTest, LookupsFollowEveryChangeOfTheSlots) {
  ASSERT_TRUE(Load({Named("spr_a"), Named("spr_b")}));
  // The slots may move as the table grows, but the sprites they point to may not: this pointer
  // must still be the answer for index 0 after the appends.
  CSprite* first = Sprite_Data(0);
  // Enough appends to move the slots to new storage several times.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(Sprite_AddEmpty(), 2 + i);
  EXPECT_EQ(Sprite_Data(0), first);
  EXPECT_EQ(Sprite_Data(101)->i_index, 101);
  EXPECT_EQ(Sprite_Data(102), nullptr);
  // Two loaded sprites and 100 appended ones fill indexes 0 to 101, so the drop must make 101
  // unknown and leave 100 as the last.
  Sprite_DropLast();
  EXPECT_EQ(Sprite_Data(101), nullptr);
  EXPECT_EQ(Sprite_Data(100)->i_index, 100);
  EXPECT_EQ(Sprite_Data(-1), nullptr);
  // The shorter table must replace the old length as well as the old slots, or index 1 would still
  // find something.
  ASSERT_TRUE(Load({Named("spr_c")}));
  EXPECT_STREQ(Sprite_Data(0)->i_name, "spr_c");
  EXPECT_EQ(Sprite_Data(1), nullptr);
  Sprite_Init();
  EXPECT_EQ(Sprite_Data(0), nullptr);
}

TEST_F(SpriteTableTest, AssignCopiesBitmapSpritesOnly) {
  gamedata::SpriteSpec walk = Named("spr_walk", 2);
  walk.frames = {0, 1};
  walk.width = 10, walk.height = 20, walk.xorigin = 5, walk.yorigin = 10;
  walk.bboxRight = 9, walk.bboxBottom = 19;
  walk.version = 3;
  walk.nineSlice = gamedata::NineSliceSpec{2, 2, 2, 2, true, {}};
  gamedata::SpriteSpec swf = Named("spr_swf", 0);
  swf.version = 1, swf.kind = SPRITE_KIND_SWF, swf.formatVersion = 7, swf.kindData = {1, 2, 3, 4};
  gamedata::SpriteSpec skeleton = Named("spr_skeleton", 0);
  skeleton.version = 1, skeleton.kind = SPRITE_KIND_SKELETON;
  skeleton.kindData = sprite_test::OneRegionSkeletonPayload();
  gamedata::SpriteSpec vector = Named("spr_vector", 0);
  vector.version = 1, vector.kind = SPRITE_KIND_VECTOR;
  ASSERT_TRUE(Load({walk, swf, skeleton, vector}, ThreeEntries()));
  // A skeleton sprite reports the largest int as its frame count, so the count cannot be used as a
  // bound for its page entries.
  EXPECT_EQ(Sprite_Data(2)->i_numFrames, 2147483647);
  const int copy = Sprite_AddEmpty();
  CSprite* destination = Sprite_Data(copy);
  destination->Assign(Sprite_Data(0));
  EXPECT_EQ(destination->i_numFrames, 2);
  EXPECT_EQ(destination->i_width, 10);
  EXPECT_EQ(destination->i_cullRadius, 12);
  EXPECT_EQ(destination->i_bbox.bottom, 19);
  ASSERT_NE(destination->i_pageEntries, nullptr);
  // The copy shares the entry itself, which lies in the game image, while the nine-slice data
  // below must be a separate object: deleting the source may free the one but not the other.
  EXPECT_EQ(destination->i_pageEntries[1], Sprite_Data(0)->i_pageEntries[1]);
  ASSERT_NE(destination->i_nineSlice, nullptr);
  EXPECT_NE(destination->i_nineSlice, Sprite_Data(0)->i_nineSlice);
  EXPECT_EQ(destination->i_nineSlice->m_left, 2);
  // The copy's entries stay valid when the source goes.
  ASSERT_TRUE(Sprite_Delete(0));
  EXPECT_EQ(destination->i_pageEntries[1]->x, 10);
  // Assigning from an SWF, skeleton or vector sprite must change nothing: the frames, width and
  // kind copied from spr_walk are still there after each attempt.
  for (int source : {1, 2, 3}) {
    SCOPED_TRACE(source);
    destination->Assign(Sprite_Data(source));
    EXPECT_EQ(destination->i_numFrames, 2);
    EXPECT_EQ(destination->i_width, 10);
    EXPECT_EQ(destination->i_kind, SPRITE_KIND_BITMAP);
  }
}

TEST_F(SpriteTableTest, OtherKindsKeepTheirAtlasEntries) {
  gamedata::SpriteSpec swf = Named("spr_swf", 0);
  swf.version = 2, swf.kind = SPRITE_KIND_SWF, swf.formatVersion = 8;
  swf.atlasEntries = {1, 2};
  swf.kindData = {9, 8, 7, 6};
  gamedata::SpriteSpec vector = Named("spr_vector", 0);
  vector.version = 1, vector.kind = SPRITE_KIND_VECTOR, vector.formatVersion = 0,
  vector.kindData = {5, 5, 5, 5};
  gamedata::SpriteSpec unknown = Named("spr_unknown", 0);
  // Kind 9 is none of the kinds the loader knows. It must not make the whole chunk fail; the
  // sprite loads with no frames.
  unknown.version = 1, unknown.kind = 9;
  gamedata::SpriteSpec skeleton = Named("spr_skeleton", 0);
  skeleton.version = 1, skeleton.kind = SPRITE_KIND_SKELETON, skeleton.atlasEntries = {2};
  skeleton.kindData = sprite_test::OneRegionSkeletonPayload();
  ASSERT_TRUE(Load({swf, vector, unknown, skeleton}, ThreeEntries()));
  const CSprite* s = Sprite_Data(0);
  ASSERT_NE(s->i_pageEntries, nullptr);
  EXPECT_EQ(s->i_pageEntries[1]->x, 20);
  // Four bytes are no SWF block: the sprite loads without frames.
  EXPECT_EQ(s->i_swfTimeline, nullptr);
  EXPECT_EQ(s->i_numFrames, 0);
  EXPECT_EQ(s->GetTexture(0), -1);
  EXPECT_EQ(Sprite_Data(1)->i_pageEntries, nullptr);
  EXPECT_EQ(Sprite_Data(2)->i_numFrames, 0);
  // A skeleton's frames are its animation's: only its atlas entries have textures.
  const CSprite* atlas = Sprite_Data(3);
  EXPECT_EQ(atlas->i_numFrames, 2147483647);
  EXPECT_EQ(atlas->GetTexture(0), reinterpret_cast<intptr_t>(atlas->i_pageEntries[0]));
  // Index 5 is below the reported frame count but past the single atlas entry, so the texture
  // lookup must go by the entries and answer -1.
  EXPECT_EQ(atlas->GetTexture(5), -1);

  // The entry handed out is a handle the texture table answers for: here its
  // page (id 0, as the entries name it) has an image a quarter of its texture wide.
  GR_Texture_Init();
  ASSERT_EQ(GR_Texture_Create(nullptr, 0, false, false), 0);
  TextureTableEntry* page = GR_Texture_Get_NoLoad(0);
  page->width = 16;
  // With an image 16 wide and a texture 64 wide the answer is 16 / 64 = 0.25, which differs from
  // the 1.0 that an unknown handle gets.
  page->inverseTextureWidth = 1.0f / 64;
  EXPECT_FLOAT_EQ(GR_Texture_Get_Width(atlas->GetTexture(0)), 0.25f);
  GR_Texture_End();
}

// A run-time sprite's frames are entries it owns; once they are freed (the
// sprite deleted, or its entries made again) a handle to one is unknown and
// never read.
TEST_F(SpriteTableTest, HandlesOfFreedRunTimeEntriesAnswerAsUnknown) {
  GR_Texture_Init();
  // This sprite is never put in the table, so the test frees it itself through CSprite::Free.
  auto* sprite = new CSprite();
  sprite->i_bitmaps.push_back(new CBitmap32(4, 2, 0xFFFFFFFFu));
  sprite->i_numFrames = 1;
  sprite->InitTexture(false);
  sprite->InitLocalTPE();
  // Images a sixteenth of their texture wide, so a known handle is told apart.
  const auto known = [&]() {
    const int64_t handle = sprite->GetTexture(0);
    TextureTableEntry* texture = GR_Texture_Get_NoLoad(sprite->i_pageEntries[0]->tp);
    EXPECT_NE(texture, nullptr);
    if (texture != nullptr) texture->inverseTextureWidth = 1.0f / 64;
    EXPECT_FLOAT_EQ(GR_Texture_Get_Width(handle), 4.0f / 64);
    return handle;
  };
  const int64_t first = known();
  sprite->InitLocalTPE();  // the entries are made again
  // The old handle is only a number by now, since its entry is gone. It has to be recognised as
  // unknown without following it, and then gets the default width of 1.0.
  EXPECT_EQ(GR_Texture_Get_Width(first), 1.0f);
  const int64_t second = known();
  CSprite::Free(sprite);
  EXPECT_EQ(GR_Texture_Get_Width(second), 1.0f);
  GR_Texture_End();
}

// Offsets and counts that leave the file refuse the chunk and keep the table.
TEST_F(SpriteTableTest, MalformedChunksAreRefusedAndLeaveTheTable) {
  struct Case {
    const char* what;
    uint32_t word;  // word of the first record, counted from its start
    uint32_t value;
  } cases[] = {
      {"name offset past the file", 0, 0x7FFFFFF0}, {"frame count past the file", 14, 0x10000000},
      {"negative frame count", 14, 0xFFFFFFF0},     {"page entry offset past the file", 15, 0x7FFFFFF0},
      {"mask count past the file", 16, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Load({Named("spr_kept")}));
    std::vector<uint8_t> kept = m_image;
    gamedata::SpriteSpec spec = Named("spr_bad");
    // With exactly one frame, word 14 of the record is the frame count, 15 the offset of that
    // frame's entry and 16 the mask count. Another number of frames would move the mask count and
    // make the cases hit other fields.
    spec.frames = {0};
    std::vector<uint8_t> image;
    gamedata::GameDataWriter writer;
    std::vector<gamedata::Label> labels;
    gamedata::WritePageEntries(writer, ThreeEntries(), &labels);
    gamedata::WriteSprites(writer, {spec}, labels);
    image = writer.Finish();
    uint32_t length = 0;
    uint8_t* chunk = sprite_test::FindChunk(image, "SPRT", &length);
    // The chunk starts with the sprite count, followed by the record offsets. These are counted
    // from the start of the file, so the patch below is applied to the image and not to the chunk.
    const uint32_t record = ReadU32LE(chunk + 4);
    WriteU32LE(image.data() + record + 4 * c.word, c.value);
    // The damaged file has to be the game image before its chunk is loaded, so that offsets are
    // measured against its own length.
    Wad_SetImage(image.data(), uint32_t(image.size()));
    EXPECT_EQ(FindChunkLoader(ChunkTag("SPRT"))(chunk, length, image.data()), ChunkResult::Malformed);
    // A refused chunk must leave the earlier sprite findable at index 0 and add no slot for the
    // bad one.
    EXPECT_EQ(Sprite_Find("spr_kept"), 0);
    EXPECT_EQ(Sprite_Number(), 1);
    Wad_SetImage(kept.data(), uint32_t(kept.size()));
  }
}

}  // namespace
