/*
 * Checks murmurhash against fixed expected values and compares its two call forms with each other.
 * A table drives the form that takes data, length and seed, and the text form is then measured
 * against that one, so a wrong result in the table explains failures in the second test too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Files/Base/MurmurHash.h"

namespace {

// Published MurmurHash3_x86_32 vectors: every tail length, embedded zero bytes,
// bytes with the top bit set, and several seeds.
TEST(MurmurHashTest, MatchesThePublishedVectors) {
  struct Case {
    // A std::string carries its own length, so inputs made of zero bytes keep all of them. A plain
    // char pointer would lose the length at the first zero.
    std::string bytes;
    uint32_t seed;
    uint32_t expected;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"", 1, 0x514E28B7u},
      {"", 0xFFFFFFFFu, 0x81F16F39u},
      {std::string("\0\0\0\0", 4), 0, 0x2362F9DEu},
      {std::string("\0\0\0", 3), 0, 0x85F0B427u},
      {std::string("\0\0", 2), 0, 0x30F4C306u},
      {std::string("\0", 1), 0, 0x514E28B7u},
      {"\xFF\xFF\xFF\xFF", 0, 0x76293B50u},
      {"\x21\x43\x65\x87", 0, 0xF55B516Bu},
      {"\x21\x43\x65\x87", 0x5082EDEEu, 0x2362F9DEu},
      {"\x21\x43\x65", 0, 0x7E4A8634u},
      {"\x21\x43", 0, 0xA0F7B07Au},
      {"\x21", 0, 0x72661CF4u},
      {"aaaa", 0x9747B28Cu, 0x5A97808Au},
      {"aaa", 0x9747B28Cu, 0x283E0130u},
      {"aa", 0x9747B28Cu, 0x5D211726u},
      {"a", 0x9747B28Cu, 0x7FA09EA6u},
      {"abcd", 0x9747B28Cu, 0xF0478627u},
      {"abc", 0x9747B28Cu, 0xC84A62DDu},
      {"ab", 0x9747B28Cu, 0x74875592u},
      {"Hello, world!", 0x9747B28Cu, 0x24884CBAu},
      {"The quick brown fox jumps over the lazy dog", 0x9747B28Cu, 0x2FA826CDu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(murmurhash(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), c.seed), c.expected)
        << "length " << c.bytes.size() << " seed " << c.seed;
  }
}

TEST(MurmurHashTest, TextFormHashesUpToTheTerminatorWithSeedZero) {
  const char* text = "The quick brown fox jumps over the lazy dog";
  // 43 is the length of the sentence without its terminator, so both calls must hash the same
  // bytes.
  EXPECT_EQ(murmurhash(text), murmurhash(text, 43, 0));
  EXPECT_EQ(murmurhash(""), 0u);
  // Bytes after the terminator do not count.
  const char withTail[] = "ab\0cd";
  EXPECT_EQ(murmurhash(withTail), murmurhash("ab", 2, 0));
}

}  // namespace
