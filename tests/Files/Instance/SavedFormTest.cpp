/*
 * Checks the binary form in which an instance is saved, and its text dump. GoldenInstance fills an
 * instance, Saved serialises it into a buffer, and a second buffer over the same bytes feeds
 * DeSerialise on another instance. The written bytes and the dump are also compared with golden
 * files. Later tests cut or patch the bytes to show what the reader refuses, skips or corrects.
 * Their offsets are counted back from the end of the record, so they depend on the variables that
 * GoldenInstance sets.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Files/Code/Conversions.h"
#include "Files/Code/RefString.h"
#include "Files/Instance/InstanceSavedForm.h"
#include "InstanceTestSupport.h"
#include "tests/common/SavedFormBuffer.h"

namespace {

using instance_test::InstanceTest;
using instance_test::kOther;
using instance_test::kPlain;
using instance_test::kSolid;

// Hex bytes with '#' comments, as the golden files are written.
std::vector<uint8_t> ReadHex(const char* name) {
  std::ifstream in(std::filesystem::path(RUNNER_TEST_DATA_DIR) / "instance" / name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<uint8_t> bytes;
  std::string line;
  while (std::getline(in, line)) {
    // Without a '#', find gives npos and substr keeps the whole line; a line that is all comment
    // becomes empty and adds no bytes.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string word;
    while (words >> word) bytes.push_back(uint8_t(std::stoul(word, nullptr, 16)));
  }
  return bytes;
}

// A file that cannot be opened gives empty text, so the comparison in the calling test is what
// fails.
std::string ReadText(const char* name) {
  std::ifstream in(std::filesystem::path(RUNNER_TEST_DATA_DIR) / "instance" / name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SavedFormTest : public InstanceTest {
 protected:
  // The instance of the goldens: every kind of field set, box flag clear.
  CInstance* GoldenInstance() {
    CInstance* a = Make(kPlain, 16, 32, 100005);
    a->i_flags |= INSTANCE_CREATED;
    // Cleared here so that the load test can see the reader set this bit again.
    a->i_flags &= ~INSTANCE_BBOX_DIRTY;
    a->i_imageindex = 1.5f;
    a->i_imagespeed = 0.5f;
    a->i_imagescalex = 2;
    a->i_imageangle = 90;
    a->i_imagealpha = 0.75f;
    a->i_imageblend = 0xFF00FF;
    a->i_maskindex = 4;
    a->i_xstart = 8;
    a->i_yprevious = 30;
    a->i_speed = 3;
    a->i_hspeed = 3;
    a->i_friction = 0.25f;
    a->i_gravity = 0.5f;
    a->i_bbox = {10, 20, 30, 40};
    // Timers 0 and 11 are the first and last of the twelve, so a table written one short or
    // shifted would show.
    a->SetTimer(0, 60);
    a->SetTimer(11, 1);
    // An instance has no path block until PathInfo() is called; the record then carries the block
    // and not just a zero flag.
    SPathTimelineInfo* path = a->PathInfo();
    path->path_index = 2;
    path->path_position = 0.5f;
    path->path_speed = 4;
    path->path_scale = 1;
    path->path_endaction = 3;
    path->path_xstart = 100;
    path->path_ystart = 200;
    path->timeline_index = 7;
    path->timeline_position = 12;
    a->i_layer = 3;
    // These two variables end the record, a number first and then a string. The damage tests
    // compute their offsets from exactly this pair, so adding or reordering variables here breaks
    // those offsets.
    RValue* hp = a->InternalGetQJVarRefL(m_hp);
    RValue_SetReal(hp, 12.5);
    QJSetString(a->InternalGetQJVarRefL(m_name), "bob");
    return a;
  }

  static SavedFormBuffer Saved(CInstance* instance) {
    SavedFormBuffer buffer;
    instance->Serialise(&buffer);
    return buffer;
  }
};

TEST_F(SavedFormTest, RecordMatchesTheGoldenBytes) {
  // Variables are stored by slot number, so the golden bytes match only if these two names
  // received exactly these slots.
  ASSERT_EQ(m_hp, 100000);
  ASSERT_EQ(m_name, 100001);
  SavedFormBuffer buffer = Saved(GoldenInstance());
  EXPECT_EQ(buffer.bytes(), ReadHex("instance_record.hex"));
}

TEST_F(SavedFormTest, RecordLoadsBackEqual) {
  CInstance* a = GoldenInstance();
  SavedFormBuffer buffer = Saved(a);
  SavedFormBuffer reader(buffer.bytes().data(), buffer.bytes().size());
  // The target starts with another object, position and id, so the values compared below must have
  // come from the record.
  CInstance* b = Make(kOther, 0, 0, 1);
  b->i_flags |= INSTANCE_ON_LAYER;  // the reader keeps its own layer flag
  // The second argument asks for the instance to join its object's lists, which is why it must
  // move from kOther's list to kPlain's.
  ASSERT_TRUE(b->DeSerialise(&reader, true));
  // The reader must use up exactly what the writer produced; a field missing on either side would
  // leave bytes over or run short.
  EXPECT_EQ(reader.BytesLeft(), 0);
  EXPECT_EQ(b->i_id, a->i_id);
  // Taking the object marks the box out of date; every other bit comes from the record.
  EXPECT_EQ(b->i_flags, a->i_flags | INSTANCE_ON_LAYER | INSTANCE_BBOX_DIRTY);
  EXPECT_EQ(b->m_pObject, Object_Data(kPlain));
  EXPECT_TRUE(Object_Data(kPlain)->m_Instances.Contains(b));
  EXPECT_FALSE(Object_Data(kOther)->m_Instances.Contains(b));
  EXPECT_EQ(b->i_spriteindex, a->i_spriteindex);
  EXPECT_EQ(b->i_maskindex, 4);
  EXPECT_EQ(b->i_imageblend, a->i_imageblend);
  // Pointers to members let one loop compare all these float fields; a new saved float has to be
  // added here to be covered.
  for (auto field : {&CInstance::i_imageindex,  &CInstance::i_imagespeed, &CInstance::i_imagescalex,
                     &CInstance::i_imagescaley, &CInstance::i_imageangle, &CInstance::i_imagealpha,
                     &CInstance::i_depth,       &CInstance::i_x,          &CInstance::i_y,
                     &CInstance::i_xstart,      &CInstance::i_ystart,     &CInstance::i_xprevious,
                     &CInstance::i_yprevious,   &CInstance::i_direction,  &CInstance::i_speed,
                     &CInstance::i_friction,    &CInstance::i_gravitydir, &CInstance::i_gravity,
                     &CInstance::i_hspeed,      &CInstance::i_vspeed})
    EXPECT_EQ(b->*field, a->*field);
  EXPECT_EQ(b->i_bbox.left, 10.0f);
  EXPECT_EQ(b->i_bbox.top, 20.0f);
  EXPECT_EQ(b->i_bbox.right, 30.0f);
  EXPECT_EQ(b->i_bbox.bottom, 40.0f);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(b->i_timer[k], a->i_timer[k]);
  ASSERT_NE(b->m_pPathInfo, nullptr);
  EXPECT_EQ(b->m_pPathInfo->path_index, 2);
  EXPECT_EQ(b->m_pPathInfo->path_endaction, 3);
  EXPECT_EQ(b->m_pPathInfo->path_xstart, 100.0f);
  EXPECT_EQ(b->m_pPathInfo->timeline_index, 7);
  EXPECT_EQ(b->m_pPathInfo->timeline_position, 12.0f);
  EXPECT_EQ(b->i_layer, 3);
  EXPECT_EQ(b->i_lastframecount, -1.0f);
  // This lookup does not create the variable: it gives null when the instance has none, unlike
  // InternalGetQJVarRefL, which makes a place for it.
  RValue* hp = b->InternalReadQJVar(m_hp);
  ASSERT_NE(hp, nullptr);
  EXPECT_EQ(hp->Kind(), uint32_t(VALUE_REAL));
  EXPECT_EQ(hp->val, 12.5);
  EXPECT_STREQ(RValue_StringText(b->InternalReadQJVar(m_name)), "bob");
}

TEST_F(SavedFormTest, EmptyPartsWriteSingleZeros) {
  CInstance* a = Make(kOther, 1, 2, 100020);
  a->i_flags &= ~INSTANCE_BBOX_DIRTY;
  SavedFormBuffer buffer = Saved(a);
  // 44 numbers, the path flag, the layer and the count.
  ASSERT_EQ(buffer.bytes().size(), 47u * 4);
  // The numbers fill 44 * 4 = 176 bytes, so the last three words start at 176, 180 and 184 and the
  // record ends at 188.
  const uint8_t* tail = buffer.bytes().data() + 44 * 4;
  EXPECT_EQ(ReadU32LE(tail), 0u);               // no path
  EXPECT_EQ(ReadU32LE(tail + 4), 0xFFFFFFFFu);  // layer -1
  EXPECT_EQ(ReadU32LE(tail + 8), 0u);           // no variables

  // Reading it leaves variables and a missing path as they were.
  CInstance* b = Make(kOther);
  // A count of zero must neither add nor clear variables, so this one has to survive the load.
  QJSetString(b->InternalGetQJVarRefL(m_name), "kept");
  SavedFormBuffer reader(buffer.bytes().data(), buffer.bytes().size());
  ASSERT_TRUE(b->DeSerialise(&reader, true));
  EXPECT_EQ(b->m_pPathInfo, nullptr);
  EXPECT_STREQ(RValue_StringText(b->InternalReadQJVar(m_name)), "kept");
}

// The two values lie outside the range 0 to 1 on either side: 1.5 loads as 1 and -0.5 as 0.
TEST_F(SavedFormTest, PathPositionsAreClampedOnRead) {
  CInstance* a = GoldenInstance();
  a->m_pPathInfo->path_position = 1.5f;
  a->m_pPathInfo->path_positionprevious = -0.5f;
  SavedFormBuffer buffer = Saved(a);
  SavedFormBuffer reader(buffer.bytes().data(), buffer.bytes().size());
  CInstance* b = Make(kOther);
  ASSERT_TRUE(b->DeSerialise(&reader, true));
  EXPECT_EQ(b->m_pPathInfo->path_position, 1.0f);
  EXPECT_EQ(b->m_pPathInfo->path_positionprevious, 0.0f);
}

TEST_F(SavedFormTest, DeactivatedRecordsNeverJoinObjectLists) {
  CInstance* a = GoldenInstance();
  a->i_flags |= INSTANCE_DEACTIVATED;
  SavedFormBuffer buffer = Saved(a);
  SavedFormBuffer reader(buffer.bytes().data(), buffer.bytes().size());
  CInstance* b = Make(kOther);
  // Joining the lists is asked for, yet the deactivated bit in the record wins: the object link is
  // set but the object does not list the instance.
  ASSERT_TRUE(b->DeSerialise(&reader, true));
  EXPECT_EQ(b->m_pObject, Object_Data(kPlain));
  EXPECT_FALSE(Object_Data(kPlain)->m_Instances.Contains(b));
  EXPECT_TRUE(b->Is(INSTANCE_DEACTIVATED));
}

TEST_F(SavedFormTest, ObjectFlagsComeFromTheObjectThenTheRecord) {
  // The object sets solid, managed and persistent; the record then decides
  // persistent and visible.
  CInstance* a = Make(kOther);
  // Only the index field changes, not the object link, so the record names kSolid while carrying
  // none of its flags. Solid and managed can then come only from the object at load time.
  a->i_objindex = kSolid;
  a->i_flags = INSTANCE_VISIBLE;
  SavedFormBuffer buffer = Saved(a);
  SavedFormBuffer reader(buffer.bytes().data(), buffer.bytes().size());
  CInstance* b = Make(kOther);
  ASSERT_TRUE(b->DeSerialise(&reader, false));
  EXPECT_TRUE(b->Is(INSTANCE_SOLID));
  EXPECT_TRUE(b->Is(INSTANCE_MANAGED));
  EXPECT_TRUE(b->Is(INSTANCE_VISIBLE));
  EXPECT_FALSE(b->Is(INSTANCE_PERSISTENT));
  EXPECT_FALSE(Object_Data(kSolid)->m_Instances.Contains(b));
}

TEST_F(SavedFormTest, DamagedRecordsAreRefused) {
  SavedFormBuffer good = Saved(GoldenInstance());
  const std::vector<uint8_t>& bytes = good.bytes();
  // Every truncation fails without reading past the end, and leaves the
  // instance as it was: id, object and its lists, fields, path, variables.
  CInstance* b = Make(kOther, 7, 9, 100077);
  b->SetTimer(3, 5);
  QJSetString(b->InternalGetQJVarRefL(m_name), "kept");
  const uint32_t flags = b->i_flags;
  // Runs from an empty buffer to one byte short of the full record. The same instance is used
  // throughout, so a change left behind by any cut would be caught by the checks that follow it.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    SavedFormBuffer reader(bytes.data(), cut);
    ASSERT_FALSE(b->DeSerialise(&reader, true));
    ASSERT_EQ(b->i_id, 100077);
    ASSERT_EQ(b->i_flags, flags);
    ASSERT_EQ(b->m_pObject, Object_Data(kOther));
    ASSERT_EQ(b->i_objindex, kOther);
    ASSERT_TRUE(Object_Data(kOther)->m_Instances.Contains(b));
    ASSERT_FALSE(Object_Data(kPlain)->m_Instances.Contains(b));
    ASSERT_EQ(b->i_spriteindex, -1);
    ASSERT_EQ(b->i_x, 7.0f);
    ASSERT_EQ(b->i_bbox.right, 0.0f);
    ASSERT_EQ(b->GetTimer(3), 5);
    ASSERT_EQ(b->m_pPathInfo, nullptr);
    ASSERT_EQ(b->i_layer, -1);
    ASSERT_EQ(b->InternalReadQJVar(m_hp), nullptr);
    ASSERT_STREQ(RValue_StringText(b->InternalReadQJVar(m_name)), "kept");
  }
  // Slot numbers and counts are checked before any variable is stored.
  // count, (slot, kind, f64), (slot, kind, "bob")
  const size_t countAt = bytes.size() - 4 - (4 + 4 + 8) - (4 + 4 + 4);
  // The tail is 4 bytes of count, 16 for the number and 12 for the string, so the count sits 32
  // bytes from the end. Reading back 2 confirms that arithmetic before anything is patched.
  ASSERT_EQ(ReadU32LE(bytes.data() + countAt), 2u);
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  } cases[] = {
      {"negative count", countAt, 0xFFFFFFFFu},
      {"count past the data", countAt, 1000000u},
      {"built-in slot", countAt + 4, 5u},
      {"negative slot", countAt + 4, 0xFFFFFFF0u},
      {"second slot built in", countAt + 4 + 16, 7u},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> damaged = bytes;
    // Writes the value low byte first, the order ReadU32LE reads.
    for (int k = 0; k < 4; ++k) damaged[c.at + k] = uint8_t(c.value >> (8 * k));
    SavedFormBuffer reader(damaged.data(), damaged.size());
    CInstance* fresh = Make(kOther);
    EXPECT_FALSE(fresh->DeSerialise(&reader, false)) << c.what;
    // This matters most for the last case: the first variable is valid and only the second slot is
    // bad, yet the first must not have been stored either.
    EXPECT_EQ(fresh->InternalReadQJVar(m_hp), nullptr) << c.what;
    EXPECT_EQ(fresh->m_pObject, Object_Data(kOther)) << c.what;
  }
}

TEST_F(SavedFormTest, AnUnknownVariableIsSkippedAndTheKnownOnesLoad) {
  SavedFormBuffer good = Saved(GoldenInstance());
  std::vector<uint8_t> bytes = good.bytes();
  // count, (slot hp, kind, f64), (slot name, kind, "bob"): hp's slot names
  // nothing in this process.
  const size_t hpSlotAt = bytes.size() - 4 - (4 + 4 + 8) - (4 + 4 + 4) + 4;
  ASSERT_EQ(ReadU32LE(bytes.data() + hpSlotAt), uint32_t(m_hp));
  // Slot 150000 is beyond the built-in range, so it is well formed but unknown. Such a variable is
  // skipped, whereas a built-in slot such as 5 makes the whole record fail.
  const uint32_t unknown = 100000u + 50000u;
  for (int k = 0; k < 4; ++k) bytes[hpSlotAt + k] = uint8_t(unknown >> (8 * k));
  SavedFormBuffer reader(bytes.data(), bytes.size());
  CInstance* b = Make(kOther);
  // The capture has to be in place before the load, because the skip is reported while the record
  // is being read.
  runner_test::ConsoleCapture console;
  ASSERT_TRUE(b->DeSerialise(&reader, true));
  EXPECT_EQ(reader.BytesLeft(), 0) << "the unknown value is read past";
  EXPECT_EQ(b->InternalReadQJVar(m_hp), nullptr);
  EXPECT_EQ(b->InternalReadQJVar(int(unknown)), nullptr);
  EXPECT_STREQ(RValue_StringText(b->InternalReadQJVar(m_name)), "bob");
  EXPECT_EQ(b->m_pObject, Object_Data(kPlain));
  EXPECT_EQ(console.Text(),
            "Saved instance 100005: 1 variable(s) unknown here skipped (first slot 150000)\n");
}

TEST_F(SavedFormTest, DumpPrintsEveryField) {
  CInstance* a = GoldenInstance();
  // Asking for the reference gives the instance a place for the variable without a value, a state
  // the dump has to pass over.
  a->InternalGetQJVarRefL(VariableId("never_set"));  // unset: not printed
  runner_test::ConsoleCapture console;
  // The console is looked up through dbg_csol only after the capture exists, so the dump goes into
  // the captured text.
  a->Dump(*dbg_csol);
  EXPECT_EQ(console.Text(), ReadText("instance_dump.txt"));
}

}  // namespace
