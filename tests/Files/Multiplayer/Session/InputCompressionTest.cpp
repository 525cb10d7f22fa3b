// The input delta coding: the bit vectors, the encodings the cost rules
// choose, the decoder's refusal of malformed bits, and random chains.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Files/Multiplayer/Session/InputCompression.h"

namespace {

using namespace rollback_session;
namespace gic = GameInputCompressor;
using Bytes = std::vector<uint8_t>;

GameInput Input(const Bytes& bytes) {
  GameInput input;
  input.init(bytes.data(), int(bytes.size()));
  return input;
}

struct Encoded {
  Bytes bytes;
  uint32_t bits = 0;
};

Encoded Encode(const GameInput& input, const GameInput& previous) {
  Encoded out;
  out.bytes.assign(64, 0xAA);  // the writer must clear what it does not set
  BitVectorWriter w(out.bytes.data(), out.bytes.size() * 8);
  gic::EncodeGameInput(input, previous, w);
  out.bits = w.Offset();
  out.bytes.resize((out.bits + 7) / 8);
  if (out.bits % 8 != 0) out.bytes.back() &= uint8_t((1u << (out.bits % 8)) - 1);
  return out;
}

// The mode an encoding chose: the two bits after the changed flag.
int ModeOf(const Encoded& encoded) { return (encoded.bytes[0] >> 1) & 3; }

TEST(BitVector, GroupsCrossByteEdgesLeastSignificantBitFirst) {
  uint8_t bytes[3] = {0xFF, 0xFF, 0xFF};
  BitVectorWriter w(bytes, 24);
  w.Write(0x5, 3);   // bits 0-2: 1 0 1
  w.Write(0x00, 6);  // bits 3-8 cleared, crossing into byte 1
  w.Write(0xA5, 8);  // bits 9-16
  w.Write(0, 0);
  EXPECT_EQ(w.Offset(), 17u);
  EXPECT_EQ(bytes[0], 0x05);
  EXPECT_EQ(bytes[1], 0x4A);  // bit 8 clear, then 1 0 1 0 0 1 0 (0xA5 from bit 9)
  EXPECT_EQ(bytes[2], 0xFF);  // bit 16 is 0xA5's top bit (1); the rest untouched

  BitVectorReader r(bytes, 17);
  EXPECT_EQ(r.Read(3), 0x5);
  EXPECT_EQ(r.Read(6), 0x00);
  EXPECT_EQ(r.Read(8), 0xA5);
  EXPECT_EQ(r.Read(0), 0);
  EXPECT_TRUE(r.AtEnd());
  EXPECT_FALSE(r.Failed());
  EXPECT_EQ(r.Read(1), 0);  // past the readable bits: refused, nothing consumed
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(r.Offset(), 17u);
}

// The worked examples: exact streams.
TEST(InputCompression, KnownStreams) {
  struct Row {
    Bytes previous, input;
    uint32_t bits;
    Bytes stream;
    int mode;
  };
  const Row rows[] = {
      {{0x00, 0x00}, {0x05, 0x00}, 16, {0x09, 0x4B}, gic::ModeBits},
      {{0x00}, {0xFF}, 11, {0xFD, 0x07}, gic::ModeFull},
      {{0, 0, 0, 0}, {0xFF, 0, 0, 0}, 17, {0x0B, 0xFF, 0x00}, gic::ModeBytes},
      // One changed bit of a 1- or 2-byte input costs 10 bits.
      {{0x00}, {0x10}, 10, {0x49, 0x01}, gic::ModeBits},
  };
  for (const Row& row : rows) {
    const Encoded encoded = Encode(Input(row.input), Input(row.previous));
    EXPECT_EQ(encoded.bits, row.bits);
    EXPECT_EQ(encoded.bytes, row.stream);
    EXPECT_EQ(ModeOf(encoded), row.mode);
  }
}

TEST(InputCompression, AnUnchangedInputIsOneZeroBit) {
  for (int size : {1, 2, 3, 16, 17, 30}) {
    Bytes same(size_t(size), 0x5A);
    const Encoded encoded = Encode(Input(same), Input(same));
    EXPECT_EQ(encoded.bits, 1u) << size;
    EXPECT_EQ(encoded.bytes, Bytes{0x00}) << size;
  }
  // Bytes past the size do not count as a change.
  GameInput a = Input({1, 2});
  GameInput b = Input({1, 2});
  b.bits[5] = 9;
  EXPECT_EQ(Encode(a, b).bits, 1u);
}

// Sizes at the index-width edges: one changed bit (bits mode) and one
// changed byte of 0xFF (bytes mode) give lengths that show the width.
TEST(InputCompression, IndexWidthsSwitchAtSizesThreeAndSeventeen) {
  struct Row {
    int size;
    uint32_t oneBit;   // 1 + 2 + (1 + index + 1) + 1
    uint32_t oneByte;  // 1 + 2 + (1 + index + 8) + 1
  };
  const Row rows[] = {{2, 10, 17}, {3, 14, 17}, {16, 14, 17}, {17, 14, 21}, {30, 14, 21}};
  for (const Row& row : rows) {
    Bytes zero(size_t(row.size), 0);
    Bytes oneBit = zero;
    oneBit[1] = 0x40;
    Bytes oneByte = zero;
    oneByte[row.size - 1] = 0xFF;
    const Encoded bit = Encode(Input(oneBit), Input(zero));
    const Encoded byte = Encode(Input(oneByte), Input(zero));
    EXPECT_EQ(ModeOf(bit), gic::ModeBits) << row.size;
    EXPECT_EQ(bit.bits, row.oneBit) << row.size;
    EXPECT_EQ(ModeOf(byte), gic::ModeBytes) << row.size;
    EXPECT_EQ(byte.bits, row.oneByte) << row.size;
  }
  EXPECT_TRUE(gic::SmallBitIndex(2));
  EXPECT_FALSE(gic::SmallBitIndex(3));
  EXPECT_TRUE(gic::SmallByteIndex(16));
  EXPECT_FALSE(gic::SmallByteIndex(17));
}

TEST(InputCompression, CostTiesAndTheChoice) {
  struct Row {
    Bytes previous, input;
    int mode;
    const char* why;
  };
  const Row rows[] = {
      // 4 bits in 3 bytes of 5: bit cost 36 = byte cost 36 < full 40.
      {{0, 0, 0, 0, 0}, {0x01, 0x01, 0x03, 0, 0}, gic::ModeBytes, "tie goes to bytes"},
      // The same in 4 bytes: 36 = 36 >= full 32.
      {{0, 0, 0, 0}, {0x01, 0x01, 0x03, 0}, gic::ModeFull, "tie at or above full goes to full"},
      // 2 bits of one byte of 2: bits 10, bytes 12, full 16.
      {{0, 0}, {0x03, 0}, gic::ModeBits, "bits cheapest"},
      // 3 bits of 2 bytes: bits 15 < bytes 24 but not below full 16? 15 < 16: bits.
      {{0, 0}, {0x03, 0x01}, gic::ModeBits, "bits just below full"},
      // 4 bits of 2 bytes: bits 20 >= full 16, bytes 24 >= 16: full.
      {{0, 0}, {0x03, 0x03}, gic::ModeFull, "everything changed"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ModeOf(Encode(Input(row.input), Input(row.previous))), row.mode) << row.why;
  }
}

// Encodes a chain (each input against the one before, the first against
// zeros) into one stream.
Encoded EncodeChain(const std::vector<GameInput>& chain) {
  Encoded out;
  out.bytes.assign(4096, 0);
  BitVectorWriter w(out.bytes.data(), out.bytes.size() * 8);
  GameInput base;
  base.init(nullptr, chain.front().size);
  for (const GameInput& input : chain) {
    gic::EncodeGameInput(input, base, w);
    base = input;
  }
  out.bits = w.Offset();
  return out;
}

TEST(InputCompression, RandomChainsRoundTripAndSkippingConsumesTheSameBits) {
  std::mt19937 random(1234);
  for (int round = 0; round < 400; ++round) {
    const int size = 1 + int(random() % 30);
    const int length = 1 + int(random() % 12);
    std::vector<GameInput> chain;
    Bytes bytes(size_t(size), 0);
    for (int i = 0; i < length; ++i) {
      const int style = int(random() % 4);
      if (style == 1) bytes[random() % size] ^= uint8_t(1u << (random() % 8));  // one bit
      if (style == 2) bytes[random() % size] = uint8_t(random());               // one byte
      if (style == 3) {
        for (auto& b : bytes) b = uint8_t(random());  // all of it
      }
      chain.push_back(Input(bytes));
    }
    const Encoded encoded = EncodeChain(chain);
    ASSERT_EQ(gic::CheckInputChain(encoded.bytes.data(), encoded.bits, size), length);

    BitVectorReader applying(encoded.bytes.data(), encoded.bits);
    BitVectorReader skipping(encoded.bytes.data(), encoded.bits);
    GameInput decoded;
    decoded.init(nullptr, size);
    for (const GameInput& expected : chain) {
      GameInput untouched = decoded;
      ASSERT_TRUE(gic::DecodeGameInput(untouched, skipping, false));
      EXPECT_EQ(std::string(untouched.bits, untouched.bits + 30),
                std::string(decoded.bits, decoded.bits + 30));
      ASSERT_TRUE(gic::DecodeGameInput(decoded, applying, true));
      EXPECT_EQ(skipping.Offset(), applying.Offset());
      ASSERT_EQ(Bytes(decoded.bits, decoded.bits + size), Bytes(expected.bits, expected.bits + size))
          << "round " << round;
    }
    EXPECT_TRUE(applying.AtEnd());
  }
}

// Hand-written streams: each is malformed, so the whole chain is refused
// and decoding answers false without writing outside the input.
TEST(InputCompression, MalformedStreamsAreRefused) {
  struct Row {
    const char* what;
    int size;
    std::vector<std::pair<uint8_t, uint8_t>> fields;  // (value, width)
  };
  const Row rows[] = {
      {"bit index past a 1-byte input", 1, {{1, 1}, {0, 2}, {1, 1}, {8, 4}, {1, 1}, {0, 1}}},
      {"bit index 15 of 1 byte", 1, {{1, 1}, {0, 2}, {1, 1}, {15, 4}, {1, 1}, {0, 1}}},
      {"bit index 240 of 30 bytes", 30, {{1, 1}, {0, 2}, {1, 1}, {240, 8}, {1, 1}, {0, 1}}},
      {"byte index past a 2-byte input", 2, {{1, 1}, {1, 2}, {1, 1}, {2, 4}, {0xFF, 8}, {0, 1}}},
      {"byte index 200 of 30 bytes", 30, {{1, 1}, {1, 2}, {1, 1}, {200, 8}, {0xFF, 8}, {0, 1}}},
      {"mode 3", 4, {{1, 1}, {3, 2}}},
      {"entry cut in its index", 4, {{1, 1}, {0, 2}, {1, 1}, {3, 5}}},
      {"no closing bit", 2, {{1, 1}, {1, 2}, {1, 1}, {0, 4}, {0xFF, 8}}},
      {"full input cut short", 3, {{1, 1}, {2, 2}, {0xFF, 8}, {0xFF, 8}}},
      {"a flag and nothing else", 3, {{1, 1}}},
  };
  for (const Row& row : rows) {
    uint8_t stream[16] = {};
    BitVectorWriter w(stream, sizeof stream * 8);
    for (const auto& [value, width] : row.fields) w.Write(value, width);
    EXPECT_EQ(gic::CheckInputChain(stream, w.Offset(), row.size), -1) << row.what;

    struct {
      GameInput input;
      uint8_t guard[64];
    } target = {};
    target.input.init(nullptr, row.size);
    BitVectorReader r(stream, w.Offset());
    EXPECT_FALSE(gic::DecodeGameInput(target.input, r, true)) << row.what;
    EXPECT_EQ(Bytes(target.guard, target.guard + 64), Bytes(64, 0)) << row.what;
  }
  // A valid input followed by a stray bit: the chain does not end where its
  // bit count says.
  uint8_t stream[4] = {};
  BitVectorWriter w(stream, 32);
  w.Write(0, 1);
  w.Write(1, 1);
  EXPECT_EQ(gic::CheckInputChain(stream, w.Offset(), 2), -1);
  EXPECT_EQ(gic::CheckInputChain(stream, 1, 2), 1);
  EXPECT_EQ(gic::CheckInputChain(stream, 0, 2), 0);
  EXPECT_EQ(gic::CheckInputChain(stream, 1, 0), -1);   // no input size
  EXPECT_EQ(gic::CheckInputChain(stream, 1, 31), -1);  // larger than an input holds
}

}  // namespace
