// The ten-place table, its insertion rule and "hiscore.dat".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Files/IO/LoadSave.h"
#include "Files/Run/HighScore.h"
#include "tests/common/FileSizeLimit.h"

namespace {

namespace fs = std::filesystem;

// The table is global and its file lives in the save directory, so each test resets the table and
// works in a temporary directory of its own.
class HighScoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HighScore_Reset();
    // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
    // array and is read only after the call.
    char pattern[] = "/tmp/high_score_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = fs::path(pattern) / "save";
    fs::create_directories(root_);
    LoadSave::SetBundleDirectory((root_.parent_path() / "bundle").string());
    LoadSave::SetSaveDirectory(root_.string());
  }
  void TearDown() override {
    LoadSave::SetBundleDirectory("");
    LoadSave::SetSaveDirectory("");
    // root_ is the "save" folder inside the temporary directory, so the parent is what has to be
    // removed.
    fs::remove_all(root_.parent_path());
    HighScore_Reset();
  }

  fs::path File() const { return root_ / "hiscore.dat"; }
  // A file that can't be opened gives an empty vector, not an error.
  std::vector<uint8_t> FileBytes() const {
    std::ifstream in(File(), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  void PutFile(const std::vector<uint8_t>& bytes) const {
    std::ofstream(File(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  static std::vector<int32_t> Scores() {
    std::vector<int32_t> scores;
    for (int place = 1; place <= kHighScoreCount; ++place) scores.push_back(HighScore_Value(place));
    return scores;
  }
  static std::string Name(int place) {
    const char* name = HighScore_Name(place);
    return name != nullptr ? name : "<none>";
  }

  fs::path root_;
};

// Lowest byte first, as the file stores its numbers: 168 becomes A8 00 00 00.
std::vector<uint8_t> Word(uint32_t word) {
  return {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
}

void Append(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
}

TEST_F(HighScoreTest, AFreshTableIsTenNobodiesWithZero) {
  for (int place = 1; place <= kHighScoreCount; ++place) {
    EXPECT_EQ(Name(place), "<nobody>");
    EXPECT_EQ(HighScore_Value(place), 0);
  }
  // Places count from 1 to 10. Outside that range the score reads as 0 and the name as null.
  EXPECT_EQ(HighScore_Value(0), 0);
  EXPECT_EQ(HighScore_Name(11), nullptr);
}

TEST_F(HighScoreTest, EqualScoresGoBelowAndZeroNeverEnters) {
  HighScore_Add("zero", 0);
  EXPECT_FALSE(HighScore_Changed());
  EXPECT_EQ(Name(1), "<nobody>");
  // "b" goes above "a", and "c" with the same 50 as "a" lands under it, so the earlier of two
  // equal scores keeps the better place.
  HighScore_Add("a", 50);
  HighScore_Add("b", 70);
  HighScore_Add("c", 50);
  EXPECT_TRUE(HighScore_Changed());
  EXPECT_EQ(Scores(), (std::vector<int32_t>{70, 50, 50, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Name(1), "b");
  EXPECT_EQ(Name(2), "a");
  EXPECT_EQ(Name(3), "c");
  EXPECT_EQ(Name(4), "<nobody>");
}

// Each score beats all before it and enters at the top. The eleventh pushes "p1" with its 10 off
// the end, which leaves "p2" in last place.
TEST_F(HighScoreTest, ElevenRisingScoresDropTheFirst) {
  for (int i = 1; i <= 11; ++i) HighScore_Add(("p" + std::to_string(i)).c_str(), i * 10);
  EXPECT_EQ(Scores(), (std::vector<int32_t>{110, 100, 90, 80, 70, 60, 50, 40, 30, 20}));
  EXPECT_EQ(Name(10), "p2");
}

TEST_F(HighScoreTest, TheDefaultFileIs168Bytes) {
  // The header is four letters and the total size, itself included. Each entry takes 4 bytes of
  // length, 8 of name and 4 of score, so the file has 8 + 10 * 16 = 168 bytes, or 0xA8.
  std::vector<uint8_t> expected = {'H', 'I', 'S', 'C', 0xA8, 0, 0, 0};
  for (int i = 0; i < kHighScoreCount; ++i) {
    Append(expected, Word(8));
    const std::string nobody = "<nobody>";
    expected.insert(expected.end(), nobody.begin(), nobody.end());
    Append(expected, Word(0));
  }
  EXPECT_EQ(HighScore_FileBytes(), expected);
}

TEST_F(HighScoreTest, NamesArePaddedWithF0ToAWholeWord) {
  HighScore_Add("abcde", 9);
  HighScore_Add(nullptr, 8);
  const std::vector<uint8_t> bytes = HighScore_FileBytes();
  // The first entry starts after the 8-byte header and takes 16 bytes: the true length 5, the name
  // filled up to 8 bytes, and the score.
  const std::vector<uint8_t> first(bytes.begin() + 8, bytes.begin() + 8 + 16);
  std::vector<uint8_t> expected = Word(5);
  Append(expected, {'a', 'b', 'c', 'd', 'e', 0xF0, 0xF0, 0xF0});
  Append(expected, Word(9));
  EXPECT_EQ(first, expected);
  // A null name is stored as length 0 with no name bytes, so the second entry is just two words,
  // bytes 24 to 31.
  const std::vector<uint8_t> second(bytes.begin() + 24, bytes.begin() + 32);
  std::vector<uint8_t> nameless = Word(0);
  Append(nameless, Word(8));
  EXPECT_EQ(second, nameless);
}

TEST_F(HighScoreTest, TheFileIsWrittenOnlyAfterAnInsertionAndReadsBack) {
  // Nothing has been inserted yet, so closing down must not create a file.
  FINALIZE_Score();
  EXPECT_FALSE(fs::exists(File()));
  HighScore_Add("ann", 40);
  HighScore_Add(nullptr, 30);
  FINALIZE_Score();
  ASSERT_TRUE(fs::exists(File()));
  // A single directory entry shows that saving left no temporary file beside the table.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
  EXPECT_FALSE(HighScore_Changed());

  // The reset stands for a new run: it empties the table in memory and lets the file be read
  // again.
  HighScore_Reset();
  HighScore_EnsureLoaded();
  EXPECT_EQ(Name(1), "ann");
  EXPECT_EQ(HighScore_Value(1), 40);
  // A stored length of 0 comes back as null, not as an empty string or "<nobody>".
  EXPECT_EQ(HighScore_Name(2), nullptr);
  EXPECT_EQ(HighScore_Value(2), 30);
}

TEST_F(HighScoreTest, MarkingLoadedFirstLeavesTheFileUnread) {
  HighScore_Add("kept", 5);
  HighScore_Save();
  HighScore_Reset();
  // Once the table is marked as loaded, EnsureLoaded further down has nothing to do and can't
  // bring "kept" back.
  HighScore_MarkLoaded();
  HighScore_Clear();
  HighScore_EnsureLoaded();
  EXPECT_EQ(Name(1), "<nobody>");
  FINALIZE_Score();  // clearing is no change: the stored table stays
  // After a second reset the file is read, which shows that the cleared table was not written over
  // it.
  HighScore_Reset();
  HighScore_EnsureLoaded();
  EXPECT_EQ(Name(1), "kept");
}

TEST_F(HighScoreTest, MalformedFilesAreIgnoredWhole) {
  HighScore_Add("mine", 3);
  const std::vector<uint8_t> good = HighScore_FileBytes();
  std::vector<uint8_t> otherMagic = good;
  otherMagic[0] = 'X';
  // One byte is missing, so the size in the header no longer matches the real one.
  const std::vector<uint8_t> shortFile(good.begin(), good.end() - 1);
  std::vector<uint8_t> lengthInsideHeader = good;  // a stored length below the header's own 8 bytes
  lengthInsideHeader[4] = 7;
  for (const std::vector<uint8_t>& bytes :
       {otherMagic, shortFile, lengthInsideHeader, std::vector<uint8_t>{'H', 'I'}}) {
    SCOPED_TRACE(bytes.size());
    // Without this reset "mine" would still be in memory, and the check for "<nobody>" would fail
    // whatever the loader did.
    HighScore_Reset();
    PutFile(bytes);
    EXPECT_FALSE(HighScore_InitLoad());
    EXPECT_EQ(Name(1), "<nobody>");
  }
}

TEST_F(HighScoreTest, ANameLongerThan256EndsTheReading) {
  // The size is left at zero here and filled in below, once all the entries are in place.
  std::vector<uint8_t> bytes = {'H', 'I', 'S', 'C', 0, 0, 0, 0};
  Append(bytes, Word(4));
  Append(bytes, {'f', 'i', 'r', 's'});
  Append(bytes, Word(77));
  // 257 is one over the limit. Its name takes 260 bytes, the next whole word, so the entry is well
  // formed except for its length.
  Append(bytes, Word(257));
  bytes.insert(bytes.end(), 260, 'x');
  Append(bytes, Word(66));
  const std::vector<uint8_t> total = Word(uint32_t(bytes.size()));
  std::copy(total.begin(), total.end(), bytes.begin() + 4);
  // These two give the table old1 then old2. Loading replaces place 1 and stops at the long name,
  // so place 2 still holds old2, yet the load counts as a success.
  HighScore_Add("old2", 2);
  HighScore_Add("old1", 3);
  ASSERT_TRUE(HighScore_LoadBytes(bytes.data(), bytes.size()));
  EXPECT_EQ(Name(1), "firs");
  EXPECT_EQ(HighScore_Value(1), 77);
  EXPECT_EQ(Name(2), "old2");  // the long entry and those below keep their values
  EXPECT_EQ(HighScore_Value(2), 2);
}

TEST_F(HighScoreTest, LongNamesAreSavedCutAtACharacterBoundary) {
  // The two-byte character takes bytes 256 and 257 of the name. A cut at 256 would split it, so
  // the name is cut to 255 bytes.
  std::string name(255, 'a');
  name += "\xC3\xA9tail";  // a two-byte character across the limit
  HighScore_Add(name.c_str(), 1);
  const std::vector<uint8_t> bytes = HighScore_FileBytes();
  // Byte 8 is the low byte of the first entry's length. A length of 256 would show 0 here.
  EXPECT_EQ(bytes[8], 255);
  HighScore_Reset();
  ASSERT_TRUE(HighScore_LoadBytes(bytes.data(), bytes.size()));
  EXPECT_EQ(Name(1), std::string(255, 'a'));
  EXPECT_EQ(HighScore_Value(1), 1);
  EXPECT_EQ(Name(2), "<nobody>");  // the entries below were not lost
}

TEST_F(HighScoreTest, AFailedSaveKeepsTheOldFile) {
  HighScore_Add("first", 1);
  ASSERT_TRUE(HighScore_Save());
  // The contents are kept from before the second insertion, so that a partly overwritten file
  // would show up as a difference.
  const std::vector<uint8_t> before = FileBytes();
  HighScore_Add("second", 2);
  {
    const runner_test::FileSizeLimit limit(8);  // the new file is cut short
    EXPECT_FALSE(HighScore_Save());
  }
  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);  // no leftover
}

}  // namespace
