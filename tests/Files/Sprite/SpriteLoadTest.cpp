// Run-time sprites from encoded images, strips, other sprites and the
// sprite table's adds, on real textures (Mesa's software renderer).
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Buffer/Base64.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/Bitmap32.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Http/HttpLoadSave.h"
#include "Files/Sprite/SpriteAdd.h"
#include "ImageEncoders.h"
#include "OpenGLFixtures.h"
#include "SpriteTestSupport.h"
#include "tests/Files/Function/Common/EventMapSupport.h"
#include "tests/Files/IO/LoadSaveTestSupport.h"
#include "tests/common/graphics/CapturedConsole.h"

namespace {

// Pixel (x, y) of a test image: its column in red, its row in green, opaque.
uint32_t Word(int x, int y) { return 0xFF000000u | uint32_t(y & 0xFF) << 8 | uint32_t(x & 0xFF); }

// Builds a w x h image coloured by Word, so pixel (5, 2) is 0xFF000205 and each frame cut from it
// shows its first column in red. Copying the word puts its low byte first on a little-endian
// machine, which gives the byte order red, green, blue, alpha.
Image Strip(int w, int h) {
  Image image{w, h, Bytes(size_t(w) * size_t(h) * 4)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t word = Word(x, y);
      std::memcpy(&image.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4], &word, 4);
    }
  return image;
}

std::string DataURL(const Bytes& bytes) {
  std::string text(base64_encoded_length(bytes.size()) + 1, '\0');
  base64_encode(bytes.data(), bytes.size(), text.data(), text.size());
  // The buffer is one longer than the encoded text and starts as zeros, so there is a zero to cut
  // at. Without one, find would return npos and resize would throw.
  text.resize(text.find('\0'));
  return "data:image/png;base64," + text;
}

// Image Loaded events posted since the last call, oldest first: id and status of each.
struct Posted {
  int subtype;
  double id, status;
};
// Copies the numbers out of each record before the list is cleared, as the records must not be
// used afterwards. Every record's user data is read as an event, so the list may hold nothing else
// when this is called.
std::vector<Posted> TakePosted() {
  std::vector<Posted> posted;
  for (HTTP_REQ_CONTEXT* record = g_pHttpHead; record != nullptr; record = record->m_pNext) {
    const auto* event = static_cast<const AsyncEventRecord*>(record->m_pUserData);
    posted.push_back(
        {event->subtype, EventMapNumber(event->map, "id"), EventMapNumber(event->map, "status")});
  }
  HttpRequests_Clear(true);
  return posted;
}

// Each test gets a fresh GL context, texture table and sprite table. Pending requests are cleared
// on both sides of a test, so TakePosted sees only what the test itself posted.
class SpriteLoadTest : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    GR_Texture_Init();
    Sprite_Init();
    HttpRequests_Clear(true);
  }
  void TearDown() override {
    HttpRequests_Clear(true);
    FINALIZE_Sprite_Main();
    GR_Texture_End();
    RealGLTest::TearDown();
  }
  // A sprite of `frames` solid frames whose CPU copies are kept.
  static CSprite* Solid(int w, int h, const std::vector<uint32_t>& colours) {
    CSprite* sprite = Sprite_Data(Sprite_AddEmpty());
    sprite->i_width = w;
    sprite->i_height = h;
    // The colours carry no alpha, yet the frames are opaque: 0x00FF00 is read back as 0xFF00FF00
    // in the duplicate test.
    for (uint32_t colour : colours) sprite->i_bitmaps.push_back(new CBitmap32(w, h, colour));
    sprite->i_numFrames = int(colours.size());
    // Textures come before page entries, because each entry stores the index of its texture in tp.
    sprite->InitTexture(false);
    sprite->InitLocalTPE();
    return sprite;
  }
};

TEST_F(SpriteLoadTest, DataURLsCutStripsIntoFrames) {
  const std::string url = DataURL(EncodeRGBAPNG(Strip(100, 4)));
  struct Case {
    // The frame width is the strip's width divided by the count, rounded down: 100 / 3 = 33, with
    // one column left over. Counts of 0 and below act as 1.
    int imgnum, frames, width;
  } cases[] = {{3, 3, 33}, {1, 1, 100}, {0, 1, 100}, {-5, 1, 100}, {101, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.imgnum);
    CSprite sprite;
    const bool loaded = sprite.LoadFromFile(url.c_str(), c.imgnum, true, false, false, false, 2, 3, true);
    EXPECT_EQ(loaded, c.frames > 0);  // 101 frames of a 100-pixel strip: none is a pixel wide
    EXPECT_EQ(sprite.i_numFrames, c.frames);
    if (c.frames == 0) continue;
    EXPECT_EQ(sprite.i_width, c.width);
    EXPECT_EQ(sprite.i_height, 4);
    EXPECT_EQ(sprite.i_xorigin, 2);
    EXPECT_EQ(sprite.i_collisionKind, COLLISION_KIND_PRECISE);
    ASSERT_EQ(sprite.i_bitmaps.size(), size_t(c.frames));
    ASSERT_EQ(sprite.i_textures.size(), size_t(c.frames));
    EXPECT_TRUE(sprite.i_ownsPageEntries);
    const CBitmap32& last = *sprite.i_bitmaps.back();
    EXPECT_EQ(last.GetWidth(), c.width);
    // The last frame starts at column width * (frames - 1): for three frames that is 33 * 2 = 66,
    // the red value expected here.
    EXPECT_EQ(last.Pixel(0, 1), Word(c.width * (c.frames - 1), 1));
    // Every frame has a texture of its own, so the last entry points at the last texture.
    EXPECT_EQ(sprite.i_pageEntries[c.frames - 1]->tp, int16_t(sprite.i_textures.back()));
  }
  CSprite sprite;
  // The first URL has no comma and so no data after it; the second has data that does not decode
  // as an image. Both must fail and leave the frame count at 0.
  EXPECT_FALSE(sprite.LoadFromFile("data:image/png;base64", 1, false, false, false, false, 0, 0, true));
  EXPECT_FALSE(sprite.LoadFromFile("data:,bm90IGFuIGltYWdl", 1, false, false, false, false, 0, 0, true));
  EXPECT_EQ(sprite.i_numFrames, 0);
}

TEST_F(SpriteLoadTest, BuffersChooseTheirDecoderBySignature) {
  GIFSpec gif;
  gif.width = 4;
  gif.height = 2;
  // Two rows of four palette indexes. Cut in two, frame 0 holds the left half, whose top row is 0,
  // 1: red (0xFF0000FF) and then blue (0xFFFF0000), as red is the low byte.
  gif.indexes = {0, 1, 1, 0, 1, 0, 0, 1};
  gif.palette = {255, 0, 0, 0, 0, 255};
  Bytes bytes = EncodeGIF(gif);
  CSprite sprite;
  ASSERT_TRUE(sprite.LoadFromBuffer(bytes.data(), int(bytes.size()), 2, false, false, false, 0, 0, true));
  EXPECT_EQ(sprite.i_numFrames, 2);
  EXPECT_EQ(sprite.i_width, 2);
  EXPECT_EQ(sprite.i_bitmaps[0]->Pixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(sprite.i_bitmaps[0]->Pixel(1, 0), 0xFFFF0000u);

  Bytes junk = {'J', 'U', 'N', 'K', 0, 0};
  EXPECT_FALSE(sprite.LoadFromBuffer(junk.data(), int(junk.size()), 1, false, false, false, 0, 0, true));
  const Bytes png = EncodeRGBAPNG(Strip(8, 8));
  // The first 20 bytes keep the whole PNG signature, so the decoder is chosen by it and must then
  // fail on the cut-off data.
  EXPECT_FALSE(
      sprite.LoadFromBuffer(const_cast<unsigned char*>(png.data()), 20, 1, false, false, false, 0, 0, true));

  // ASTC: 8 x 8 pixels of 4 x 4 blocks need 4 blocks of 16 bytes after the header.
  Bytes astc = {0x13, 0xAB, 0xA1, 0x5C, 4, 4, 1, 8, 0, 0, 8, 0, 0, 1, 0, 0};
  astc.resize(16 + 4 * 16, 0x7F);
  ASSERT_TRUE(sprite.LoadFromBuffer(astc.data(), int(astc.size()), 1, false, false, false, 0, 0, true));
  EXPECT_EQ(sprite.i_width, 8);
  EXPECT_EQ(sprite.i_numFrames, 1);
  // One block short of the four that 8 x 8 pixels need: 48 bytes of data instead of 64.
  astc.resize(16 + 3 * 16);
  EXPECT_FALSE(sprite.LoadFromBuffer(astc.data(), int(astc.size()), 1, false, false, false, 0, 0, true));
  astc[7] = 0xFF;  // 255 x 8 pixels claimed over 64 bytes
  // Bytes 7 to 9 hold the width, low byte first, so together with the write above the header
  // claims 0xFF00FF = 16711935 columns. The size check must compare that with the few bytes
  // present before anything is read.
  astc[9] = 0xFF;
  EXPECT_FALSE(sprite.LoadFromBuffer(astc.data(), int(astc.size()), 1, false, false, false, 0, 0, true));
}

TEST_F(SpriteLoadTest, MergingTakesOrStretchesToTheDestinationSize) {
  CSprite* source = Solid(32, 32, {0x0000FF, 0x00FF00});
  // The textures were made before this write, so finding 0x12 in the merged frame shows that
  // merging reads the CPU copies.
  source->i_bitmaps[0]->GetData(nullptr)[4 * 31] = 0x12;  // pixel (31, 0) marked
  CSprite* empty = Sprite_Data(Sprite_AddEmpty());
  // A destination without frames takes over the source's size instead of stretching to its own.
  empty->AddFromSprite(source);
  EXPECT_EQ(empty->i_width, 32);
  EXPECT_EQ(empty->i_numFrames, 2);
  EXPECT_EQ(empty->i_bitmaps[0]->GetWidth(), 32);

  CSprite* big = Solid(64, 64, {0xFFFFFF});
  big->AddFromSprite(source);
  // The destination's own frame stays first and the source's two follow as 1 and 2. Stretched from
  // 32 to 64, the marked pixel (31, 0) fills columns 62 and 63 of rows 0 and 1.
  ASSERT_EQ(big->i_numFrames, 3);
  ASSERT_EQ(big->i_bitmaps.size(), 3u);
  EXPECT_EQ(big->i_bitmaps[1]->GetWidth(), 64);
  EXPECT_EQ(big->i_bitmaps[1]->GetHeight(), 64);
  EXPECT_EQ(big->i_bitmaps[1]->Pixel(62, 0) & 0xFF, 0x12u);  // column 31 twice
  EXPECT_EQ(big->i_bitmaps[1]->Pixel(63, 1) & 0xFF, 0x12u);
  EXPECT_EQ(big->i_numLocalPageEntries, 3);
  EXPECT_EQ(big->i_textures.size(), 3u);

  // A sprite of the data file refuses with the script error and is left alone.
  big->i_fromGameData = true;
  try {
    big->AddFromSprite(source);
    ADD_FAILURE() << "no error";
  } catch (const QJKZLException& error) {
    EXPECT_NE(
        std::string(error.message()).find("requires the destination sprite to have been either duplicated"),
        std::string::npos);
  }
  EXPECT_EQ(big->i_numFrames, 3);
}

TEST_F(SpriteLoadTest, AlphaFromASpriteCyclesItsFrames) {
  CSprite* target = Solid(2, 2, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF});
  // The source colours are grey, with all three channels equal, so the expected alpha is simply
  // that shared value.
  CSprite* source = Solid(2, 2, {0x303030, 0x909090});
  target->SetAlphaFromSprite(source);
  // Target frame i takes source frame i % 2, so frame 4 gets frame 0's 0x30 again.
  const uint32_t expected[] = {0x30, 0x90, 0x30, 0x90, 0x30};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(target->i_bitmaps[size_t(i)]->Pixel(1, 1) >> 24, expected[i]);
  }
  // Without CPU frames on the source nothing is read.
  source->FreeBitmapData();
  target->SetAlphaFromSprite(source);
  EXPECT_EQ(target->i_bitmaps[0]->Pixel(0, 0) >> 24, 0x30u);
}

TEST_F(SpriteLoadTest, AddingFramesFromBitmapsStretchesAndWidensTheBox) {
  CSprite* sprite = Sprite_Data(Sprite_AddEmpty());
  CBitmap32 first(4, 2, 0x0000FF);
  std::unique_ptr<IBitmap> platform(first.CreateBitmap32());
  sprite->AddFromBitmap(platform.get(), false, false, true);
  EXPECT_EQ(sprite->i_width, 4);
  EXPECT_EQ(sprite->i_numFrames, 1);
  // Half the sprite's size in both directions: the first bitmap set the sprite to 4 x 2, and this
  // one must be stretched to that.
  CBitmap32 second(2, 1, 0x00FF00);
  std::unique_ptr<IBitmap> small(second.CreateBitmap32());
  sprite->AddFromBitmap(small.get(), false, false, true);
  ASSERT_EQ(sprite->i_numFrames, 2);
  EXPECT_EQ(sprite->i_bitmaps[1]->GetWidth(), 4);
  EXPECT_EQ(sprite->i_bitmaps[1]->GetHeight(), 2);
  EXPECT_EQ(sprite->i_numLocalPageEntries, 2);
  EXPECT_EQ(sprite->i_pageEntries[1]->tp, int16_t(sprite->i_textures[1]));
  // The box is inclusive, so four columns end at 3.
  EXPECT_EQ(sprite->i_bbox.right, 3.0f);
}

TEST_F(SpriteLoadTest, TableAddsLeaveTheTableAsItWasOnFailure) {
  const int before = Sprite_Number();
  // An empty name, a missing file and undecodable data each give -1. The slot count must not grow,
  // and no event may be posted for a load that failed at once.
  EXPECT_EQ(Sprite_Add("", 1, false, false, false, false, 0, 0, false), -1);
  EXPECT_EQ(Sprite_Add("missing.png", 1, false, false, false, false, 0, 0, false), -1);
  EXPECT_EQ(Sprite_Add("data:,AAAA", 1, false, false, false, false, 0, 0, false), -1);
  EXPECT_EQ(Sprite_Number(), before);
  EXPECT_TRUE(TakePosted().empty());

  const std::string url = DataURL(EncodeRGBAPNG(Strip(6, 2)));
  const int added = Sprite_Add(url.c_str(), 2, false, true, false, false, 1, 1, false);
  // The new sprite takes the next slot at the end, which also shows that the failed adds above
  // left no empty slots behind.
  ASSERT_EQ(added, before);
  EXPECT_EQ(Sprite_Data(added)->i_numFrames, 2);
  EXPECT_EQ(Sprite_Data(added)->i_index, added);
  EXPECT_EQ(Sprite_Find(("__newsprite" + std::to_string(added)).c_str()), added);

  // A URL answers its slot at once, empty until the download arrives (the
  // load manager's suite downloads for real); the pending download goes.
  const int web = Sprite_Add("http://127.0.0.1:1/a.png", 1, false, false, false, false, 0, 0, false);
  EXPECT_EQ(web, added + 1);
  EXPECT_EQ(Sprite_Find(("__newsprite" + std::to_string(web)).c_str()), web);
  EXPECT_EQ(Sprite_Data(web)->i_numFrames, 0);
  // Drops the pending download before TakePosted runs, since that treats each record left in the
  // list as a posted event.
  LoadSave::HTTP_Shutdown();
  EXPECT_TRUE(TakePosted().empty());

  EXPECT_TRUE(Sprite_Delete(added));
  // Deleting empties the slot but keeps its number, so a second delete finds nothing to remove and
  // the index can be filled again below.
  EXPECT_FALSE(Sprite_Delete(added));
  EXPECT_EQ(Sprite_Find(("__newsprite" + std::to_string(added)).c_str()), -1);

  // Replacing into the emptied slot brings the sprite and its name back.
  EXPECT_TRUE(Sprite_Replace(added, url.c_str(), 3, true, false, false, true, 0, 0));
  EXPECT_EQ(Sprite_Data(added)->i_numFrames, 3);
  EXPECT_EQ(Sprite_Find(("__newsprite" + std::to_string(added)).c_str()), added);
  // Sprite_Number() is one past the last slot: replacing works on existing slots, even emptied
  // ones, and never adds one.
  EXPECT_FALSE(Sprite_Replace(Sprite_Number(), url.c_str(), 1, true, false, false, true, 0, 0));

  // 4 x 2 pixels of 4 bytes each; split into two frames, each is 4 / 2 = 2 wide.
  std::vector<uint8_t> pixels(4 * 4 * 2, 0xFF);
  const int bin = Sprite_Add_BIN(pixels.data(), 4, 2, 2, false, false, 0, 0);
  EXPECT_EQ(Sprite_Data(bin)->i_width, 2);
  const int count = Sprite_Number();
  // A width of 0 is refused, and the count checked next shows that no slot was used up by it.
  EXPECT_EQ(Sprite_Add_BIN(pixels.data(), 0, 2, 1, false, false, 0, 0), -1);
  EXPECT_EQ(Sprite_Number(), count);
}

TEST_F(SpriteLoadTest, DuplicatesAndAssignmentsOwnTheirFrames) {
  CSprite* source = Solid(3, 2, {0x0000FF, 0x00FF00});
  const int sourceIndex = source->i_index;
  const int copy = Sprite_Duplicate(sourceIndex);
  ASSERT_GE(copy, 0);
  CSprite* duplicate = Sprite_Data(copy);
  EXPECT_EQ(duplicate->i_index, copy);
  EXPECT_EQ(duplicate->i_numFrames, 2);
  // Distinct textures and distinct entries are what allow one of the two sprites to be deleted
  // without harming the other.
  EXPECT_NE(duplicate->i_textures[0], source->i_textures[0]);
  EXPECT_NE(duplicate->i_pageEntries[0], source->i_pageEntries[0]);
  EXPECT_EQ(Sprite_Duplicate(Sprite_Number()), -1);

  // Frames kept only in textures are read back for the duplicate.
  source->FreeBitmapData();
  const int readBack = Sprite_Duplicate(sourceIndex);
  ASSERT_EQ(Sprite_Data(readBack)->i_bitmaps.size(), 2u);
  // The CPU copies are gone by now, so this green can only have come from the source's texture.
  EXPECT_EQ(Sprite_Data(readBack)->i_bitmaps[1]->Pixel(2, 1), 0xFF00FF00u);

  ASSERT_TRUE(Sprite_Delete(copy));
  EXPECT_TRUE(Sprite_Assign(copy, readBack));  // onto the emptied slot
  EXPECT_EQ(Sprite_Data(copy)->i_numFrames, 2);
  EXPECT_EQ(Sprite_Data(copy)->i_index, copy);
  // One bad index is enough to refuse: here the source lies one past the last slot, in the next
  // line the destination lies before the first.
  EXPECT_FALSE(Sprite_Assign(copy, Sprite_Number()));
  EXPECT_FALSE(Sprite_Assign(-1, readBack));
}

TEST_F(SpriteLoadTest, FilesInTheSaveAreaLoadAndUndecodableOnesAddNothing) {
  LoadSaveFolders folders;
  folders.SetUp();
  const Bytes png = EncodeRGBAPNG(Strip(8, 4));
  LoadSaveFolders::Put(folders.Save() + "strip.png", std::string(png.begin(), png.end()));
  // The name and the first bytes look like a PNG but no picture follows, so the file is found and
  // the failure comes from decoding.
  LoadSaveFolders::Put(folders.Save() + "broken.png", "\x89PNG not really");

  const int added = Sprite_Add("strip.png", 2, false, false, false, false, 0, 0, false);
  ASSERT_GE(added, 0);
  // The 8-pixel strip is cut into two frames of 4.
  EXPECT_EQ(Sprite_Data(added)->i_width, 4);
  EXPECT_EQ(Sprite_Add("broken.png", 1, false, false, false, false, 0, 0, false), -1);
  EXPECT_TRUE(TakePosted().empty());

  // The alpha forms take files only, and a failure leaves the table as it was.
  const int count = Sprite_Number();
  const std::string url = DataURL(png);
  // This is the same image that loads from the file below, so the refusal is about the data URL
  // and not its content.
  EXPECT_EQ(Sprite_Add_Alpha(url.c_str(), 1, false, false, 0, 0), -1);
  EXPECT_EQ(Sprite_Add_Alpha("missing.png", 1, false, false, 0, 0), -1);
  EXPECT_EQ(Sprite_Add_Alpha("broken.png", 1, false, false, 0, 0), -1);
  EXPECT_EQ(Sprite_Number(), count);
  const int alpha = Sprite_Add_Alpha("strip.png", 2, false, false, 1, 2);
  // The slot equals the count taken before the three failures, so none of them left a slot behind.
  ASSERT_EQ(alpha, count);
  EXPECT_EQ(Sprite_Data(alpha)->i_numFrames, 2);
  EXPECT_EQ(Sprite_Data(alpha)->i_xorigin, 1);
  EXPECT_FALSE(Sprite_Replace_Alpha(alpha, url.c_str(), 1, false, false, 0, 0));
  EXPECT_FALSE(Sprite_Replace_Alpha(Sprite_Number(), "strip.png", 1, false, false, 0, 0));
  EXPECT_EQ(Sprite_Data(alpha)->i_numFrames, 2);  // a refused replace leaves the slot untouched
  // The same strip cut into four frames replaces the two-frame sprite in place; its slot and its
  // generated name stay the same.
  EXPECT_TRUE(Sprite_Replace_Alpha(alpha, "strip.png", 4, false, false, 0, 0));
  EXPECT_EQ(Sprite_Data(alpha)->i_numFrames, 4);
  EXPECT_EQ(Sprite_Find(("__newsprite" + std::to_string(alpha)).c_str()), alpha);
  folders.TearDown();
}

}  // namespace
