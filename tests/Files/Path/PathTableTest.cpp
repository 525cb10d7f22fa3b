// The path table: the PATH chunk read back as the game data writer makes
// it, malformed chunks, and adding, copying, assigning and deleting paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Path/Path.h"
#include "Files/Path/PathMain.h"
#include "tools/gamedata/PathWriter.h"

namespace {

// Builds a small game data file in memory, hands its path chunk to the registered loader and then
// looks at the global path table through the Path_ functions. Write makes the file and finds the
// chunk in it, and Load adds the call of the loader; the malformed cases use Write directly so
// they can damage the bytes in between. Most tests start from the same three slots, of which the
// middle one is empty. The table and the image are global state, so each test sets the table up
// first and releases both afterwards.
class PathTableTest : public ::testing::Test {
 protected:
  void SetUp() override { Path_Init(); }
  void TearDown() override {
    Path_Quit();
    Wad_SetImage(nullptr, 0);
    ScriptErrors_Reset();
  }

  // Writes the chunk as the file's first, makes the file the image and
  // returns the chunk's data and length.
  uint8_t* Write(const gamedata::PathListSpec& spec, uint32_t* length) {
    // The writer's result is moved into the member before the image is set, because the image and
    // the returned pointer both refer to the vector's bytes.
    gamedata::GameDataWriter writer;
    gamedata::WritePaths(writer, spec);
    m_image = writer.Finish();
    Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
    uint8_t* chunk = m_image.data() + 8;
    // A chunk is a four-byte tag, a four-byte length and then its data, so the data starts 8 bytes
    // after the tag.
    EXPECT_EQ(ReadU32LE(chunk), ChunkTag("PATH"));
    *length = ReadU32LE(chunk + 4);
    return chunk + 8;
  }

  ChunkResult Load(const gamedata::PathListSpec& spec) {
    uint32_t length = 0;
    // The loader also needs the start of the file, since the chunk's offsets are checked against
    // the whole image.
    uint8_t* chunk = Write(spec, &length);
    return FindChunkLoader(ChunkTag("PATH"))(chunk, length, m_image.data());
  }

  // Must stay alive and unchanged in size while the image is set. A second Write replaces it, so
  // chunk pointers from an earlier call are then no longer valid.
  std::vector<uint8_t> m_image;
};

// Slot 0 is a closed square with sides of 10, slot 1 is absent and slot 2 is an open smooth curve.
// The absent flags run parallel to the paths, so the empty PathSpec only holds the place of index
// 1.
gamedata::PathListSpec ThreeSlots() {
  gamedata::PathListSpec spec;
  gamedata::PathSpec square;
  square.name = "path_square";
  square.closed = true;
  square.precision = 6;
  square.points = {{0, 0, 100}, {10, 0, 50}, {10, 10, 100}, {0, 10, 100}};
  gamedata::PathSpec curve;
  curve.name = "path_curve";
  curve.kind = PATH_KIND_SMOOTH;
  curve.precision = 12;  // kept as read
  curve.points = {{0, 0, 100}, {1000, 0, 100}, {1000, 1000, 100}};
  spec.paths = {square, gamedata::PathSpec(), curve};
  spec.absent = {false, true, false};
  return spec;
}

TEST_F(PathTableTest, TheChunkFillsTheTable) {
  ASSERT_EQ(Load(ThreeSlots()), ChunkResult::Loaded);
  EXPECT_EQ(Path_Number(), 3);
  EXPECT_EQ(CountPaths(), 2);
  EXPECT_FALSE(Path_Exists(1));
  EXPECT_STREQ(Path_Name(1), "<undefined>");
  EXPECT_EQ(Path_Find("path_curve"), 2);

  const CPath* square = Path_Data(0);
  ASSERT_NE(square, nullptr);
  EXPECT_STREQ(Path_Name(0), "path_square");
  EXPECT_TRUE(square->GetClosed());
  EXPECT_EQ(square->GetKind(), PATH_KIND_STRAIGHT);
  EXPECT_EQ(square->GetPrecision(), 6);
  ASSERT_EQ(square->GetCount(), 4);
  EXPECT_EQ(square->GetPoint(1).x, 10.0f);
  EXPECT_EQ(square->GetPoint(1).speed, 50.0f);
  // Four sides of 10, the last being the closing one; left open, the path would measure 30.
  EXPECT_FLOAT_EQ(square->GetPathLength(), 40.0f);

  EXPECT_FALSE(Path_Data(2)->GetClosed());

  std::vector<int> listed;
  Path_List(listed);
  EXPECT_EQ(listed, (std::vector<int>{0, 2}));
}

TEST_F(PathTableTest, PrecisionsFromTheFileAreKeptButSubdivideWithinRange) {
  ASSERT_EQ(Load(ThreeSlots()), ChunkResult::Loaded);
  const CPath* curve = Path_Data(2);
  EXPECT_EQ(curve->GetPrecision(), 12);
  // The subdivision stops at the deepest precision a script can set.
  CPath capped;
  // Assign carries the stored 12 over, and SetPrecision then lowers it to the limit. Equal point
  // counts show that the loaded curve subdivides no deeper than that, although it still reports
  // 12.
  capped.Assign(*curve);
  capped.SetPrecision(kPathMaxPrecision);
  EXPECT_EQ(curve->InternalPoints().size(), capped.InternalPoints().size());

  // A negative precision subdivides nothing: the ends only.
  gamedata::PathListSpec spec = ThreeSlots();
  spec.paths[2].precision = -3;
  ASSERT_EQ(Load(spec), ChunkResult::Loaded);
  EXPECT_EQ(Path_Data(2)->GetPrecision(), -3);
  EXPECT_EQ(Path_Data(2)->InternalPoints().size(), 2u);
}

TEST_F(PathTableTest, ChunksThatLeaveTheFileAreRefused) {
  struct Case {
    const char* name;
    // Each spoiler changes either bytes in the image or only the length given to the loader. The
    // data begins with the path count, followed by three record offsets at 4, 8 and 12. The first
    // record then starts at 16 with its name offset and has its point count at 32.
    void (*spoil)(uint8_t* chunk, uint32_t* length);
  } cases[] = {
      {"count past the chunk", [](uint8_t* chunk, uint32_t*) { WriteU32LE(chunk, 1000); }},
      {"no count", [](uint8_t*, uint32_t* length) { *length = 2; }},
      {"record past the file", [](uint8_t* chunk, uint32_t*) { WriteU32LE(chunk + 4, 0x7FFFFFF0); }},
      {"name past the file", [](uint8_t* chunk, uint32_t*) { WriteU32LE(chunk + 16, 0x7FFFFFF0); }},
      {"points past the file", [](uint8_t* chunk, uint32_t*) { WriteU32LE(chunk + 32, 100000); }},
      {"negative point count", [](uint8_t* chunk, uint32_t*) { WriteU32LE(chunk + 32, 0xFFFFFFFF); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Path_Init();
    gamedata::PathListSpec spec = ThreeSlots();
    uint32_t length = 0;
    // A new, well-formed image is written for each case, so the damage of one never carries over
    // to the next.
    uint8_t* chunk = Write(spec, &length);
    c.spoil(chunk, &length);
    EXPECT_EQ(FindChunkLoader(ChunkTag("PATH"))(chunk, length, m_image.data()), ChunkResult::Malformed);
    // Even when the damage sits inside a record, after a valid count, a refused chunk leaves no
    // slots behind.
    EXPECT_EQ(Path_Number(), 0);
  }
}

TEST_F(PathTableTest, AddedAndDuplicatedPathsTakeNewLastSlots) {
  ASSERT_EQ(Load(ThreeSlots()), ChunkResult::Loaded);
  const int added = Path_Add();
  EXPECT_EQ(added, 3);
  // The generated name ends in the slot's index, so the path in slot 3 is __newpath3 and the later
  // copy in slot 4 is __newpath4.
  EXPECT_STREQ(Path_Name(added), "__newpath3");
  EXPECT_TRUE(Path_Data(added)->GetClosed());
  EXPECT_EQ(Path_Duplicate(1), -1);  // empty slot
  EXPECT_EQ(Path_Duplicate(99), -1);
  const int copy = Path_Duplicate(0);
  EXPECT_EQ(copy, 4);
  EXPECT_STREQ(Path_Name(copy), "__newpath4");
  // A length of 40 shows that the closed flag was copied along with the points.
  EXPECT_FLOAT_EQ(Path_Data(copy)->GetPathLength(), 40.0f);
}

TEST_F(PathTableTest, DeletedSlotsStayEmptyAndAreNotFound) {
  ASSERT_EQ(Load(ThreeSlots()), ChunkResult::Loaded);
  EXPECT_TRUE(Path_Delete(0));
  EXPECT_FALSE(Path_Delete(0));
  EXPECT_FALSE(Path_Delete(-1));
  EXPECT_EQ(Path_Find("path_square"), -1);
  // Deleting empties the slot but keeps it in the table, which is why the number stays 3 and later
  // indices remain valid.
  EXPECT_EQ(Path_Number(), 3);
  EXPECT_EQ(Path_Data(0), nullptr);
  EXPECT_EQ(Path_Find("path_curve"), 2);  // other indices never move
}

TEST_F(PathTableTest, AssignCopiesIntoAnySlotButNotOntoItself) {
  ASSERT_EQ(Load(ThreeSlots()), ChunkResult::Loaded);
  EXPECT_TRUE(Path_Assign(1, 0));  // an empty slot gets a new, unnamed path
  ASSERT_NE(Path_Data(1), nullptr);
  EXPECT_STREQ(Path_Name(1), "");
  EXPECT_FLOAT_EQ(Path_Data(1)->GetPathLength(), 40.0f);
  // Index 5 lies past the three slots. It is refused both as target and as source; only an empty
  // slot inside the table can be filled this way.
  EXPECT_FALSE(Path_Assign(5, 0));
  EXPECT_FALSE(Path_Assign(0, 5));
  std::string message;
  try {
    // Assigning a path to itself raises a script error, which arrives here as an exception. If
    // none came, the message would stay empty and the search below would fail.
    Path_Assign(2, 2);
  } catch (const QJKZLException& exception) {
    message = exception.message();
  }
  EXPECT_NE(message.find("ERROR: Can not assign a path to itself!"), std::string::npos) << message;
  g_fSuppressErrors = true;  // a suppressed error still answers false
  EXPECT_FALSE(Path_Assign(2, 2));
}

}  // namespace
