// The byte stream: growth, typed values, hex text, compressed and scrambled
// sub-streams, and reads bounded by the data whatever the data claims.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Support/Support_Stream.h"

namespace {

// Copies from up to but not including to. Neither end is checked, so callers must stay inside the
// stream's block.
std::vector<uint8_t> Bytes(const CStream& stream, int64_t from, int64_t to) {
  return std::vector<uint8_t>(stream.GetMemory() + from, stream.GetMemory() + to);
}

// An empty stream leaves text null, which is why it starts as null and is shown as "<null>".
// Otherwise the text is a MemoryManager block that has to be freed here.
std::string HexOf(const CStream& stream) {
  char* text = nullptr;
  stream.ConvertToString(text);
  std::string shown = text != nullptr ? text : "<null>";
  MemoryManager::Free(text);
  return shown;
}

// The caller owns the stream and releases it with CStream::Free.
CStream* FromHex(const char* text) {
  auto* stream = new CStream();
  stream->ConvertFromString(text);
  return stream;
}

TEST(Stream, GrowthAndTypedValues) {
  CStream sized(16);
  EXPECT_EQ(sized.GetSize(), 16);
  EXPECT_EQ(sized.GetPosition(), 0);
  EXPECT_EQ(Bytes(sized, 0, 16), std::vector<uint8_t>(16, 0));

  CStream stream;
  stream.WriteInteger(0x12345678);
  EXPECT_EQ(stream.GetSize(), 4);
  EXPECT_EQ(Bytes(stream, 0, 4), (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
  stream.WriteInteger(0x12345678);
  EXPECT_EQ(stream.GetSize(), 8);
  // The text takes a 4-byte length and 3 characters, with no terminator, so position 8 moves to
  // 15. Doubling the old size of 8 gives 16, which is enough.
  stream.WriteString("abc");
  EXPECT_EQ(stream.GetSize(), 16) << "twice the old size beats position + 7";
  EXPECT_EQ(stream.GetPosition(), 15);

  stream.WriteInteger64(-2);
  stream.WriteReal(1.5);
  stream.WriteBoolean(true);
  stream.WriteString(nullptr);
  // Nothing in the stream marks a value's type, so the reads below must follow the exact order of
  // the writes above.
  stream.SetPosition(0);
  EXPECT_EQ(stream.ReadInteger(), 0x12345678);
  EXPECT_EQ(stream.ReadInteger(), 0x12345678);
  char* text = stream.ReadString();
  EXPECT_STREQ(text, "abc");
  MemoryManager::Free(text);
  EXPECT_EQ(stream.ReadInteger64(), -2);
  EXPECT_EQ(stream.ReadReal(), 1.5);
  EXPECT_TRUE(stream.ReadBoolean());
  EXPECT_EQ(stream.ReadString(), nullptr) << "a length of 0 reads as no text";
}

// Origin 2 counts from the end (10 - 4 = 6), 1 from the current position (6 + 3 = 9) and 0 from
// the start.
TEST(Stream, SeekOrigins) {
  CStream stream(10);
  EXPECT_EQ(stream.Seek(-4, 2), 6);
  EXPECT_EQ(stream.Seek(3, 1), 9);
  EXPECT_EQ(stream.Seek(2, 0), 2);
  EXPECT_EQ(stream.Seek(5, 7), 2) << "an unknown origin changes nothing";
}

TEST(Stream, HexText) {
  CStream stream;
  EXPECT_EQ(HexOf(stream), "<null>");
  stream.WriteInteger(1);
  stream.WriteInteger(2);
  // Each integer is stored low byte first, so 1 shows as 01000000.
  EXPECT_EQ(HexOf(stream), "0100000002000000");

  struct Case {
    const char* text;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"0a1B2", {0x0A, 0x1B}},  // the trailing odd digit is dropped
      {"ff00Fe", {0xFF, 0x00, 0xFE}},
      {"G0A1", {}},  // stops at the first pair that is not hex
      {"A1 B2", {0xA1}},
      {"A1B", {0xA1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CStream* read = FromHex(c.text);
    EXPECT_EQ(read->GetSize(), static_cast<int>(c.bytes.size()));
    EXPECT_EQ(read->GetPosition(), 0);
    if (!c.bytes.empty()) {
      EXPECT_EQ(Bytes(*read, 0, read->GetSize()), c.bytes);
    }
    CStream::Free(read);
  }
  CStream kept;
  kept.WriteInteger(7);
  kept.ConvertFromString("");
  EXPECT_EQ(kept.GetSize(), 4) << "an empty text leaves the stream alone";
  EXPECT_EQ(CStream::Hex2Int('f'), 15);
  EXPECT_EQ(CStream::Hex2Int('B'), 11);
  // Just the low four bits are used: 0x1C gives the digit for 12.
  EXPECT_EQ(CStream::IntToHex(0x1C), 'C');
}

// Reads past the end, and reads whose value does not fit in what remains,
// give 0 and leave the position.
TEST(Stream, ShortReadsGiveZeroAndStay) {
  // Three bytes are too few for any of these types. The boolean fails too although the first byte
  // is 1, so it takes more than three bytes in a stream.
  CStream* stream = FromHex("010203");
  EXPECT_EQ(stream->ReadInteger(), 0);
  EXPECT_EQ(stream->ReadInteger64(), 0);
  EXPECT_EQ(stream->ReadReal(), 0.0);
  EXPECT_FALSE(stream->ReadBoolean());
  EXPECT_EQ(stream->GetPosition(), 0);
  stream->Seek(0, 2);
  EXPECT_EQ(stream->ReadInteger(), 0);
  EXPECT_EQ(stream->GetPosition(), 3);
  // SetPosition accepts a negative position as it is; it is the reads and writes that have to
  // check it.
  stream->SetPosition(-8);
  EXPECT_EQ(stream->ReadInteger(), 0) << "before the block counts as outside it";
  uint8_t target[4] = {};
  EXPECT_EQ(stream->Read(target, 4), 0);
  EXPECT_EQ(stream->Write(target, 4), 0) << "nothing is written before the block";
  CStream::Free(stream);
}

// The final position shows what was used: 4 bytes of length plus the characters really there.
// "0A00000061" claims 10 characters, holds one and ends at 5. A length of 0 gives null, while a
// negative or missing length gives an empty text, so callers can meet both.
TEST(Stream, StringLengthsAreBoundedByTheData) {
  struct Case {
    const char* text;
    const char* expected;  // null: no text
    int position;
  };
  const Case cases[] = {
      {"03000000616263", "abc", 7}, {"FFFFFF7F6162", "ab", 6},  // 2 GiB claimed, two bytes there
      {"0A00000061", "a", 5},       {"0200", "", 2},            // a cut length word: high bytes zero
      {"00000000", nullptr, 4},     {"FFFFFFFF61", "", 4},      // negative lengths read nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CStream* stream = FromHex(c.text);
    char* text = stream->ReadString();
    if (c.expected == nullptr) {
      EXPECT_EQ(text, nullptr);
    } else {
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text, c.expected);
    }
    EXPECT_EQ(stream->GetPosition(), c.position);
    MemoryManager::Free(text);
    CStream::Free(stream);
  }
  CStream empty;
  char* text = empty.ReadString();
  ASSERT_NE(text, nullptr) << "no byte for the length gives an empty text";
  EXPECT_STREQ(text, "");
  MemoryManager::Free(text);
}

TEST(Stream, CopiesAndViews) {
  CStream source;
  for (int i = 0; i < 4; ++i) source.WriteInteger(i);
  source.SetPosition(4);

  CStream part;
  // The source holds 16 bytes and stands at 4, so 12 remain. Copying moves the source's position
  // on to its end.
  EXPECT_EQ(part.CopyFrom(&source, 100), 12) << "cut to what remains";
  EXPECT_EQ(source.GetPosition(), 16);

  source.SetPosition(8);
  CStream view;
  // With true as the last argument the view shares the source's memory from position 8 instead of
  // copying it. The source must therefore outlive the view and keep its block in place while it is
  // shared.
  EXPECT_EQ(view.CopyFrom(&source, 1000, true), 8);
  EXPECT_TRUE(view.m_external);
  EXPECT_EQ(view.GetMemory(), source.GetMemory() + 8);
  EXPECT_EQ(view.GetSize(), 8);
  view.WriteInteger(9);
  EXPECT_EQ(view.GetMemory() == source.GetMemory() + 8, false)
      << "growing a view copies, never moves the source";

  CStream whole;
  source.SetPosition(4);
  // A count of 0 ignores the position: the source stands at 4, yet all 16 bytes are copied.
  EXPECT_EQ(whole.CopyFrom(&source, 0), 16);
  EXPECT_EQ(source.GetPosition(), source.GetSize());

  source.SetPosition(0);
  // Overwrites the first integer, which was already 0, so the stream's bytes and size don't
  // change.
  source.WriteInteger(0);  // a count of 0: the whole stream
  source.SetPosition(0);
  CStream* all = source.ReadStream();
  EXPECT_EQ(all->GetSize(), 16);
  EXPECT_EQ(all->GetPosition(), 0);
  CStream::Free(all);
  CStream::Free(nullptr);
}

// Gives the same bytes for the same count, so a test can call it again to get the expected data.
// Byte 40 is (280 ^ 1) & 0xFF = 25. The shifted term keeps the pattern from repeating every 256
// bytes.
std::vector<uint8_t> Pattern(size_t count) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>((i * 7) ^ (i >> 5));
  return bytes;
}

TEST(Stream, CompressedRoundTrip) {
  for (size_t length : {size_t{0}, size_t{5}, size_t{16384}, size_t{100000}}) {
    SCOPED_TRACE(length);
    const std::vector<uint8_t> data = Pattern(length);
    CStream source;
    source.Write(data.data(), static_cast<int64_t>(data.size()));
    // Starts away from the beginning to show that the whole source is packed, not just what
    // follows its position.
    source.SetPosition(3 < length ? 3 : 0);
    CStream packed;
    // The integers before and after the block are markers. The block starts at 4, and reading or
    // skipping it must stop exactly where 0x66 begins.
    packed.WriteInteger(0x55);
    EXPECT_EQ(packed.WriteCompressedStream(&source), source.GetPosition());
    const int end = packed.GetPosition();
    packed.WriteInteger(0x66);

    packed.SetPosition(4);
    CStream* unpacked = packed.ReadCompressedStream();
    ASSERT_NE(unpacked, nullptr);
    EXPECT_EQ(packed.GetPosition(), end);
    EXPECT_EQ(unpacked->GetPosition(), 0);
    // The unpacked stream may be larger than the source, because its buffer can have spare room.
    // Those extra bytes must be zero.
    ASSERT_GE(unpacked->GetSize(), source.GetSize());
    EXPECT_EQ(Bytes(*unpacked, 0, source.GetSize()), Bytes(source, 0, source.GetSize()));
    EXPECT_EQ(Bytes(*unpacked, source.GetSize(), unpacked->GetSize()),
              std::vector<uint8_t>(unpacked->GetSize() - source.GetSize(), 0));
    CStream::Free(unpacked);

    packed.SetPosition(4);
    EXPECT_EQ(packed.SkipCompressedStream(), end);
    EXPECT_EQ(packed.ReadInteger(), 0x66);
    packed.Seek(0, 2);
    EXPECT_EQ(packed.SkipCompressedStream(), packed.GetSize()) << "at the end it stays";
  }
}

// A compressed block whose length word claims more than the data holds is
// cut to the data: the stream never reads past its block.
TEST(Stream, CompressedLengthsBeyondTheData) {
  const std::vector<uint8_t> data = Pattern(3000);
  std::vector<uint8_t> packed(compressBound(data.size()));
  uLongf packedLength = packed.size();
  ASSERT_EQ(compress(packed.data(), &packedLength, data.data(), data.size()), Z_OK);

  CStream stream;
  // The length word is wrong but the zlib data after it is complete, so all 3000 bytes still come
  // out.
  stream.WriteInteger(0x7FFFFFF0);
  stream.Write(packed.data(), static_cast<int64_t>(packedLength));
  const int written = stream.GetPosition();
  stream.SetPosition(0);
  CStream* unpacked = stream.ReadCompressedStream();
  ASSERT_NE(unpacked, nullptr);
  EXPECT_EQ(Bytes(*unpacked, 0, 3000), data);
  CStream::Free(unpacked);
  EXPECT_LE(stream.GetPosition(), stream.GetSize());
  stream.SetPosition(0);
  EXPECT_LE(stream.SkipCompressedStream(), stream.GetSize());

  CStream cut;
  // The opposite case: the length word is right, but just half of the data follows it.
  cut.WriteInteger(static_cast<int32_t>(packedLength));
  cut.Write(packed.data(), static_cast<int64_t>(packedLength) / 2);
  cut.SetPosition(0);
  EXPECT_EQ(cut.ReadCompressedStream(), nullptr) << "a cut zlib stream is a data error";
  (void)written;

  CStream negative;
  negative.WriteInteger(-5);
  negative.WriteInteger(0);
  negative.SetPosition(0);
  EXPECT_EQ(negative.ReadCompressedStream(), nullptr) << "a negative length is refused";
  negative.SetPosition(0);
  EXPECT_EQ(negative.SkipCompressedStream(), 4) << "skipping it passes the length word only";

  CStream notZlib;
  notZlib.WriteInteger(4);
  // Stored as 78 56 34 12. 0x78 is a common first byte of zlib data, but a zlib header must be a
  // multiple of 31 and 0x7856 = 30806 is not.
  notZlib.WriteInteger(0x12345678);
  notZlib.SetPosition(0);
  EXPECT_EQ(notZlib.ReadCompressedStream(), nullptr);
}

// A megabyte of zeros packs into very little, so a small input can ask for a huge output. The
// limit is 64 KiB, and the check allows a buffer of up to twice that, so the size may pass the
// limit before inflating stops.
TEST(Stream, InflatingStopsAtTheLimit) {
  const std::vector<uint8_t> zeros(1 << 20, 0);
  CStream source;
  source.Write(zeros.data(), static_cast<int64_t>(zeros.size()));
  source.SetPosition(0);
  CStream packed;
  ASSERT_EQ(CStream::ZCompressStream(&source, &packed, 9), Z_OK);
  packed.SetPosition(0);
  CStream limited;
  EXPECT_EQ(CStream::ZDecompressStream(&packed, &limited, 64 * 1024), Z_DATA_ERROR);
  EXPECT_LE(limited.GetSize(), 128 * 1024);
  packed.SetPosition(0);
  CStream full;
  EXPECT_EQ(CStream::ZDecompressStream(&packed, &full), Z_OK);
  // ZDecompressStream leaves the output at its end, unlike ReadCompressedStream, which returns a
  // stream at position 0.
  EXPECT_EQ(full.GetPosition(), 1 << 20);
}

// An independent scrambler: the inverse of the reader's three steps.
std::vector<uint8_t> Scramble(std::vector<uint8_t> plain, const uint8_t table[256]) {
  const int64_t length = static_cast<int64_t>(plain.size());
  // Swaps each byte with one table[i % 256] places earlier, or with byte 0 if that falls before
  // the start. In the table used below, entry 100 is 73, so byte 100 swaps with byte 27. Later
  // swaps move bytes that earlier ones placed, so undoing them means going from the last to the
  // first.
  for (int64_t i = 0; i < length; ++i) {
    const int64_t other = i - table[i % 256] > 0 ? i - table[i % 256] : 0;
    std::swap(plain[i], plain[other]);
  }
  std::vector<uint8_t> out(plain.size());
  if (length > 0) out[0] = plain[0];
  // Each byte depends on the scrambled byte before it, so this runs forwards, and byte 0 is stored
  // as it is. With plain[1] = 7 and out[0] = 0 the index is 8, and the table below gives (8 * 167
  // + 13) & 0xFF = 69. The reader has to look values up backwards, so the table may not hold a
  // value twice.
  for (int64_t k = 1; k < length; ++k) {
    out[k] = table[static_cast<uint8_t>(plain[k] + out[k - 1] + k)];
  }
  return out;
}

TEST(Stream, ScrambledSubStreams) {
  uint8_t table[256];
  for (int k = 0; k < 256; ++k)
    table[k] = static_cast<uint8_t>(k * 167 + 13);  // odd multiplier: a permutation
  // Length 1 has only the byte that skips the table, 255 stays within one pass of the table, and
  // 4097 wraps round it many times.
  for (size_t length : {size_t{1}, size_t{255}, size_t{4097}}) {
    SCOPED_TRACE(length);
    const std::vector<uint8_t> plain = Pattern(length);
    const std::vector<uint8_t> scrambled = Scramble(plain, table);
    CStream stream;
    // The layout is two filler counts, the first group of filler integers, the 256-byte table, the
    // second group, the payload length and the payload. Here the groups hold 2 and 3 integers.
    stream.WriteInteger(2);
    stream.WriteInteger(3);
    for (int i = 0; i < 2; ++i) stream.WriteInteger(-1);
    stream.Write(table, 256);
    for (int i = 0; i < 3; ++i) stream.WriteInteger(-1);
    stream.WriteInteger(static_cast<int32_t>(length));
    stream.Write(scrambled.data(), static_cast<int64_t>(scrambled.size()));
    stream.SetPosition(0);
    CStream* read = stream.ReadEncryptedStream();
    EXPECT_EQ(read->GetPosition(), 0);
    EXPECT_EQ(Bytes(*read, 0, static_cast<int64_t>(length)), plain);
    CStream::Free(read);
  }

  CStream whole;
  whole.WriteInteger(0);
  whole.WriteInteger(0);
  whole.Write(table, 256);
  whole.WriteInteger(0);
  // Two counts, the table and the length: 4 + 4 + 256 + 4 = 268 bytes.
  const int size = whole.GetPosition();
  whole.SetPosition(0);
  CStream* copy = whole.ReadEncryptedStream();
  ASSERT_GE(copy->GetSize(), size) << "a payload length of 0 copies the whole stream";
  EXPECT_EQ(Bytes(*copy, 0, size), Bytes(whole, 0, size)) << "unscrambled";
  CStream::Free(copy);

  CStream cut;  // a payload length beyond the data: what remains is unscrambled
  cut.WriteInteger(0);
  cut.WriteInteger(0);
  cut.Write(table, 256);
  cut.WriteInteger(0x7FFFFFFF);
  const std::vector<uint8_t> three = Scramble(Pattern(3), table);
  cut.Write(three.data(), 3);
  // Growth can leave spare bytes in cut, and they would count as part of the payload. Going
  // through hex text gives a stream of exactly 268 + 3 = 271 bytes.
  CStream* exact = FromHex(HexOf(cut).c_str());  // no spare room after the data
  CStream* unscrambled = exact->ReadEncryptedStream();
  // Freed before the result is looked at, so the unscrambled stream must own its bytes.
  CStream::Free(exact);
  EXPECT_EQ(unscrambled->GetSize(), 3);
  EXPECT_EQ(Bytes(*unscrambled, 0, 3), Pattern(3));
  CStream::Free(unscrambled);

  CStream hostile;
  // At 4 bytes each, these fillers would cover about 8 GiB, more than a 32-bit position can
  // express, so skipping must be cut to the data.
  hostile.WriteInteger(0x7FFFFFFF);  // filler counts far beyond the data
  hostile.WriteInteger(0x7FFFFFFF);
  hostile.WriteInteger(1);
  hostile.SetPosition(0);
  CStream* beyond = hostile.ReadEncryptedStream();
  EXPECT_EQ(hostile.GetPosition(), hostile.GetSize()) << "the fillers stop at the data's end";
  EXPECT_GE(beyond->GetSize(), 12) << "the length read past the end is 0: the whole stream";
  CStream::Free(beyond);
}

// The returned block comes from MemoryManager and passes to the caller, as nothing here frees it.
// For an unknown name the result is null and the length is left unset.
uint8_t* TestFileReader(const char* name, int64_t* length) {
  if (std::strcmp(name, "four.bin") != 0) return nullptr;
  auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(4, __FILE__, __LINE__, false));
  std::memcpy(block, "\x01\x02\x03\x04", 4);
  *length = 4;
  return block;
}

TEST(Stream, LoadFromFileSkips) {
  CStream_SetFileReader(TestFileReader);
  struct Case {
    const char* name;
    int64_t skip;
    int size;
  };
  const Case cases[] = {{"four.bin", 0, 4}, {"four.bin", 3, 1},  {"four.bin", 4, 0},
                        {"four.bin", 9, 0}, {"four.bin", -2, 0}, {"missing.bin", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skip);
    // Starts with 8 bytes, so a size of 0 afterwards shows that loading drops the old contents
    // even when the file is missing or the skip is negative or too large.
    CStream stream(8);
    stream.LoadFromFile(c.name, c.skip);
    EXPECT_EQ(stream.GetSize(), c.size);
    if (c.size == 1) {
      EXPECT_EQ(stream.GetMemory()[0], 4);
    }
  }
  // The reader is shared by all streams, so it is taken out again before other tests run.
  CStream_SetFileReader(nullptr);
}

}  // namespace
