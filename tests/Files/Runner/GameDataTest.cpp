/*
 * Builds game files in memory and checks what GetResolution, the first pass, and LoadGameData, the
 * second, make of them: how the chunks are walked and dispatched by tag, which faults fail a load,
 * and what the loaded chunks leave in process-wide tables. The debug information file and the
 * resource counters are checked in the same way. Loaders, hooks and tables outlive a test, so the
 * fixture resets the runner's state on both sides and tests that replace a hook or loader put it
 * back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Font/FontTable.h"
#include "Files/Function/DataStructures/MotionGridConversion.h"
#include "Files/Function/Misc/ResourceCounts.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/Motion/MotionGrid.h"
#include "Files/Path/Path.h"
#include "Files/Path/PathMain.h"
#include "Files/Runner/DebugInfo.h"
#include "Files/Runner/ResourceCounters.h"
#include "Files/Runner/SmallChunks.h"
#include "Files/Runner/StartupModules.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Step/StepHooks.h"
#include "Files/Surface/Surface.h"
#include "Files/Vertex/BufferVertex.h"
#include "RunnerTestSupport.h"
#include "tests/common/RecordingConsole.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/PathWriter.h"

namespace {

using runner_test::ConsoleCapture;
using runner_test::Image;

class GameDataTest : public ::testing::Test {
 protected:
  void SetUp() override { runner_test::ResetAll(); }
  void TearDown() override { runner_test::ResetAll(); }
};

// The 8 bytes are the file's own tag and length. A file with nothing after them is valid and
// loads, while no file at all is refused.
TEST_F(GameDataTest, EightByteFileHasNoChunks) {
  gamedata::GameDataWriter w;
  Image image(w.Finish());
  ASSERT_EQ(image.size(), 8u);
  ConsoleCapture console;
  EXPECT_TRUE(GetResolution(image.data(), image.size()));
  EXPECT_TRUE(LoadGameData(image.data(), image.size()));
  EXPECT_FALSE(console.Has("Process Chunk"));
  EXPECT_FALSE(LoadGameData(nullptr, 0));
}

TEST_F(GameDataTest, LoadingEmptiesTheCameraManagerAndMakesTheDefaultCamera) {
  // Cameras of an earlier load.
  g_CM.CreateCamera();
  g_CM.CreateCamera();
  gamedata::GameDataWriter w;
  Image image(w.Finish());
  EXPECT_TRUE(LoadGameData(image.data(), image.size()));
  EXPECT_EQ(g_DefaultCameraID, 0);
  EXPECT_NE(g_CM.GetCamera(0), nullptr);
  // A second camera here would be one that survived from before the load.
  EXPECT_EQ(g_CM.GetCamera(1), nullptr);
  CameraManager_Reset();
}

TEST_F(GameDataTest, SecondPassAnnouncesEveryChunkAndDispatchesByTag) {
  gamedata::GameDataWriter w;
  gamedata::HeaderSpec spec;
  gamedata::WriteHeader(w, spec);
  w.AddChunk("DAFL");
  w.AddChunk("NINE").U32(0);
  w.AddChunk("GLOB").U32(2).U32(7).U32(9);
  w.AddChunk("FEAT").U32(2).OffsetToString("Alpha").NullOffset();
  w.PlaceStringTable();
  Image image(w.Finish());

  ConsoleCapture console;
  // The global script list names code entries this file has no code for:
  // read it as bytecode would, where nothing binds them at load.
  g_fQJC = false;
  ASSERT_TRUE(GetResolution(image.data(), image.size()));
  // The result is kept so that g_fQJC is restored before the assertion, which leaves the test when
  // it fails.
  const bool loaded = LoadGameData(image.data(), image.size());
  g_fQJC = true;
  ASSERT_TRUE(loaded);
  const std::string& out = console.Text();
  size_t gen8 = out.find("Process Chunk: GEN8   132  (0.00MB)\n");
  size_t dafl = out.find("Process Chunk: DAFL   0  (0.00MB)\n");
  size_t nine = out.find("Process Chunk: NINE   4  (0.00MB)\nNine-slice resource type not handled yet\n");
  size_t glob = out.find("Process Chunk: GLOB   12  (0.00MB)\n");
  size_t feat = out.find("Process Chunk: FEAT   12  (0.00MB)\n");
  size_t strg = out.find("Process Chunk: STRG   ");
  // A chunk that was not announced has the position npos, the largest value, so it fails the
  // comparison with the chunk after it. Only the last position needs its own check, since any
  // found position is below npos.
  ASSERT_NE(gen8, std::string::npos) << out;
  EXPECT_LT(gen8, dafl);
  EXPECT_LT(dafl, nine);
  EXPECT_LT(nine, glob);
  EXPECT_LT(glob, feat);
  EXPECT_LT(feat, strg);
  EXPECT_NE(strg, std::string::npos);
  EXPECT_EQ(g_numGlobalScripts, 2);
  EXPECT_EQ(ReadU32LE(g_pGlobalScripts + 4), 9u);
  EXPECT_TRUE(IsFeatureEnabled("Alpha"));
  EXPECT_FALSE(IsFeatureEnabled("Beta"));
  EXPECT_EQ(g_ppQJStringCount, 2);  // "Game" and "Alpha"
}

TEST_F(GameDataTest, UnknownChunksFailTheLoadAfterEveryChunkIsRead) {
  gamedata::GameDataWriter w;
  w.AddChunk("ZZZZ").U32(1);
  w.AddChunk("GEN7").Zeros(128);  // a header of the first pass only
  w.AddChunk("KZEN").U32(1).U32(3);
  Image image(w.Finish());
  ConsoleCapture console;
  EXPECT_FALSE(LoadGameData(image.data(), image.size()));
  // The number after the colon is the tag read as a little-endian word: "ZZZZ" is 0x5A5A5A5A, or
  // 1515870810. The game end script count below shows that the chunk after the unknown ones was
  // still read.
  EXPECT_TRUE(console.Has("unknown Chunk ZZZZ:1515870810\n"));
  EXPECT_TRUE(console.Has("unknown Chunk GEN7:927876423\n"));
  EXPECT_EQ(g_numGameEndScripts, 1);
}

TEST_F(GameDataTest, RegisteredLoadersReplaceTheUnknownBehaviour) {
  static int calls;
  // Set here because the static is initialised only once per process; a repeated run must start
  // from 0 too.
  calls = 0;
  RegisterChunkLoader(ChunkTag("ZZZZ"), [](uint8_t* chunk, uint32_t length, uint8_t* base) {
    ++calls;
    // The loader gets the chunk's data, not its header: 8 bytes of file header and 8 of chunk
    // header put it 16 bytes after the base.
    const bool seen = length == 4 && ReadU32LE(chunk) == 5 && chunk - base == 16;
    return seen ? ChunkResult::Loaded : ChunkResult::Malformed;
  });
  gamedata::GameDataWriter w;
  w.AddChunk("ZZZZ").U32(5);
  Image image(w.Finish());
  ConsoleCapture console;
  EXPECT_TRUE(LoadGameData(image.data(), image.size()));
  EXPECT_EQ(calls, 1);
  // A null loader takes the registration back, so the same file fails again as unknown.
  RegisterChunkLoader(ChunkTag("ZZZZ"), nullptr);
  EXPECT_FALSE(LoadGameData(image.data(), image.size()));
}

TEST_F(GameDataTest, ARefusedChunkLetsTheLoadGoOnAndAMalformedOneFailsIt) {
  static ChunkResult answer;
  static int later;
  RegisterChunkLoader(ChunkTag("ZZZZ"), [](uint8_t*, uint32_t, uint8_t*) { return answer; });
  RegisterChunkLoader(ChunkTag("YYYY"), [](uint8_t*, uint32_t, uint8_t*) {
    ++later;
    return ChunkResult::Loaded;
  });
  gamedata::GameDataWriter w;
  w.AddChunk("ZZZZ").U32(5);
  w.AddChunk("YYYY").U32(6);
  Image image(w.Finish());
  // Refused counts as a successful load and prints no failure message; only Malformed fails the
  // load, and it is reported by tag.
  const struct {
    ChunkResult answer;
    bool loads;
  } cases[] = {{ChunkResult::Loaded, true}, {ChunkResult::Refused, true}, {ChunkResult::Malformed, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.answer));
    answer = c.answer;
    later = 0;
    ConsoleCapture console;
    EXPECT_EQ(LoadGameData(image.data(), image.size()), c.loads);
    EXPECT_EQ(console.Has("Chunk ZZZZ could not be loaded\n"), !c.loads);
    EXPECT_EQ(later, 1);  // the chunks after it are read either way
  }
  RegisterChunkLoader(ChunkTag("ZZZZ"), nullptr);
  RegisterChunkLoader(ChunkTag("YYYY"), nullptr);
}

TEST_F(GameDataTest, ContainerFaultsAreRefusedWithoutReadingPastTheFile) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  auto build = [](auto edit) {
    gamedata::GameDataWriter w;
    edit(w);
    return w.Finish();
  };
  // The data of the first case starts at offset 16, and 16 + 0xFFFFFFF0 is 0 in 32 bits, so a
  // bounds check on a 32-bit sum would let it through. The file is 8 + 8 + 4 = 20 bytes long.
  std::vector<Case> cases = {
      {"length past the end",
       build([](gamedata::GameDataWriter& w) { w.AddChunk("DAFL").U32(1).OverrideLength(0xFFFFFFF0); }),
       "Chunk DAFL at offset 8: length 4294967280 runs past the end of the file (20 bytes)\n"},
      {"misaligned next chunk", build([](gamedata::GameDataWriter& w) {
         // One byte without padding puts the next chunk header at offset 17, which is not a
         // multiple of four.
         w.AddChunk("DAFL").U8(1).LeaveUnpadded();
         w.AddChunk("HELP");
       }),
       "Assertion failed: (offset&0x3) == 0"},
  };
  std::vector<uint8_t> truncated = build([](gamedata::GameDataWriter& w) { w.AddChunk("DAFL").U32(1); });
  // A header needs 8 bytes; from offset 20 it would end at 28, but the file ends at 24.
  truncated.resize(truncated.size() + 4);  // half a chunk header at the end
  cases.push_back({"half a chunk header", truncated,
                   "Chunk header at offset 20 runs past the end of the file (24 bytes)\n"});

  for (Case& c : cases) {
    // An exact-size heap copy, so that a read past the end is caught by the sanitizers.
    std::vector<uint8_t> exact(c.bytes);
    ConsoleCapture console;
    EXPECT_FALSE(GetResolution(exact.data(), uint32_t(exact.size()))) << c.what;
    EXPECT_FALSE(LoadGameData(exact.data(), uint32_t(exact.size()))) << c.what;
    EXPECT_TRUE(console.Has(c.message)) << c.what << "\n" << console.Text();
  }
}

TEST_F(GameDataTest, ListsThatRunPastTheirChunkAreRefused) {
  for (const char* tag : {"GLOB", "KZEN", "FEAT", "TXTR"}) {
    gamedata::GameDataWriter w;
    // The count promises 1000 entries, but the chunk has room for one word after it.
    w.AddChunk(ReadU32LE(reinterpret_cast<const uint8_t*>(tag))).U32(1000).U32(0);
    Image image(w.Finish());
    ConsoleCapture console;
    EXPECT_FALSE(LoadGameData(image.data(), image.size())) << tag;
    EXPECT_TRUE(console.Has(std::string("Chunk ") + tag + " could not be loaded\n")) << tag;
  }
  gamedata::GameDataWriter w;
  // This list fits its chunk, so the fault is found only when the entry's offset is followed.
  w.AddChunk("FEAT").U32(1).U32(0x7FFFFFFF);
  Image image(w.Finish());
  ConsoleCapture console;
  EXPECT_FALSE(LoadGameData(image.data(), image.size()));
  EXPECT_TRUE(console.Has("Feature flag 0 lies outside the game file\n"));
}

TEST_F(GameDataTest, TexturesRemapThePageEntries) {
  static const uint8_t* seen[2];
  // Stands in for texture creation and gives ids from 100 up, which cannot be mistaken for the
  // page numbers 0, 1 and 5 in the file. A length other than 3 gives -1, so a misread record shows
  // as well.
  g_pTextureCreate = [](const uint8_t* data, uint32_t length, bool, bool flag) {
    static int next = 0;
    seen[next % 2] = data;
    return length == 3 ? 100 + (flag ? 10 : 0) + next++ % 2 : -1;
  };
  gamedata::GameDataWriter w;
  // Chunks lie in the file in the order they are added, but their contents can be filled in any
  // order: the offsets in the first two wait for labels taken in the third.
  gamedata::ChunkBuilder& tpag = w.AddChunk("TPAG");
  gamedata::ChunkBuilder& txtr = w.AddChunk("TXTR");
  gamedata::ChunkBuilder& pages = w.AddChunk("DAFL");  // holds the entries
  gamedata::Label entries[3];
  const int16_t pageOf[3] = {1, 0, 5};
  for (int i = 0; i < 3; ++i) {
    entries[i] = pages.Here();
    pages.Zeros(20).U16(uint16_t(pageOf[i])).U16(0);
  }
  tpag.U32(3).OffsetTo(entries[0]).OffsetTo(entries[1]).OffsetTo(entries[2]);
  gamedata::Label image = pages.Here();
  pages.U8(1).U8(2).U8(3).Align4();
  gamedata::Label records[2];
  for (int i = 0; i < 2; ++i) {
    records[i] = pages.Here();
    pages.U32(i).U32(0).U32(3).U32(16).U32(16).U32(0).OffsetTo(image);
  }
  txtr.U32(2).OffsetTo(records[0]).OffsetTo(records[1]);
  Image file(w.Finish());
  ConsoleCapture console;
  ASSERT_TRUE(LoadGameData(file.data(), file.size())) << console.Text();
  ASSERT_EQ(g_QJTextures.size(), 2u);
  // The terms are the file header, then header and data of "TPAG" (four words) and of "TXTR"
  // (three words), then the third chunk's header: 60 bytes. Each entry takes 24 bytes, with its
  // page number at bytes 20 and 21.
  uint8_t* entry0 = file.data() + 8 + 8 + 16 + 8 + 12 + 8;  // first entry of the "DAFL" chunk
  auto pageField = [&](int i) { return int(entry0[24 * i + 20] | entry0[24 * i + 21] << 8); };
  // The page number was an index into the texture list and is replaced by that texture's id: entry
  // 0 held 1, entry 1 held 0.
  EXPECT_EQ(pageField(0), g_QJTextures[1]);
  EXPECT_EQ(pageField(1), g_QJTextures[0]);
  EXPECT_EQ(pageField(2), 5);  // out of range: left as it was
  EXPECT_TRUE(console.Has("what!!!!\n"));
  EXPECT_EQ(seen[0][0], 1);
  g_pTextureCreate = GR_Texture_Create;
}

TEST_F(GameDataTest, DebugInformationFileIsCheckedAndLookedUp) {
  gamedata::GameDataWriter w;
  gamedata::ChunkBuilder& dbgi = w.AddChunk("DBGI");
  gamedata::ChunkBuilder& recs = w.AddChunk("INST");
  recs.U32(0);
  gamedata::Label record = recs.Here();
  recs.U32(0xCAFE);
  // Code 0 -> record 1, code 1 -> record 0 (offset 0: none), code 2 -> record 7.
  dbgi.U32(3).U32(1).U32(0).U32(7).U32(2).NullOffset().OffsetTo(record);
  std::vector<uint8_t> bytes = w.Finish();

  auto load = [](const std::vector<uint8_t>& b) {
    // The file is copied into a block of the runner's allocator, which this test does not free
    // after the call. The vector's own memory could not be handed over, as the vector frees it
    // itself.
    auto* copy = static_cast<uint8_t*>(QJ_MEM_ALLOC(b.size()));
    std::memcpy(copy, b.data(), b.size());
    LoadDebugInfo(copy, uint32_t(b.size()));
  };
  ConsoleCapture console;
  load(bytes);
  // Seven words: the count 3 with its three record numbers, then the count 2 with its two offsets.
  EXPECT_TRUE(console.Has("Process Chunk: DBGI   28\n"));
  ASSERT_NE(GetDebugInfo(0), nullptr);
  EXPECT_EQ(ReadU32LE(GetDebugInfo(0)), 0xCAFEu);
  EXPECT_EQ(GetDebugInfo(1), nullptr);
  EXPECT_EQ(GetDebugInfo(2), nullptr);
  EXPECT_EQ(GetDebugInfo(3), nullptr);
  EXPECT_EQ(GetDebugInfo(-1), nullptr);

  bytes.push_back(0);  // the size no longer matches the length word
  // A refused file also drops the information of the one loaded before, so code 0 no longer finds
  // its record.
  load(bytes);
  EXPECT_EQ(GetDebugInfo(0), nullptr);
}

}  // namespace

namespace {

TEST_F(GameDataTest, PathsLoadAndMotionIsWiredWhileLoading) {
  gamedata::GameDataWriter w;
  gamedata::PathListSpec paths;
  paths.paths.resize(1);
  paths.paths[0].name = "path_patrol";
  paths.paths[0].points = {{0, 0, 100}, {30, 40, 100}};
  gamedata::WritePaths(w, paths);
  Image image(w.Finish());
  ASSERT_TRUE(LoadGameData(image.data(), image.size()));
  EXPECT_EQ(Path_Find("path_patrol"), 0);
  // The points are 30 apart in x and 40 in y, so the path is 50 long.
  EXPECT_FLOAT_EQ(Path_Data(0)->GetPathLength(), 50.0f);
  EXPECT_NE(Step_MotionHooks().adaptPath, nullptr);

  // ds_grid_to_mp_grid reaches the motion grids.
  const int grid = Motion_Grid_Create(0, 0, 1, 1, 8, 8);
  const int data = DsGrid_Create(1, 1);
  RValue five;
  RValue_SetReal(&five, 5);
  DsGrid_At(data)->Set(0, 0, &five);
  DsGrid_ConvertToMotionGrid(grid, data, nullptr);
  // The cell does not take over the 5: a value other than zero marks it as blocked, which reads as
  // -1.
  EXPECT_EQ(Motion_Grid_GetCell(grid, 0, 0), -1);
  FINALIZE_Motion_Grid();
  DsGrid_Destroy(data);
  DataStructures_Reset();
  Step_ResetHooks();
}

}  // namespace

namespace {

// The counters start-up installs for debug_event("ResourceCounts").
double Member(QJObjectBase* figures, const char* name) {
  // EXPECT_NE does not leave the function, so the return tests for null again. A missing member or
  // one of another kind gives -1000, which no count can equal.
  const RValue* value = figures->FindValue(name);
  EXPECT_NE(value, nullptr) << name;
  return value != nullptr && value->Kind() == VALUE_INT64 ? double(value->v64) : -1000;
}

TEST(ResourceCounters, TheOwnersCountsReachTheReport) {
  VertexBuffers_Reset();
  AllocBufferVertex(16);
  const int second = AllocBufferVertex(16);
  AllocBufferVertex(16);
  // Three buffers are made and the last is freed, so two remain and the highest index in use falls
  // back to the second's, 1.
  FreeBufferVertex(second + 1);
  ResourceCounters_Install();
  QJObjectBase* figures = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  ResourceCounts_Report(figures, true);
  EXPECT_EQ(Member(figures, "vertexBufferCount"), 2);
  EXPECT_EQ(Member(figures, "vertexBufferMaxIndex"), second);
  // Compared with the owner's own count instead of a fixed number, so whatever other tests left
  // behind does not matter.
  EXPECT_EQ(Member(figures, "surfaceCount"), GR_Surface_Count());
  EXPECT_EQ(Member(figures, "spriteCount"), CountSprites());
  EXPECT_EQ(Member(figures, "fontCount"), CountFonts());
  EXPECT_EQ(Member(figures, "audioEmitterCount"), 0);  // no audio engine here

  RecordingConsole console;
  tagIConsole* saved = dbg_csol;
  // The local console takes the text only during the report. The pointer is put back right after
  // it, before the checks, so that it cannot outlive the console.
  dbg_csol = &console;
  ResourceCounts_Report(figures, false);
  dbg_csol = saved;
  EXPECT_NE(console.text.find("Surfaces: " + std::to_string(GR_Surface_Count()) + "\n"), std::string::npos);
  EXPECT_NE(console.text.find("VertexBuffers : 2 (Max Index 1 Allocated Size"), std::string::npos)
      << console.text;
  // Takes every installed counter out again, so that later reports do not call them.
  for (int t = 0; t < int(CountedTable::Count); ++t) ResourceCounts_SetCounter(CountedTable(t), nullptr);
  VertexBuffers_Reset();
  QJObjectBase::Free(figures, true);
  CleanUpStructs(1000000);
}

}  // namespace
