// Typed reads and writes, alignment, growth, wrapping and positioning.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/IBuffer.h"

namespace {

using Kind = BufferScalar::Kind;

// Returns the value even when the read failed, so that a test can also check what ReadScalar
// stores in that case.
BufferScalar ReadBack(IBuffer& buffer, eBuffer_Type type, int* status = nullptr) {
  BufferScalar value;
  const int result = buffer.ReadScalar(type, value);
  if (status) *status = result;
  return value;
}

// Goes by textLength, because a text read that runs to the end of the buffer has no terminator
// behind it.
std::string TextOf(const BufferScalar& value) {
  return std::string(value.text, static_cast<size_t>(value.textLength));
}

// One value to write and what must come back. kind is the kind read, which can differ from the one
// written, and it selects which of integer, real and text is compared; the other two are fillers.
struct TypeCase {
  eBuffer_Type type;
  BufferScalar written;
  Kind kind;
  int64_t integer;   // for the integer kinds
  double real;       // for Real
  const char* text;  // for Text
  // Counts a terminator but no alignment padding: the text of six bytes in the table takes 7.
  int bytes;
};

// Integers keep their low bytes: 300 gives 300 - 256 = 44, 200 as S8 gives 200 - 256 = -56, and
// 2^31 as S32 turns into the lowest value. For F16, 65520 lies halfway between the largest half,
// 65504, and 65536, and rounds up to infinity.
const TypeCase kTypeCases[] = {
    {eBuffer_U8, BufferScalar::Integer(300), Kind::Int32, 44, 0, nullptr, 1},
    {eBuffer_U8, BufferScalar::Integer(-1), Kind::Int32, 255, 0, nullptr, 1},
    {eBuffer_S8, BufferScalar::Integer(200), Kind::Int32, -56, 0, nullptr, 1},
    {eBuffer_U16, BufferScalar::Integer(70000), Kind::Int32, 70000 & 0xFFFF, 0, nullptr, 2},
    {eBuffer_U16, BufferScalar::Integer(-1), Kind::Int32, 65535, 0, nullptr, 2},
    {eBuffer_S16, BufferScalar::Integer(40000), Kind::Int32, 40000 - 65536, 0, nullptr, 2},
    {eBuffer_U32, BufferScalar::Integer(-1), Kind::Int64, 4294967295LL, 0, nullptr, 4},
    {eBuffer_S32, BufferScalar::Integer(2147483648LL), Kind::Int32, INT32_MIN, 0, nullptr, 4},
    {eBuffer_S32, BufferScalar::Real(-7.9), Kind::Int32, -7, 0, nullptr, 4},  // reals truncate toward zero
    {eBuffer_F16, BufferScalar::Real(0.1), Kind::Real, 0, 0.0999755859375, nullptr, 2},
    {eBuffer_F16, BufferScalar::Real(65520.0), Kind::Real, 0, INFINITY, nullptr, 2},
    {eBuffer_F32, BufferScalar::Real(0.1), Kind::Real, 0, static_cast<double>(0.1f), nullptr, 4},
    {eBuffer_F64, BufferScalar::Real(-0.1), Kind::Real, 0, -0.1, nullptr, 8},
    {eBuffer_F64, BufferScalar::Integer(3), Kind::Real, 0, 3.0, nullptr, 8},
    {eBuffer_Bool, BufferScalar::Integer(5), Kind::Int32, 1, 0, nullptr, 1},
    {eBuffer_Bool, BufferScalar::Real(0.4), Kind::Int32, 0, 0, nullptr, 1},
    {eBuffer_U64, BufferScalar::Integer(INT64_MIN), Kind::Int64, INT64_MIN, 0, nullptr, 8},
    {eBuffer_String, BufferScalar::Text("h\xc3\xa9llo"), Kind::Text, 0, 0, "h\xc3\xa9llo", 7},
    {eBuffer_String, BufferScalar::Text(""), Kind::Text, 0, 0, "", 1},
};

void ExpectValue(const BufferScalar& got, const TypeCase& c, const std::string& where) {
  // On a wrong kind this leaves only the helper, so the comparison of a meaningless field is
  // skipped while the caller's loops go on.
  ASSERT_EQ(got.kind, c.kind) << where;
  switch (c.kind) {
    case Kind::Int32:
    case Kind::Int64:
      EXPECT_EQ(got.integer, c.integer) << where;
      break;
    case Kind::Real:
      // Exact comparison is meant: the table holds the very value that the narrow type can
      // represent, such as 0.0999755859375 for 0.1 in a half.
      EXPECT_EQ(got.real, c.real) << where;
      break;
    case Kind::Text:
      EXPECT_EQ(TextOf(got), c.text) << where;
      break;
  }
}

TEST(BufferTyped, EveryTypeRoundTripsAtEveryAlignmentAndOffset) {
  for (const TypeCase& c : kTypeCases) {
    for (int alignment : {1, 2, 4, 8, 16}) {
      for (int prefix = 0; prefix < 4; ++prefix) {
        const std::string where = "type " + std::to_string(c.type) + " align " + std::to_string(alignment) +
                                  " prefix " + std::to_string(prefix);
        Buffer_Standard buffer(0, eBuffer_Format_Grow, alignment);
        // Raw writes ignore the alignment, so exactly prefix bytes stand before the value.
        for (int i = 0; i < prefix; ++i) buffer.Write(reinterpret_cast<const unsigned char*>("\x7f"), 1, 1);
        ASSERT_EQ(buffer.WriteScalar(c.type, c.written), kBufferOk) << where;
        // The value starts at the next multiple of the alignment.
        const int start = (prefix + alignment - 1) / alignment * alignment;
        // For example, prefix 3 with alignment 4 starts at (3 + 3) / 4 * 4 = 4, while prefix 0
        // starts at 0.
        EXPECT_EQ(buffer.Position(), start + c.bytes) << where;
        EXPECT_EQ(buffer.UsedSize(), start + c.bytes) << where;

        // Goes back to the prefix and not to the start of the value, so the read has to make the
        // same alignment skip as the write.
        buffer.Seek(eBuffer_Start, prefix);
        int status = 1;
        const BufferScalar got = ReadBack(buffer, c.type, &status);
        EXPECT_EQ(status, kBufferOk) << where;
        ExpectValue(got, c, where);

        BufferScalar peeked;
        // A peek does not align, so it gets the computed start.
        buffer.PeekScalar(start, c.type, peeked);
        ExpectValue(peeked, c, where + " (peek)");
      }
    }
  }
}

TEST(BufferTyped, StoresLittleEndian) {
  Buffer_Standard buffer(16, eBuffer_Format_Fixed, 1);
  buffer.WriteScalar(eBuffer_U32, BufferScalar::Integer(0x11223344));
  buffer.WriteScalar(eBuffer_F16, BufferScalar::Real(1.0));
  // The low byte comes first. 1.0 as a half is 0x3C00: a biased exponent of 15 above ten zero
  // fraction bits.
  const unsigned char expected[] = {0x44, 0x33, 0x22, 0x11, 0x00, 0x3C};
  EXPECT_EQ(std::memcmp(buffer.Data(), expected, sizeof expected), 0);
  EXPECT_FALSE(IBuffer::IsBigEndian());
}

TEST(BufferTyped, AlignmentRules) {
  struct Case {
    // pow2 is the request rounded up to a power of two, with 1 for requests of 0 and below. Each
    // effective value fits the same rounding applied to the low nine bits of the request: 600
    // leaves 88 and gives 128, 512 leaves 0 and gives 1, -1 leaves 511 and gives 512.
    int request, effective, pow2;
  } cases[] = {{0, 1, 1},        {1, 1, 1},       {2, 2, 2},       {3, 4, 4},       {5, 8, 8},
               {17, 32, 32},     {129, 256, 256}, {300, 512, 512}, {511, 512, 512}, {512, 1, 512},
               {600, 128, 1024}, {1024, 1, 1024}, {-1, 512, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(IBuffer::EffectiveAlignment(c.request), c.effective) << c.request;
    EXPECT_EQ(IBuffer::GetPOW2Alignment(c.request), c.pow2) << c.request;
  }
  Buffer_Standard buffer(64, eBuffer_Format_Fixed, 300);
  EXPECT_EQ(buffer.Alignment(), 512);
  // The block itself starts on a multiple of the alignment, not just the offsets within it.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.Data()) % 512, 0u);
}

TEST(BufferTyped, SizeOfAnswersFixedSizesOnly) {
  // Indexed by the number of the type. 0 stands for a type without a fixed size and for an unknown
  // number alike, so the answer does not tell the two apart.
  const int expected[] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8, 0, 0};
  for (int type = 0; type <= 14; ++type) {
    EXPECT_EQ(IBuffer::SizeOf(static_cast<eBuffer_Type>(type)), expected[type]) << type;
  }
  EXPECT_EQ(IBuffer::SizeOf(static_cast<eBuffer_Type>(-1)), 0);
}

TEST(BufferTyped, FixedBufferRefusesWhatDoesNotFitAndKeepsAlignedPosition) {
  Buffer_Standard buffer(4, eBuffer_Format_Fixed, 4);
  EXPECT_EQ(buffer.WriteScalar(eBuffer_U8, BufferScalar::Integer(1)), kBufferOk);
  // The position is 1 after the byte and moves to 4 before the check for room. The refused write
  // stores nothing but keeps that move.
  EXPECT_EQ(buffer.WriteScalar(eBuffer_S32, BufferScalar::Integer(2)), kBufferNoRoom);
  EXPECT_EQ(buffer.Position(), 4);
  EXPECT_EQ(buffer.Size(), 4);

  Buffer_Standard tight(6, eBuffer_Format_Fixed, 1);
  tight.Seek(eBuffer_Start, 3);
  EXPECT_EQ(tight.WriteScalar(eBuffer_S32, BufferScalar::Integer(2)), kBufferNoRoom);
  EXPECT_EQ(tight.WriteScalar(eBuffer_String, BufferScalar::Text("abc")),
            kBufferNoRoom);  // needs 4 with the zero
  // Text is stored without a terminator, so 3 + 3 = 6 just fits where the String before it did
  // not. With alignment 1 the two refusals left the position at 3.
  EXPECT_EQ(tight.WriteScalar(eBuffer_Text, BufferScalar::Text("abc")), kBufferOk);
  EXPECT_EQ(tight.UsedSize(), 6);
}

TEST(BufferTyped, GrowBufferDoublesToFit) {
  Buffer_Standard small(1, eBuffer_Format_Grow, 1);
  // The sizes after one, two and three single bytes: the buffer doubles only when the next byte
  // does not fit.
  const int sizes[] = {1, 2, 4};
  for (int expected : sizes) {
    EXPECT_EQ(small.WriteScalar(eBuffer_U8, BufferScalar::Integer(9)), kBufferOk);
    EXPECT_EQ(small.Size(), expected);
  }
  Buffer_Standard four(4, eBuffer_Format_Grow, 1);
  four.Seek(eBuffer_Start, 4);
  // The value ends at 4 + 8 = 12. Doubling once gives 8, which is too small, so the size goes on
  // to 16.
  EXPECT_EQ(four.WriteScalar(eBuffer_F64, BufferScalar::Real(1)), kBufferOk);
  EXPECT_EQ(four.Size(), 16);
  Buffer_Standard empty(0, eBuffer_Format_Grow, 1);
  EXPECT_EQ(empty.WriteScalar(eBuffer_U8, BufferScalar::Integer(1)), kBufferOk);
  // Doubling 0 would stay at 0, so an empty buffer begins with 4 bytes.
  EXPECT_EQ(empty.Size(), 4);
  EXPECT_EQ(empty.UsedSize(), 1);
}

TEST(BufferTyped, AlignedByteWritesSkipWithoutClearing) {
  Buffer_Standard buffer(16, eBuffer_Format_Fixed, 4);
  std::memset(buffer.Data(), 0xEE, 16);
  // The bytes land on 0, 4 and 8. Alignment is applied before a value and not after it, which is
  // why the position ends at 9 and not at 12.
  for (int i = 0; i < 3; ++i) buffer.WriteScalar(eBuffer_U8, BufferScalar::Integer(i));
  const unsigned char expected[] = {0, 0xEE, 0xEE, 0xEE, 1, 0xEE, 0xEE, 0xEE, 2};
  EXPECT_EQ(std::memcmp(buffer.Data(), expected, sizeof expected), 0);
  EXPECT_EQ(buffer.Position(), 9);
}

TEST(BufferTyped, WrapBufferAlignsToTheStreamNotTheBuffer) {
  // The size is no multiple of the alignment. The values start at stream offsets 0, 4 and 8, and
  // the third takes bytes 8, 9, 0 and 1. The wrap offset then becomes 10 % 4 = 2, and position 2
  // plus offset 2 is a multiple of 4; aligning the position alone would skip to byte 4.
  Buffer_Standard buffer(10, eBuffer_Format_Wrap, 4);
  for (int i = 1; i <= 3; ++i)
    ASSERT_EQ(buffer.WriteScalar(eBuffer_S32, BufferScalar::Integer(0x01010101 * i)), kBufferOk);
  EXPECT_EQ(buffer.Data()[4], 2);
  EXPECT_EQ(buffer.Data()[7], 2);
  EXPECT_EQ(buffer.Data()[8], 3);
  EXPECT_EQ(buffer.Data()[9], 3);
  EXPECT_EQ(buffer.Data()[0], 3);
  EXPECT_EQ(buffer.Data()[1], 3);
  EXPECT_EQ(buffer.Position(), 2);
  EXPECT_EQ(buffer.WrapOffset(), 2);
  EXPECT_EQ(buffer.UsedSize(), 8);  // multi-byte values that wrap raise it only to where they end
  // Stream offset 12 is position 2: no skip.
  ASSERT_EQ(buffer.WriteScalar(eBuffer_S32, BufferScalar::Integer(4)), kBufferOk);
  EXPECT_EQ(buffer.Position(), 6);

  // Reading back across the end wraps the same way.
  buffer.Seek(eBuffer_Start, 8);
  EXPECT_EQ(ReadBack(buffer, eBuffer_S32).integer, 0x03030303);
  EXPECT_EQ(buffer.Position(), 2);
  // The seek to the start origin cleared the offset, and crossing the end added 10 % 4 = 2 again.
  EXPECT_EQ(buffer.WrapOffset(), 2);
}

TEST(BufferTyped, WrapUsedSizeDiffersForSingleBytesAndLongerValues) {
  Buffer_Standard bytes(4, eBuffer_Format_Wrap, 1);
  for (int i = 0; i < 4; ++i) bytes.WriteScalar(eBuffer_U8, BufferScalar::Integer(i));
  EXPECT_EQ(bytes.UsedSize(), 4);
  EXPECT_EQ(bytes.Position(), 0);

  Buffer_Standard shorts(4, eBuffer_Format_Wrap, 1);
  for (int i = 0; i < 2; ++i) shorts.WriteScalar(eBuffer_S16, BufferScalar::Integer(i));
  // The second value fills bytes 2-3 and its end wraps to 0, so the used size stays at the 2 set
  // by the first. In a wrapping buffer it is no count of the bytes written.
  EXPECT_EQ(shorts.UsedSize(), 2);
  EXPECT_EQ(shorts.Position(), 0);
}

TEST(BufferTyped, ReadsOutsideTheBufferGiveMinusThree) {
  Buffer_Standard buffer(4, eBuffer_Format_Fixed, 1);
  buffer.Seek(eBuffer_Start, 4);
  int status = 0;
  BufferScalar value = ReadBack(buffer, eBuffer_U8, &status);
  EXPECT_EQ(status, kBufferBadType);
  EXPECT_EQ(value.kind, Kind::Real);
  EXPECT_EQ(value.real, -3.0);

  buffer.Seek(eBuffer_Start, 2);
  // Bytes 2-5 would be needed from a buffer of four. A failed read gives no partial value and does
  // not move the position.
  value = ReadBack(buffer, eBuffer_S32, &status);  // straddles the end
  EXPECT_EQ(status, kBufferBadType);
  EXPECT_EQ(value.real, -3.0);
  EXPECT_EQ(buffer.Position(), 2);

  buffer.Seek(eBuffer_Start, 0);
  value = ReadBack(buffer, static_cast<eBuffer_Type>(99), &status);
  EXPECT_EQ(status, kBufferBadType);
  // The status is the same as for a read outside the buffer, but the stored value is 0 instead of
  // -3.
  EXPECT_EQ(value.real, 0.0);

  // Peeking beyond the end leaves the caller's value alone.
  BufferScalar untouched = BufferScalar::Integer(77);
  buffer.PeekScalar(1, eBuffer_S32, untouched);
  buffer.PeekScalar(-1, eBuffer_U8, untouched);
  // INT_MAX plus the eight bytes of the value does not fit an int, so this offset catches a range
  // check that lets the end overflow.
  buffer.PeekScalar(INT_MAX, eBuffer_F64, untouched);
  EXPECT_EQ(untouched.integer, 77);
}

TEST(BufferTyped, TextReadRunsToTheEndAndConsumesAMissingTerminator) {
  Buffer_Standard buffer(5, eBuffer_Format_Fixed, 1);
  // A text with its terminator, followed by one that runs into the end of the buffer without any.
  std::memcpy(buffer.Data(), "ab\0cd", 5);
  BufferScalar value = ReadBack(buffer, eBuffer_String);
  EXPECT_EQ(TextOf(value), "ab");
  EXPECT_EQ(buffer.Position(), 3);
  value = ReadBack(buffer, eBuffer_Text);
  EXPECT_EQ(TextOf(value), "cd");
  // The text ends at 5 and the read still steps over a terminator. Later calls therefore have to
  // cope with a position greater than the size, not just equal to it.
  EXPECT_EQ(buffer.Position(), 6);  // one past the size
  int status = 0;
  value = ReadBack(buffer, eBuffer_String, &status);
  EXPECT_EQ(status, kBufferBadType);
  EXPECT_EQ(value.real, -3.0);

  // A text peek at the very end is empty and reads nothing beyond.
  BufferScalar peeked;
  buffer.PeekScalar(5, eBuffer_String, peeked);
  EXPECT_EQ(peeked.kind, Kind::Text);
  EXPECT_EQ(peeked.textLength, 0);
}

TEST(BufferTyped, RefusesUnknownTypesAndMissingText) {
  Buffer_Standard buffer(8, eBuffer_Format_Fixed, 1);
  EXPECT_EQ(buffer.WriteScalar(static_cast<eBuffer_Type>(0), BufferScalar::Integer(1)), kBufferBadType);
  EXPECT_EQ(buffer.WriteScalar(static_cast<eBuffer_Type>(14), BufferScalar::Integer(1)), kBufferBadType);
  // A null text is refused here, whereas the Write overload for plain text stores a substitute.
  EXPECT_EQ(buffer.WriteScalar(eBuffer_String, BufferScalar::Text(nullptr)), kBufferBadType);
  EXPECT_EQ(buffer.UsedSize(), 0);
}

TEST(BufferTyped, FastBufferTakesBytesOnlyAndReadsReals) {
  // Alignment 8 is requested, but fast buffers place bytes one after another.
  Buffer_Fast buffer(2, eBuffer_Format_Fast, 8);
  EXPECT_EQ(buffer.WriteScalar(eBuffer_S32, BufferScalar::Integer(1)), kBufferFastOnly);
  // One byte keeps 258 - 256 = 2, the value read back below.
  EXPECT_EQ(buffer.WriteScalar(eBuffer_U8, BufferScalar::Integer(258)), kBufferOk);
  EXPECT_EQ(buffer.WriteScalar(eBuffer_U8, BufferScalar::Integer(7)), kBufferOk);
  EXPECT_EQ(buffer.Position(), 2);  // no alignment
  // A fast buffer does not grow when it is full.
  EXPECT_EQ(buffer.WriteScalar(eBuffer_U8, BufferScalar::Integer(7)), kBufferNoRoom);
  EXPECT_EQ(buffer.UsedSize(), 2);
  EXPECT_EQ(buffer.WriteArray(eBuffer_S16, buffer.Data(), 1), kBufferFastOnly);

  buffer.Seek(eBuffer_Start, 0);
  int status = 0;
  BufferScalar value = ReadBack(buffer, eBuffer_U8, &status);
  EXPECT_EQ(status, kBufferOk);
  EXPECT_EQ(value.kind, Kind::Real);
  EXPECT_EQ(value.real, 2.0);
  value = ReadBack(buffer, eBuffer_F64, &status);
  EXPECT_EQ(status, kBufferFastOnly);
  EXPECT_EQ(value.real, 0.0);

  BufferScalar peeked = BufferScalar::Integer(5);
  buffer.PeekScalar(1, eBuffer_U8, peeked);
  EXPECT_EQ(peeked.real, 7.0);
  buffer.PeekScalar(2, eBuffer_U8, peeked);
  // A fast peek outside the buffer overwrites the value with 0, whereas a standard buffer leaves
  // the value as it was.
  EXPECT_EQ(peeked.real, 0.0);
  buffer.PokeScalar(2, eBuffer_U8, BufferScalar::Integer(1));  // outside: ignored
  buffer.PokeScalar(0, eBuffer_S8, BufferScalar::Integer(1));  // not type 1: ignored
  EXPECT_EQ(buffer.Data()[0], 2);
}

TEST(BufferTyped, SeekOrigins) {
  Buffer_Standard fixed(10, eBuffer_Format_Fixed, 1);
  // The rows run in order on one buffer, and a relative seek starts from the position the row
  // before left, so they cannot be rearranged freely.
  struct Case {
    eBuffer_Seek origin;
    int offset;
    int position;
  } cases[] = {
      {eBuffer_Start, -5, 0},
      {eBuffer_Start, 25, 25},
      {eBuffer_Relative, 5, 30},
      {eBuffer_Relative, -100, 0},
      {eBuffer_End, 3, 7},
      {eBuffer_End, 30, 0},
      {eBuffer_End, -3, 10},
      {static_cast<eBuffer_Seek>(7), 4, 10},
      {eBuffer_Relative, INT_MAX, INT_MAX},
  };
  // The end origin counts backwards: 10 - 3 = 7, and a negative offset stops at 10. Results below
  // zero become 0, an unknown origin changes nothing, and the other two origins may pass the size.
  // 10 + INT_MAX is held at INT_MAX.
  for (const Case& c : cases) {
    EXPECT_EQ(fixed.Seek(c.origin, c.offset), c.position) << c.origin << " " << c.offset;
    EXPECT_EQ(fixed.Position(), c.position);
  }
}

TEST(BufferTyped, RelativeSeekInWrapBufferTracksTheStreamOffset) {
  Buffer_Standard buffer(10, eBuffer_Format_Wrap, 4);
  EXPECT_EQ(buffer.Seek(eBuffer_Relative, -3), 7);
  EXPECT_EQ(buffer.WrapOffset(), 2);  // back over the start: + (4 - 10 % 4)
  EXPECT_EQ(buffer.Seek(eBuffer_Relative, 25), 2);
  EXPECT_EQ(buffer.WrapOffset(), 0);  // 2 + 3 * 10, modulo 4
  // The remainder of a negative number is negative in C++, so 10 is added before the second
  // modulo: -2147483646 % 10 is -6, which gives position 4.
  EXPECT_EQ(buffer.Seek(eBuffer_Relative, INT_MIN), ((2 + static_cast<int64_t>(INT_MIN)) % 10 + 10) % 10);
  buffer.Seek(eBuffer_Start, 3);
  // A seek from the start begins a new stream, so the offset returns to 0.
  EXPECT_EQ(buffer.WrapOffset(), 0);
}

TEST(BufferTyped, EmptyWrapBufferEndsEveryOperation) {
  // With size 0 there is no position to wrap to, and a modulo by the size would divide by zero.
  // Each operation has to stop before that.
  Buffer_Standard buffer(0, eBuffer_Format_Wrap, 4);
  EXPECT_EQ(buffer.WriteScalar(eBuffer_U8, BufferScalar::Integer(1)), kBufferNoRoom);
  EXPECT_EQ(ReadBack(buffer, eBuffer_U8).real, -3.0);
  EXPECT_EQ(buffer.Seek(eBuffer_Relative, -5), 0);
  EXPECT_EQ(buffer.Seek(eBuffer_Relative, 5), 0);
  BufferScalar value = BufferScalar::Integer(3);
  // Neither call has a byte to work on, so the value keeps its 3.
  buffer.PeekScalar(0, eBuffer_U8, value);
  buffer.PokeScalar(0, eBuffer_U8, value);
  EXPECT_EQ(value.integer, 3);
  unsigned char byte = 1;
  EXPECT_EQ(buffer.Write(&byte, 1, 1), 0u);
  EXPECT_EQ(buffer.Read(&byte, 1, 1), 0u);
}

TEST(BufferTyped, PokeWritesInPlaceAndRaisesUsedSize) {
  Buffer_Standard fixed(8, eBuffer_Format_Fixed, 4);
  fixed.PokeScalar(3, eBuffer_S16, BufferScalar::Integer(0x0102));  // no alignment for pokes
  // The low byte comes first, so 0x0102 puts 2 on byte 3 and 1 on byte 4. Its end, 5, becomes the
  // used size.
  EXPECT_EQ(fixed.Data()[3], 2);
  EXPECT_EQ(fixed.Data()[4], 1);
  EXPECT_EQ(fixed.Position(), 0);
  EXPECT_EQ(fixed.UsedSize(), 5);
  fixed.PokeScalar(6, eBuffer_S32, BufferScalar::Integer(-1));  // would leave the buffer
  fixed.PokeScalar(-1, eBuffer_U8, BufferScalar::Integer(-1));
  // INT_MAX - 1 + 4 does not fit an int, so the end must not be calculated in one. Like the two
  // pokes before it, this one stores nothing, not even the part that would fit.
  fixed.PokeScalar(INT_MAX - 1, eBuffer_S32, BufferScalar::Integer(-1));
  EXPECT_EQ(fixed.Data()[6], 0);
  EXPECT_EQ(fixed.UsedSize(), 5);

  Buffer_Standard wrap(4, eBuffer_Format_Wrap, 1);
  wrap.PokeScalar(7, eBuffer_S32, BufferScalar::Integer(0x04030201));  // 7 % 4 = 3, wraps after one byte
  // The lowest byte, 1, goes to byte 3; 2, 3 and 4 follow on bytes 0-2.
  const unsigned char expected[] = {2, 3, 4, 1};
  EXPECT_EQ(std::memcmp(wrap.Data(), expected, 4), 0);
  // A poke that wraps raises the used size to the whole size, unlike a typed write that wraps,
  // which raises it only to where it ends.
  EXPECT_EQ(wrap.UsedSize(), 4);
  BufferScalar value;
  wrap.PeekScalar(3, eBuffer_S32, value);
  EXPECT_EQ(value.integer, 0x04030201);
}

TEST(BufferTyped, ResizeKeepsBytesAndResetsAPositionBeyondTheEnd) {
  Buffer_Standard buffer(8, eBuffer_Format_Wrap, 4);
  for (int i = 0; i < 8; ++i) buffer.PokeScalar(i, eBuffer_U8, BufferScalar::Integer(i + 1));
  buffer.Seek(eBuffer_Relative, 13);  // position 5, wrap offset 0 (8 % 4)
  buffer.Seek(eBuffer_Relative, -7);  // position 6, wrap offset 0 + (4 - 0) = 0
  ASSERT_TRUE(buffer.Resize(12));
  EXPECT_EQ(buffer.Position(), 6);
  EXPECT_EQ(buffer.Data()[7], 8);
  // Bytes gained by growing are zero and do not count as used.
  EXPECT_EQ(buffer.Data()[11], 0);
  EXPECT_EQ(buffer.UsedSize(), 8);
  ASSERT_TRUE(buffer.Resize(4));
  // Position 6 no longer exists in 4 bytes. It goes back to 0 and is not held at the new end,
  // while the used size is cut to 4.
  EXPECT_EQ(buffer.Position(), 0);
  EXPECT_EQ(buffer.WrapOffset(), 0);
  EXPECT_EQ(buffer.UsedSize(), 4);
  // A negative size and one that cannot be provided are refused, and the buffer stays as it was.
  EXPECT_FALSE(buffer.Resize(-1));
  EXPECT_FALSE(buffer.Resize(INT_MAX));
  EXPECT_EQ(buffer.Size(), 4);
}

TEST(BufferTyped, WritesInPlaceFollowUsedSizeAndResize) {
  Buffer_Standard buffer(16, eBuffer_Format_Fixed, 2);
  buffer.Seek(eBuffer_Start, 12);
  ASSERT_EQ(buffer.WriteScalar(eBuffer_S32, BufferScalar::Integer(-2)), kBufferOk);
  EXPECT_EQ(buffer.UsedSize(), 16);
  buffer.Seek(eBuffer_Start, 0);
  ASSERT_EQ(buffer.WriteScalar(eBuffer_U16, BufferScalar::Integer(0x0102)), kBufferOk);
  EXPECT_EQ(buffer.Position(), 2);
  EXPECT_EQ(buffer.UsedSize(), 16);  // a write below the used size leaves it

  // Shrunk, the buffer refuses what no longer fits, and touches nothing.
  ASSERT_TRUE(buffer.Resize(7));
  ASSERT_EQ(buffer.WriteScalar(eBuffer_S32, BufferScalar::Integer(0x03030303)), kBufferOk);  // bytes 2-5
  // The resize cut the used size from 16 to 7, and the write ending at 6 does not change that.
  EXPECT_EQ(buffer.UsedSize(), 7);
  EXPECT_EQ(buffer.WriteScalar(eBuffer_U16, BufferScalar::Integer(9)), kBufferNoRoom);  // 6-7
  EXPECT_EQ(buffer.Position(), 6);
  buffer.Seek(eBuffer_Start, 6);
  // The read obeys the new size too: bytes 6-7 are needed and only byte 6 is left.
  EXPECT_EQ(ReadBack(buffer, eBuffer_U16).real, -3.0);
  EXPECT_EQ(buffer.Position(), 6);
  // Grown again, the same write goes through.
  ASSERT_TRUE(buffer.Resize(8));
  EXPECT_EQ(buffer.WriteScalar(eBuffer_U16, BufferScalar::Integer(9)), kBufferOk);
  // 0x0102 with its low byte first, the four bytes of 3, then the 9 that was refused until the
  // buffer had 8 bytes again.
  const unsigned char expected[] = {2, 1, 3, 3, 3, 3, 9, 0};
  EXPECT_EQ(std::memcmp(buffer.Data(), expected, sizeof expected), 0);
  EXPECT_EQ(buffer.UsedSize(), 8);
}

TEST(BufferTyped, FastBuffersKeepTheirOwnTypedAccessAfterResize) {
  unsigned char bytes[8] = {5, 0, 0, 0, 0, 0, 0, 0};
  Buffer_Fast made(8, eBuffer_Format_Fast, 4);
  Buffer_Fast wrapped(bytes, 8, eBuffer_Format_Fast, 4, false);
  // One buffer made its own block and the other uses the caller's. Neither kind may fall back to
  // the typed access of standard buffers when it is resized.
  for (Buffer_Fast* buffer : {&made, &wrapped}) {
    // First the size it already has, then a real growth.
    for (int size : {8, 16}) {
      ASSERT_TRUE(buffer->Resize(size));
      buffer->Seek(eBuffer_Start, 0);
      EXPECT_EQ(buffer->WriteScalar(eBuffer_S32, BufferScalar::Integer(1)), kBufferFastOnly) << size;
      int status = 1;
      const BufferScalar value = ReadBack(*buffer, eBuffer_U8, &status);
      EXPECT_EQ(status, kBufferOk) << size;
      EXPECT_EQ(value.kind, Kind::Real) << size;
    }
  }
  // The write refused after each resize must not have reached the caller's array.
  EXPECT_EQ(bytes[0], 5);
}

TEST(BufferTyped, HostilePositionsAndSizesFailCleanly) {
  Buffer_Standard grow(4, eBuffer_Format_Grow, 1);
  // Any of the three writes would end beyond INT_MAX. Growing has to be refused then, and the size
  // stays at 4.
  grow.Seek(eBuffer_Start, INT_MAX - 2);
  EXPECT_EQ(grow.WriteScalar(eBuffer_F64, BufferScalar::Real(1)), kBufferNoRoom);
  EXPECT_EQ(grow.WriteArray(eBuffer_U8, reinterpret_cast<const unsigned char*>("abcdefgh"), 8),
            kBufferNoRoom);
  EXPECT_EQ(grow.Write("abcdefgh", 1, 8), 0u);
  EXPECT_EQ(grow.Size(), 4);

  Buffer_Standard fixed(4, eBuffer_Format_Fixed, 512 - 1);  // alignment 512
  // Rounding INT_MAX up to a multiple of 512 passes the range of int, so the alignment step itself
  // is what is tested here.
  fixed.Seek(eBuffer_Start, INT_MAX);
  EXPECT_EQ(fixed.WriteScalar(eBuffer_U8, BufferScalar::Integer(1)), kBufferNoRoom);
  EXPECT_EQ(ReadBack(fixed, eBuffer_U8).real, -3.0);
  // Only a position at or beyond the end is asked for, so that later calls still find no room; its
  // exact value is left open.
  EXPECT_GE(fixed.Position(), 4);

  unsigned char sink[4];
  EXPECT_EQ(fixed.Write("x", SIZE_MAX, 2), 0u);  // element size times count overflows
  EXPECT_EQ(fixed.Read(sink, SIZE_MAX / 2, 3), 0u);

  Buffer_Standard negative(-5, eBuffer_Format_Fixed, 1);
  // A negative size is taken as 0.
  EXPECT_EQ(negative.Size(), 0);
}

TEST(BufferTyped, WrapsCallerMemoryWithoutRealigning) {
  auto* block = static_cast<unsigned char*>(MemoryManager::Alloc(9, __FILE__, __LINE__, true));
  // Starts one byte into the block, which leaves exactly the 8 bytes given as the size. The buffer
  // must use this address as it is; the alignment of 8 then applies to positions, not to the
  // memory.
  Buffer_Standard buffer(block + 1, 8, eBuffer_Format_Fixed, 8, false);
  EXPECT_EQ(buffer.Data(), block + 1);
  EXPECT_EQ(buffer.Alignment(), 8);
  EXPECT_EQ(buffer.Position(), 0);
  // Not owned memory is left to its owner.
  unsigned char stack[4] = {1, 2, 3, 4};
  {
    Buffer_Standard view(stack, 4, eBuffer_Format_Fixed, 1, false);
    EXPECT_EQ(ReadBack(view, eBuffer_S32).integer, 0x04030201);
  }
  EXPECT_EQ(stack[0], 1);
  // Resizing wrapped memory leaves it to its owner and takes a fresh block.
  EXPECT_FALSE(buffer.Owned());
  // block[1] is the first byte of the buffer. Changing it just before the resize shows that the
  // fresh block takes over the current contents.
  block[1] = 42;
  ASSERT_TRUE(buffer.Resize(16));
  EXPECT_TRUE(buffer.Owned());
  EXPECT_EQ(buffer.Data()[0], 42);
  // The resize left this block alone, so the test still has to free it, by its own start and not
  // by block + 1.
  MemoryManager::Free(block);
}

}  // namespace
