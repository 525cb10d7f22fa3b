/*
 * Builds small game files in memory and checks how the loader reads their code, variable and
 * function chunks. The fixture's helpers run in one order: Start writes the header, the test adds
 * its chunks, Finish makes the image, and FirstPass and then LoadGameData read it. The results are
 * read back from process-wide tables and from the instruction words, whose operands should then
 * hold the ids of their names. A test that builds another file first resets the scripts and takes
 * a fresh writer.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Variable/VariableNames.h"
#include "ScriptLoadSupport.h"
#include "tests/Files/Script/InstructionWords.h"
#include "tools/gamedata/CodeWriter.h"
#include "tools/gamedata/HeaderWriter.h"

namespace {

using gamedata::CodeChunkWriter;
using gamedata::CodeRecordSpec;
using gamedata::FunctionSpec;
using gamedata::Occurrence;
using gamedata::VariableSpec;
using runner_test::Image;

using script_test::Op;

// Only its registration matters: the reference test needs two names with indices, and no code is
// run.
void Dummy(RValue&, CInstance*, CInstance*, int, RValue*) {}

class CodeChunksTest : public ::testing::Test {
 protected:
  // The script tables are process-wide, so both sides reset them: a test neither sees earlier
  // records nor leaves its own.
  void SetUp() override { script_test::ResetScripts(); }
  void TearDown() override { script_test::ResetScripts(); }

  // A file with a header of the version (15 and above: newer layouts).
  gamedata::GameDataWriter& Start(uint8_t version) {
    gamedata::HeaderSpec header;
    header.version = version;
    gamedata::WriteHeader(m_writer, header);
    return m_writer;
  }
  Image& Finish() {
    m_image = std::make_unique<Image>(m_writer.Finish());
    return *m_image;
  }
  // Needs Finish first: m_image is null until then.
  bool FirstPass() { return GetResolution(m_image->data(), m_image->size()); }

  gamedata::GameDataWriter m_writer;
  std::unique_ptr<Image> m_image;
};

// Only the first pass runs here: it already replaces the distances of a chain with the variable's
// id and keeps the top bits of each operand word.
TEST_F(CodeChunksTest, VariableChainsOfBothLayoutsKeepTheTopBits) {
  for (uint8_t version : {uint8_t(14), uint8_t(15)}) {
    SCOPED_TRACE(version);
    script_test::ResetScripts();
    m_writer = gamedata::GameDataWriter();
    const bool newer = version >= 15;
    Start(version);
    // Two records; "hp" is used three times across them, "speed" once. The
    // distance (29 or 28 bits) shares bits 27-28 with the kept top bits.
    const uint32_t top = newer ? 0xF0000000u : 0xE0000000u;
    // An occurrence names a record and the word of its instruction; the operand is the word after
    // it, so {0, 3} is checked as StreamWord(0, 4) and {1, 1} as StreamWord(1, 2). The chain of
    // "hp" runs on from the first record into the second.
    std::vector<CodeRecordSpec> records = {
        {"kzl_Script_a", {Op(5, 0x55, true), 0xA0000000u, Op(5), Op(5, 0x55, true), 0x20000000u}},
        {"kzl_Script_b", {Op(1), Op(5, 0x55, true), top, Op(5, 0x55, true), 0}}};
    CodeChunkWriter code(m_writer, newer, records);
    // A third, unused variable: an older chunk of fewer than 32 bytes is not read.
    std::vector<VariableSpec> vars = {
        {"hp", 1, -1, {{0, 0}, {0, 3}, {1, 1}}}, {"speed", 0, -6, {{1, 3}}}, {"unused", 0, -1, {}}};
    // The newer layout accepts 3 globals here because three records follow; a count above the
    // number of records is refused.
    gamedata::WriteVariables(m_writer, code, {3, 0, 2}, vars);
    Finish();
    runner_test::ConsoleCapture console;
    ASSERT_TRUE(FirstPass()) << console.Text();
    // The ids the tables gave the names (the newer layout registers them).
    auto id = [newer](const char* name) {
      return newer ? Code_Variable_Find_Set(name, 0, -1) : Code_Variable_Find(name);
    };
    const int hp = id("hp");
    const int speed = id("speed");
    ASSERT_GE(hp, 0);
    ASSERT_NE(hp, speed);
    EXPECT_EQ(script_test::StreamWord(0, 1), 0xA0000000u | uint32_t(hp));
    EXPECT_EQ(script_test::StreamWord(0, 4), 0x20000000u | uint32_t(hp));
    EXPECT_EQ(script_test::StreamWord(1, 2), top | uint32_t(hp));
    EXPECT_EQ(script_test::StreamWord(1, 4), uint32_t(speed));
    if (newer) {
      EXPECT_EQ(g_nGlobalVariables, 3);
      EXPECT_EQ(g_nInstanceVariables, 2);  // 0 in the head means 2
      EXPECT_EQ(g_nLocalVariables, 2);
    }
  }
}

TEST_F(CodeChunksTest, SmallVariableChunksResetTheTablesAndAZeroNameEndsTheList) {
  // 31 bytes: the tables are emptied and nothing is read; 32 bytes are read.
  g_subFunctionsOption = true;
  // A head of 12 bytes and one record of 20 make 32. The head asks for one global, and the
  // record's name is zero, so the full chunk loads with an empty list.
  std::vector<uint8_t> chunk(32, 0);
  chunk[0] = 1;
  Code_Variable_Init(4, 4, 0);
  Code_Variable_Find_Set("left over", 0, -1);
  ASSERT_GE(Code_Variable_Find_Slot_From_Local_Name("left over"), 0);
  EXPECT_FALSE(VARI_Load(chunk.data(), 31, chunk.data()));
  EXPECT_EQ(Code_Variable_Find_Slot_From_Local_Name("left over"), -1);
  EXPECT_TRUE(VARI_Load(chunk.data(), 32, chunk.data()));
  EXPECT_EQ(g_nGlobalVariables, 1);

  // A game without variables: the small chunk does not stop the first pass.
  Start(15);
  m_writer.AddChunk("VARI").U32(0).U32(0).U32(0);
  Finish();
  EXPECT_TRUE(FirstPass());
  EXPECT_GT(g_ppQJStringCount, 0);  // the string table after it was read
  EXPECT_TRUE(LoadGameData(m_image->data(), m_image->size()));

  script_test::ResetScripts();
  m_writer = gamedata::GameDataWriter();
  Start(15);
  std::vector<CodeRecordSpec> records = {{"code", {Op(5, 0x55, true), 0x10}}};
  CodeChunkWriter code(m_writer, true, records);
  // The second record's chain would leave the file: the zero name before it ends the list.
  gamedata::ChunkBuilder& v = m_writer.AddChunk("VARI");
  v.U32(0).U32(0).U32(0);
  // Five words make a record: the name, two more, the number of occurrences and the offset of the
  // first. 0xFFFFFFF0 lies far outside the file, so following either chain could not succeed.
  v.NullOffset().U32(0).U32(0).U32(1).U32(0xFFFFFFF0u);
  v.OffsetToString("never").U32(0).U32(0).U32(1).U32(0xFFFFFFF0u);
  Finish();
  ASSERT_TRUE(FirstPass());
  EXPECT_EQ(Code_Variable_Find_Slot_From_Local_Name("never"), -1);
  EXPECT_EQ(script_test::StreamWord(0, 1), 0x10u);
}

TEST_F(CodeChunksTest, ChainsLeavingTheFileFailTheLoadCleanly) {
  struct Case {
    const char* what;
    uint32_t count;
    int32_t distance;  // written into the first occurrence
  };
  // The last case needs no bad distance: 0x40000000 words of four bytes are 4 GiB, a size that
  // wraps to 0 in 32 bits, so a 32-bit product would not reveal it.
  const Case cases[] = {
      {"backwards past the start", 2, -0x0800000},
      {"forwards past the end", 2, 0x07FFFF00},
      {"more occurrences than words", 0x40000000u, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script_test::ResetScripts();
    m_writer = gamedata::GameDataWriter();
    Start(15);
    // The distance is a signed 28-bit field. -0x0800000 is 0xFF800000 in 32 bits and 0x0F800000
    // after the mask, with bit 27 still set as the sign; 0x07FFFF00 has bit 27 clear and stays a
    // step forwards.
    std::vector<CodeRecordSpec> records = {{"code", {Op(5, 0x55, true), uint32_t(c.distance) & 0x0FFFFFFFu}}};
    CodeChunkWriter code(m_writer, true, records);
    gamedata::ChunkBuilder& v = m_writer.AddChunk("VARI");
    v.U32(0).U32(0).U32(0).OffsetToString("x").U32(0).U32(0).U32(c.count).OffsetTo(code.WordLabel(0, 0));
    Finish();
    runner_test::ConsoleCapture console;
    // The result is not checked here: failure shows in the message, the cleared flag and the
    // second pass, which must refuse the file too.
    FirstPass();
    EXPECT_TRUE(console.Has("Error on load")) << console.Text();
    EXPECT_FALSE(g_bVariableChunkOk);
    EXPECT_FALSE(LoadGameData(m_image->data(), m_image->size()));
  }
}

TEST_F(CodeChunksTest, VariableCountsBeyondTheRecordsAreRefused) {
  // Two records (52 bytes): counts up to 2 are possible, more are not.
  struct Case {
    int32_t globals, instances, locals;
    bool ok;
  };
  // Each count is held against the number of records by itself, not as a sum: {2, 0, 2} passes
  // with two records although the counts add up to 4.
  const Case cases[] = {{2, 0, 2, true},  {3, 0, 0, false},  {0, 3, 0, false},
                        {0, 0, 3, false}, {-1, 0, 0, false}, {0x55555555, 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.globals + c.instances + c.locals);
    std::vector<uint8_t> chunk(52, 0);
    auto put = [&](size_t word, int32_t v) { std::memcpy(&chunk[word * 4], &v, 4); };
    put(0, c.globals);
    put(1, c.instances);
    put(2, c.locals);
    g_subFunctionsOption = true;
    runner_test::ConsoleCapture console;
    EXPECT_EQ(VARI_Load(chunk.data(), 52, chunk.data()), c.ok) << console.Text();
  }
}

TEST_F(CodeChunksTest, FunctionReferencesOfBothLayouts) {
  Function_Add("test_builtin_zero", Dummy, 0, false);
  Function_Add("test_builtin_one", Dummy, 1, false);
  int zero = -1;
  int one = -1;
  ASSERT_TRUE(Code_Function_Find("test_builtin_zero", &zero));
  ASSERT_TRUE(Code_Function_Find("test_builtin_one", &one));
  for (uint8_t version : {uint8_t(14), uint8_t(15)}) {
    SCOPED_TRACE(version);
    script_test::ResetScripts();
    m_writer = gamedata::GameDataWriter();
    const bool newer = version >= 15;
    Start(version);
    // The instruction word before a newer reference carries the marker in its low half.
    std::vector<CodeRecordSpec> records = {
        {"code", {Op(25, 2, true) | 0xFFF5, 0, Op(25, 2, true), 0, Op(25, 2, true) | 0xFFF5, 0}}};
    CodeChunkWriter code(m_writer, newer, records);
    std::vector<FunctionSpec> functions = {{"test_builtin_zero", {{0, 0}, {0, 2}}},
                                           {"test_builtin_one", {{0, 4}}}};
    gamedata::WriteFunctions(m_writer, code, functions);
    Finish();
    ASSERT_TRUE(FirstPass());
    ASSERT_TRUE(LoadGameData(m_image->data(), m_image->size()));
    // Words 1 and 5 follow an instruction with 0xFFF5 in its low half and get 0x5000000 beside the
    // index in the newer layout. Word 3 follows a plain one and holds the bare index in both.
    const uint32_t marked = newer ? 0x5000000u : 0u;
    EXPECT_EQ(script_test::StreamWord(0, 1), uint32_t(zero) | marked);
    EXPECT_EQ(script_test::StreamWord(0, 3), uint32_t(zero));
    EXPECT_EQ(script_test::StreamWord(0, 5), uint32_t(one) | marked);
  }
}

TEST_F(CodeChunksTest, UnknownNamesRaiseTheLoadErrorAndEndTheProcess) {
  Start(15);
  std::vector<CodeRecordSpec> records = {{"code", {Op(25, 2, true), 0}}};
  CodeChunkWriter code(m_writer, true, records);
  gamedata::WriteFunctions(m_writer, code, {{"no_such_function", {{0, 0}}}});
  Finish();
  // Function names are resolved in the second pass, so an unregistered name does not stop the
  // first.
  ASSERT_TRUE(FirstPass());
  // Must exist before the load: it catches the error text and the exit code, so the test can go on
  // and read them.
  script_test::ErrorCatcher errors;
  runner_test::ConsoleCapture console;
  EXPECT_FALSE(LoadGameData(m_image->data(), m_image->size()));
  EXPECT_EQ(script_test::ErrorCatcher::s_exitCode, 1);
  EXPECT_NE(script_test::ErrorCatcher::s_form.find("Unable to find function no_such_function"),
            std::string::npos)
      << script_test::ErrorCatcher::s_form << console.Text();
}

TEST_F(CodeChunksTest, SecondPassConvertsOlderCodeAndLeavesSubFunctionRecords) {
  Start(14);
  // The word after an Op with true is its operand. The third word is therefore data of the second,
  // although it equals the instruction Op(19): the conversion must step over it, or it would
  // change as the first word does.
  std::vector<CodeRecordSpec> older = {{"code", {Op(19), Op(3, 3, true), Op(19), Op(19), Op(31)}}};
  CodeChunkWriter code(m_writer, false, older);
  Finish();
  ASSERT_TRUE(FirstPass());
  ASSERT_TRUE(LoadGameData(m_image->data(), m_image->size()));
  EXPECT_EQ(script_test::StreamWord(0, 0), Op(21) | 3u << 8);
  EXPECT_EQ(script_test::StreamWord(0, 1), Op(7, 3, true));
  EXPECT_EQ(script_test::StreamWord(0, 2), Op(19));
  EXPECT_EQ(script_test::StreamWord(0, 4), Op(31));

  script_test::ResetScripts();
  m_writer = gamedata::GameDataWriter();
  Start(15);
  // Newer code keeps its opcodes: 19 stays 19, where the older file got 21. The record "inner" is
  // a sub-function and shares the stream of "outer".
  std::vector<CodeRecordSpec> newer = {{"outer", {Op(19), Op(19)}, 2, 1}, {"inner", {Op(19)}, 0, 0, true}};
  CodeChunkWriter code2(m_writer, true, newer);
  Finish();
  ASSERT_TRUE(FirstPass());
  ASSERT_TRUE(LoadGameData(m_image->data(), m_image->size()));
  EXPECT_EQ(script_test::StreamOf(1), script_test::StreamOf(0));
  EXPECT_EQ(script_test::StreamWord(0, 0), Op(19));
  EXPECT_EQ(script_test::StreamWord(0, 1), Op(19));
  ASSERT_EQ(g_CodeRecords.size(), 2u);
  EXPECT_STREQ(g_CodeRecords[1].pName, "inner");
}

TEST_F(CodeChunksTest, CodeRecordsOutsideTheFileAreRefused) {
  Start(15);
  // The offset 0 of record 0 draws no complaint; the one of record 1 lies far past the end. One
  // bad record leaves the whole list empty, so no half-read table remains.
  m_writer.AddChunk("CODE").U32(2).U32(0).U32(0x7FFFFFF0u);
  Finish();
  runner_test::ConsoleCapture console;
  EXPECT_FALSE(FirstPass());
  EXPECT_TRUE(console.Has("Code record 1 lies outside the game file")) << console.Text();
  EXPECT_TRUE(g_CodeRecords.empty());
}

}  // namespace
