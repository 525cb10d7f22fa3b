/*
 * Checks the MD5, SHA-1 and CRC code against pinned values and against zlib. The two hex helpers
 * each run a full reset, update and finish sequence on their own context and return lower-case
 * text, so one table of strings serves both digests and every piece size. The CRC tests compare
 * the overloads with one another, with zlib's crc32 and with entries of the shared table that
 * InitFastCRC fills.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Support/CRC32.h"
#include "Files/Support/MD5.h"
#include "Files/Support/SHA1.h"

namespace {

// A chunk of 0 means the whole input in one update. Otherwise the input is cut into pieces of that
// size with a shorter last one: 65 bytes at chunk 64 go in as 64 and then 1.
std::string Md5Hex(const std::string& input, size_t chunk = 0) {
  MD5_CTX context;
  MD5Init(&context);
  // The added 1 keeps the step above zero for empty input too. The loop then runs once, or not at
  // all when there is nothing to feed.
  if (chunk == 0) chunk = input.size() + 1;
  for (size_t at = 0; at < input.size(); at += chunk) {
    const size_t n = std::min(chunk, input.size() - at);
    MD5Update(&context, reinterpret_cast<const unsigned char*>(input.data() + at), static_cast<unsigned>(n));
  }
  MD5Final(&context);
  char text[33];
  // Each call writes two digits and a zero byte that the next call overwrites. The last one starts
  // at 30, so its zero byte lands on text[32], the end of the array.
  for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02x", context.digest[i]);
  return text;
}

std::string Sha1Hex(const std::string& input, size_t chunk = 0) {
  SHA1Context context;
  SHA1Reset(&context);
  if (chunk == 0) chunk = input.size() + 1;
  for (size_t at = 0; at < input.size(); at += chunk) {
    const size_t n = std::min(chunk, input.size() - at);
    SHA1Input(&context, reinterpret_cast<const unsigned char*>(input.data() + at), static_cast<unsigned>(n));
  }
  // No 40-digit vector can equal this word, so a failed result shows up as an ordinary mismatch in
  // the caller's comparison.
  if (!SHA1Result(&context)) return "corrupted";
  char text[41];
  // The digest is five 32-bit words, printed as numbers, so the text does not depend on the host's
  // byte order.
  for (int i = 0; i < 5; ++i) std::snprintf(text + 8 * i, 9, "%08x", context.Message_Digest[i]);
  return text;
}

struct DigestCase {
  std::string input;
  // Null where only the SHA-1 value is pinned; the test then skips the MD5 check.
  const char* md5;
  const char* sha1;  // null where no vector is pinned
};

std::vector<DigestCase> PublishedVectors() {
  return {
      // RFC 1321 appendix A.5 and FIPS 180 examples.
      {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"a", "0cc175b9c0f1b6a831c399e269772661", nullptr},
      {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", nullptr},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b", nullptr},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f",
       nullptr},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a", nullptr},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", nullptr,
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21",
       "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      // Padding boundaries: one byte short of the length field, exactly at it,
      // and either side of a whole block.
      {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65", "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
      {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218", "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
      {std::string(63, 'a'), "b06521f39153d618550606be297466d5", "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
      {std::string(64, 'a'), "014842d480b571495a4a0363793f7367", "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
      {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435", "11655326c708d70319be2610e8a57d9a5b959d3b"},
  };
}

TEST(Digest, MD5AndSHA1MatchPublishedVectorsWholeAndInPieces) {
  for (const DigestCase& c : PublishedVectors()) {
    // Piece size 7 does not divide the 64-byte block, so pieces straddle its end: the tenth covers
    // bytes 63 to 69. Size 64 feeds exact blocks, and 1 fills the block byte by byte.
    for (size_t chunk : {size_t{0}, size_t{1}, size_t{7}, size_t{64}}) {
      if (c.md5) {
        EXPECT_EQ(Md5Hex(c.input, chunk), c.md5) << c.input.size() << " bytes, chunk " << chunk;
      }
      if (c.sha1) {
        EXPECT_EQ(Sha1Hex(c.input, chunk), c.sha1) << c.input.size() << " bytes, chunk " << chunk;
      }
    }
  }
}

TEST(Digest, SHA1InputAfterResultCorruptsTheContext) {
  SHA1Context context;
  SHA1Reset(&context);
  SHA1Input(&context, reinterpret_cast<const unsigned char*>("abc"), 3);
  ASSERT_EQ(SHA1Result(&context), 1);
  EXPECT_EQ(SHA1Result(&context), 1);  // a second call changes nothing
  EXPECT_EQ(context.Message_Digest[0], 0xa9993e36u);
  // The digest is already finished here, so more input marks the context as corrupted, and
  // SHA1Result reports 0 until the context is reset.
  SHA1Input(&context, reinterpret_cast<const unsigned char*>("d"), 1);
  EXPECT_EQ(SHA1Result(&context), 0);
  // Empty input is not input: it does not corrupt.
  SHA1Reset(&context);
  ASSERT_EQ(SHA1Result(&context), 1);
  SHA1Input(&context, reinterpret_cast<const unsigned char*>(""), 0);
  EXPECT_EQ(SHA1Result(&context), 1);
}

// The runner's CRC is the complement of the common (zlib) CRC-32: it starts
// from all ones and skips the final inversion. Stored hashes depend on it.
TEST(CRC, IsTheUninvertedReflectedCrc) {
  struct Case {
    const char* text;
    uint32_t crc;
  } cases[] = {
      {"", 0xFFFFFFFFu},
      {"abc", 0xCADBBE3Du},  // common CRC-32: 0x352441C2
      {"a", 0x174841BCu},
      {"123456789", 0x340BC6D9u},  // check value 0xCBF43926 inverted
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CalcCRC(c.text), c.crc) << c.text;
    EXPECT_EQ(CalcCRC_string(c.text), c.crc) << c.text;
    // The explicit length must give the same value as the overloads that stop at the zero byte.
    EXPECT_EQ(CalcCRC(c.text, static_cast<int>(std::strlen(c.text))), c.crc) << c.text;
  }
  EXPECT_EQ(CalcCRC_string(nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(CalcCRC("abc", 0), 0xFFFFFFFFu);
  // A zero or negative length reads nothing and returns the starting value, which is all ones
  // unless the caller passes one.
  EXPECT_EQ(CalcCRC("abc", -5), 0xFFFFFFFFu);
  EXPECT_EQ(CalcCRC("abc", -5, 0x1234u), 0x1234u);
  // The type of the second argument picks the overload: an unsigned value is a starting CRC, while
  // an int is a length.
  EXPECT_EQ(CalcCRC("", 0x1234u), 0x1234u);
}

TEST(CRC, AgreesWithZlibComplementOnOddAndEvenLengthsAndChains) {
  std::string data;
  // The bytes run 7, 138, 13 and so on. As 131 is odd, each run of 256 holds every byte value,
  // including those that are negative as a signed char.
  for (int i = 0; i < 1001; ++i) data.push_back(static_cast<char>((i * 131 + 7) & 0xFF));
  for (int length : {1, 2, 3, 64, 999, 1000, 1001}) {
    const uint32_t common = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(length)));
    EXPECT_EQ(CalcCRC(data.data(), length), ~common) << length;
  }
  // Chaining: A then B equals the running CRC over B started from A's.
  const uint32_t whole = CalcCRC(data.data(), 1001);
  // The result is already the running state, so it goes into the next call as it is, with no
  // inversion between the two parts.
  const uint32_t first = CalcCRC(data.data(), 377);
  EXPECT_EQ(CalcCRC(data.data() + 377, 1001 - 377, first), whole);
}

TEST(CRC, IntegersHashTheirLittleEndianBytes) {
  const char one32[4] = {1, 0, 0, 0};
  const char one64[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(CalcCRC(1), CalcCRC(one32, 4));
  // The argument's type sets how many bytes are hashed: four for an int, eight for an unsigned
  // long long.
  EXPECT_EQ(CalcCRC(1ULL), CalcCRC(one64, 8));
  const char minus[4] = {'\xff', '\xff', '\xff', '\xff'};
  EXPECT_EQ(CalcCRC(-1), CalcCRC(minus, 4));
}

TEST(CRC, TableMatchesBitByBitAndInitIsIdempotent) {
  // The second call must leave the table as the first one built it.
  InitFastCRC();
  InitFastCRC();
  EXPECT_TRUE(g_crcTableInitialised);
  EXPECT_TRUE(CheckFastCRC());
  EXPECT_EQ(g_crcTable[0], 0u);
  EXPECT_EQ(g_crcTable[1], 0x77073096u);
  EXPECT_EQ(g_crcTable[255], 0x2D02EF8Du);
}

}  // namespace
