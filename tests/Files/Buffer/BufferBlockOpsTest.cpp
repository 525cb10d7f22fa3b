// Range copies, fills, compression, Base64 and digests of buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Support/CRC32.h"

namespace {

// Covers the buffer's whole size, not its used part, and passes the length so that zero bytes
// inside survive.
std::string Bytes(const IBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.Data()), static_cast<size_t>(buffer.Size()));
}

// Writes straight into the storage and cuts what does not fit. The used size and the position stay
// as they were, so a test that needs used bytes has to set them itself.
void SetBytes(IBuffer& buffer, const std::string& bytes) {
  std::memcpy(buffer.Data(), bytes.data(), std::min(bytes.size(), static_cast<size_t>(buffer.Size())));
}

TEST(BufferCopy, CopyMemoryToBufferCases) {
  const std::string source = "ABCDEFGHIJ";  // 10 bytes
  // Runs one source, ABCDEFGHIJ cut to srcSize, through the range rules. In "both wrap" the source
  // is ABC read from B, so B C A B C A goes to destination offsets 3, 0, 1, 2, 3, 0; later bytes
  // overwrite earlier ones and AABC remains.
  struct Case {
    const char* name;
    eBuffer_Format dstType;
    int dstSize;
    int srcSize, srcOffset, size, dstOffset;
    bool mayGrow, dstWrap, srcWrap;
    // The destination offset after the last byte written, or -1 when nothing is copied: 4 bytes
    // from offset 6 of a wrapping 8 end at 2, while a copy cut at the end of a fixed buffer
    // returns its size.
    int returned;
    std::string contents;
    // The furthest point reached, not the byte count: two bytes written at offset 2 give 4. A
    // write that wraps past the end counts the whole buffer.
    int used;
  } cases[] = {
      {"fixed cuts at the end", eBuffer_Format_Fixed, 8, 10, 0, 10, 4, false, false, false, 8,
       std::string("....ABCD"), 8},
      {"wrap source runs round", eBuffer_Format_Fixed, 8, 8, 6, 5, 0, false, false, true, 5, "GHABC...", 5},
      {"wrap destination runs round", eBuffer_Format_Wrap, 8, 10, 0, 4, 6, false, true, false, 2, "CD....AB",
       8},
      {"negative size means the source size", eBuffer_Format_Fixed, 12, 10, 2, -1, 0, false, false, false, 8,
       "CDEFGHIJ....", 8},
      {"source offset clamps below", eBuffer_Format_Fixed, 4, 10, -3, 2, 0, false, false, false, 2, "AB..",
       2},
      {"source offset clamps above", eBuffer_Format_Fixed, 4, 10, 99, 5, 0, false, false, false, 1, "J...",
       1},
      {"negative destination offset starts at 0", eBuffer_Format_Fixed, 4, 10, 0, 2, -7, false, false, false,
       2, "AB..", 2},
      {"destination offset beyond the end", eBuffer_Format_Fixed, 4, 10, 0, 2, 4, false, false, false, -1,
       "....", 0},
      {"grow without permission behaves as fixed", eBuffer_Format_Grow, 4, 10, 0, 10, 2, false, false, false,
       4, "..AB", 4},
      {"empty source", eBuffer_Format_Fixed, 4, 0, 0, 2, 0, false, false, false, -1, "....", 0},
      {"both wrap", eBuffer_Format_Wrap, 4, 3, 1, 6, 3, false, true, true, 1, "AABC", 4},
  };
  for (const Case& c : cases) {
    Buffer_Standard dst(c.dstSize, c.dstType, 1);
    // Filling the storage directly leaves the used size at 0, so c.used measures the copy alone.
    std::memset(dst.Data(), '.', static_cast<size_t>(dst.Size()));
    const int returned =
        IBuffer::CopyMemoryToBuffer(&dst, reinterpret_cast<const unsigned char*>(source.data()), c.srcSize,
                                    c.srcOffset, c.size, c.dstOffset, c.mayGrow, c.dstWrap, c.srcWrap);
    EXPECT_EQ(returned, c.returned) << c.name;
    EXPECT_EQ(Bytes(dst), c.contents) << c.name;
    EXPECT_EQ(dst.UsedSize(), c.used) << c.name;
    EXPECT_EQ(dst.Position(), 0) << c.name;
  }
}

TEST(BufferCopy, GrowDestinationKeepsOldBytesAndZeroesNewOnes) {
  Buffer_Standard dst(8, eBuffer_Format_Grow, 1);
  std::memset(dst.Data(), '.', 8);
  // Offset 4 plus 10 bytes needs 14, so the 8 byte buffer grows. The first true is the permission;
  // without it a grow buffer is cut at its end like a fixed one.
  EXPECT_EQ(IBuffer::CopyMemoryToBuffer(&dst, reinterpret_cast<const unsigned char*>("ABCDEFGHIJ"), 10, 0, 10,
                                        4, true, false, false),
            14);
  EXPECT_EQ(Bytes(dst), "....ABCDEFGHIJ");
}

TEST(BufferCopy, CopyMemoryToMemoryMatchesTheBufferRules) {
  unsigned char dst[6];
  std::memset(dst, '.', sizeof dst);
  const auto* src = reinterpret_cast<const unsigned char*>("ABCDEFGH");
  // Source offsets 6, 7, 0, 1, 2 give GHABC, which lands at 4, 5, 0, 1, 2; the dot at 3 stays and
  // the next offset is (4 + 5) mod 6 = 3.
  EXPECT_EQ(IBuffer::CopyMemoryToMemory(dst, 6, src, 8, 6, 5, 4, true, true), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(dst), 6), "ABC.GH");
  EXPECT_EQ(IBuffer::CopyMemoryToMemory(dst, 6, src, 8, 0, 8, 6, false, false), -1);
  EXPECT_EQ(IBuffer::CopyMemoryToMemory(dst, 6, src, 8, 0, 8, 3, false, false), 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(dst), 6), "ABCABC");
  EXPECT_EQ(IBuffer::CopyMemoryToMemory(nullptr, 6, src, 8, 0, 8, 3, false, false), -1);
}

TEST(BufferCopy, OverlappingCopiesWithinOneBufferBehaveLikeMemmove) {
  // In the first case a plain ascending byte loop would read bytes it had just written and give
  // 0101010189. In the grow case one buffer is both source and destination, so the source bytes
  // must survive the change of size.
  struct Case {
    eBuffer_Format type;
    int srcOffset, size, dstOffset;
    std::string expected;
    int returned;
  } cases[] = {
      {eBuffer_Format_Fixed, 0, 6, 2, "0101234589", 8},  // forwards
      {eBuffer_Format_Fixed, 2, 6, 0, "2345676789", 6},  // backwards
      {eBuffer_Format_Fixed, 3, 4, 3, "0123456789", 7},  // onto itself
      {eBuffer_Format_Grow, 0, 10, 6, std::string("012345") + "0123456789",
       16},  // grows while reading itself
  };
  for (const Case& c : cases) {
    Buffer_Standard buffer(10, c.type, 1);
    SetBytes(buffer, "0123456789");
    // Copy is asked below to check the used part, and SetBytes does not mark anything used.
    buffer.SetUsedSize(10);
    EXPECT_EQ(buffer.Copy(c.srcOffset, c.size, &buffer, c.dstOffset, true), c.returned) << c.dstOffset;
    EXPECT_EQ(Bytes(buffer), c.expected) << c.srcOffset << " -> " << c.dstOffset;
  }
}

TEST(BufferCopy, CopyChecksTheUsedPartOnlyWhenAsked) {
  Buffer_Standard src(6, eBuffer_Format_Fixed, 1);
  SetBytes(src, "abcdef");
  Buffer_Standard dst(6, eBuffer_Format_Fixed, 1);
  EXPECT_EQ(src.Copy(0, 4, &dst, 0, true), -1);  // nothing used yet
  EXPECT_EQ(dst.UsedSize(), 0);
  EXPECT_EQ(src.Copy(0, 4, &dst, 0, false), 4);
  src.SetUsedSize(2);
  EXPECT_EQ(src.Copy(0, -1, &dst, 0, true), 6);  // a negative size copies up to the SIZE
  EXPECT_EQ(Bytes(dst), "abcdef");
  EXPECT_EQ(src.Copy(0, 4, nullptr, 0, false), -1);

  // A destination of size 0 may grow only when it is a grow buffer.
  Buffer_Standard emptyGrow(0, eBuffer_Format_Grow, 1);
  // Three bytes at offset 2 need a size of 5.
  EXPECT_EQ(src.Copy(1, 3, &emptyGrow, 2, false), 5);
  EXPECT_EQ(emptyGrow.Size(), 5);
  Buffer_Standard emptyFixed(0, eBuffer_Format_Fixed, 1);
  EXPECT_EQ(src.Copy(1, 3, &emptyFixed, 0, false), -1);
}

// One Fill call and the state it must leave. Expected texts holding zero bytes carry an explicit
// length, since a literal would otherwise end at its first zero.
struct FillCase {
  const char* name;
  eBuffer_Format type;
  // Without a stride, elements start at multiples of the alignment: one-byte values with alignment
  // 4 land at 0, 4 and 8.
  int size, alignment;
  // A negative fillSize runs to the end of the buffer, and a range past the end is cut there
  // unless the buffer wraps.
  int offset, fillSize;
  eBuffer_Type dataType;
  int64_t value;
  // 0 steps by the value's own size, widened to the alignment. A stride of 2 cuts a four-byte
  // value to its first two bytes, 31 32 hex, which repeat as "12".
  int stride;
  // Whether bytes between elements become zero or keep their content; they count as used in both
  // cases.
  bool clearGaps;
  std::string expected;  // '.' marks an untouched byte (the buffer starts as dots)
  int used;
};

TEST(BufferFill, Cases) {
  // The longer stride's text is split into two literals because \0 followed by 12 would be read as
  // the single octal escape \012. In the wrapping case the two-byte elements go to 4, 0 and 2. In
  // the unaligned case bytes 1 to 3 are a gap to clear before the first element at 4.
  const FillCase cases[] = {
      {"aligned bytes clearing gaps", eBuffer_Format_Fixed, 10, 4, 0, -1, eBuffer_U8, 7, 0, true,
       std::string("\x07\0\0\0\x07\0\0\0\x07\0", 10), 10},
      {"aligned bytes keeping gaps", eBuffer_Format_Fixed, 10, 4, 0, -1, eBuffer_U8, 7, 0, false,
       "\x07...\x07...\x07.", 10},
      {"stride shorter than the value cuts it", eBuffer_Format_Fixed, 8, 1, 0, 8, eBuffer_S32, 0x34333231, 2,
       true, "12121212", 8},
      {"stride longer than the value", eBuffer_Format_Fixed, 12, 1, 0, -1, eBuffer_S16, 0x3231, 6, true,
       std::string("12\0\0\0\0"
                   "12\0\0\0\0",
                   12),
       12},
      {"unaligned start begins with a gap", eBuffer_Format_Fixed, 12, 4, 1, -1, eBuffer_U8, 0x41, 0, true,
       std::string(".\0\0\0A\0\0\0A\0\0\0", 12), 12},
      {"a partial element is never written", eBuffer_Format_Fixed, 5, 1, 0, -1, eBuffer_S32, 0x34333231, 0,
       true, "1234.", 4},
      {"range cut at the end", eBuffer_Format_Fixed, 6, 1, 4, 100, eBuffer_U8, 0x5A, 0, true, "....ZZ", 6},
      {"wrap runs round", eBuffer_Format_Wrap, 6, 1, 4, 6, eBuffer_S16, 0x4241, 0, true, "ABABAB", 6},
      {"negative offset does nothing", eBuffer_Format_Fixed, 4, 1, -1, 2, eBuffer_U8, 1, 0, true, "....", 0},
      {"offset beyond does nothing", eBuffer_Format_Fixed, 4, 1, 4, 2, eBuffer_U8, 1, 0, true, "....", 0},
      {"unknown type does nothing", eBuffer_Format_Fixed, 4, 1, 0, 2, static_cast<eBuffer_Type>(20), 1, 0,
       true, "....", 0},
      {"fill smaller than an element", eBuffer_Format_Fixed, 4, 1, 0, 3, eBuffer_S32, 1, 0, true, "....", 0},
  };
  for (const FillCase& c : cases) {
    Buffer_Standard buffer(c.size, c.type, c.alignment);
    std::memset(buffer.Data(), '.', static_cast<size_t>(c.size));
    buffer.Fill(c.offset, c.fillSize, c.dataType, BufferScalar::Integer(c.value), c.stride, c.clearGaps);
    EXPECT_EQ(Bytes(buffer), c.expected) << c.name;
    EXPECT_EQ(buffer.UsedSize(), c.used) << c.name;
    EXPECT_EQ(buffer.Position(), 0) << c.name;
  }
}

TEST(BufferFill, TextsAndEmptyTexts) {
  Buffer_Standard buffer(7, eBuffer_Format_Fixed, 1);
  std::memset(buffer.Data(), '.', 7);
  // The String type writes the terminator too, so elements are 3 bytes: two fit in 7 and the last
  // byte keeps its dot.
  buffer.Fill(0, -1, eBuffer_String, BufferScalar::Text("ab"), 0, false);
  EXPECT_EQ(Bytes(buffer), std::string("ab\0ab\0.", 7));
  // An empty text has no length to step by: nothing happens (and it ends).
  buffer.Fill(0, -1, eBuffer_Text, BufferScalar::Text(""), 0, true);
  buffer.Fill(0, -1, eBuffer_Text, BufferScalar::Text(nullptr), 0, true);
  EXPECT_EQ(Bytes(buffer), std::string("ab\0ab\0.", 7));
  Buffer_Standard empty(0, eBuffer_Format_Grow, 1);
  empty.Fill(0, -1, eBuffer_U8, BufferScalar::Integer(1), 0, true);
  EXPECT_EQ(empty.Size(), 0);
}

TEST(BufferCompression, RoundTripsARangeOfTheUsedPart) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i % 37) + "\n";
  // The spare 100 bytes keep the size above the used part, so the final length check would catch
  // unused bytes being compressed.
  Buffer_Standard source(static_cast<int>(text.size()) + 100, eBuffer_Format_Fixed, 1);
  source.Write(text.data(), 1, text.size());

  unsigned int compressedLength = 0;
  unsigned char* compressed = source.Compress(5, 5000, compressedLength);
  ASSERT_NE(compressed, nullptr);
  EXPECT_LT(compressedLength, 5000u);

  // The last argument hands the compressed block to packed, so the test frees inflated but not
  // compressed. The used size has to be set because Decompress reads the used part.
  Buffer_Standard packed(compressed, static_cast<int>(compressedLength), eBuffer_Format_Fixed, 1, true);
  packed.SetUsedSize(static_cast<int>(compressedLength));
  unsigned int length = 0;
  unsigned char* inflated = packed.Decompress(length);
  ASSERT_NE(inflated, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(inflated), length), text.substr(5, 5000));
  MemoryManager::Free(inflated);

  // Offset clamps into the used part and a negative size means all of it.
  unsigned char* whole = source.Compress(-4, -1, compressedLength);
  ASSERT_NE(whole, nullptr);
  Buffer_Standard packedWhole(whole, static_cast<int>(compressedLength), eBuffer_Format_Fixed, 1, true);
  packedWhole.SetUsedSize(static_cast<int>(compressedLength));
  inflated = packedWhole.Decompress(length);
  ASSERT_NE(inflated, nullptr);
  EXPECT_EQ(length, text.size());  // output grew past its first block in fixed steps
  MemoryManager::Free(inflated);
}

TEST(BufferCompression, EmptyTruncatedAndGarbageInputsGiveNull) {
  Buffer_Standard empty(16, eBuffer_Format_Fixed, 1);
  // A nonzero start shows that a failed call sets the length to 0.
  unsigned int length = 99;
  EXPECT_EQ(empty.Compress(0, -1, length), nullptr);
  EXPECT_EQ(empty.Decompress(length), nullptr);
  EXPECT_EQ(length, 0u);

  Buffer_Standard source(64, eBuffer_Format_Fixed, 1);
  source.Write("hello hello hello hello", 1, 23);
  unsigned int packedLength = 0;
  unsigned char* packed = source.Compress(0, -1, packedLength);
  ASSERT_NE(packed, nullptr);
  // Three bytes short, the stream never reaches its end, and the result is null instead of the
  // part that could be inflated.
  Buffer_Standard truncated(static_cast<int>(packedLength) - 3, eBuffer_Format_Fixed, 1);
  truncated.Write(packed, 1, packedLength - 3);
  length = 99;
  EXPECT_EQ(truncated.Decompress(length), nullptr);
  EXPECT_EQ(length, 0u);
  MemoryManager::Free(packed);

  Buffer_Standard garbage(8, eBuffer_Format_Fixed, 1);
  // All 8 bytes are used, so the null comes from their content and not from an empty buffer.
  garbage.Write("notzlib!", 1, 8);
  EXPECT_EQ(garbage.Decompress(length), nullptr);
}

TEST(BufferBase64, EncodesTheUsedRangeAndDecodesIntoPlace) {
  Buffer_Standard buffer(8, eBuffer_Format_Fixed, 1);
  std::string text = "unchanged";
  buffer.Base64encode(text, 0, -1);
  EXPECT_EQ(text, "");  // nothing used yet
  buffer.Write("abcd", 1, 4);
  buffer.Base64encode(text, 0, -1);
  EXPECT_EQ(text, "YWJjZA==");
  buffer.Base64encode(text, 1, 2);
  EXPECT_EQ(text, "YmM=");

  Buffer_Standard grow(2, eBuffer_Format_Grow, 1);
  // Four bytes at offset 1 grow the buffer to 5, and the byte skipped at 0 is zero.
  EXPECT_TRUE(grow.Base64decode("YWJjZA==", 1, -1));
  EXPECT_EQ(Bytes(grow), std::string("\0abcd", 5));
  Buffer_Standard fixed(3, eBuffer_Format_Fixed, 1);
  // Missing padding is accepted. Of the four decoded bytes only "ab" fits behind offset 1, and the
  // cut still counts as success.
  EXPECT_TRUE(fixed.Base64decode("YWJjZA", 1, -1));
  EXPECT_EQ(Bytes(fixed), std::string("\0ab", 3));
  EXPECT_FALSE(fixed.Base64decode("", 0, -1));
  EXPECT_FALSE(fixed.Base64decode("=", 0, -1));
  EXPECT_FALSE(fixed.Base64decode("a", 0, -1));
  EXPECT_FALSE(fixed.Base64decode(nullptr, 0, -1));
  // A foreign character inside leaves zeros where the text stopped.
  Buffer_Standard stopped(6, eBuffer_Format_Fixed, 1);
  std::memset(stopped.Data(), '.', 6);
  // Six characters stand for 4 bytes, so 4 are written. "YW" yields 'a' and four spare bits before
  // the '-' stops the decoder; bytes 1 to 3 become zero and the dots at 4 and 5 stay.
  EXPECT_TRUE(stopped.Base64decode("YW-jZA", 0, -1));
  EXPECT_EQ(Bytes(stopped), std::string("a\0\0\0..", 6));
}

TEST(BufferDigests, RangesCoverTheWholeSizeAndWrap) {
  Buffer_Standard zeros(3, eBuffer_Format_Fixed, 1);
  std::string hex = "untouched";
  EXPECT_TRUE(zeros.MD5(hex, 0, -1));
  EXPECT_EQ(hex, "693e9af84d3dfcc71e640e005bdc5e2e");  // three zero bytes, though none is used
  // Offset -5 clamps to 0 and size 100 to 3, so the digest covers the same three zero bytes.
  EXPECT_TRUE(zeros.SHA1(hex, -5, 100));
  EXPECT_EQ(hex, "29e2dcfbb16f63bb0254df7585a15bb6fb5e927d");

  Buffer_Standard none(0, eBuffer_Format_Grow, 1);
  hex = "untouched";
  // With no bytes to read, MD5 fails and leaves its text alone, while CRC32 succeeds and writes a
  // value.
  EXPECT_FALSE(none.MD5(hex, 0, -1));
  EXPECT_EQ(hex, "untouched");
  uint32_t crc = 0;
  EXPECT_TRUE(none.CRC32(crc, 0, -1));
  EXPECT_EQ(crc, 0xFFFFFFFFu);  // the CRC of no bytes

  Buffer_Standard wrap(4, eBuffer_Format_Wrap, 1);
  SetBytes(wrap, "abcd");
  EXPECT_TRUE(wrap.CRC32(crc, 2, 4));
  EXPECT_EQ(crc, CalcCRC("cdab"));
  // Offset 6 wraps to 2 in a buffer of 4, so this reads the same bytes as the CRC before it.
  EXPECT_TRUE(wrap.MD5(hex, 6, 4));
  EXPECT_EQ(hex, "ba8920719baed64ead4b2ee37770c56a");  // MD5 of "cdab"
  EXPECT_TRUE(wrap.CRC32(crc, 3, 9));                  // longer than the buffer: round again
  EXPECT_EQ(crc, CalcCRC("dabcdabcd"));

  Buffer_Standard fixed(4, eBuffer_Format_Fixed, 1);
  SetBytes(fixed, "abcd");
  // A fixed buffer stops at its end, so the 10 bytes asked for become 2.
  EXPECT_TRUE(fixed.CRC32(crc, 2, 10));
  EXPECT_EQ(crc, CalcCRC("cd"));
}

TEST(BufferSurfaces, SurfacesWithoutTexturesTransferNothing) {
  Buffer_Standard buffer(16, eBuffer_Format_Grow, 1);
  const BufferSurface none;
  // Without a texture the four calls must neither move the position nor grow the buffer, even
  // though its format allows growth.
  buffer.GetSurface(none);
  EXPECT_FALSE(buffer.GetSurfaceDepth(none));
  buffer.SetSurface(none, 0);
  EXPECT_FALSE(buffer.SetSurfaceDepth(none, 0));
  EXPECT_EQ(buffer.Position(), 0);
  EXPECT_EQ(buffer.Size(), 16);
}

}  // namespace
