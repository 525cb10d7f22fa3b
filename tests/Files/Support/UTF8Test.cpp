// Decoding, encoding, counting, comparing and searching UTF-8 text, white
// space and case mapping, and the terminator never being passed on
// malformed text.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Files/Support/UTF8.h"

namespace {

// The lead byte alone decides the length, and each following byte gives its low six bits whatever
// its top bits are. For "\xA9x\x01" that is 9 << 12, 0x38 << 6 and 1, together 0x9E01.
TEST(UTF8, DecodesByLeadByteWithoutValidating) {
  struct {
    std::string bytes;
    uint32_t codepoint;
    int length;
  } cases[] = {
      {"A", 'A', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xC0\x80", 0, 2},                 // overlong: no check
      {"\xA9x\x01", 0x9E01, 3},           // a lone continuation byte leads 3 bytes
      {"\x85xy", (0x05 << 6) | 0x38, 2},  // 0x80-0x9F lead 2 bytes
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xFF\x80\x80", 0xF000, 3},  // 0xF8-0xFF lead 3 bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const char* cursor = c.bytes.c_str();
    EXPECT_EQ(utf8_get_char(cursor), c.codepoint);
    EXPECT_EQ(utf8_char_size(cursor), c.length);
    // This call comes last because it moves the cursor; the two before it read from the same
    // start.
    EXPECT_EQ(utf8_extract_char(&cursor), c.codepoint);
    EXPECT_EQ(cursor - c.bytes.c_str(), c.length);
  }
}

// Bytes missing after the lead count as zero bits, while the length counts only the bytes present.
// E2 82 gives 0x2000 + 0x80, so 0x2080 with length 2.
TEST(UTF8, ALeadCutShortByTheTerminatorDecodesWhatIsThereAndStopsOnIt) {
  // Each text lives in a block exactly its size so that ASan sees a read past it.
  struct {
    // A vector adds no terminator of its own, so each row spells out the 0.
    std::vector<char> bytes;
    uint32_t codepoint;
    int length;
  } cases[] = {
      {{'\xF0', 0}, 0, 1},
      {{'\xF0', '\x9F', 0}, 0x1F << 12, 2},
      {{'\xE2', '\x82', 0}, 0x2080, 2},
      {{'\xC3', 0}, 0xC0, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.length);
    const char* cursor = c.bytes.data();
    EXPECT_EQ(utf8_char_size(cursor), c.length);
    EXPECT_EQ(utf8_extract_char(&cursor), c.codepoint);
    EXPECT_EQ(*cursor, '\0');
    const char* stepped = c.bytes.data();
    utf8_next_char(&stepped);
    EXPECT_EQ(stepped, cursor);
    // Comparing a cut text with itself makes the comparison loop meet the terminator early on both
    // sides.
    EXPECT_EQ(utf8_strcmp(c.bytes.data(), c.bytes.data()), 0);
  }
}

TEST(UTF8, EncodesOneToFourBytes) {
  // The rows sit on both sides of each change in length: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF
  // and 0x10000.
  struct {
    uint32_t codepoint;
    std::string bytes;
  } cases[] = {
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xFFFFFFFF, "\xF7\xBF\xBF\xBF"},  // bits above 20 dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codepoint);
    // Four bytes are the longest encoding, so the zero fill leaves a terminator for the
    // std::string built from the buffer below.
    char buffer[8] = {};
    EXPECT_EQ(utf8_set_char(buffer, c.codepoint), static_cast<int>(c.bytes.size()));
    EXPECT_EQ(utf8_char_size(c.codepoint), static_cast<int>(c.bytes.size()));
    EXPECT_EQ(std::string(buffer), c.bytes);
    char* cursor = buffer;
    utf8_add_char(&cursor, c.codepoint);
    EXPECT_EQ(cursor - buffer, static_cast<long>(c.bytes.size()));
  }
}

// Slow reference count for the random test: each byte whose top two bits are not 10 adds one, so
// C3 A9 counts once.
int32_t ByteByByteCount(const char* text) {
  int32_t count = 0;
  for (; *text; ++text) count += (static_cast<unsigned char>(*text) & 0xC0) != 0x80;
  return count;
}

TEST(UTF8, CountsCharactersAsNonContinuationBytes) {
  EXPECT_EQ(utf8_strlen(""), 0);
  EXPECT_EQ(utf8_strlen("aé€😀"), 4);
  EXPECT_EQ(utf8_strlen("\x80"), 0);  // a lone continuation byte adds nothing
  EXPECT_EQ(utf8_strlen("a\x80z"), 2);
}

// Compares the count with the plain byte loop on arbitrary, mostly malformed bytes, with the start
// shifted through eight successive addresses.
TEST(UTF8, WordWiseCountEqualsByteCountOnRandomBytesAtEveryAlignment) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(12345);
  std::vector<char> block(200);
  for (int round = 0; round < 200; ++round) {
    // The values run from 1 to 255, so no zero appears by chance and the text ends only where the
    // test puts its terminator.
    for (char& c : block) c = static_cast<char>(random() % 255 + 1);
    const size_t length = random() % 150;
    for (size_t offset = 0; offset < 8; ++offset) {
      std::vector<char> copy(block.begin(), block.end());
      // The highest index is 7 + 149, or 156, inside the block of 200. The copy is fresh for each
      // offset, so an earlier terminator cannot shorten a later text.
      copy[offset + length] = '\0';
      const char* text = copy.data() + offset;
      ASSERT_EQ(utf8_strlen(text), ByteByByteCount(text)) << "length " << length << " offset " << offset;
    }
  }
}

TEST(UTF8, ComparesCodePointByCodePoint) {
  struct {
    const char *a, *b;
    int32_t n;
    bool equal;
  } cases[] = {
      {"", "a", 0, false},  // n of 0 still compares the first pair
      {"", "", 0, true},      {"ab", "abc", 2, true}, {"ab", "ax", 1, true},
      {"ab", "ax", 2, false}, {"é", "é", 5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(utf8_strncmp(c.a, c.b, c.n) == 0, c.equal);
  }
  // The result is the first differing pair subtracted as code points, not just a sign. A text that
  // ends first supplies 0, hence -'c' for "ab" against "abc".
  EXPECT_EQ(utf8_strcmp("abc", "abd"), 'c' - 'd');
  EXPECT_EQ(utf8_strcmp("é", "e"), 0xE9 - 'e');
  EXPECT_EQ(utf8_strcmp("ab", "abc"), -'c');
  EXPECT_EQ(utf8_stricmp("ÀBç", "àbÇ"), 0);
  EXPECT_NE(utf8_stricmp("ab", "abc"), 0);
  EXPECT_NE(utf8_stricmp("abc", "ab"), 0);
}

TEST(UTF8, SearchesForwardsAndBackwards) {
  const char* text = "aéb";
  // Results are byte positions: "é" takes two bytes, so "b" is at offset 3 although it is the
  // third character.
  EXPECT_EQ(utf8_strstr(text, "b"), text + 3);
  // Unlike the standard strstr, an empty needle finds nothing, even in an empty text.
  EXPECT_EQ(utf8_strstr(text, ""), nullptr);
  EXPECT_EQ(utf8_strstr("", ""), nullptr);
  EXPECT_EQ(utf8_strstr(text, "x"), nullptr);
  const char* path = "dir/file";
  EXPECT_EQ(utf8_strrchr(path, '\\', '/'), path + 3);
  // Searching for 0 finds the terminator itself, at offset 8.
  EXPECT_EQ(utf8_strrchr(path, 0, 0), path + 8);
  // Decoding from the middle of the first character would take 80 6F as a two-byte sequence giving
  // 0x2F, a slash. The backward search must therefore step over whole characters.
  EXPECT_EQ(utf8_strrchr("\xC3\x80o", '\\', '/'), nullptr);
  EXPECT_EQ(utf8_strrchr("", '\\', '/'), nullptr);
  const char* leading = "/x";
  EXPECT_EQ(utf8_strrchr(leading, '\\', '/'), leading);
}

TEST(UTF8, WhiteSpaceSet) {
  const uint32_t spaces[] = {0x09,   0x0D,   0x20,   0x85,   0xA0,   0x1680, 0x180E, 0x2000, 0x200B,
                             0x200D, 0x2028, 0x2029, 0x202F, 0x205F, 0x2060, 0x3000, 0xFEFF};
  for (uint32_t c : spaces) EXPECT_TRUE(utf8_is_space_codepoint(c)) << std::hex << c;
  // Apart from 0x00 and the letter, these lie directly beside accepted values, such as 0x0E after
  // 0x0D and 0x2027 before 0x2028.
  const uint32_t others[] = {0x00, 0x08, 0x0E, 'a', 0x200E, 0x2061, 0x1FFF, 0x2027};
  for (uint32_t c : others) EXPECT_FALSE(utf8_is_space_codepoint(c)) << std::hex << c;
  // The text overload decodes the first character: C2 A0 is U+00A0, E2 80 8B is U+200B and EF BB
  // BF is U+FEFF. An empty text yields code point 0, which is not a space.
  EXPECT_TRUE(utf8_is_space("\xC2\xA0"));
  EXPECT_TRUE(utf8_is_space("\xE2\x80\x8B"));
  EXPECT_TRUE(utf8_is_space("\xEF\xBB\xBF"));
  EXPECT_FALSE(utf8_is_space("\xE2\x80\x8E"));
  EXPECT_FALSE(utf8_is_space(""));
}

TEST(UTF8, CaseAndClassesIgnoreTheHostLocale) {
  const char* locales[] = {"C", "C.UTF-8", "pt_BR.UTF-8"};
  for (const char* locale : locales) {
    SCOPED_TRACE(locale);
    // Copied into a string because a later setlocale call may overwrite the text it returned. It
    // is restored at the end of each round so that other tests keep their locale.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, locale);  // a missing locale leaves the current one
    EXPECT_EQ(utf8_toupper(0xE9), 0xC9u);
    EXPECT_EQ(utf8_tolower(0xC0), 0xE0u);
    // The Kelvin sign lowers to a plain ASCII k, so a mapping can cross from a three-byte
    // character to a one-byte one.
    EXPECT_EQ(utf8_tolower(0x212A), static_cast<uint32_t>('k'));
    EXPECT_EQ(utf8_toupper(0xDF), 0xDFu);  // no single-code-point upper case
    // Values past the last code point, 0x10FFFF, come back unchanged.
    EXPECT_EQ(utf8_tolower(0x110000), 0x110000u);
    EXPECT_EQ(utf8_toupper(0xFFFFFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(utf8_fold_lower('A'), static_cast<uint32_t>('a'));
    EXPECT_EQ(utf8_fold_upper('z'), static_cast<uint32_t>('Z'));
    EXPECT_TRUE(utf8_is_letter(0xE2));   // the lead byte of the euro sign, as a code point
    EXPECT_FALSE(utf8_is_letter(0xD7));  // multiplication sign
    EXPECT_FALSE(utf8_is_letter('1'));
    EXPECT_TRUE(utf8_is_digit('7'));
    EXPECT_FALSE(utf8_is_digit(0xB2));  // superscript two
    std::setlocale(LC_ALL, saved.c_str());
  }
}

}  // namespace
