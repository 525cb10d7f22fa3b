// Sprites added asynchronously: strips read from the bundle or the save area
// or downloaded from a loopback server, decoded and trimmed on jobs, built by
// the load manager's pass and reported by the Image Loaded event; failures,
// cancellation by deletion, replacement and assignment.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Http/HttpLoadSave.h"
#include "Files/Run/JobManager.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteAdd.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/TextureLoad/SpriteAddAsync.h"
#include "Files/TextureLoad/TextureLoadManager.h"
#include "ImageEncoders.h"
#include "TextureBackEnd.h"
#include "WriteFileAt.h"
#include "common/TempFileAreas.h"
#include "tests/common/http/LoopbackHttpServer.h"
#include "tools/gamedata/SWFWriter.h"
#include "tools/gamedata/SkeletonWriter.h"

namespace {

// A device that keeps the sizes of pixels handed over with a texture.
class UploadingBackEnd : public TextureBackEnd {
 public:
  // Filled by the prefetch call alone, so an empty list after a load means its pixels were not
  // handed over in advance.
  std::vector<std::pair<int, int>> uploads;
  void PrefetchTextureWithData(Texture*, const void*, int w, int h) override { uploads.emplace_back(w, h); }
};

// One Image Loaded event, copied out of its map while the event is being delivered.
struct Loaded {
  std::string filename;
  int id, httpStatus, status;
};
// Global because Capture() is a plain function with no fixture to reach. Tests clear it before
// each load they want to judge alone.
std::vector<Loaded> s_loaded;

// Gives -99 when either the map or the key is missing. The placeholder test relies on this to
// recognise an event that came without a map.
double MapNumber(int map, const char* key) {
  const CDS_Map* found = GetDsMap(map);
  const QJRValue name(key);
  const MapStore* entry = found == nullptr ? nullptr : found->Find(&name);
  return entry == nullptr ? -99 : entry->m_value.val;
}

std::string MapText(int map, const char* key) {
  const CDS_Map* found = GetDsMap(map);
  const QJRValue name(key);
  const MapStore* entry = found == nullptr ? nullptr : found->Find(&name);
  return entry == nullptr ? "<none>" : RValue_StringText(&entry->m_value);
}

// Other event kinds pass through the same queue and are skipped. The values are read inside the
// callback, while g_HTTP_AsyncLoad names the map of the event being delivered.
void Capture(int subtype) {
  if (subtype != kImageLoadedEvent) return;
  s_loaded.push_back({MapText(g_HTTP_AsyncLoad, "filename"), int(MapNumber(g_HTTP_AsyncLoad, "id")),
                      int(MapNumber(g_HTTP_AsyncLoad, "http_status")),
                      int(MapNumber(g_HTTP_AsyncLoad, "status"))});
}

// A 96 x 32 strip of three 32 x 32 frames: only the middle one shows
// anything, in columns 40 to 47 and rows 8 to 15.
Image MiddleFrameStrip() {
  // The strip starts fully transparent, and the 8 x 8 block gets 0xC0 in all four channels, alpha
  // included. The middle frame begins at column 32, so within that frame the block covers columns
  // 8 to 15.
  Image image{96, 32, Bytes(96 * 32 * 4, 0)};
  for (int y = 8; y < 16; ++y)
    for (int x = 40; x < 48; ++x) std::memset(&image.rgba[(size_t(y) * 96 + size_t(x)) * 4], 0xC0, 4);
  return image;
}

class SpriteLoadRequestTest : public ::testing::Test {
 protected:
  // The back end goes in before the texture table is set up, and the job manager has its 4 workers
  // before g_pJobMan makes it visible. Both are fixture members reached through globals.
  void SetUp() override {
    Graphics_SetBackEnd(&backEnd);
    GR_Texture_Init();
    Sprite_Init();
    HttpRequests_Clear(true);
    TextureLoadManager_CreateInit();
    jobs.Init(4);
    g_pJobMan = &jobs;
    s_loaded.clear();
  }
  // Network and workers are stopped before the load manager is destroyed, and sprites are released
  // while the texture table and back end still exist. The globals naming fixture members are
  // cleared before those members go.
  void TearDown() override {
    LoadSave::HTTP_Shutdown();
    server.Stop();
    jobs.Terminate();
    g_pJobMan = nullptr;
    TextureLoadManager_Destroy();
    HttpRequests_Clear(true);
    FINALIZE_Sprite_Main();
    GR_Texture_End();
    Graphics_SetBackEnd(nullptr);
    DataStructures_Reset();
  }

  // Asynchronous phases and draw passes until `count` Image Loaded events
  // came and no sprite request is left.
  void RunUntilReported(size_t count) {
    // The first delivery hands on what finished since the last pass, Process() builds sprites from
    // it, and the second delivery brings the events that the pass raised. Both conditions are
    // needed: a load that fails at once has an event without a request, and an aborted one leaves
    // no event to count. With a sleep of 1 ms a pass, giving up takes at least 10 seconds.
    for (int pass = 0; pass < 10000; ++pass) {
      AsyncQueue_Deliver(Capture);
      g_pTexLoadMan->Process();
      AsyncQueue_Deliver(Capture);
      if (s_loaded.size() >= count && g_pTexLoadMan->SpriteRequestCount() == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // FAIL() returns from this function but not from the test that called it, so most callers
    // check the number of events again with an ASSERT before indexing s_loaded.
    FAIL() << "sprite loads never finished";
  }

  UploadingBackEnd backEnd;
  TempFileAreas areas{"spriteload"};
  JobManager jobs;
  loopback::HttpServer server;
};

// The ten numbers are position and size on the texture, offset inside the frame, cropped size, and
// the full frame size.
void ExpectEntry(const QJTPageEntry* entry, std::vector<int> expected) {
  ASSERT_NE(entry, nullptr);
  const std::vector<int> actual = {entry->x,       entry->y,       entry->w,         entry->h,
                                   entry->XOffset, entry->YOffset, entry->CropWidth, entry->CropHeight,
                                   entry->ow,      entry->oh};
  EXPECT_EQ(actual, expected);
}

TEST(SpriteFrameTrimTest, EachFrameKeepsOnlyItsVisiblePixels) {
  const Image strip = MiddleFrameStrip();
  SpriteFrameTrim trim;
  ASSERT_TRUE(SpriteFrameTrim_Compute(strip.rgba.data(), 96, 32, 3, trim));
  ExpectEntry(trim.entries[1], {40, 8, 8, 8, 8, 8, 8, 8, 32, 32});
  // Nothing visible: an empty rectangle at the frame's start, full size kept.
  ExpectEntry(trim.entries[0], {0, 0, 0, 0, 0, 0, 0, 0, 32, 32});
  // The third frame starts at column 64, twice the frame width of 32, and its empty rectangle
  // stays there.
  ExpectEntry(trim.entries[2], {64, 0, 0, 0, 0, 0, 0, 0, 32, 32});
  // The bounds are relative to a frame and include their last pixel: a block of 8 starting at 8
  // ends at 15.
  EXPECT_EQ(std::vector<float>({trim.left, trim.top, trim.right, trim.bottom}),
            std::vector<float>({8, 8, 15, 15}));
  // The caller frees the entries, and must do so before the same trim is computed again.
  SpriteFrameTrim_FreeEntries(trim.entries, 3);

  // 100 columns in 3 frames of 33: the last column belongs to none.
  Image odd{100, 2, Bytes(100 * 2 * 4, 0)};
  // Row 1 of a strip 100 wide starts at pixel 100, and + 3 picks the alpha byte. Alpha 1 already
  // counts as visible. Column 99 lies past the third frame, which covers columns 66 to 98, while
  // column 98 is that frame's last, at 98 - 66 = 32.
  odd.rgba[(100 + 99) * 4 + 3] = 1;
  odd.rgba[(100 + 98) * 4 + 3] = 1;
  ASSERT_TRUE(SpriteFrameTrim_Compute(odd.rgba.data(), 100, 2, 3, trim));
  ExpectEntry(trim.entries[2], {98, 1, 1, 1, 32, 1, 1, 1, 33, 2});
  EXPECT_EQ(std::vector<float>({trim.left, trim.top, trim.right, trim.bottom}),
            std::vector<float>({32, 1, 32, 1}));
  SpriteFrameTrim_FreeEntries(trim.entries, 3);

  struct Refused {
    const char* why;
    int width, height, frames;
  };
  // One opaque row of 40000 pixels is large enough for both cases. In the first, 4 columns over 5
  // frames gives a frame width of 0.
  const Bytes wide(size_t(40000) * 4, 0xFF);
  for (const Refused& c :
       {Refused{"frames under a pixel wide", 4, 1, 5}, Refused{"wider than an entry can say", 40000, 1, 2}}) {
    SCOPED_TRACE(c.why);
    EXPECT_FALSE(SpriteFrameTrim_Compute(wide.data(), c.width, c.height, c.frames, trim));
  }
}

TEST_F(SpriteLoadRequestTest, AStripIsDecodedOnAJobAndBuiltWithTrimmedFrames) {
  const Bytes png = EncodeRGBAPNG(MiddleFrameStrip());
  struct Case {
    const char* where;
    bool saveArea, prefetch;
  };
  // The two cases differ in both the area read and the prefetch flag, so one loop covers both file
  // sources and both upload paths.
  for (const Case& c : {Case{"bundle", false, false}, Case{"save area, prefetched", true, true}}) {
    SCOPED_TRACE(c.where);
    s_loaded.clear();
    backEnd.uploads.clear();
    WriteAt((c.saveArea ? areas.Save() : areas.Bundle()) / "strip.png", png);
    // The arguments after the name are the frame count, the x and y origin and the prefetch flag.
    // The origins differ so that a swap would show.
    const int index = Sprite_Add_Async("strip.png", 3, 1, 2, c.prefetch);
    ASSERT_GE(index, 0);
    // Named at once, empty until the pass builds it.
    EXPECT_EQ(Sprite_Find(("__newsprite" + std::to_string(index)).c_str()), index);
    EXPECT_EQ(Sprite_Data(index)->i_numFrames, 0);
    // A request number other than -1 means the slot still has a load pending; it returns to -1
    // once the load has been reported.
    EXPECT_NE(g_pTexLoadMan->GetSpriteLoadRequestInProgress(index), -1);
    RunUntilReported(1);
    ASSERT_EQ(s_loaded.size(), 1u);
    EXPECT_EQ(s_loaded[0].filename, "strip.png");
    EXPECT_EQ(s_loaded[0].id, index);
    // No server is involved in a file load, so the HTTP status stays 0.
    EXPECT_EQ(s_loaded[0].httpStatus, 0);
    EXPECT_EQ(s_loaded[0].status, 0);
    EXPECT_EQ(g_pTexLoadMan->GetSpriteLoadRequestInProgress(index), -1);

    const CSprite* sprite = Sprite_Data(index);
    EXPECT_EQ(sprite->i_numFrames, 3);
    EXPECT_EQ(sprite->i_width, 32);
    EXPECT_EQ(sprite->i_height, 32);
    EXPECT_EQ(sprite->i_xorigin, 1);
    EXPECT_EQ(sprite->i_yorigin, 2);
    EXPECT_EQ(sprite->i_index, index);
    EXPECT_EQ(sprite->i_collisionKind, COLLISION_KIND_BOX);
    // The whole 96 x 32 strip becomes a single texture, and the three frames are page entries cut
    // from it, all naming that texture.
    ASSERT_EQ(sprite->i_textures.size(), 1u);
    ASSERT_EQ(sprite->i_numLocalPageEntries, 3);
    ExpectEntry(sprite->i_pageEntries[1], {40, 8, 8, 8, 8, 8, 8, 8, 32, 32});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sprite->i_pageEntries[i]->tp, sprite->i_textures[0]);
    EXPECT_EQ(GR_Texture_Get_NoLoad(sprite->i_textures[0])->width, 96);
    // The bounding box comes from the trimmed pixels, not from the 32 x 32 frame.
    EXPECT_EQ(sprite->i_bbox.left, 8);
    EXPECT_EQ(sprite->i_bbox.bottom, 15);
    using Sizes = std::vector<std::pair<int, int>>;
    // Prefetching hands over the strip once as a whole rather than once per frame.
    const Sizes uploaded = c.prefetch ? Sizes{{96, 32}} : Sizes{};
    EXPECT_EQ(backEnd.uploads, uploaded);
    // The bundle copy must be gone before the second case, or it could serve the load that is
    // meant to come from the save area.
    std::filesystem::remove((c.saveArea ? areas.Save() : areas.Bundle()) / "strip.png");
  }
}

TEST_F(SpriteLoadRequestTest, FailedLoadsReportWhyAndMissingFilesAddNothing) {
  WriteAt(areas.Bundle() / "strip.png", EncodeRGBAPNG(MiddleFrameStrip()));
  WriteAt(areas.Bundle() / "text.png", Bytes{'h', 'e', 'l', 'l', 'o'});
  // This file starts with the PNG signature and then breaks off, so it is recognised as a PNG but
  // cannot be decoded.
  WriteAt(areas.Bundle() / "broken.png", Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0});
  WriteAt(areas.Bundle() / "movie.qjs", Bytes{'F', 'W', 'S'});
  struct Case {
    const char* name;
    int frames;
    bool added;  // a slot answers, the event carries its index
    int status;
  };
  // Files that are missing or fail as an SWF block are turned down before a slot is made. Images
  // are decoded later, so their slot exists already and stays empty when decoding fails. Cutting
  // 96 columns into 97 frames leaves a frame width of 0, which fails the same way as a bad image.
  for (const Case& c :
       {Case{"missing.png", 1, false, -3}, Case{"movie.qjs", 1, false, -4}, Case{"text.png", 1, true, -5},
        Case{"broken.png", 1, true, -5}, Case{"strip.png", 97, true, -5}}) {
    SCOPED_TRACE(c.name);
    s_loaded.clear();
    const int before = Sprite_Number();
    const int index = Sprite_Add_Async(c.name, c.frames, 0, 0, false);
    // A new sprite takes the index equal to the count before it, so `before` is the slot expected.
    EXPECT_EQ(index, c.added ? before : -1);
    RunUntilReported(1);
    ASSERT_EQ(s_loaded.size(), 1u);
    EXPECT_EQ(s_loaded[0].id, c.added ? before : -1);
    EXPECT_EQ(s_loaded[0].status, c.status);
    // The slot of a failed decode is not taken back: the table keeps its new entry with 0 frames.
    EXPECT_EQ(Sprite_Number(), c.added ? before + 1 : before);
    if (c.added) {
      EXPECT_EQ(Sprite_Data(index)->i_numFrames, 0);
    }
  }

  // A count of 0 or below cuts the strip into one frame.
  for (int frames : {0, -3}) {
    s_loaded.clear();
    const int index = Sprite_Add_Async("strip.png", frames, 0, 0, false);
    RunUntilReported(1);
    EXPECT_EQ(Sprite_Data(index)->i_numFrames, 1);
    EXPECT_EQ(Sprite_Data(index)->i_width, 96);
  }
}

// A ".qjs" file is an SWF block: it loads at once, in any letter case, and
// its slot answers with the SWF sprite.
TEST_F(SpriteLoadRequestTest, QJSFilesLoadAtOnceAsSWFSprites) {
  gamedata::SWFSpec spec;
  spec.items.resize(1);
  spec.items[0].kind = 2;  // a bitmap item packed on a page: no texture made
  spec.items[0].bitmap.tpageIndex = 0;
  // A pixel is 20 twips, so 200 gives the width of 10 checked below.
  spec.bounds[1] = spec.bounds[3] = 200;  // twips
  spec.frames.resize(3);
  const std::vector<uint8_t> block = gamedata::WriteSWFBlock(spec);
  WriteAt(areas.Bundle() / "movie.QJS", Bytes(block.begin(), block.end()));
  s_loaded.clear();
  const int before = Sprite_Number();
  // The frame count passed is 1, yet the sprite ends with the block's 3 frames; the origin does
  // come from the arguments. The sprite is checked without running a pass, since it must be
  // complete when the call returns.
  const int index = Sprite_Add_Async("movie.QJS", 1, 3, 4, false);
  ASSERT_EQ(index, before);
  const CSprite* sprite = Sprite_Data(index);
  EXPECT_EQ(sprite->i_kind, SPRITE_KIND_SWF);
  EXPECT_EQ(sprite->i_numFrames, 3);
  EXPECT_EQ(sprite->i_width, 10);
  EXPECT_EQ(sprite->i_xorigin, 3);
  EXPECT_EQ(Sprite_Find(sprite->i_name), index);
}

TEST_F(SpriteLoadRequestTest, SkeletonPairsLoadThroughTheRequestAndReportWhyNot) {
  // The region is 40 x 20, the same size as the page image written below and the sprite size
  // expected at the end.
  const gamedata::SkeletonFileSpec files = gamedata::OneRegionSkeleton("hero", 40, 20);
  const std::string json = gamedata::SkeletonJsonText(files), atlas = gamedata::SkeletonAtlasText(files);
  WriteAt(areas.Bundle() / "dir/hero.json", Bytes(json.begin(), json.end()));
  WriteAt(areas.Bundle() / "dir/hero.atlas", Bytes(atlas.begin(), atlas.end()));
  WriteAt(areas.Bundle() / "dir/hero.png", EncodeRGBAPNG(Image{40, 20, Bytes(40 * 20 * 4, 0xFF)}));
  // The texts may come from the save area as well.
  WriteAt(areas.Save() / "dir/saved.json", Bytes(json.begin(), json.end()));
  WriteAt(areas.Save() / "dir/saved.atlas", Bytes(atlas.begin(), atlas.end()));
  // One pair lacks its atlas and the other has an atlas but a JSON text that breaks off, so each
  // failure has one cause.
  WriteAt(areas.Bundle() / "dir/lost.json", Bytes(json.begin(), json.end()));  // no atlas
  WriteAt(areas.Bundle() / "dir/broken.json", Bytes{'{', '"'});
  WriteAt(areas.Bundle() / "dir/broken.atlas", Bytes(atlas.begin(), atlas.end()));
  struct Case {
    const char* name;
    int status;
    bool texture;
  };
  for (const Case& c : {Case{"dir/hero.json", 0, true}, Case{"dir/saved.json", 0, true},
                        Case{"dir/lost.json", -4, false}, Case{"dir/broken.json", -4, false}}) {
    SCOPED_TRACE(c.name);
    s_loaded.clear();
    const int index = Sprite_Add_Async(c.name, 1, 0, 0, false);
    // Even a pair that cannot load gets a slot, unlike a bad ".qjs" file, and the event reports -4
    // with that slot's index.
    ASSERT_GE(index, 0);
    RunUntilReported(1);
    ASSERT_EQ(s_loaded.size(), 1u);
    EXPECT_EQ(s_loaded[0].id, index);
    EXPECT_EQ(s_loaded[0].status, c.status);
    const CSprite* sprite = Sprite_Data(index);
    if (c.status != 0) {
      EXPECT_EQ(sprite->i_skeleton, nullptr);
      continue;
    }
    EXPECT_EQ(sprite->i_kind, SPRITE_KIND_SKELETON);
    // The count is a fixed constant for skeletons, not the 1 passed in.
    EXPECT_EQ(sprite->i_numFrames, kSkeletonFrameCount);
    EXPECT_EQ(sprite->i_width, 40);
    EXPECT_EQ(sprite->i_height, 20);
    EXPECT_EQ(sprite->i_index, index);
    ASSERT_NE(sprite->i_skeleton, nullptr);
    // The page image was read from the bundle beside the atlas.
    const int texture = sprite->i_skeleton->GetAtlasTextureID(0);
    // The page image exists in the bundle alone, so the save area case shows that an atlas found
    // there can still use it.
    ASSERT_GE(texture, 0);
    EXPECT_EQ(GR_Texture_Get_NoLoad(texture)->width, 40);
  }
}

TEST_F(SpriteLoadRequestTest, ASlotDeletedReplacedOrAssignedMeanwhileKeepsWhatItHoldsNow) {
  WriteAt(areas.Bundle() / "strip.png", EncodeRGBAPNG(MiddleFrameStrip()));
  // A finished sprite with 2 frames serves as the source for assigning and merging. The pending
  // loads ask for 3 and the replacement for 4, so the count shows whose content a slot holds.
  const int other = Sprite_Add_Async("strip.png", 2, 0, 0, false);
  RunUntilReported(1);
  ASSERT_EQ(Sprite_Data(other)->i_numFrames, 2);

  // Each change is made to a slot whose load is still pending.
  const std::vector<std::pair<const char*, std::function<void(int)>>> meanwhile = {
      {"deleted", [](int index) { EXPECT_TRUE(Sprite_Delete(index)); }},
      {"assigned", [other](int index) { EXPECT_TRUE(Sprite_Assign(index, other)); }},
      {"merged", [other](int index) { EXPECT_TRUE(Sprite_Merge(index, other)); }},
      {"replaced",
       [](int index) {
         EXPECT_TRUE(Sprite_Replace(index, "strip.png", 4, false, false, false, false, 0, 0));
       }},
  };
  for (const auto& [what, change] : meanwhile) {
    SCOPED_TRACE(what);
    s_loaded.clear();
    const int index = Sprite_Add_Async("strip.png", 3, 0, 0, false);
    change(index);  // the decode may or may not have finished: either way it is dropped
    // What the change left (a merge reads nothing back from this back end's
    // textures, so its count is its own): the load's event keeps it.
    const int framesNow = Sprite_Data(index) != nullptr ? Sprite_Data(index)->i_numFrames : -1;
    RunUntilReported(1);
    ASSERT_EQ(s_loaded.size(), 1u);
    // The load still reports once, with status -2 and the index it was given, even when that slot
    // has been deleted.
    EXPECT_EQ(s_loaded[0].status, -2);
    EXPECT_EQ(s_loaded[0].id, index);
    const CSprite* sprite = Sprite_Data(index);
    if (std::string(what) == "deleted") {
      EXPECT_EQ(sprite, nullptr);
    } else {
      ASSERT_NE(sprite, nullptr);
      const std::string kind = what;
      // Replacing leaves 4 frames and assigning leaves the 2 of the source. After a merge, the
      // count noted right after the change must not have moved.
      EXPECT_EQ(sprite->i_numFrames, kind == "replaced" ? 4 : kind == "merged" ? framesNow : 2);
    }
  }

  // An aborted load ends without an event and leaves the slot empty.
  s_loaded.clear();
  const int aborted = Sprite_Add_Async("strip.png", 3, 0, 0, false);
  // Aborting directly differs from deleting or replacing the sprite, which still produce a -2
  // event.
  g_pTexLoadMan->AbortSpriteLoadRequests(aborted);
  // With a count of 0 the wait ends as soon as no request is left, after a delivery that would
  // have caught a stray event.
  RunUntilReported(0);
  EXPECT_TRUE(s_loaded.empty());
  EXPECT_EQ(Sprite_Data(aborted)->i_numFrames, 0);
}

TEST_F(SpriteLoadRequestTest, ManyAddsDecodeSideBySideWhileSlotsAreDeletedAndPassesRun) {
  WriteAt(areas.Bundle() / "strip.png", EncodeRGBAPNG(MiddleFrameStrip()));
  std::vector<int> indices;
  // Prefetch alternates, every third sprite is deleted and every fourth turn runs a pass, so the
  // combinations keep shifting over the 60 loads.
  for (int i = 0; i < 60; ++i) {
    indices.push_back(Sprite_Add_Async("strip.png", 3, 0, 0, i % 2 == 0));
    // The deletion has to come before the pass in the same turn. Sprites are built in a pass, so a
    // deleted slot is certain to report -2 rather than sometimes finishing first.
    if (i % 3 == 0) Sprite_Delete(indices.back());
    if (i % 4 == 0) g_pTexLoadMan->Process();  // passes between adds, decodes still running
  }
  RunUntilReported(indices.size());
  ASSERT_EQ(s_loaded.size(), indices.size());
  for (const Loaded& loaded : s_loaded) {
    // Recovers the loop counter from the index, as events may arrive in another order than the
    // adds. This works because indices run on without gaps, deleted slots not being handed out
    // again.
    const bool deleted = (loaded.id - indices[0]) % 3 == 0;
    EXPECT_EQ(loaded.status, deleted ? -2 : 0) << loaded.id;
    // -1 stands for a slot that no longer exists, which keeps it apart from an existing sprite
    // with 0 frames.
    EXPECT_EQ(Sprite_Data(loaded.id) != nullptr ? Sprite_Data(loaded.id)->i_numFrames : -1, deleted ? -1 : 3);
  }
}

TEST_F(SpriteLoadRequestTest, DownloadsFillTheirSlotsAndReportTheHttpStatus) {
  const Bytes png = EncodeRGBAPNG(MiddleFrameStrip());
  server.Route("/strip.png", loopback::Reply{200, {}, std::string(png.begin(), png.end())});
  // The server answers 200 with a body that is no image, so the download succeeds and the decode
  // fails. "/missing.png" has no route and gives 404.
  server.Route("/text.png", loopback::Reply{200, {}, "not an image"});

  struct Case {
    const char* path;
    bool async;
    int status, httpStatus, frames;
  };
  // The two calls differ for a body that cannot be decoded: the asynchronous add reports -5, while
  // Sprite_Add() reports the download's own status of 0. In both the slot stays empty.
  for (const Case& c : {Case{"/strip.png", true, 0, 200, 3}, Case{"/missing.png", true, -4, 404, 0},
                        Case{"/text.png", true, -5, 200, 0}, Case{"/strip.png", false, 0, 200, 3},
                        Case{"/text.png", false, 0, 200, 0}}) {
    SCOPED_TRACE(std::string(c.path) + (c.async ? " async" : ""));
    s_loaded.clear();
    const std::string url = server.Url(c.path);
    const int index = c.async ? Sprite_Add_Async(url.c_str(), 3, 0, 0, false)
                              : Sprite_Add(url.c_str(), 3, false, false, false, false, 0, 0, false);
    ASSERT_GE(index, 0);
    EXPECT_EQ(Sprite_Find(("__newsprite" + std::to_string(index)).c_str()), index);
    RunUntilReported(1);
    ASSERT_EQ(s_loaded.size(), 1u);
    EXPECT_EQ(s_loaded[0].filename, url);
    EXPECT_EQ(s_loaded[0].id, index);
    EXPECT_EQ(s_loaded[0].status, c.status);
    EXPECT_EQ(s_loaded[0].httpStatus, c.httpStatus);
    EXPECT_EQ(Sprite_Data(index)->i_numFrames, c.frames);
  }

  // With the placeholder asked for, a failed download gets the placeholder
  // image (the surface layer draws it; a stand-in here) and an event without
  // a map; a good one loads as before.
  static std::vector<int> s_placeholders;
  // A static list outlives the test body, so it may hold slots from an earlier run when tests are
  // repeated in one process.
  s_placeholders.clear();
  // The lambda captures nothing and reaches the list because it is static. It fills the slot with
  // a 2 x 2 white image of one frame, 4 pixels of 4 bytes, and answers with the slot.
  Sprite_SetPlaceholderMaker([](int slot) {
    s_placeholders.push_back(slot);
    std::vector<uint8_t> white(4 * 4, 0xFF);
    Sprite_Data(slot)->LoadFromData(white.data(), 2, 2, 1, false, false, false, 0, 0, true);
    return slot;
  });
  for (const bool found : {false, true}) {
    SCOPED_TRACE(found ? "found" : "missing");
    s_loaded.clear();
    const std::string url = server.Url(found ? "/strip.png" : "/missing.png");
    const int slot = Sprite_Add(url.c_str(), 3, false, false, false, false, 0, 0, true);
    RunUntilReported(1);
    ASSERT_EQ(s_loaded.size(), 1u);
    // -99 is what MapNumber() gives without a map, so it marks the event of the failed download.
    EXPECT_EQ(s_loaded[0].id, found ? slot : -99);
    // One frame means the placeholder filled the slot, three mean the downloaded strip did.
    EXPECT_EQ(Sprite_Data(slot)->i_numFrames, found ? 3 : 1);
    EXPECT_EQ(s_placeholders, found ? std::vector<int>{} : std::vector<int>{slot});
    s_placeholders.clear();
  }
  // The maker is kept outside the fixture, so it is removed here; with none set, asking for a
  // placeholder gives -1.
  Sprite_SetPlaceholderMaker(nullptr);
  EXPECT_EQ(Sprite_CreatePlaceholder(0), -1);

  // A download for a slot assigned or merged into meanwhile leaves what the
  // slot holds by then alone.
  s_loaded.clear();
  // The source has 2 frames and the downloads ask for 3, so a download that overwrote the slot
  // would show in the count.
  const int source = Sprite_Add(server.Url("/strip.png").c_str(), 2, false, false, false, false, 0, 0, false);
  RunUntilReported(1);
  for (const bool merge : {false, true}) {
    SCOPED_TRACE(merge ? "merged" : "assigned");
    s_loaded.clear();
    const int index =
        Sprite_Add(server.Url("/strip.png").c_str(), 3, false, false, false, false, 0, 0, false);
    // The change is made before RunUntilReported() delivers anything, so the slot already has its
    // new content when the download is handled.
    ASSERT_TRUE(merge ? Sprite_Merge(index, source) : Sprite_Assign(index, source));
    RunUntilReported(1);
    // The event tells how the download went, not whether its image was used, so it is 0 here where
    // a dropped asynchronous add reports -2.
    EXPECT_EQ(s_loaded[0].status, 0);
    EXPECT_EQ(Sprite_Data(index)->i_numFrames, 2);
  }
}

}  // namespace
