/*
 * Checks the run-length decoding of tile maps against hand-built streams and against the writer's
 * encoder. Streams are put together from single runs, a control byte followed by its words, and
 * decoded into buffers whose contents show how far the decoder wrote. The cases cover the control
 * byte's ranges, a stream that ends early, a run longer than the room left, and random round
 * trips.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Room/TileMapDecode.h"
#include "tests/common/ConsoleCapture.h"
#include "tools/gamedata/RoomWriter.h"

namespace {

// Words go out low byte first, so Bytes(0x01, {9}) is 01 09 00 00 00. Nothing checks the control
// byte against the number of words, so the caller must keep them in step.
std::vector<uint8_t> Bytes(uint8_t control, std::vector<uint32_t> words) {
  std::vector<uint8_t> bytes{control};
  for (uint32_t w : words)
    for (int b = 0; b < 4; ++b) bytes.push_back(uint8_t(w >> (8 * b)));
  return bytes;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> runs) {
  std::vector<uint8_t> all;
  for (const auto& r : runs) all.insert(all.end(), r.begin(), r.end());
  return all;
}

// With the top bit set, the low seven bits plus one give the repeats of the single word that
// follows: 0x82 repeats three times. Otherwise the byte is the number of literal words.
TEST(DecodeTileMap, ControlBytesRepeatCopyOrSkip) {
  struct Case {
    const char* what;
    std::vector<uint8_t> source;
    std::vector<uint32_t> want;
  };
  const Case cases[] = {
      {"0x80 repeats once", Join({Bytes(0x80, {7}), Bytes(0x01, {9})}), {7, 9}},
      {"0xFF repeats 128 times", Bytes(0xFF, {0x10000003}), std::vector<uint32_t>(128, 0x10000003)},
      {"0x00 copies nothing", Join({Bytes(0x00, {}), Bytes(0x02, {1, 2}), Bytes(0x00, {})}), {1, 2}},
      {"literal then repeat", Join({Bytes(0x03, {4, 5, 6}), Bytes(0x82, {8})}), {4, 5, 6, 8, 8, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> out(c.want.size() + 1, 0xDEAD);
    EXPECT_EQ(DecodeTileMap(c.source.data(), c.source.size(), out.data(), int64_t(c.want.size())),
              int64_t(c.want.size()));
    EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.end() - 1), c.want);
    EXPECT_EQ(out.back(), 0xDEADu);  // nothing past the count
  }
}

TEST(DecodeTileMap, ShortStreamLogsTheMismatchAndKeepsWhatItDecoded) {
  runner_test::ConsoleCapture console;
  const std::vector<uint8_t> source = Join({Bytes(0x82, {5}), Bytes(0x02, {6, 7})});  // 5 words
  std::vector<uint32_t> out(10, 0);
  // Dropping the last word leaves 10 of 14 bytes: three repeats of 5 and the literal 6, though the
  // second control byte still promises two words.
  std::vector<uint8_t> cut(source.begin(), source.end() - 4);
  EXPECT_EQ(DecodeTileMap(cut.data(), cut.size(), out.data(), 10), 4);
  EXPECT_EQ(out[2], 5u);
  EXPECT_EQ(out[3], 6u);
  EXPECT_EQ(out[4], 0u);
  EXPECT_NE(console.Text().find("size mismatch got 4 expected 10 - sz=6\n"), std::string::npos)
      << console.Text();
}

TEST(DecodeTileMap, OverlongRunStopsAtTheCount) {
  // The count of 5 leaves room for four of the 128 repeats after the first literal. The third run
  // is never reached, and the sixth slot keeps its marker.
  const std::vector<uint8_t> source = Join({Bytes(0x01, {1}), Bytes(0xFF, {2}), Bytes(0x03, {3, 4, 5})});
  std::vector<uint32_t> out(6, 0xDEAD);
  EXPECT_EQ(DecodeTileMap(source.data(), source.size(), out.data(), 5), 5);
  EXPECT_EQ(out, (std::vector<uint32_t>{1, 2, 2, 2, 2, 0xDEAD}));
}

// The writer's encoder and the decoder agree on maps of mixed runs.
TEST(DecodeTileMap, EncoderRoundTripsRandomMaps) {
  // The fixed seed makes a failing trial repeatable.
  std::mt19937 random(18);
  for (int trial = 0; trial < 50; ++trial) {
    std::vector<uint32_t> words;
    const int length = int(random() % 600);
    while (int(words.size()) < length) {
      // Three words in four come from 0 to 2, so neighbouring picks often match and merge into
      // longer runs.
      const uint32_t word = random() % 4 == 0 ? uint32_t(random()) : uint32_t(random() % 3);
      // Lengths reach 299, beyond the 128 repeats one control byte can express, so the encoder has
      // to split them.
      const int run = random() % 3 == 0 ? int(random() % 300) : 1;
      for (int i = 0; i < run && int(words.size()) < length; ++i) words.push_back(word);
    }
    const std::vector<uint8_t> encoded = gamedata::EncodeTileRuns(words);
    std::vector<uint32_t> out(words.size());
    EXPECT_EQ(DecodeTileMap(encoded.data(), encoded.size(), out.data(), int64_t(words.size())),
              int64_t(words.size()));
    EXPECT_EQ(out, words) << "trial " << trial;
  }
}

}  // namespace
