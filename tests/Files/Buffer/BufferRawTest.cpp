// Raw byte transfer, byte arrays and texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/IBuffer.h"

namespace {

// Copies the full size, not just the used part, and goes by length, so untouched bytes and
// embedded zeros take part in the comparison.
std::string Bytes(const IBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.Data()), static_cast<size_t>(buffer.Size()));
}

TEST(BufferRaw, WriteByBufferType) {
  // In the wrapping row that writes "abcdef" from position 3 of 4, a lands on byte 3, b to e on
  // bytes 0-3 and f on byte 0 over the b. That leaves "fcde", position 1 and all six bytes counted
  // as written.
  struct Case {
    eBuffer_Format type;
    int size;
    int position;
    const char* data;
    size_t returned;
    // A std::string, because the rows with zero bytes need an explicit length; a plain literal
    // would end at its first zero.
    std::string contents;
    int finalPosition;
    int used;
  } cases[] = {
      {eBuffer_Format_Grow, 4, 2, "abcdef", 6, std::string("\0\0abcdef", 8), 8,
       8},                                                                        // resized to exactly p + n
      {eBuffer_Format_Fixed, 4, 2, "abcdef", 2, std::string("\0\0ab", 4), 4, 4},  // cut at the end
      {eBuffer_Format_Fixed, 4, 4, "abcdef", 0, std::string(4, '\0'), 4, 0},      // nothing fits
      {eBuffer_Format_VBuffer, 4, 1, "ab", 2, std::string("\0ab\0", 4), 3, 3},
      {eBuffer_Format_Wrap, 4, 3, "abcdef", 6, "fcde", 1, 4},                // round and round
      {eBuffer_Format_Wrap, 4, 6, "x", 1, std::string("\0\0x\0", 4), 3, 3},  // position taken modulo size
  };
  for (const Case& c : cases) {
    Buffer_Standard buffer(c.size, c.type, 4);
    buffer.Seek(eBuffer_Start, c.position);
    EXPECT_EQ(buffer.Write(c.data, 1, std::strlen(c.data)), c.returned) << c.type << " " << c.position;
    EXPECT_EQ(Bytes(buffer), c.contents) << c.type << " " << c.position;
    EXPECT_EQ(buffer.Position(), c.finalPosition) << c.type << " " << c.position;
    EXPECT_EQ(buffer.UsedSize(), c.used) << c.type << " " << c.position;
  }
}

TEST(BufferRaw, ZeroLengthWriteRaisesUsedSizeAndNullWritesNothing) {
  Buffer_Standard buffer(8, eBuffer_Format_Fixed, 1);
  buffer.Seek(eBuffer_Start, 5);
  // The write ends at 5 + 0, and the used size rises to that end although no byte was stored.
  EXPECT_EQ(buffer.Write("abc", 1, 0), 0u);
  EXPECT_EQ(buffer.UsedSize(), 5);
  EXPECT_EQ(buffer.Write(nullptr, 1, 3), 0u);
  EXPECT_EQ(buffer.Position(), 5);
}

TEST(BufferRaw, ReadByBufferType) {
  Buffer_Standard wrap(4, eBuffer_Format_Wrap, 1);
  std::memcpy(wrap.Data(), "abcd", 4);
  wrap.Seek(eBuffer_Start, 2);
  // One byte more than the longest read, so that a zero remains for the comparison as text.
  char out[7] = {};
  // From position 2 the read takes c and d, then a to d again. 2 + 6 = 8 is 0 modulo 4, where the
  // position ends.
  EXPECT_EQ(wrap.Read(out, 1, 6), 6u);
  EXPECT_STREQ(out, "cdabcd");
  EXPECT_EQ(wrap.Position(), 0);

  Buffer_Standard fixed(4, eBuffer_Format_Fixed, 1);
  std::memcpy(fixed.Data(), "abcd", 4);
  fixed.Seek(eBuffer_Start, 1);
  std::memset(out, 0, sizeof out);
  // Two times three asks for six bytes but only three remain. The result counts bytes delivered,
  // not whole elements.
  EXPECT_EQ(fixed.Read(out, 2, 3), 3u);  // bounded by the size, not the used size
  EXPECT_STREQ(out, "bcd");
  EXPECT_EQ(fixed.Position(), 4);
  EXPECT_EQ(fixed.Read(out, 1, 1), 0u);
  EXPECT_EQ(fixed.Read(nullptr, 1, 1), 0u);
}

TEST(BufferRaw, WriteArrayTakesBytesOnlyAndGrowsByDoubling) {
  const unsigned char bytes[] = {1, 2, 3};
  Buffer_Standard grow(4, eBuffer_Format_Grow, 8);
  grow.Seek(eBuffer_Start, 3);
  EXPECT_EQ(grow.WriteArray(eBuffer_U8, bytes, 3), kBufferOk);
  EXPECT_EQ(grow.Size(), 8);      // max(2 * 4, 3 + 3)
  EXPECT_EQ(grow.Position(), 6);  // no alignment
  EXPECT_EQ(grow.UsedSize(), 6);
  // Writing from 20 needs 20 + 3 = 23 bytes, more than the doubled size of 16, so the exact need
  // decides.
  grow.Seek(eBuffer_Start, 20);
  EXPECT_EQ(grow.WriteArray(eBuffer_U8, bytes, 3), kBufferOk);
  EXPECT_EQ(grow.Size(), 23);

  Buffer_Standard wrap(4, eBuffer_Format_Wrap, 1);
  wrap.Seek(eBuffer_Start, 2);
  EXPECT_EQ(wrap.WriteArray(eBuffer_U8, bytes, 3), kBufferNoRoom);  // arrays never wrap
  EXPECT_EQ(wrap.WriteArray(eBuffer_S8, bytes, 1), kBufferFastOnly);
  EXPECT_EQ(wrap.WriteArray(eBuffer_U8, bytes, 2), kBufferOk);
  // A negative count is accepted as nothing to write, even with the position at the end.
  EXPECT_EQ(wrap.WriteArray(eBuffer_U8, bytes, -5), kBufferOk);
  // An array that ends exactly at the size leaves the position there, not wrapped to 0.
  EXPECT_EQ(wrap.Position(), 4);
}

TEST(BufferRaw, TextsWriteWithTerminatorAndReadAsCopies) {
  Buffer_Standard buffer(0, eBuffer_Format_Grow, 4);
  EXPECT_EQ(buffer.Write("hi"), kBufferOk);
  EXPECT_EQ(buffer.Write(static_cast<const char*>(nullptr)), kBufferOk);  // the one-character text 4
  // "hi" and its zero take bytes 0-2. Alignment 4 moves the next text to byte 4, and with its zero
  // it ends at 6.
  EXPECT_EQ(buffer.Position(), 6);
  EXPECT_EQ(std::memcmp(buffer.Data(), "hi\0\0\x04\0", 6), 0);

  buffer.Seek(eBuffer_Start, 0);
  char* first = buffer.ReadString();
  // This read skips from byte 3 to byte 4 just as the write did; both sides must use the same
  // alignment.
  char* second = buffer.ReadString();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(first, "hi");
  EXPECT_STREQ(second, "\x04");
  // Each returned text is a block of its own that the caller has to free through MemoryManager.
  MemoryManager::Free(first);
  MemoryManager::Free(second);
  buffer.Seek(eBuffer_End, 0);
  EXPECT_EQ(buffer.ReadString(), nullptr);
}

}  // namespace
