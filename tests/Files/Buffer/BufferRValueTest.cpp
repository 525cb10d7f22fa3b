// Typed access with script values: conversions by data type, result kinds,
// value lifetime, and the saved form of values written through a buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueSavedForm.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptException.h"

namespace {

RValue Real(double number) {
  RValue value;
  RValue_SetReal(&value, number);
  return value;
}

// Gives a result slot a set kind before it is handed to a read, which releases whatever the value
// held.
RValue Undefined() {
  RValue value;
  RValue_SetUndefined(&value);
  return value;
}

// The value holds a created string. A test that keeps it to the end passes it to FREE_RValue; one
// that hands it to a read or a peek that succeeds lets that call release and replace it.
RValue Text(const char* text) {
  RValue value = Undefined();
  QJCreateString(&value, text);
  return value;
}

// Only QJKZLException is caught, so an exception of another type leaves the helper and fails the
// test. The final return is reached just when fn finishes normally.
std::string ErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const QJKZLException& error) {
    return error.message();
  }
  return "";
}

TEST(BufferRValue, ReadResultKindsFollowTheDataType) {
  Buffer_Standard buffer(32, eBuffer_Format_Grow, 1);
  // The first five bytes become FF FF FF FF 01. With alignment 1 the U32 read takes bytes 0-3 and
  // the Bool read byte 4.
  std::memset(buffer.Data(), 0xFF, 4);
  buffer.Data()[4] = 1;
  RValue value = Text("replaced");  // a read releases what the value held
  ASSERT_EQ(buffer.Read(eBuffer_U32, &value), kBufferOk);
  EXPECT_EQ(value.Kind(), VALUE_INT64);
  // Four FF bytes read as unsigned are 2^32 - 1, which a signed 32-bit value cannot hold, hence
  // the 64-bit kind.
  EXPECT_EQ(value.v64, 4294967295LL);
  ASSERT_EQ(buffer.Read(eBuffer_Bool, &value), kBufferOk);
  EXPECT_EQ(value.Kind(), VALUE_INT32);  // the stored byte, not a bool
  EXPECT_EQ(value.v32, 1);
  buffer.Seek(eBuffer_Start, 0);
  ASSERT_EQ(buffer.Read(eBuffer_S16, &value), kBufferOk);
  EXPECT_EQ(value.Kind(), VALUE_INT32);
  EXPECT_EQ(value.v32, -1);

  // Offset 0 from the end puts the position at the size, 32, so no byte is left. The failed read
  // still replaces the value: it stores -3 as a real besides returning the status.
  buffer.Seek(eBuffer_End, 0);
  EXPECT_EQ(buffer.Read(eBuffer_U8, &value), kBufferBadType);
  EXPECT_EQ(value.Kind(), VALUE_REAL);
  EXPECT_EQ(value.val, -3.0);
}

TEST(BufferRValue, WritesConvertByTheDataTypesReader) {
  Buffer_Standard buffer(0, eBuffer_Format_Grow, 1);
  // As an integer this truncates to 300, and one byte keeps 300 - 256 = 44.
  RValue number = Real(300.9);
  RValue digits = Text("12");
  RValue five = Real(5);
  RValue big = Real(1099511627776.0);                         // 2^40
  ASSERT_EQ(buffer.Write(eBuffer_U8, &number), kBufferOk);    // 300 -> 44
  ASSERT_EQ(buffer.Write(eBuffer_U8, &digits), kBufferOk);    // a text starting with a digit converts
  ASSERT_EQ(buffer.Write(eBuffer_String, &five), kBufferOk);  // a number as text
  ASSERT_EQ(buffer.Write(eBuffer_U64, &big), kBufferOk);
  ASSERT_EQ(buffer.Write(eBuffer_F16, &number), kBufferOk);  // narrowed to a half: 301
  // Bytes 0-3 are the two U8 values and "5" with its terminator. Bytes 4-11 hold 2^40 with the low
  // byte first, so its single set bit falls in the sixth of them (40 / 8 = 5). The two F16 bytes
  // that follow are left to the read below.
  const unsigned char expected[] = {44, 12, '5', 0, 0, 0, 0, 0, 0, 1, 0, 0};
  EXPECT_EQ(std::memcmp(buffer.Data(), expected, sizeof expected), 0);

  // Offset 2 lies just after the two U8 bytes. The stored bytes carry no type, so the reads must
  // repeat the order and the types of the writes.
  buffer.Seek(eBuffer_Start, 2);
  RValue value = Undefined();
  ASSERT_EQ(buffer.Read(eBuffer_String, &value), kBufferOk);
  EXPECT_STREQ(RValue_StringText(&value), "5");
  ASSERT_EQ(buffer.Read(eBuffer_U64, &value), kBufferOk);
  EXPECT_EQ(value.v64, 1099511627776LL);
  ASSERT_EQ(buffer.Read(eBuffer_F16, &value), kBufferOk);
  // Halves between 256 and 512 lie 0.25 apart, and 300.9 is nearer to 301.0 than to 300.75.
  EXPECT_EQ(value.val, 301.0);
  FREE_RValue(&digits);
}

TEST(BufferRValue, NoRoomIsAnsweredBeforeTheValueIsConverted) {
  Buffer_Standard full(1, eBuffer_Format_Fixed, 1);
  full.Seek(eBuffer_Start, 1);
  RValue refused = Undefined();  // a kind the integer reader refuses
  int status = 0;
  // No exception together with the no-room status shows that the value was not converted: the same
  // value raises further down, where the buffer has room.
  EXPECT_EQ(ErrorOf([&] { status = full.Write(eBuffer_S32, &refused); }), "");
  EXPECT_EQ(status, kBufferNoRoom);
  // On a full buffer even type 0 gets the no-room answer, so the check for room also comes before
  // the type is refused.
  EXPECT_EQ(full.Write(static_cast<eBuffer_Type>(0), &refused), kBufferNoRoom);

  // With room, a refused kind raises the reader's script error.
  Buffer_Standard room(8, eBuffer_Format_Fixed, 1);
  EXPECT_NE(ErrorOf([&] { room.Write(eBuffer_S32, &refused); }), "");
  // The exception leaves the write before anything is stored or counted as used.
  EXPECT_EQ(room.UsedSize(), 0);

  // A fast buffer refuses types other than U8 by status. The refused write does not move the
  // position, so the U8 write after it lands on byte 0, where the read finds it.
  Buffer_Fast fast(4, eBuffer_Format_Fast, 1);
  RValue one = Real(1);
  EXPECT_EQ(fast.Write(eBuffer_S32, &one), kBufferFastOnly);
  EXPECT_EQ(fast.Write(eBuffer_U8, &one), kBufferOk);
  RValue value = Undefined();
  fast.Seek(eBuffer_Start, 0);
  EXPECT_EQ(fast.Read(eBuffer_U8, &value), kBufferOk);
  // Fast buffers answer a U8 read with a real, where a standard buffer gives a 32-bit integer.
  EXPECT_EQ(value.Kind(), VALUE_REAL);
  EXPECT_EQ(value.val, 1.0);
}

TEST(BufferRValue, PeekOutOfRangeLeavesTheValueAndPokeStoresInPlace) {
  Buffer_Standard buffer(4, eBuffer_Format_Fixed, 1);
  RValue value = Text("kept");
  // Four bytes from offset 2 would end at 6, beyond the size of 4, and -1 lies before the start.
  // Both peeks must neither replace nor release the string.
  buffer.Peek(2, eBuffer_S32, &value);
  buffer.Peek(-1, eBuffer_U8, &value);
  EXPECT_STREQ(RValue_StringText(&value), "kept");
  RValue number = Real(-2);
  buffer.Poke(1, eBuffer_S16, &number);
  buffer.Peek(1, eBuffer_S16, &value);
  EXPECT_EQ(value.Kind(), VALUE_INT32);
  EXPECT_EQ(value.v32, -2);
  // Pokes and peeks work at the offset they are given and leave the position alone, yet the poke
  // raises the used size to its end, 1 + 2 = 3.
  EXPECT_EQ(buffer.Position(), 0);
  EXPECT_EQ(buffer.UsedSize(), 3);
}

// Single bytes take their own short path; they must store and read what the
// general conversion does (type 2 still takes it and stores the same low
// byte), raise the used size the same way, and change nothing outside.
TEST(BufferRValue, BytesPokedAndPeekedAsTheGeneralConversionDoes) {
  // With truncation toward zero and only the low byte kept, 255.9 gives 255, 256 gives 0, -1 gives
  // 255 and -128.7 gives 128. 1e6 is 0xF4240, so its low byte is 64, and that of -1e6 is 192.
  for (double given : {0.0, 200.0, 255.9, 256.0, -1.0, -128.7, 1e6, -1e6}) {
    SCOPED_TRACE(given);
    Buffer_Standard fast(4, eBuffer_Format_Fixed, 1);
    Buffer_Standard general(4, eBuffer_Format_Fixed, 1);
    RValue value = Real(given);
    fast.Poke(2, eBuffer_U8, &value);
    general.Poke(2, eBuffer_S8, &value);
    EXPECT_EQ(fast.Data()[2], general.Data()[2]);
    EXPECT_EQ(fast.UsedSize(), general.UsedSize());
    // Starting from a string checks that the short path replaces the kind of the value and not
    // just its number.
    RValue byte = Text("replaced");
    RValue signedByte = Undefined();
    fast.Peek(2, eBuffer_U8, &byte);
    general.Peek(2, eBuffer_S8, &signedByte);
    ASSERT_EQ(byte.Kind(), VALUE_INT32);
    // The S8 read extends the sign, so a stored 200 comes back as -56. The cast turns it into 200
    // again, which is what the U8 read gives.
    EXPECT_EQ(byte.v32, static_cast<uint8_t>(signedByte.v32));
  }
  Buffer_Standard buffer(4, eBuffer_Format_Fixed, 1);
  RValue number = Real(9);
  // One offset before the start, the first one past the end, and one far beyond it. The used size
  // and all four bytes must still be zero afterwards.
  for (int outside : {-1, 4, 1 << 30}) buffer.Poke(outside, eBuffer_U8, &number);
  EXPECT_EQ(buffer.UsedSize(), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(buffer.Data()[i], 0) << i;
  RValue kept = Text("kept");
  buffer.Peek(4, eBuffer_U8, &kept);
  EXPECT_STREQ(RValue_StringText(&kept), "kept");
  Buffer_Standard wrapping(4, eBuffer_Format_Wrap, 1);
  // 6 modulo the size 4 is byte 2, for the poke and the peek alike.
  wrapping.Poke(6, eBuffer_U8, &number);
  wrapping.Peek(6, eBuffer_U8, &kept);
  ASSERT_EQ(kept.Kind(), VALUE_INT32);
  EXPECT_EQ(kept.v32, 9) << "a wrapping buffer still goes the general way";
}

TEST(BufferRValue, FillAndResultsAsValues) {
  Buffer_Standard buffer(8, eBuffer_Format_Fixed, 4);
  RValue number = Real(-1);
  buffer.Fill(0, -1, eBuffer_U32, &number, 0, true);  // unsigned types take the signed reader in fills
  const unsigned char ones[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  // Looking at bytes 4-7 shows that the fill went on beyond the first four-byte value.
  EXPECT_EQ(std::memcmp(buffer.Data() + 4, ones, 4), 0);

  RValue result = Undefined();
  buffer.MD5(&result, 0, -1);
  EXPECT_EQ(result.Kind(), VALUE_STRING);
  // An MD5 digest has 16 bytes and a SHA-1 digest 20. The text spends two characters on each byte,
  // hence 32 and 40.
  EXPECT_EQ(std::strlen(RValue_StringText(&result)), 32u);
  buffer.SHA1(&result, 0, -1);
  EXPECT_EQ(std::strlen(RValue_StringText(&result)), 40u);
  buffer.Base64encode(&result, 0, 3);
  // Three FF bytes are 24 one bits, which Base64 cuts into four groups of value 63, written as a
  // slash.
  EXPECT_STREQ(RValue_StringText(&result), "////");
  buffer.CRC32(&result, 0, 4);
  EXPECT_EQ(result.Kind(), VALUE_REAL);
  EXPECT_EQ(result.val, 0.0);  // the common CRC of four 0xFF bytes is 0xFFFFFFFF, so this one is 0
  // Without a value to store into, the call has to return quietly.
  buffer.MD5(nullptr, 0, -1);
  FREE_RValue(&result);
}

TEST(BufferRValue, SavedFormOfValuesRoundTripsThroughABuffer) {
  RValue values[4];
  values[0] = Real(2.5);
  values[1] = Text("h\xc3\xa9");
  values[2] = Undefined();
  RValue_SetInt64(&values[2], 0x123456789LL);
  values[3] = Undefined();
  RValue_SetInt32(&values[3], -7);

  Buffer_Standard buffer(0, eBuffer_Format_Grow, 1);
  // Each saved form is appended at the position the one before left, so a single seek to the start
  // lets the next loop load them in the same order.
  for (const RValue& value : values) value.Serialise(&buffer);
  buffer.Seek(eBuffer_Start, 0);
  for (const RValue& expected : values) {
    RValue read = Undefined();
    ASSERT_TRUE(read.DeSerialise(&buffer));
    ASSERT_EQ(read.Kind(), expected.Kind());
    if (expected.Kind() == VALUE_STRING) {
      EXPECT_STREQ(RValue_StringText(&read), RValue_StringText(&expected));
    } else {
      EXPECT_EQ(read.v64, expected.v64);
    }
    FREE_RValue(&read);
  }
  // A truncated saved form fails instead of reading past the end.
  Buffer_Standard cut(buffer.Data(), buffer.UsedSize() - 3, eBuffer_Format_Fixed, 1, false);
  // The three missing bytes belong to the last value, the 32-bit -7, so the first three values
  // still load and the fourth fails.
  for (int i = 0; i < 3; ++i) {
    RValue read = Undefined();
    ASSERT_TRUE(read.DeSerialise(&cut));
    FREE_RValue(&read);
  }
  RValue read = Undefined();
  EXPECT_FALSE(read.DeSerialise(&cut));
  // This is the one entry that holds a string, so the others need no release.
  FREE_RValue(&values[1]);
}

}  // namespace
