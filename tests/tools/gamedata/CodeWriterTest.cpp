/*
 * Builds small game data files in memory with the code, variable, option and script writers and
 * checks the bytes that Finish returns. One test compares a whole file with a hex fixture; the
 * others read words back at fixed file offsets. The first chunk's data starts at 16, after 8 bytes
 * of container and 8 of chunk header, and later positions follow from the sizes before them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/gamedata/FileWords.h"
#include "tools/gamedata/CodeWriter.h"
#include "tools/gamedata/OptionWriter.h"
#include "tools/gamedata/ScriptWriter.h"

namespace {

std::vector<uint8_t> ReadHex(const char* name) {
  std::ifstream in(std::string(RUNNER_TEST_DATA_DIR) + "/gamedata/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<uint8_t> bytes;
  std::string line;
  while (std::getline(in, line)) {
    // Without a '#', find gives npos and substr keeps the whole line, so plain and commented lines
    // take one path.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string pair;
    while (words >> pair) bytes.push_back(uint8_t(std::stoul(pair, nullptr, 16)));
  }
  return bytes;
}

TEST(CodeWriter, OlderChainsMatchTheHandWrittenFile) {
  gamedata::GameDataWriter w;
  gamedata::CodeChunkWriter code(w, false, {{"", {0x05000000u, 0xE0000000u, 0x05000000u, 0x20000000u}}});
  gamedata::WriteVariables(w, code, {}, {{"", -1, -1, {{0, 0}, {0, 2}}}});
  EXPECT_EQ(w.Finish(), ReadHex("code_and_variables_old.hex"));
}

TEST(CodeWriter, NewerRecordsReachTheirStreamsAndSubFunctionsShareThem) {
  gamedata::GameDataWriter w;
  gamedata::CodeChunkWriter code(w, true, {{"", {1, 2}, 3, 4}, {"", {9}, 0, 0, true}});
  std::vector<uint8_t> b = w.Finish();
  // CODE data at 16: count, two offsets, two 5-word records, then the stream.
  ASSERT_EQ(Word(b, 16), 2u);
  const uint32_t first = Word(b, 20);
  const uint32_t second = Word(b, 24);
  EXPECT_EQ(first, 28u);
  EXPECT_EQ(second, 48u);
  EXPECT_EQ(Word(b, first + 8), 3u | 4u << 16);
  // The word at first + 12 counts from its own position, not from the file start: 40 + 28 = 68,
  // just past the two 20-byte records at 28 and 48.
  const uint32_t stream = first + 12 + Word(b, first + 12);
  EXPECT_EQ(stream, 68u);
  EXPECT_EQ(Word(b, stream), 1u);
  EXPECT_EQ(Word(b, stream + 4), 2u);
  EXPECT_EQ(second + 12 + Word(b, second + 12), stream);
  EXPECT_EQ(Word(b, second + 16), 1u);
  EXPECT_EQ(code.WordPosition(1, 1), code.WordPosition(0, 1));
}

TEST(CodeWriter, OptionsScriptsAndGlobalListsLayOutTheirWords) {
  gamedata::GameDataWriter w;
  gamedata::OptionsSpec options;
  // A value wider than 32 bits shows the split: the low word 1 lands at 24, the high word 3 at 28.
  options.flags = 0x300000001ull;
  options.windowColour = 0xABCDEF;
  gamedata::WriteOptions(w, options);
  gamedata::WriteScripts(w, {{"", 7}, {"", 0, false}});
  gamedata::WriteGlobalScripts(w, {5, 6});
  std::vector<uint8_t> b = w.Finish();
  // OPTN data at 16: 16 words.
  EXPECT_EQ(Word(b, 12), 64u);
  EXPECT_EQ(Word(b, 16), 0xFFFFFFFFu);
  EXPECT_EQ(Word(b, 20), 2u);
  EXPECT_EQ(Word(b, 24), 1u);
  EXPECT_EQ(Word(b, 28), 3u);
  EXPECT_EQ(Word(b, 36), 0xABCDEFu);
  EXPECT_EQ(Word(b, 76), 0u);
  // SCPT data at 88: count, offsets (the empty entry 0), then {name, code index}.
  EXPECT_EQ(Word(b, 88), 2u);
  // The record follows the count and two offsets, 88 + 4 + 8 = 100; the entry without a record
  // keeps its slot as offset 0.
  EXPECT_EQ(Word(b, 92), 100u);
  EXPECT_EQ(Word(b, 96), 0u);
  EXPECT_EQ(Word(b, 104), 7u);
  // GLOB data at 116.
  EXPECT_EQ(Word(b, 116), 2u);
  EXPECT_EQ(Word(b, 124), 6u);
}

}  // namespace
