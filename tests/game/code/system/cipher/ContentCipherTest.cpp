// The cipher against known answers that tests/data/gamecipher/reference_cipher.py
// (hashlib and zlib, written from the format alone) made.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Support/MD5.h"
#include "common/TestDataDir.h"
#include "game/code/system/cipher/CipherFile.h"
#include "game/code/system/cipher/CipherKeys.h"
#include "game/code/system/cipher/ContentCipher.h"

namespace {

using game_cipher::ByteCipher;
using game_cipher::Direction;

// Checks the cipher from its parts up to whole files: hex reading, the digest block, the byte
// cipher, file encoding and decoding, and the choice of keys. Inputs are regenerated here by
// Pattern and PatternText, while KnownAnswers loads the expected sizes, digests and leading bytes.
// Inputs are checked against their recorded digest or size before the cipher runs, so a generator
// that drifts is told apart from a cipher that does. ByteCipher works in place and carries its
// position between calls, so a new object is needed to start again from the first byte.
constexpr char kAnchorKey[] = "abcdefghijABCDEFGHIJ0123456789";

// The reference script's generator.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
  std::vector<uint8_t> out;
  uint32_t state = seed;
  for (size_t i = 0; i < size; ++i) {
    // Unsigned wrap-around leaves the 31 bits kept by the mask correct. Seed 3 gives the state
    // 1163074432, and its bits 16 to 23 make the first byte 83. Changing any constant breaks the
    // match with the recorded digests.
    state = (state * 1103515245u + 12345u) & 0x7FFFFFFFu;
    out.push_back(static_cast<uint8_t>((state >> 16) & 255));
  }
  return out;
}

// Maps each pattern byte to one of 62 ASCII characters by remainder, so the text has exactly size
// bytes and the same seed gives the same text.
std::string PatternText(size_t size, uint32_t seed) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string text;
  for (const uint8_t b : Pattern(size, seed)) text += letters[b % letters.size()];
  return text;
}

std::string Md5(const std::vector<uint8_t>& bytes) {
  MD5_CTX context;
  MD5Init(&context);
  MD5Update(&context, bytes.data(), static_cast<unsigned int>(bytes.size()));
  MD5Final(&context);
  // Each snprintf writes two digits and a terminator that the next one overwrites; the last
  // terminator lands at index 32, hence 33 bytes.
  char text[33];
  for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02x", context.digest[i]);
  return text;
}

std::string Hex(const std::vector<uint8_t>& bytes, size_t count) {
  std::string text;
  char pair[3];
  for (size_t i = 0; i < bytes.size() && i < count; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
    text += pair;
  }
  return text;
}

// Returns the lines that begin with the prefix, split at whitespace, so "file_" collects several
// kinds of row. A missing file is a non-fatal failure here and gives an empty list; the callers'
// assertion on the row count then stops the test.
std::vector<std::vector<std::string>> KnownAnswers(const std::string& prefix) {
  const std::string path = std::string(RUNNER_TEST_DATA_DIR) + "/gamecipher/known_answers.txt";
  std::ifstream file(path);
  EXPECT_TRUE(file.good()) << "missing " << path;
  std::vector<std::vector<std::string>> lines;
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    lines.push_back(fields);
  }
  return lines;
}

TEST(ContentCipher, HexToDecFastReadsLowerCaseLettersAsThreeToEight) {
  // Lower-case a counts as 3 and f as 8, so "ab" is 3 * 16 + 4 = 52 and "ff" is 8 * 16 + 8 = 136,
  // while "FF" keeps its usual 255. Letters past f are not refused.
  const struct {
    const char* hex;
    int64_t value;
  } cases[] = {{"ff", 136}, {"FF", 255}, {"09", 9},
               {"ab", 52},  {"c5", 85},  {"99", 153},
               {"", 0},     {"10", 16},  {"ffffffff", 0x88888888},
               {"zz", 85}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(game_cipher::HexToDecFast(c.hex), c.value);
  }
  // Sixteen digits fill the 64 bits, and more shift the first ones out.
  EXPECT_EQ(game_cipher::HexToDecFast("FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(game_cipher::HexToDecFast("1FFFFFFFFFFFFFFFF"), -1);
}

TEST(ContentCipher, AnchorKeyGivesTheReferenceDigestKeyBytesAndCipherText) {
  const std::string block = game_cipher::DigestBlock(kAnchorKey);
  ASSERT_EQ(block.size(), 144u);
  EXPECT_EQ(block.substr(0, 16), "11656791ca4bfe1e");
  // The pairs 11, 65, 67 and 91 of the block read as hex. They hold no letters, so the unusual
  // lower-case values play no part here.
  const int expected[] = {17, 101, 103, 145};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(game_cipher::HexToDecFast(block.substr(2 * i, 2)), expected[i]);
  std::vector<uint8_t> zeros(8, 0);
  ByteCipher(kAnchorKey, Direction::kWrite).Apply(zeros.data(), zeros.size());
  EXPECT_EQ(Hex(zeros, 8), "81818c86808a8c82");
}

TEST(ContentCipher, DigestBlockTakesUtf16UnitsAndUtf8Bytes) {
  // "é" is one UTF-16 unit (e9 00) but two UTF-8 bytes, so the halves differ.
  const std::string block = game_cipher::DigestBlock("\xC3\xA9");
  EXPECT_NE(block.substr(0, 32), block.substr(72, 32));
  // The explicit length 5 keeps the zero byte and "cd" in the argument; the digest still equals
  // that of "ab", so the key ends at its first zero.
  EXPECT_EQ(game_cipher::DigestBlock(std::string("ab\0cd", 5)), game_cipher::DigestBlock("ab"));
  // The UTF-8 half starts at character 72, and for an empty key it opens with the well-known MD5
  // of no bytes.
  EXPECT_EQ(game_cipher::DigestBlock("").substr(72, 32), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(ContentCipher, BytesMatchTheReferenceInBothDirectionsAcrossWrapsAndRekeys) {
  const auto lines = KnownAnswers("bytes");
  ASSERT_EQ(lines.size(), 36u);
  for (const auto& fields : lines) {
    const std::string& key = fields[1];
    const bool write = fields[2] == "write";
    const size_t size = std::stoul(fields[3]);
    SCOPED_TRACE(fields[0] + " " + fields[2] + " " + key);
    // The seed is the size, plus 7 for the reading rows, and the eight-byte writing row takes
    // zeros instead. This must agree with how the recorded answers were made.
    std::vector<uint8_t> bytes =
        size == 8 && write ? std::vector<uint8_t>(8, 0) : Pattern(size, uint32_t(size + (write ? 0 : 7)));
    ASSERT_EQ(Md5(bytes), fields[4]);
    ByteCipher(key, write ? Direction::kWrite : Direction::kRead).Apply(bytes.data(), bytes.size());
    EXPECT_EQ(Md5(bytes), fields[5]);
    EXPECT_EQ(Hex(bytes, 16), fields[6]);
  }
}

TEST(ContentCipher, PiecesCarryTheStateAndReadingUndoesWriting) {
  const std::vector<uint8_t> plain = Pattern(10001, 3);
  std::vector<uint8_t> whole = plain;
  ByteCipher(kAnchorKey, Direction::kWrite).Apply(whole.data(), whole.size());
  // Split around the key-index wrap and the re-key after position 4999.
  std::vector<uint8_t> pieces = plain;
  ByteCipher writer(kAnchorKey, Direction::kWrite);
  // Consecutive cuts give pieces of 143, 2, 4854, 1, 1 and 5000 bytes, 10001 in all. One writer
  // takes them in order, so a position lost between calls would show as a difference from the
  // whole.
  const size_t cuts[] = {0, 143, 145, 4999, 5000, 5001, 10001};
  for (size_t i = 0; i + 1 < std::size(cuts); ++i)
    writer.Apply(pieces.data() + cuts[i], cuts[i + 1] - cuts[i]);
  EXPECT_EQ(pieces, whole);
  // Reading starts with a fresh cipher, since the state has to begin at the first byte again.
  ByteCipher(kAnchorKey, Direction::kRead).Apply(whole.data(), whole.size());
  EXPECT_EQ(whole, plain);
}

TEST(ContentCipher, FilesMatchTheReferenceAndReadBackExactly) {
  const auto lines = KnownAnswers("file_");
  ASSERT_EQ(lines.size(), 4u);
  for (const auto& fields : lines) {
    SCOPED_TRACE(fields[0]);
    const size_t textSize = std::stoul(fields[3]);
    // Rebuilds the text from the row's name; a name that matches none of the three gives the empty
    // text. The size assertion below catches a name paired with the wrong text.
    std::string text = fields[0] == "file_short"       ? "[[\"AR000\",\"Espada\",true,1.5]]"
                       : fields[0] == "file_over5000"  ? PatternText(6800, 11)
                       : fields[0] == "file_over10000" ? PatternText(13500, 13)
                                                       : "";
    ASSERT_EQ(text.size(), textSize);
    const std::vector<uint8_t> file = game_cipher::EncodeFile(fields[1], text);
    EXPECT_EQ(std::to_string(file.size()), fields[5]);
    EXPECT_EQ(Md5(file), fields[6]);
    std::string read;
    ASSERT_TRUE(game_cipher::DecodeFile(fields[1], file, read));
    EXPECT_EQ(read, text);
    // Decoding has to report failure for a different key, and below for a file that lacks its last
    // byte, instead of handing back damaged text as a success.
    EXPECT_FALSE(game_cipher::DecodeFile("Zz9Yy8Xx7Ww6Vv5Uu4Tt3Ss2Rr1Qq0", file, read));
    EXPECT_FALSE(
        game_cipher::DecodeFile(fields[1], std::vector<uint8_t>(file.begin(), file.end() - 1), read));
  }
}

TEST(ContentCipher, OnlyTheStreamOfNoBytesCountsAsEmpty) {
  const std::vector<uint8_t> empty = game_cipher::Compress("");
  EXPECT_TRUE(game_cipher::IsEmptyStream(empty.data(), empty.size()));
  const std::vector<uint8_t> one = game_cipher::Compress("x");
  EXPECT_FALSE(game_cipher::IsEmptyStream(one.data(), one.size()));
  // One byte short of the empty stream is not the empty stream, and neither is a null pointer with
  // size 0.
  EXPECT_FALSE(game_cipher::IsEmptyStream(empty.data(), empty.size() - 1));
  EXPECT_FALSE(game_cipher::IsEmptyStream(nullptr, 0));
}

TEST(ContentCipher, DecodingRefusesTextPastItsLimit) {
  const std::vector<uint8_t> file = game_cipher::EncodeFile(kAnchorKey, std::string(100000, 'a'));
  std::string text;
  // The limit counts decoded characters and is inclusive: 100000 of them fail at 99999 and pass at
  // 100000.
  EXPECT_FALSE(game_cipher::DecodeFile(kAnchorKey, file, text, 99999));
  EXPECT_TRUE(game_cipher::DecodeFile(kAnchorKey, file, text, 100000));
}

// An unset variable and one set to the empty string both fall back to the default. The environment
// belongs to the whole process, so both variables are removed at the end to keep "ours" and "mine"
// out of later tests.
TEST(ContentCipher, KeysComeFromTheirVariablesElseTheDefaults) {
  ::unsetenv(game_cipher::kContentKeyVariable);
  ::setenv(game_cipher::kSaveKeyVariable, "", 1);
  EXPECT_EQ(game_cipher::ContentKey(), game_cipher::kDefaultContentKey);
  EXPECT_EQ(game_cipher::SaveKey(), game_cipher::kDefaultSaveKey);
  EXPECT_EQ(std::string(game_cipher::kDefaultContentKey).size(), 30u);
  ::setenv(game_cipher::kContentKeyVariable, "ours", 1);
  ::setenv(game_cipher::kSaveKeyVariable, "mine", 1);
  EXPECT_EQ(game_cipher::ContentKey(), "ours");
  EXPECT_EQ(game_cipher::SaveKey(), "mine");
  ::unsetenv(game_cipher::kContentKeyVariable);
  ::unsetenv(game_cipher::kSaveKeyVariable);
}

}  // namespace
