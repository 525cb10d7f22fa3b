// The saved-state checksum: the known values, and random buffers against a
// step-by-step transcription of the algorithm (signed words, 360-word blocks,
// an odd last byte, the final OR of the once-reduced first sum).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Files/Multiplayer/Session/Fletcher32.h"

namespace {

using rollback_session::fletcher32_checksum;

// Signed 32-bit sums with two's-complement wrap-around, kept in 64 bits and
// wrapped after every step.
int32_t Wrap(int64_t value) { return int32_t(uint32_t(uint64_t(value))); }

uint32_t Transcription(const std::vector<uint8_t>& data) {
  int32_t sum1 = 0xFFFF, sum2 = 0xFFFF;
  size_t words = data.size() / 2, at = 0;
  while (words > 0) {
    size_t block = words > 360 ? 360 : words;
    words -= block;
    while (block-- > 0) {
      const int16_t word = int16_t(uint16_t(data[at] + 256 * data[at + 1]));
      at += 2;
      sum1 = Wrap(int64_t(sum1) + word);
      sum2 = Wrap(int64_t(sum2) + sum1);
    }
    sum1 = Wrap(int64_t(sum1 & 0xFFFF) + (sum1 >> 16));
    sum2 = Wrap(int64_t(sum2 & 0xFFFF) + (sum2 >> 16));
  }
  if (data.size() % 2 == 1) {
    sum1 = Wrap(int64_t(sum1) + data.back());
    sum2 = Wrap(int64_t(sum2) + sum1);
  }
  sum1 = Wrap(int64_t(sum1 & 0xFFFF) + (sum1 >> 16));
  const uint32_t high = uint32_t(uint64_t(int64_t(sum2) * 65537)) & 0xFFFF0000u;
  return high | uint32_t(sum1);
}

TEST(Fletcher32, KnownValues) {
  const struct {
    const char* text;
    uint32_t sum;
  } cases[] = {{"", 0xFFFFFFFFu}, {"a", 0x00610061u}, {"abc", 0xC52562C4u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<uint8_t> bytes(c.text, c.text + std::char_traits<char>::length(c.text));
    EXPECT_EQ(fletcher32_checksum(bytes.data(), bytes.size()), c.sum);
    EXPECT_EQ(Transcription(bytes), c.sum);
  }
}

TEST(Fletcher32, RandomBuffersMatchTheTranscription) {
  std::mt19937 random(177);
  // Every length around the 360-word block edges, then random ones up to 3000.
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 8; ++n) lengths.push_back(n);
  for (size_t edge : {718u, 719u, 720u, 721u, 722u, 1439u, 1440u, 1441u, 2160u, 2161u})
    lengths.push_back(edge);
  for (int i = 0; i < 200; ++i) lengths.push_back(random() % 3001);
  for (size_t length : lengths) {
    // Three fillings: random bytes, all 0x80 (the most negative words: the
    // first sum goes far below zero and folds through the arithmetic shift)
    // and all 0xFF.
    for (int filling = 0; filling < 3; ++filling) {
      std::vector<uint8_t> data(length);
      for (uint8_t& byte : data) byte = filling == 0 ? uint8_t(random()) : filling == 1 ? 0x80 : 0xFF;
      SCOPED_TRACE(testing::Message() << "length " << length << " filling " << filling);
      ASSERT_EQ(fletcher32_checksum(data.data(), data.size()), Transcription(data));
    }
  }
}

}  // namespace
