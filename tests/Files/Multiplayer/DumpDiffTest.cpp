// The difference report of two saved frames, line by line.
#include <gtest/gtest.h>

#include "Files/Function/Game/CollisionTargets.h"
#include "Files/Multiplayer/DumpDiff.h"
#include "tests/Files/Multiplayer/RollbackWorld.h"
#include "tests/Files/Multiplayer/TestValues.h"
#include "tests/common/ConsoleCapture.h"

namespace rollback_test {
namespace {

// Every expected report stands between these two lines, even when the frames are equal.
constexpr const char* kHeader = "============= Diff =============\n";
constexpr const char* kEnd = "=========== End Diff ===========\n";

class DumpDiffTest : public RollbackWorld {
 protected:
  // A saved frame: frame number, room index, the section.
  std::vector<uint8_t> Frame(uint64_t frame) {
    // The report reads whole frames, so the saved section needs the header in front of it: 8 bytes
    // of frame number and 4 of room index, 12 in all.
    Bytes state;
    state.u64(frame).s32(0);
    const std::vector<uint8_t> section = Save();
    state.data.insert(state.data.end(), section.begin(), section.end());
    return state.data;
  }
  // Fixes the bounding box and clears its dirty flag, so that a case which moves the unit differs
  // in the position and not in a box worked out again from it.
  CInstance* Unit() {
    CInstance* unit = Make(kUnit, 10, 20);
    unit->i_bbox = {0, 0, 0, 0};
    unit->i_flags &= ~INSTANCE_BBOX_DIRTY;
    return unit;
  }
  // The frames are taken by value: the report is given writable pointers, and copies keep the
  // caller's frames as they were saved for the next comparison.
  static std::string Report(std::vector<uint8_t> base, std::vector<uint8_t> rollback) {
    runner_test::ConsoleCapture console;
    Rollback::DumpDiff().Show(base.data(), int(base.size()), rollback.data(), int(rollback.size()));
    return console.Text();
  }
  // Finds the first byte that differs. When one frame is a prefix of the other, or both are equal,
  // the result is the length of the shorter one, so identical frames still have a position line.
  static std::string Position(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return "Diff at byte position " + std::to_string(at) + "\n";
  }
};

TEST_F(DumpDiffTest, EachDifferencePrintsItsLine) {
  struct Case {
    const char* what;
    // Both functions are applied to the same unit, one after the other, with a frame saved after
    // each. The rollback frame therefore keeps whatever the base function set unless the second
    // function replaces it.
    void (*base)(DumpDiffTest*, CInstance*);
    void (*rollback)(DumpDiffTest*, CInstance*);
    std::string lines;  // between the position (and length) lines and the end
  };
  const Case cases[] = {
      {"identical", [](DumpDiffTest*, CInstance*) {}, [](DumpDiffTest*, CInstance*) {}, ""},
      {"x 10 against 12", [](DumpDiffTest*, CInstance*) {}, [](DumpDiffTest*, CInstance* u) { u->i_x = 12; },
       "Instance 0 (obj_unit) diff in i_x: 10.000000 12.000000\n"},
      {"number against string", [](DumpDiffTest*, CInstance* u) { Set(u, "v", Number(1)); },
       [](DumpDiffTest*, CInstance* u) {
         // Replaces the number under the same name, so the kinds differ, 0 against 1, and the
         // report gives the kinds instead of comparing values.
         Set(u, "v", Text("um"));
       },
       "Instance 0 (obj_unit) diff in kind of rvalues of varMap.v: 0 1\n"},
      {"array element", [](DumpDiffTest*, CInstance* u) { Set(u, "hp", Array(3)); },
       [](DumpDiffTest*, CInstance* u) {
         RValue hp = Array(3);
         // Element 1 of a fresh array already holds 1, as the expected line shows. Changing it
         // alone to 5 must give one line with its index, and none for its neighbours.
         RValue_SetReal(&hp.pRefArray->m_Array[1], 5);
         Set(u, "hp", hp);
       },
       "Instance 0 (obj_unit) diff in varMap.hp[1]: 1.000000 5.000000\n"},
      {"one struct against two",
       [](DumpDiffTest*, CInstance* u) {
         RValue s = Struct();
         Set(s.pObj, "vida", Number(3));
         // One struct is stored under two names here, while the rollback side stores two structs
         // with equal members. No value differs, only the sharing: at s2 the base meets a struct
         // it has already seen (1) and the rollback side a new one (0).
         Set(u, "s1", s);
         Set(u, "s2", s);
       },
       [](DumpDiffTest*, CInstance* u) {
         RValue s1 = Struct(), s2 = Struct();
         Set(s1.pObj, "vida", Number(3));
         Set(s2.pObj, "vida", Number(3));
         Set(u, "s1", s1);
         Set(u, "s2", s2);
       },
       "Instance 0 (obj_unit) diff in graph structure: orig instance seen: 1 rollback instance seens: 0\n"},
      {"path on one side only", [](DumpDiffTest*, CInstance*) {},
       [](DumpDiffTest*, CInstance* u) { u->PathInfo(); },
       "Diff in paths 0: orig path exists: 0 rollback path exists: 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CInstance* unit = Unit();
    c.base(this, unit);
    const std::vector<uint8_t> base = Frame(10);
    c.rollback(this, unit);
    // Saved with the same frame number as the base, so the header adds no difference of its own.
    const std::vector<uint8_t> rollback = Frame(10);
    std::string length;
    // The length line is expected only when the sizes differ, as when a text replaces a number; a
    // changed coordinate keeps the size.
    if (base.size() != rollback.size())
      length = "Diff in state len: base: " + std::to_string(base.size()) +
               " rollback: " + std::to_string(rollback.size()) + "\n";
    EXPECT_EQ(Report(base, rollback), kHeader + Position(base, rollback) + length + c.lines + kEnd);
    // Destroys the unit and removes it at once, so that the frames of the next case again hold a
    // single instance.
    DoDestroy(unit, false, true);
    RemoveMarked();
  }
}

TEST_F(DumpDiffTest, FramesCountsAndLengthsPrintOnlyTheirLines) {
  Unit();
  const std::vector<uint8_t> one = Frame(10);
  // 10 and 11 differ in the lowest byte of the frame number, which is stored first, hence position
  // 0. Nothing else in the two frames differs.
  const std::vector<uint8_t> later = Frame(11);
  EXPECT_EQ(Report(one, later), std::string(kHeader) + "Diff at byte position 0\n" +
                                    "Diff in current frame: base: 10 rollback: 11\n" + kEnd);
  // With a second unit the counts are 1 and 2, and the report ends there without comparing the
  // instances one by one.
  Unit();
  const std::vector<uint8_t> two = Frame(10);
  EXPECT_EQ(Report(one, two), kHeader + Position(one, two) + "Diff in state len: base: " +
                                  std::to_string(one.size()) + " rollback: " + std::to_string(two.size()) +
                                  "\n" + "Diff in number of instances: 1 != 2\n" + kEnd);
  // Damaged or cut frames are reported, not read.
  std::vector<uint8_t> cut(two.begin(), two.end() - 5);
  // The cut takes the last 5 bytes, so the instance data ends early. The test searches for the
  // message instead of comparing the whole report, leaving open what else is printed around it.
  const std::string report = Report(two, cut);
  EXPECT_NE(report.find("Couldn't deserialize rollback instances\n"), std::string::npos) << report;
  // Two bytes cannot hold the 12-byte header, so just the position is printed. The sizes match,
  // which leaves out the length line too.
  EXPECT_EQ(Report({1, 2}, {1, 3}), std::string(kHeader) + "Diff at byte position 1\n" + kEnd);
}

// Showing all values prints one frame in the form of a difference, so each line carries the same
// value twice.
TEST_F(DumpDiffTest, ShowAllValuesPrintsEveryComparedMember) {
  CInstance* unit = Unit();
  Set(unit, "hp", Array(2));
  const std::vector<uint8_t> frame = Frame(10);
  runner_test::ConsoleCapture console;
  std::vector<uint8_t> copy = frame;
  Rollback::DumpDiff().ShowAllValues(copy.data(), int(copy.size()));
  const std::string& text = console.Text();
  for (const char* line : {"Instance 0 (obj_unit) diff in i_x: 10.000000 10.000000\n",
                           "Instance 0 (obj_unit) diff in i_y: 20.000000 20.000000\n",
                           "Instance 0 (obj_unit) diff in timer[]: -1 -1\n",
                           "Instance 0 (obj_unit) diff in varMap.hp[1]: 1.000000 1.000000\n",
                           "Instance 0 (obj_unit) diff in kind of rvalues of varMap.hp: 2 2\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  // Every member of the record: 51 fields less the count, the twelve alarms
  // each a line.
  size_t lines = 0;
  // Each printed member begins with the instance's name, so counting that text counts the members.
  // The search resumes one character later to avoid finding the same place again.
  for (size_t at = text.find("Instance 0"); at != std::string::npos; at = text.find("Instance 0", at + 1))
    ++lines;
  EXPECT_EQ(lines, size_t(47 + 5));  // 47 members, then hp's kind, elements' kinds and values
}

}  // namespace
}  // namespace rollback_test
