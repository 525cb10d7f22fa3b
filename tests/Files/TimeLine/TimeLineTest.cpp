/*
 * Checks single timelines, as lists of steps each tied to an event or a script number, and the
 * global table of timelines read from a TMLN chunk. The first tests fill a CTimeLine by hand and
 * read it back through its getters. The table tests describe timelines in a spec, let the writer
 * turn it into file bytes, make those bytes the game image and load the chunk, whose length word
 * is at byte 12 and whose data starts at byte 16. Loaded names point into those bytes, so the
 * buffer must outlive the table's use of them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/ErrorReport.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Object/Event.h"
#include "Files/Script/CodeBinding.h"
#include "Files/TimeLine/TimeLine.h"
#include "Files/TimeLine/TimeLineTable.h"
#include "tests/common/ChunkDriver.h"
#include "tools/gamedata/TimelineWriter.h"

namespace {

using gamedata::MomentSpec;
using gamedata::TimelineListSpec;
using gamedata::TimelineSpec;

// Builds a timeline with script moments at the given steps (script = step).
void AddSteps(CTimeLine& timeline, const std::vector<int>& steps) {
  // Steps go in as given, sorted or not, so a caller can pass them out of order to test the
  // sorting.
  for (int step : steps) timeline.AddMomentScript(step, step);
}

// Reads by index up to the count, so the result shows the order in which the timeline keeps its
// moments.
std::vector<int> Steps(const CTimeLine& timeline) {
  std::vector<int> steps;
  for (int i = 0; i < timeline.GetCount(); ++i) steps.push_back(timeline.GetStep(i));
  return steps;
}

TEST(TimeLine, SearchesFollowTheSortedSteps) {
  CTimeLine timeline;
  AddSteps(timeline, {0, 2, 5});
  struct Case {
    double time;
    int larger, smaller;
  } cases[] = {
      {2.5, 2, 1}, {6, 3, 2}, {-1, 0, -1}, {2, 1, 1}, {0, 0, 0}, {5, 2, 2}, {4.999, 2, 1},
  };
  // Times are compared as doubles: 4.999 still lies before step 5, where rounding would have made
  // it a hit.
  for (const Case& c : cases) {
    EXPECT_EQ(timeline.FindLarger(c.time), c.larger) << c.time;
    EXPECT_EQ(timeline.FindSmaller(c.time), c.smaller) << c.time;
  }
  // Find accepts an exact step and nothing near it.
  EXPECT_EQ(timeline.Find(2), 1);
  EXPECT_EQ(timeline.Find(3), -1);

  CTimeLine empty;
  // On an empty timeline the "none" answers coincide with the count, 0, and with -1.
  EXPECT_EQ(empty.FindLarger(3), 0);
  EXPECT_EQ(empty.FindSmaller(3), -1);
  // A bad index reads as step 0 and event 0. Step 0 is also a real step, so a caller has to check
  // the index and cannot tell from the value.
  EXPECT_EQ(empty.GetStep(0), 0);
  EXPECT_EQ(empty.GetEvent(0), 0u);
  EXPECT_EQ(timeline.GetStep(-1), 0);
  EXPECT_EQ(timeline.GetStep(3), 0);
  EXPECT_EQ(timeline.GetEvent(3), 0u);
}

TEST(TimeLine, ScriptMomentsKeepStepsAscendingAndUnique) {
  CTimeLine timeline;
  AddSteps(timeline, {10, 3, 7, 0, 12});
  EXPECT_EQ(Steps(timeline), (std::vector<int>{0, 3, 7, 10, 12}));
  // A step that already has a moment keeps the moment it has.
  timeline.AddMomentScript(7, 99);
  EXPECT_EQ(timeline.GetCount(), 5);
  // An event word holds either an event or an encoded script number. Index 2 is step 7, and its
  // script is still 7, so the second add changed nothing.
  EXPECT_EQ(MomentScript(timeline.GetEvent(2)), 7);
  // Making the moment a script replaces its entry.
  timeline.MakeMomentScript(7, 99);
  // Asked before decoding, because the script number has a meaning just for a script moment.
  ASSERT_TRUE(IsScriptMoment(timeline.GetEvent(2)));
  EXPECT_EQ(MomentScript(timeline.GetEvent(2)), 99);
  // Large script numbers survive the encoding.
  timeline.AddMomentScript(20, 100004);
  EXPECT_EQ(MomentScript(timeline.GetEvent(5)), 100004);
}

TEST(TimeLine, DeleteMomentRemovesOnlyAnExactStep) {
  CTimeLine timeline;
  AddSteps(timeline, {0, 2, 5});
  // The three misses lie between two steps, after the last one and before the first.
  for (int missing : {1, 6, -3}) {
    timeline.DeleteMoment(missing);
    EXPECT_EQ(Steps(timeline), (std::vector<int>{0, 2, 5})) << missing;
  }
  timeline.DeleteMoment(2);
  EXPECT_EQ(Steps(timeline), (std::vector<int>{0, 5}));
  // The event words must move together with the steps: after step 2 is gone, index 1 is step 5 and
  // has to carry script 5.
  EXPECT_EQ(MomentScript(timeline.GetEvent(1)), 5);
  timeline.DeleteMoment(5);
  timeline.DeleteMoment(0);
  EXPECT_EQ(timeline.GetCount(), 0);
  // Deleting from an empty timeline must do nothing.
  timeline.DeleteMoment(0);
}

// Clearing a timeline that mixes events and script references deletes only
// the events (a script reference deleted as a pointer would crash under the
// sanitizers).
TEST(TimeLine, ClearDeletesEventsButNotScriptReferences) {
  TimeLine_Init();
  gamedata::GameDataWriter writer;
  TimelineListSpec spec;
  // Both moments have code index -1, so they load as real events without compiled code and need no
  // function table.
  spec.timelines.push_back(TimelineSpec{"tl_mixed", {MomentSpec{1, -1}, MomentSpec{4, -1}}});
  gamedata::WriteTimelines(writer, spec);
  std::vector<uint8_t> file = writer.Finish();
  Wad_SetImage(file.data(), uint32_t(file.size()));
  ASSERT_TRUE(TimeLine_Load(file.data() + 16, ReadU32LE(file.data() + 12), file.data()));
  CTimeLine* timeline = TimeLine_Data(0);
  ASSERT_NE(timeline, nullptr);
  timeline->AddMomentScript(2, 31);
  // Step 4 turns from an event into a script and step 2 is a new script, so Clear meets one event
  // at index 0 and script references at 1 and 2.
  timeline->MakeMomentScript(4, 32);
  EXPECT_EQ(Steps(*timeline), (std::vector<int>{1, 2, 4}));
  EXPECT_FALSE(IsScriptMoment(timeline->GetEvent(0)));
  timeline->Clear();
  EXPECT_EQ(timeline->GetCount(), 0);
  // The table is emptied before the game image is detached, because timeline names point into the
  // file's bytes.
  TimeLine_Init();
  Wad_SetImage(nullptr, 0);
}

// Gives each test an empty table, a compiled-function table of three entries and a buffer for the
// file. The code indices 0 to 2 in the specs refer to those three entries.
class TimeLineTable : public ::testing::Test {
 protected:
  void SetUp() override {
    TimeLine_Init();
    g_fQJC = true;
    // Static, so the array outlives SetUp and its address stays valid while the tests run.
    static QJCompiledFunction table[] = {
        {"kzl_Timeline_tl_a_0", nullptr, nullptr},
        {"kzl_Timeline_tl_a_1", nullptr, nullptr},
        {"kzl_Timeline_tl_c_0", nullptr, nullptr},
    };
    QJC_StubSetFunctionTable(table, 3);
  }
  void TearDown() override {
    // Emptied first, while m_file still holds the names. TimeLine_Init also registers the chunk
    // loader, so the loaders are cleared last to leave nothing for other tests.
    TimeLine_Init();
    QJC_StubSetFunctionTable(nullptr, 0);
    Wad_SetImage(nullptr, 0);
    ClearChunkLoaders();
  }

  // Writes the chunk, makes the file the game image and loads the chunk.
  bool Load(const TimelineListSpec& spec) {
    // The bytes go into a member and not a local, because loaded names keep pointing into them
    // after this returns. Each call replaces the former file.
    gamedata::GameDataWriter writer;
    gamedata::WriteTimelines(writer, spec);
    m_file = writer.Finish();
    Wad_SetImage(m_file.data(), uint32_t(m_file.size()));
    return TimeLine_Load(m_file.data() + 16, ReadU32LE(m_file.data() + 12), m_file.data());
  }

  // Covers the shapes a timeline can take: moments with code, no moments at all, a moment whose
  // action has no code (-1) and a moment without any action. The last one carries code index 0,
  // which must have no effect.
  TimelineListSpec ThreeTimelines() {
    TimelineListSpec spec;
    spec.timelines.push_back(TimelineSpec{"tl_a", {MomentSpec{0, 0}, MomentSpec{30, 1}}});
    spec.timelines.push_back(TimelineSpec{"tl_b", {}});
    spec.timelines.push_back(
        TimelineSpec{"tl_c", {MomentSpec{5, 2}, MomentSpec{6, -1}, MomentSpec{7, 0, true}}});
    return spec;
  }

  std::vector<uint8_t> m_file;
};

TEST_F(TimeLineTable, ChunkRoundTripsThroughTheWriter) {
  TimelineListSpec spec = ThreeTimelines();
  // The extra timeline goes in at slot 1 and is marked absent, so the others land in slots 0, 2
  // and 3. A loader that closed the gap would give them wrong indices.
  spec.timelines.insert(spec.timelines.begin() + 1, TimelineSpec{"absent", {MomentSpec{1, 0}}});
  spec.absent = {false, true, false, false};
  ASSERT_TRUE(Load(spec));
  ASSERT_EQ(TimeLine_Number(), 4);
  EXPECT_FALSE(TimeLine_Exists(1));
  EXPECT_STREQ(TimeLine_Name(1), "<undefined>");
  EXPECT_EQ(CountTimelines(), 3);
  for (int slot : {0, 2, 3}) {
    const TimelineSpec& want = spec.timelines[size_t(slot)];
    CTimeLine* timeline = TimeLine_Data(slot);
    ASSERT_NE(timeline, nullptr) << slot;
    EXPECT_STREQ(TimeLine_Name(slot), want.name.c_str());
    EXPECT_EQ(TimeLine_Find(want.name.c_str()), slot);
    ASSERT_EQ(timeline->GetCount(), int(want.moments.size())) << slot;
    for (size_t m = 0; m < want.moments.size(); ++m) {
      EXPECT_EQ(timeline->GetStep(int(m)), want.moments[m].step);
      CEvent* event = MomentEvent(timeline->GetEvent(int(m)));
      ASSERT_NE(event, nullptr);
      // An event exists for every moment, but it has code just when there is an action and that
      // action names a function.
      const bool hasCode = !want.moments[m].noAction && want.moments[m].codeIndex >= 0;
      ASSERT_EQ(event->m_pCode != nullptr, hasCode) << slot << "/" << m;
      if (hasCode) {
        EXPECT_EQ(int(event->m_pCode->m_index), want.moments[m].codeIndex);
      }
    }
  }
  std::vector<int> listed;
  TimeLine_List(listed);
  EXPECT_EQ(listed, (std::vector<int>{0, 2, 3}));
  // The names point into the file data.
  EXPECT_TRUE(TimeLine_Name(0) >= reinterpret_cast<const char*>(m_file.data()) &&
              TimeLine_Name(0) < reinterpret_cast<const char*>(m_file.data() + m_file.size()));
}

// Reads the bytes by hand, without the loader, so that an error made alike in writer and loader
// cannot hide. The stored offsets count from the start of the file and not of the chunk.
TEST_F(TimeLineTable, WriterLaysTheRecordOutAsTheLoaderReadsIt) {
  TimelineListSpec spec;
  spec.timelines.push_back(TimelineSpec{"", {MomentSpec{9, 2}}});
  gamedata::GameDataWriter writer;
  gamedata::WriteTimelines(writer, spec);
  std::vector<uint8_t> file = writer.Finish();
  const uint8_t* chunk = file.data() + 16;
  ASSERT_EQ(std::memcmp(file.data() + 8, "TMLN", 4), 0);
  EXPECT_EQ(ReadU32LE(chunk), 1u);
  const uint32_t record = ReadU32LE(chunk + 4);
  // Sixteen bytes of headers, then the count word and one slot offset, put the record at byte 24.
  EXPECT_EQ(record, 16u + 8u);                         // right after the slot list
  EXPECT_EQ(ReadU32LE(file.data() + record), 0u);      // no name
  EXPECT_EQ(ReadU32LE(file.data() + record + 4), 1u);  // one moment
  EXPECT_EQ(ReadU32LE(file.data() + record + 8), 9u);  // its step
  const uint32_t event = ReadU32LE(file.data() + record + 12);
  // The record takes four words: name, moment count, step and event offset. The event follows at
  // record + 16, which is byte 40.
  EXPECT_EQ(event, record + 16);
  EXPECT_EQ(ReadU32LE(file.data() + event), 1u);  // one action
  const uint32_t action = ReadU32LE(file.data() + event + 4);
  EXPECT_EQ(ReadU32LE(file.data() + action + 32), 2u);  // its code index
}

TEST_F(TimeLineTable, DeletingShiftsLaterTimelinesDown) {
  ASSERT_TRUE(Load(ThreeTimelines()));
  EXPECT_FALSE(TimeLine_Delete(-1));
  // Three timelines have indices 0 to 2, so 3 is the first index past the end.
  EXPECT_FALSE(TimeLine_Delete(3));
  ASSERT_TRUE(TimeLine_Delete(1));
  // Deleting does not lower the count. The timelines behind the gap move down and the last slot is
  // left empty, so tl_c is now 1 and slot 2 answers like a missing timeline.
  EXPECT_EQ(TimeLine_Number(), 3);
  EXPECT_EQ(TimeLine_Find("tl_c"), 1);
  EXPECT_STREQ(TimeLine_Name(1), "tl_c");
  EXPECT_EQ(TimeLine_Data(1)->GetStep(0), 5);
  EXPECT_FALSE(TimeLine_Exists(2));
  EXPECT_EQ(TimeLine_Data(2), nullptr);
  EXPECT_STREQ(TimeLine_Name(2), "<undefined>");
  // Slot 2 is within the count but empty, so there is nothing left to delete.
  EXPECT_FALSE(TimeLine_Delete(2));
  EXPECT_EQ(TimeLine_Find("tl_b"), -1);
}

TEST_F(TimeLineTable, AddedTimelinesAreEmptyAndNamedByIndex) {
  ASSERT_TRUE(Load(ThreeTimelines()));
  EXPECT_EQ(TimeLine_Add(), 3);
  EXPECT_STREQ(TimeLine_Name(3), "__newtimeline3");
  EXPECT_EQ(TimeLine_Data(3)->GetCount(), 0);
  EXPECT_EQ(TimeLine_Find("__newtimeline3"), 3);
  // A runner-made name moves with its timeline and is released with it.
  ASSERT_TRUE(TimeLine_Delete(0));
  // Two deletes from slots 0 to 3 carry the added timeline from 3 to 2 and then remove it. Its
  // name was fixed when it was made and does not follow the new index.
  EXPECT_STREQ(TimeLine_Name(2), "__newtimeline3");
  ASSERT_TRUE(TimeLine_Delete(2));
  EXPECT_EQ(TimeLine_Find("__newtimeline3"), -1);
  // Loading again over runner-made names releases them.
  EXPECT_EQ(TimeLine_Add(), 4);
  ASSERT_TRUE(Load(ThreeTimelines()));
  // Loading sets the count from the chunk, down from 5, and does not add to what was there.
  EXPECT_EQ(TimeLine_Number(), 3);
  EXPECT_STREQ(TimeLine_Name(0), "tl_a");
}

TEST_F(TimeLineTable, InvalidIndicesGiveNeutralAnswers) {
  // Nothing has been loaded, so even index 0 is out of range here.
  EXPECT_EQ(TimeLine_Number(), 0);
  for (int index : {-1, 0, 5}) {
    EXPECT_FALSE(TimeLine_Exists(index));
    EXPECT_EQ(TimeLine_Data(index), nullptr);
    EXPECT_STREQ(TimeLine_Name(index), "<undefined>");
    EXPECT_FALSE(TimeLine_Delete(index));
  }
  EXPECT_EQ(TimeLine_Find("tl_a"), -1);
  // A null name must be answered as not found and never compared.
  EXPECT_EQ(TimeLine_Find(nullptr), -1);
}

TEST_F(TimeLineTable, PrepareNamesEachMomentWhileCompiling) {
  ASSERT_TRUE(Load(ThreeTimelines()));
  // A value that no timeline has, so the check below fails if Prepare never sets it.
  Current_Object = -7;
  EXPECT_TRUE(TimeLine_Prepare());
  // The last moment prepared was timeline 2's step 7.
  EXPECT_EQ(Current_Object, 2);
  EXPECT_EQ(Current_Event_Type, EVENT_TYPE_TIMELINE_MOMENT);
  EXPECT_EQ(Current_Event_Number, 7);
  // The fixture does not restore these globals, so the test sets them back for whatever runs next.
  Current_Object = 0;
  Current_Event_Type = 0;
  Current_Event_Number = 0;
}

// Damaged chunks are refused with a message, never read past the file.
TEST_F(TimeLineTable, DamagedChunksAreRefused) {
  ASSERT_TRUE(Load(ThreeTimelines()));
  // A pristine copy, from which each case below starts afresh.
  std::vector<uint8_t> good = m_file;
  const uint32_t length = ReadU32LE(good.data() + 12);
  // The word at chunk + 4 is the first record's offset in the file; subtracting 16 makes it
  // chunk-relative, so a record at byte 40 gives 24. Inside the record, +0 is the name, +4 the
  // moment count and +12 the first event. A moment takes 8 bytes, so 0x10000000 of them make
  // 0x80000000, beyond a signed 32-bit size.
  struct Case {
    const char* what;
    uint32_t position;  // chunk-relative word to overwrite
    uint32_t value;
  } cases[] = {
      {"slot count past the chunk", 0, 1000},
      {"record offset past the file", 4, 0x7FFFFFF0},
      {"name offset past the file", ReadU32LE(good.data() + 16 + 4) - 16, 0x7FFFFFF0},
      {"negative moment count", ReadU32LE(good.data() + 16 + 4) - 16 + 4, 0x80000000},
      {"huge moment count", ReadU32LE(good.data() + 16 + 4) - 16 + 4, 0x10000000},
      {"event offset past the file", ReadU32LE(good.data() + 16 + 4) - 16 + 12, 0x7FFFFFF0},
      {"event offset zero", ReadU32LE(good.data() + 16 + 4) - 16 + 12, 0},
  };
  for (const Case& c : cases) {
    // A fresh copy per case keeps the damage to one word, so a refusal can be put down to that
    // word.
    std::vector<uint8_t> file = good;
    WriteU32LE(file.data() + 16 + c.position, c.value);
    Wad_SetImage(file.data(), uint32_t(file.size()));
    TimeLine_Init();
    EXPECT_FALSE(TimeLine_Load(file.data() + 16, length, file.data())) << c.what;
  }
  // Puts the undamaged file back as the game image. The next load is given a length of 2, too
  // short for even the count word, so a good file is refused on its length alone.
  Wad_SetImage(good.data(), uint32_t(good.size()));
  EXPECT_FALSE(TimeLine_Load(good.data() + 16, 2, good.data()));
}

TEST_F(TimeLineTable, InitRegistersTheChunkWithStartUp) {
  TimelineListSpec spec = ThreeTimelines();
  gamedata::GameDataWriter writer;
  gamedata::WriteTimelines(writer, spec);
  std::vector<uint8_t> file = writer.Finish();
  // The file goes through the start-up chunk walk and not through Load, so the timelines appear
  // just if Init registered a loader for their tag.
  TimeLine_Init();
  ASSERT_TRUE(runner_test::DriveChunks(file.data(), uint32_t(file.size())));
  EXPECT_EQ(TimeLine_Number(), 3);
  EXPECT_STREQ(TimeLine_Name(2), "tl_c");
}

}  // namespace
