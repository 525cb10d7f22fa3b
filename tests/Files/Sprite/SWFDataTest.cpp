// SWF and vector blocks written by tools/gamedata and read by the real
// builders: layouts by version, geometry, masks, bitmaps and gradients, and
// the refusal of blocks whose counts or indices do not fit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/SWFData.h"
#include "Files/Sprite/SWFTextures.h"
#include "Files/Sprite/Sprite.h"
#include "ImageEncoders.h"
#include "SWFTestSupport.h"
#include "SpriteTestSupport.h"
#include "tests/Files/Graphics/TextureBackEnd.h"
#include "tests/common/graphics/CapturedConsole.h"
#include "tools/gamedata/SWFWriter.h"

namespace {

using swf_test::Square;

using gamedata::SWFFillSpec;
using gamedata::SWFItemSpec;
using gamedata::SWFSpec;
using gamedata::SWFSubShapeSpec;
using gamedata::VectorSpec;

// Makes the smallest useful dictionary item: kind 1, a shape with one group, one fill and one
// square. The tests spoil or extend single fields of it.
SWFItemSpec SolidShape(int id, uint32_t colour) {
  SWFItemSpec item;
  item.kind = 1;
  item.id = id;
  item.shape.groups.resize(1);
  item.shape.groups[0].fills = {gamedata::SolidFill(colour)};
  item.shape.groups[0].subshapes = {Square(20)};
  return item;
}

SWFSpec OneShapeOneFrame(int version) {
  SWFSpec spec;
  spec.version = version;
  spec.items = {SolidShape(7, 0xFF0000FF)};
  // The order is min x, max x, min y, max y, not corner by corner. Twenty twips make a pixel, so
  // -200 is -10.
  spec.bounds[0] = -200;  // twips: -10 .. 30 by 5 .. 25 pixels
  spec.bounds[1] = 600;
  spec.bounds[2] = 100;
  spec.bounds[3] = 500;
  spec.frames.resize(1);
  spec.frames[0].objects.resize(1);
  return spec;
}

class SWFDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Graphics_SetBackEnd(&backEnd);
    GR_Texture_Init();
  }
  void TearDown() override {
    // The sprite gives back its textures while the texture table and the back end still exist. It
    // is a member, so its destructor runs only after TearDown, when both are gone.
    sprite.Clear();
    GR_Texture_End();
    Graphics_SetBackEnd(nullptr);
  }
  bool BuildSWF(const std::vector<uint8_t>& block, int xo = 0, int yo = 0) {
    // The copy in the fixture keeps the bytes alive after the call, since tests pass temporaries
    // that die at the end of the statement.
    bytes = block;
    return sprite.BuildSWFData(bytes.data(), bytes.size(), xo, yo);
  }
  bool BuildVector(const std::vector<uint8_t>& block, int xo = 0, int yo = 0) {
    bytes = block;
    return sprite.BuildVectorData(bytes.data(), bytes.size(), xo, yo);
  }
  int LiveTextures() const {
    // Counts the occupied slots of the texture table. Tests compare the count before and after a
    // build, so a texture left behind shows up even when no record holds its id any more.
    int live = 0;
    for (int id = 0; id < GR_Texture_SlotCount(); ++id)
      live += GR_Texture_Exists(id, true, false, false, false);
    return live;
  }

  TextureBackEnd backEnd;
  CSprite sprite;
  std::vector<uint8_t> bytes;
};

TEST_F(SWFDataTest, HeaderWithoutVersionFlagIsVersionFourAndTheDictionaryFollowsAtFour) {
  const std::vector<uint8_t> block = gamedata::WriteSWFBlock(OneShapeOneFrame(4));
  // The first word carries the version flag in bit 31. With the bit clear the block is read as
  // version 4, and the dictionary starts right after this word, with its item count.
  ASSERT_EQ(ReadU32LE(block.data()), 0u);      // L = 0, bit 31 clear
  ASSERT_EQ(ReadU32LE(block.data() + 4), 1u);  // the item count
  ASSERT_TRUE(BuildSWF(block));
  ASSERT_EQ(sprite.i_swfDictionary.size(), 1u);
  EXPECT_EQ(sprite.i_swfDictionary[0].id, 7);
  // Version 4 subshapes have 9 header ints: the triangles still land where written.
  const Vector_SubShape& s = sprite.i_swfDictionary[0].shape.groups[0].subshapes[0];
  // These are the two triangles of the square. Reading one header int too many or too few would
  // shift every array after the header, so correct indices here also confirm the header's size.
  EXPECT_EQ(s.fillTris, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(sprite.i_numFrames, 1);
}

// Version 4 has no antialiasing data, version 5 adds it for fills and version 6 for lines as well.
// The spec holds both sets in each case, so what comes back depends on the version alone.
TEST_F(SWFDataTest, SubshapeHeaderSizeFollowsTheVersion) {
  struct Case {
    int version;
    bool fillAA, lineAA;
  };
  for (const Case& c :
       {Case{4, false, false}, Case{5, true, false}, Case{6, true, true}, Case{8, true, true}}) {
    SCOPED_TRACE(c.version);
    SWFSpec spec = OneShapeOneFrame(c.version);
    SWFSubShapeSpec& s = spec.items[0].shape.groups[0].subshapes[0];
    s.lineStyle = 0;
    // Line style 0 needs an entry in the group's list, as an index past the list makes the whole
    // block be refused.
    spec.items[0].shape.groups[0].lineStyles = {0xFF00FF00};
    s.lineVerts = {0, 0, 1, 0, 0, 1};
    s.lineTris = {0, 1, 2};
    s.fillAAEdges = {0, 1};
    // Two floats per vertex: eight for the square's four corners here, and six for the three line
    // vertices below.
    s.fillAANormals = {0, -1, 0, -1, 1, 0, -1, 0};
    s.lineAAEdges = {1, 2};
    s.lineAANormals = {0, -1, 1, 0, 0, 1};
    ASSERT_TRUE(BuildSWF(gamedata::WriteSWFBlock(spec)));
    const Vector_SubShape& read = sprite.i_swfDictionary[0].shape.groups[0].subshapes[0];
    EXPECT_EQ(read.lineTris, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(read.fillAAEdges.size(), c.fillAA ? 2u : 0u);
    EXPECT_EQ(read.lineAAEdges.size(), c.lineAA ? 2u : 0u);
    EXPECT_EQ(read.lineAANormals.size(), c.lineAA ? 6u : 0u);
  }
}

TEST_F(SWFDataTest, BitmapFillFindsOnlyEarlierItems) {
  SWFSpec spec = OneShapeOneFrame(8);
  SWFItemSpec bitmapFirst;
  bitmapFirst.kind = 2;
  bitmapFirst.id = 3;
  bitmapFirst.bitmap.tpageIndex = 0;
  SWFItemSpec shape = SolidShape(9, 0);
  // Three ids to look up while the shape is being read: 3 is already in the dictionary, 4 comes
  // after the shape, and 9 is the shape itself, not yet available to its own fills. Only the first
  // resolves, to index 0, and the others stay at -1.
  shape.shape.groups[0].fills = {gamedata::BitmapFill(3), gamedata::BitmapFill(4), gamedata::BitmapFill(9)};
  SWFItemSpec bitmapLater = bitmapFirst;
  bitmapLater.id = 4;
  spec.items = {bitmapFirst, shape, bitmapLater};
  ASSERT_TRUE(BuildSWF(gamedata::WriteSWFBlock(spec)));
  const std::vector<Vector_FillStyle>& fills = sprite.i_swfDictionary[1].shape.groups[0].fillStyles;
  EXPECT_EQ(fills[0].bitmapIndex, 0);
  EXPECT_EQ(fills[1].bitmapIndex, -1);
  EXPECT_EQ(fills[2].bitmapIndex, -1);
  EXPECT_EQ(sprite.i_swfDictionary[0].bitmap.tpageIndex, 0);
  // The bitmap refers to a texture page by index, so no texture of its own is made.
  EXPECT_EQ(sprite.i_swfDictionary[0].bitmap.textureId, -1);
}

TEST_F(SWFDataTest, UnknownItemAndFillKindsLeaveEmptyRecords) {
  SWFSpec spec = OneShapeOneFrame(8);
  SWFItemSpec odd;
  odd.kind = 9;
  odd.id = 55;
  // The unknown item goes in front, so the shape moves to index 1 and the frame's object has to
  // follow it there.
  spec.items.insert(spec.items.begin(), odd);
  spec.items[1].shape.groups[0].fills = {gamedata::FillOfKind(6), gamedata::SolidFill(0xFFFFFFFF)};
  spec.frames[0].objects[0].itemIndex = 1;
  ASSERT_TRUE(BuildSWF(gamedata::WriteSWFBlock(spec)));
  // The record stays in its default state and even the written id 55 is not kept. It still takes
  // up a slot, which keeps the indices of later items right.
  EXPECT_EQ(sprite.i_swfDictionary[0].kind, 0);
  EXPECT_EQ(sprite.i_swfDictionary[0].id, 0);
  const std::vector<Vector_FillStyle>& fills = sprite.i_swfDictionary[1].shape.groups[0].fillStyles;
  EXPECT_EQ(fills[0].kind, FILL_NONE);
  // The fill after the unknown one is read correctly, so an unknown kind does not throw off the
  // position in the block.
  EXPECT_EQ(fills[1].colour, 0xFFFFFFFFu);
}

TEST_F(SWFDataTest, GeometryWithoutMasksComesFromTheTimelinesFarCorner) {
  ASSERT_TRUE(BuildSWF(gamedata::WriteSWFBlock(OneShapeOneFrame(8)), 3, 4));
  EXPECT_EQ(sprite.i_width, 30);  // max x, not max - min
  EXPECT_EQ(sprite.i_height, 25);
  EXPECT_EQ(sprite.i_collisionKind, COLLISION_KIND_BOX);
  EXPECT_FLOAT_EQ(sprite.i_bbox.left, -10);
  EXPECT_FLOAT_EQ(sprite.i_bbox.top, 5);
  EXPECT_FLOAT_EQ(sprite.i_bbox.right, 30);
  EXPECT_FLOAT_EQ(sprite.i_bbox.bottom, 25);
  EXPECT_EQ(sprite.i_xorigin, 3);
  EXPECT_EQ(sprite.i_yorigin, 4);
  // Farthest corner from (3, 4): (30, 25) at sqrt(27^2 + 21^2) = 34.2, truncated.
  EXPECT_EQ(sprite.i_cullRadius, 34);
  tagQJRECT box;
  // Four different values show the reordering: bounds are stored as min x, max x, min y, max y,
  // while the box is left, top, right, bottom. So 1, 2, 3, 4 comes out as 1, 3, 2, 4.
  sprite.i_swfTimeline->frames[0].bounds[0] = 1;
  sprite.i_swfTimeline->frames[0].bounds[1] = 2;
  sprite.i_swfTimeline->frames[0].bounds[2] = 3;
  sprite.i_swfTimeline->frames[0].bounds[3] = 4;
  sprite.i_kind = SPRITE_KIND_SWF;
  sprite.GetBoundingBoxImg(&box, 0);
  EXPECT_EQ((std::vector<float>{box.left, box.top, box.right, box.bottom}), (std::vector<float>{1, 3, 2, 4}));
}

TEST_F(SWFDataTest, MasksSetSizeAndDecodeAgainstTheNewBox) {
  SWFSpec spec = OneShapeOneFrame(8);
  spec.bounds[0] = 0;
  // The box edges are inclusive, so 0 to 15 is 15 - 0 + 1 = 16 columns and 5 to 25 is 21 rows,
  // which the mask size has to match.
  spec.bounds[1] = 15 * 20;  // box 0..15 by 5..25: 16 columns, 21 rows
  spec.masks.width = 16;
  spec.masks.height = 21;
  std::vector<bool> bits(size_t(16 * 21), false);
  bits[0] = bits[17] = true;
  spec.masks.streams = {gamedata::EncodeMaskRuns(bits)};
  ASSERT_TRUE(BuildSWF(gamedata::WriteSWFBlock(spec)));
  EXPECT_EQ(sprite.i_width, 16);
  EXPECT_EQ(sprite.i_height, 21);
  // The block brings masks, so collision becomes precise, where the same shape without masks gets
  // a plain box.
  EXPECT_EQ(sprite.i_collisionKind, COLLISION_KIND_PRECISE);
  ASSERT_EQ(sprite.i_masks.size(), 1u);
  // A row takes 16 / 8 = 2 bytes, and the leftmost column is the highest bit. Column 0 of row 0 is
  // therefore 0x80 in byte 0, and row 1 starts at byte 2.
  EXPECT_EQ(sprite.i_masks[0].size, 2 * 21);
  EXPECT_EQ(sprite.i_masks[0].mask[0], 0x80);
  EXPECT_EQ(sprite.i_masks[0].mask[2], 0x40);  // bit 17: row 1, column 1
  EXPECT_EQ(sprite.i_masks[0].mask[41], 0x00);
}

TEST_F(SWFDataTest, GameDataSpriteKeepsItsRecordAndGetsNoMasksUnlessPrecise) {
  SWFSpec spec = OneShapeOneFrame(8);
  spec.masks.width = 8;
  spec.masks.height = 2;
  // One run of ones: the low seven bits hold 15, which means 16 pixels, the whole 8 x 2 mask. Both
  // of its bytes become 0xFF.
  spec.masks.streams = {{0x8F}};
  for (int kind : {COLLISION_KIND_BOX, COLLISION_KIND_PRECISE}) {
    SCOPED_TRACE(kind);
    gamedata::SpriteSpec record;
    record.name = "spr_swf";
    record.version = 1;
    record.kind = SPRITE_KIND_SWF;
    record.formatVersion = 8;
    record.collisionKind = kind;
    // An inclusive box from 0 to 7 and 0 to 1, the same 8 x 2 area as the mask.
    record.bboxRight = 7;
    record.bboxBottom = 1;
    record.xorigin = 1;
    record.kindData = gamedata::WriteSWFBlock(spec);
    std::vector<uint8_t> image;
    ASSERT_TRUE(sprite_test::LoadSprites({record}, {}, image));
    CSprite* loaded = Sprite_Data(0);
    EXPECT_EQ(loaded->i_kind, SPRITE_KIND_SWF);
    EXPECT_EQ(loaded->i_numFrames, 1);
    EXPECT_EQ(loaded->i_collisionKind, kind);
    // The timeline's bounds alone would have given 30 by 25, so a width of 8 shows that the mask
    // size is used even where the masks themselves are not built.
    EXPECT_EQ(loaded->i_width, 8);  // the stored mask size either way
    EXPECT_EQ(loaded->i_height, 2);
    EXPECT_EQ(loaded->i_xorigin, 1);
    EXPECT_FLOAT_EQ(loaded->i_bbox.right, 7);
    EXPECT_EQ(loaded->i_masks.size(), kind == COLLISION_KIND_PRECISE ? 1u : 0u);
    if (kind == COLLISION_KIND_PRECISE) {
      EXPECT_EQ(loaded->i_masks[0].mask[1], 0xFF);
    }
    // The sprites and the game data pointer are released inside the loop because the image buffer
    // they were loaded from dies at the end of each pass.
    FINALIZE_Sprite_Main();
    Wad_SetImage(nullptr, 0);
  }
}

// Unlike an SWF sprite, a vector sprite takes max - min as its size, so -10 to 30 is 40 wide. The
// cull radius is rounded up instead of truncated: an exact 5 stays 5, while sqrt(2) = 1.41 becomes
// 2.
TEST_F(SWFDataTest, VectorGeometryFromItsBounds) {
  struct Case {
    float bounds[4];
    int width, height, cull;
  };
  const Case cases[] = {
      {{-10, 30, 5, 25}, 40, 20, 40},  // farthest corner (30, 25): sqrt(1525) = 39.05, raised
      {{0, 3, 0, 4}, 3, 4, 5},
      {{0, 1, 0, 1}, 1, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    VectorSpec spec;
    std::memcpy(spec.shape.bounds, c.bounds, sizeof c.bounds);
    ASSERT_TRUE(BuildVector(gamedata::WriteVectorBlock(spec)));
    EXPECT_EQ(sprite.i_width, c.width);
    EXPECT_EQ(sprite.i_height, c.height);
    EXPECT_EQ(sprite.i_cullRadius, c.cull);
    EXPECT_EQ(sprite.i_numFrames, 1);
  }
}

TEST_F(SWFDataTest, VectorGradientKeepsItsPageIndexAndMakesNoTexture) {
  VectorSpec spec;
  spec.shape.groups.resize(1);
  // The last argument is a page index. With it the gradient's pixels come from that page, so the
  // build must leave the texture id at -1 and the count of live textures unchanged.
  const SWFFillSpec gradient = gamedata::GradientFill(0, {{0, 0xFF000000}, {255, 0xFFFFFFFF}}, 3);
  spec.shape.groups[0].fills = {gradient};
  spec.shape.groups[0].subshapes = {Square(10)};
  const int before = LiveTextures();
  ASSERT_TRUE(BuildVector(gamedata::WriteVectorBlock(spec)));
  const Vector_FillStyle& fill = sprite.i_vectorShape->groups[0].fillStyles[0];
  EXPECT_EQ(fill.tpageIndex, 3);
  EXPECT_EQ(fill.gradientTextureId, -1);
  EXPECT_EQ(LiveTextures(), before);
}

TEST_F(SWFDataTest, ClearFreesEveryTextureTheBuildMade) {
  SWFSpec spec = OneShapeOneFrame(6);
  SWFItemSpec bitmap;
  bitmap.kind = 2;
  bitmap.id = 1;
  bitmap.bitmap.type = 6;
  bitmap.bitmap.width = bitmap.bitmap.height = 2;
  // Type 6 takes four bytes a pixel, so 2 x 2 needs these 16 bytes. Fewer would make no texture
  // and upset the count below.
  bitmap.bitmap.data1.assign(16, 0xFF);
  const SWFFillSpec linear = gamedata::GradientFill(0, {{0, 0xFF0000FF}});
  const SWFFillSpec radial = gamedata::GradientFill(1, {{0, 0xFF0000FF}});
  spec.items.push_back(bitmap);
  spec.items[0].shape.groups[0].fills = {linear, radial};
  const int before = LiveTextures();
  ASSERT_TRUE(BuildSWF(gamedata::WriteSWFBlock(spec)));
  // One texture each for the linear gradient, the radial gradient and the bitmap.
  EXPECT_EQ(LiveTextures(), before + 3);
  EXPECT_EQ(sprite.i_swfDictionary[1].bitmap.width, 2);
  sprite.ClearSWFData();
  EXPECT_EQ(LiveTextures(), before);
  EXPECT_TRUE(sprite.i_swfDictionary.empty());
  EXPECT_EQ(sprite.i_swfTimeline, nullptr);
  sprite.ClearSWFData();  // twice: nothing left to free
}

// Blocks whose counts, lengths or indices do not fit build nothing, free
// what they made on the way and say why.
TEST_F(SWFDataTest, MalformedBlocksBuildNothing) {
  struct Case {
    const char* name;
    // Changes one thing in a good spec, so a refusal can be put down to that change. The lambdas
    // capture nothing, which is what lets them convert to a plain function pointer.
    void (*spoil)(SWFSpec&);
  };
  const Case cases[] = {
      {"triangle index past the vertices",
       [](SWFSpec& s) { s.items[0].shape.groups[0].subshapes[0].fillTris[2] = 4; }},
      {"fill style past the group's",
       [](SWFSpec& s) { s.items[0].shape.groups[0].subshapes[0].fillStyle = 2; }},
      {"line style past the group's",
       [](SWFSpec& s) { s.items[0].shape.groups[0].subshapes[0].lineStyle = 0; }},
      {"fill AA edge past the vertices",
       [](SWFSpec& s) {
         // Corner 3 is the last valid one, so only the 4 is out of range. The eight normals are
         // the right number for four vertices, which leaves the edge as the only fault.
         SWFSubShapeSpec& sub = s.items[0].shape.groups[0].subshapes[0];
         sub.fillAAEdges = {3, 4};
         sub.fillAANormals.assign(8, 0.0f);
       }},
      {"fewer normals than vertices",
       [](SWFSpec& s) {
         // Two floats are one normal, while the square has four vertices.
         s.items[0].shape.groups[0].subshapes[0].fillAANormals = {0, 1};
       }},
      {"fewer vertex colours than vertices",
       [](SWFSpec& s) {
         s.items[0].shape.groups[0].subshapes[0].vertColours = {1, 2};
       }},
      {"object names a missing item", [](SWFSpec& s) { s.frames[0].objects[0].itemIndex = 2; }},
      {"negative item index", [](SWFSpec& s) { s.frames[0].objects[0].itemIndex = -1; }},
      {"vertex count beyond the block",
       [](SWFSpec& s) { s.items[0].shape.groups[0].subshapes[0].fillVertCount = 1 << 28; }},
      {"frame count beyond the block", [](SWFSpec& s) { s.frameCount = 1000; }},
      {"negative frame count", [](SWFSpec& s) { s.frameCount = -1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SWFSpec spec = OneShapeOneFrame(8);
    // With this the group has two fills, 0 and 1, which makes the fill style 2 used above the
    // first index past the end. The spoiling has to come after it for that reason.
    spec.items[0].shape.groups[0].fills.push_back(
        gamedata::GradientFill(0, {{0, 0xFF0000FF}}));  // a texture made before the fault
    c.spoil(spec);
    const int before = LiveTextures();
    CapturedConsole console;
    EXPECT_FALSE(BuildSWF(gamedata::WriteSWFBlock(spec)));
    EXPECT_TRUE(sprite.i_swfDictionary.empty());
    EXPECT_EQ(sprite.i_swfTimeline, nullptr);
    // The gradient's texture had been made by the time the fault was met, so an equal count means
    // that the failed build released it.
    EXPECT_EQ(LiveTextures(), before);
    ASSERT_FALSE(console.lines.empty());
    EXPECT_NE(console.lines.back().find("SWF sprite refused"), std::string::npos);
  }
}

TEST_F(SWFDataTest, EveryTruncationOfABlockIsRefused) {
  SWFSpec spec = OneShapeOneFrame(6);
  spec.masks.width = 4;
  spec.masks.height = 1;
  spec.masks.streams = {{0x83}};
  const std::vector<uint8_t> whole = gamedata::WriteSWFBlock(spec);
  ASSERT_TRUE(BuildSWF(whole));
  CapturedConsole console;
  // Cuts at each word boundary from an empty block up to one word short of the end. The condition
  // length + 4 <= size keeps the whole block, which does build, out of the loop.
  for (size_t length = 0; length + 4 <= whole.size(); length += 4) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(length));
    // A new sprite for each length, so nothing left by the good build or by a previous cut can
    // affect the result.
    CSprite fresh;
    EXPECT_FALSE(fresh.BuildSWFData(cut.data(), cut.size(), 0, 0));
  }
  EXPECT_FALSE(sprite.BuildSWFData(nullptr, 0, 0, 0));
}

TEST_F(SWFDataTest, MaskRunsYieldTheirBitsAndStopAtTheEnd) {
  struct Case {
    std::vector<uint8_t> runs;
    int ones, zeros;
  };
  // A byte is one run: the top bit is the pixel value and the low seven bits are the length minus
  // one. So 0x85 is 5 + 1 = 6 ones, 0x00 a single zero and 0x7F the longest run of zeros, 128. An
  // empty stream yields nothing.
  const Case cases[] = {
      {{0x85}, 6, 0}, {{0x00}, 0, 1}, {{0x7F}, 0, 128}, {{0x81, 0x02, 0xFF}, 2 + 128, 3}, {{}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runs.size());
    MaskRunReader runs(c.runs.data(), int(c.runs.size()));
    int ones = 0, zeros = 0;
    bool bit = false;
    while (runs.Next(bit)) (bit ? ones : zeros)++;
    EXPECT_EQ(ones, c.ones);
    EXPECT_EQ(zeros, c.zeros);
  }
}

TEST_F(SWFDataTest, ShortMaskStreamLeavesTheRestClear) {
  // The mask builder is called directly here, so the box and the collision kind it relies on have
  // to be set by hand first.
  sprite.i_bbox = {0, 0, 15, 3};  // 2 bytes a row, 4 rows
  sprite.i_collisionKind = COLLISION_KIND_PRECISE;
  const uint8_t runs[] = {0x8B};  // twelve 1 bits, then the stream ends
  const uint8_t* data[] = {runs};
  const int lengths[] = {1};
  sprite.SetupSWFCollisionMasks(data, lengths, 1);
  ASSERT_EQ(sprite.i_masks.size(), 1u);
  const std::vector<uint8_t> mask(sprite.i_masks[0].mask, sprite.i_masks[0].mask + 8);
  // Twelve ones fill the first byte and the upper half of the second. The rows the stream never
  // reaches stay zero.
  EXPECT_EQ(mask, (std::vector<uint8_t>{0xFF, 0xF0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(sprite.i_ownsMasks);
}

TEST_F(SWFDataTest, GradientSampling) {
  Vector_FillStyle fill;
  // A gradient without records samples as 0, transparent black, and one with a single record has
  // that colour at every position, even outside 0 to 255.
  EXPECT_EQ(CSprite::SampleGradient(&fill, 10), 0u);
  fill.records = {{40, 0x11223344}};
  for (int p : {0, 40, 128, 255, -5, 300}) EXPECT_EQ(CSprite::SampleGradient(&fill, p), 0x11223344u) << p;

  const uint32_t c0 = 0x10FF2040, c1 = 0xF0008060;
  fill.records = {{0, c0}, {255, c1}};
  uint32_t expected = 0;
  for (int shift = 0; shift < 32; shift += 8)
    expected |= ((128 * ((c1 >> shift) & 0xFF)) / 256 + (128 * ((c0 >> shift) & 0xFF)) / 256) << shift;
  EXPECT_EQ(CSprite::SampleGradient(&fill, 128), expected);
  EXPECT_EQ(CSprite::SampleGradient(&fill, 0), c0);

  // Two records share ratio 100, so the gap between them has no width to divide by. Position 100
  // must give the first of the pair. Positions outside the records take the nearest end colour.
  fill.records = {{100, 0xFF0000FF}, {100, 0xFF00FF00}, {200, 0xFFFF0000}};
  EXPECT_EQ(CSprite::SampleGradient(&fill, 100), 0xFF0000FFu);  // equal ratios: t = 0
  EXPECT_EQ(CSprite::SampleGradient(&fill, 50), 0xFF0000FFu);   // below the first ratio
  EXPECT_EQ(CSprite::SampleGradient(&fill, 250), 0xFFFF0000u);  // past the last
}

// The position is the distance from texel (31, 31), scaled so that 31 texels make 255 and held at
// 255 beyond that. The corner (63, 63) is about 45 texels away and is clamped, and 15 texels give
// 15 / 31 * 255 = 123.4, truncated to 123.
TEST_F(SWFDataTest, RadialTexelPositions) {
  EXPECT_EQ(RadialPosition(31, 31), 0);
  for (auto [x, y] : {std::pair{0, 31}, {62, 31}, {31, 62}, {63, 63}, {0, 0}})
    EXPECT_EQ(RadialPosition(x, y), 255);
  EXPECT_EQ(RadialPosition(31 + 15, 31), int(15.0f / 31.0f * 255.0f));
}

TEST_F(SWFDataTest, GradientTexturesHoldTheSamples) {
  Vector_FillStyle fill;
  fill.kind = FILL_GRADIENT;
  fill.records = {{0, 0xFF000000}, {255, 0xFF0000FF}};
  CSprite::SetupGradientTexture(&fill);
  ASSERT_GE(fill.gradientTextureId, 0);
  // One row of 256 texels with four bytes each, so texel i holds the sample at position i and the
  // last one starts at byte 255 * 4.
  ASSERT_EQ(backEnd.lastData.size(), 256u * 4);
  EXPECT_EQ(backEnd.lastData[0], 0);
  EXPECT_EQ(backEnd.lastData[255 * 4], CSprite::SampleGradient(&fill, 255) & 0xFF);
  // This fill belongs to no sprite, so the test frees the texture itself.
  GR_Texture_Free(fill.gradientTextureId);

  Vector_FillStyle odd = fill;
  odd.gradientType = 5;
  // The copy still carries the id just freed. Resetting it makes the check below show that an
  // unknown gradient type creates nothing.
  odd.gradientTextureId = -1;
  CSprite::SetupGradientTexture(&odd);
  EXPECT_EQ(odd.gradientTextureId, -1);
}

// Bitmaps of every type decode into the pixels the texture receives.
TEST_F(SWFDataTest, BitmapTypesDecode) {
  // A 3 x 2 image: colour-mapped rows of 3 indices padded to 4 bytes.
  const std::vector<uint8_t> indices = {0, 1, 2, 9, 2, 1, 0, 9};
  std::vector<uint8_t> table(12);
  const uint32_t colours[3] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
  std::memcpy(table.data(), colours, 12);
  // Both types look colours up in the table. A row of 3 indices takes 4 bytes, and the 9s are
  // padding that lies outside the three colours: a reader that ignored the row length would take
  // the first 9 as the start of row two.
  for (int type : {5, 8}) {
    SCOPED_TRACE(type);
    SWF_Bitmap bitmap;
    CSprite::SetupBitmapTexture(&bitmap, type, 3, 2, indices.data(), int(indices.size()), nullptr, 0,
                                table.data(), int(table.size()), nullptr, 0);
    ASSERT_GE(bitmap.textureId, 0);
    EXPECT_EQ(bitmap.width, 3);
    std::vector<uint32_t> pixels(6);
    ASSERT_EQ(backEnd.lastData.size(), 24u);
    std::memcpy(pixels.data(), backEnd.lastData.data(), 24);
    EXPECT_EQ(pixels, (std::vector<uint32_t>{colours[0], colours[1], colours[2], colours[2], colours[1],
                                             colours[0]}));
  }
  for (int type : {6, 7, 9}) {
    SCOPED_TRACE(type);
    SWF_Bitmap bitmap;
    // The 12 table bytes serve as pixel data here: 1 x 3 pixels at four bytes each, handed to the
    // texture unchanged.
    CSprite::SetupBitmapTexture(&bitmap, type, 1, 3, table.data(), 12, nullptr, 0, nullptr, 0, nullptr, 0);
    EXPECT_GE(bitmap.textureId, 0);
    EXPECT_EQ(backEnd.lastData, table);
  }
  // PNG (3); type 10 and data shorter than the image make nothing.
  Image image{2, 2, Bytes(16, 0x7F)};
  const Bytes png = EncodeRGBAPNG(image);
  SWF_Bitmap fromPNG;
  // The size is passed as 0 x 0 because the PNG brings its own, and the record takes 2 x 2 from
  // the decoded image.
  CSprite::SetupBitmapTexture(&fromPNG, 3, 0, 0, png.data(), int(png.size()), nullptr, 0, nullptr, 0, nullptr,
                              0);
  EXPECT_EQ(fromPNG.width, 2);
  EXPECT_EQ(backEnd.lastData, std::vector<uint8_t>(16, 0x7F));
  // For a 4 x 4 image the eight index bytes are too few either way: type 5 needs 16 and type 6
  // needs 64. The record keeps both its id of -1 and its zero size.
  for (int type : {10, 5, 6}) {
    SCOPED_TRACE(type);
    SWF_Bitmap none;
    CSprite::SetupBitmapTexture(&none, type, 4, 4, indices.data(), int(indices.size()), nullptr, 0, nullptr,
                                0, nullptr, 0);
    EXPECT_EQ(none.textureId, -1);
    EXPECT_EQ(none.width, 0);
  }
}

// Image files: JPEG alone (1), JPEG after the block's shared tables (0,
// split anywhere: the decoder sees tables and data back to back), and the
// first frame of a GIF (4).
TEST_F(SWFDataTest, ImageFileBitmapsDecode) {
  const Bytes jpeg = EncodeJPEG(3, 2, 1, Bytes(6, 0xC8), 100);
  GIFSpec gif;
  gif.width = 2;
  gif.height = 1;
  gif.indexes = {0, 1};
  gif.palette = {255, 0, 0, 0, 0, 255};
  const Bytes gifBytes = EncodeGIF(gif);
  struct Case {
    const char* name;
    int type;
    Bytes data;
    size_t tables;  // leading bytes handed over as the shared tables
    int width, height;
  };
  const Case cases[] = {
      {"jpeg", 1, jpeg, 0, 3, 2},
      {"jpeg after shared tables", 0, jpeg, 20, 3, 2},
      {"jpeg without tables", 0, jpeg, 0, 3, 2},
      {"gif", 4, gifBytes, 0, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SWF_Bitmap bitmap;
    // Data starts where the shared tables end, so the two pieces together are the original file.
    // With 0 leading bytes the tables are passed as null and the data is the complete JPEG.
    const uint8_t* data = c.data.data() + c.tables;
    CSprite::SetupBitmapTexture(&bitmap, c.type, 0, 0, data, int(c.data.size() - c.tables), nullptr, 0,
                                nullptr, 0, c.tables > 0 ? c.data.data() : nullptr, uint32_t(c.tables));
    ASSERT_GE(bitmap.textureId, 0);
    EXPECT_EQ(bitmap.width, c.width);
    EXPECT_EQ(bitmap.height, c.height);
    // The texture gets four bytes a pixel whatever the source holds, so the one-channel JPEG is
    // widened as well.
    ASSERT_EQ(backEnd.lastData.size(), size_t(c.width * c.height * 4));
    if (c.type == 4) {
      EXPECT_EQ(std::vector<uint8_t>(backEnd.lastData.begin(), backEnd.lastData.begin() + 8),
                (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
    } else {
      // JPEG is lossy, so the grey value may be off slightly even at quality 100. The GIF's
      // palette colours are compared exactly.
      EXPECT_NEAR(backEnd.lastData[0], 0xC8, 2);
    }
  }
  // Shared tables followed by nothing decode nothing.
  SWF_Bitmap none;
  CSprite::SetupBitmapTexture(&none, 0, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0, jpeg.data(), 20);
  EXPECT_EQ(none.textureId, -1);
}

TEST_F(SWFDataTest, JPEGWithAlphaTakesTheInflatedPlaneAndAShortPlaneStaysOpaque) {
  const Bytes grey(size_t(4 * 2), 0x80);
  const Bytes jpeg = EncodeJPEG(4, 2, 1, grey, 100);
  // Zlib stream of the alpha bytes 0x10, 0x20, 0x30 (stored block): three of eight pixels.
  const std::vector<uint8_t> packed = {0x78, 0x01, 0x01, 0x03, 0x00, 0xFC, 0xFF,
                                       0x10, 0x20, 0x30, 0x00, 0xA3, 0x00, 0x61};
  SWF_Bitmap bitmap;
  CSprite::SetupBitmapTexture(&bitmap, 2, 0, 0, jpeg.data(), int(jpeg.size()), packed.data(),
                              int(packed.size()), nullptr, 0, nullptr, 0);
  ASSERT_GE(bitmap.textureId, 0);
  ASSERT_EQ(backEnd.lastData.size(), 32u);
  // Alpha is the fourth byte of a pixel, at 4 * i + 3. These are the three pixels the plane
  // covers, the first one after it (byte 15) and the last of the eight (byte 31).
  const std::vector<uint8_t> alpha = {backEnd.lastData[3], backEnd.lastData[7], backEnd.lastData[11],
                                      backEnd.lastData[15], backEnd.lastData[31]};
  EXPECT_EQ(alpha, (std::vector<uint8_t>{0x10, 0x20, 0x30, 0xFF, 0xFF}));
}

}  // namespace
