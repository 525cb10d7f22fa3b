// The saved form of values: round trips, what other kinds read back as, and
// damaged data.
#include "Files/Code/RValueSavedForm.h"
#include "Files/Code/RefTypes.h"
#include "tests/Files/Code/ValueTestSupport.h"
#include "tests/common/SavedFormBuffer.h"

namespace {

using SavedForm = ValueTest;

// Writes values into a memory buffer with Serialise, rewinds it, reads them back with DeSerialise
// and compares kinds, payloads and exact bytes. The saved form opens with a four-byte kind word,
// and what follows depends on the kind. RoundTrip also requires that the read leaves no bytes
// over, so a reader that takes less than the writer put down fails even when the value looks
// right. The later tests read hand-built or shortened bytes, where a refused read has to return
// false.
QJRValue RoundTrip(const RValue& value, SavedFormBuffer* buffer = nullptr) {
  SavedFormBuffer local;
  SavedFormBuffer& b = buffer ? *buffer : local;
  value.Serialise(&b);
  b.Rewind();
  QJRValue read;
  EXPECT_TRUE(read.DeSerialise(&b));
  EXPECT_EQ(b.BytesLeft(), 0);
  return read;
}

TEST_F(SavedForm, RoundTripsTheSavedKinds) {
  RValue flagged = Number(2.5);
  flagged.flags = 7;  // flags are not part of the form
  const RValue plain[] = {
      flagged,
      Raw(VALUE_PTR, 0x123456789A),
      Raw(VALUE_UNDEFINED),
      Int32Value(-7),
      Raw(VALUE_INT64, INT64_MIN),
      BoolValue(0.25),
      Raw(VALUE_REF, MakeRefPayload(REFTYPE_SPRITE, -1)),
  };
  for (const RValue& value : plain) {
    QJRValue read = RoundTrip(value);
    EXPECT_EQ(read.kind, value.kind);
    EXPECT_EQ(read.flags, 0u);
    if (value.kind == VALUE_INT32) {
      EXPECT_EQ(read.v32, value.v32);
    } else {
      // Compares the payload bit for bit whatever the kind, so a bool of 0.25 has to come back as
      // 0.25 and not as 1.
      EXPECT_EQ(read.v64, value.v64) << "kind " << value.kind;
    }
  }

  QJRValue text = RoundTrip(QJRValue("h\xC3\xA9llo"));
  EXPECT_STREQ(text.pRefString->get(), "h\xC3\xA9llo");
  // A count of 1 shows that the returned value is the record's sole holder, with none left over
  // from reading.
  EXPECT_EQ(text.pRefString->m_refCount, 1);

  QJRValue array =
      ArrayOf({QJRValue(1.5), QJRValue("x"), ArrayOf({QJRValue(3), QJRValue(true)}), ArrayOf({})});
  QJRValue nested = RoundTrip(array);
  EXPECT_EQ(TextForm(nested), "[ 1.50,\"x\",[ 3,1 ],[  ] ]");
  // The source array is still alive here, so a different address proves that reading built a new
  // array.
  EXPECT_NE(nested.pRefArray, array.pRefArray);
}

TEST_F(SavedForm, WrittenBytes) {
  SavedFormBuffer buffer;
  QJRValue(1.0).Serialise(&buffer);
  // Four bytes of kind word 0, then 1.0 as a double, 0x3FF0000000000000, lowest byte first.
  const std::vector<uint8_t> number = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  EXPECT_EQ(buffer.bytes(), number);

  SavedFormBuffer missing;
  Raw(VALUE_STRING).Serialise(&missing);  // a string without record writes the text 0x04
  const std::vector<uint8_t> text = {1, 0, 0, 0, 4, 0};
  EXPECT_EQ(missing.bytes(), text);

  SavedFormBuffer nullArray;
  Raw(VALUE_ARRAY).Serialise(&nullArray);
  // A null array writes its kind word and no count.
  EXPECT_EQ(nullArray.bytes().size(), 4u);
}

TEST_F(SavedForm, OtherKindsAndMarkedKindWordsReadBackAsTheirKindWordAlone) {
  const uint32_t kinds[] = {VALUE_VEC3,
                            VALUE_OBJECT,
                            VALUE_VEC4,
                            VALUE_VEC44,
                            VALUE_ACCESSOR,
                            VALUE_NULL,
                            VALUE_ITERATOR,
                            VALUE_UNSET,
                            16,
                            0x123456,
                            VALUE_STRING | KIND_MARK_NESTED_MAP,
                            VALUE_ARRAY | KIND_MARK_NESTED_LIST,
                            VALUE_REAL | KIND_MARK_NESTED_MAP};
  for (uint32_t kind : kinds) {
    // Payload and flags are nonzero so that the zeros checked below prove they were dropped.
    // 0x7777 is no real address, so writing must not follow it.
    RValue value = Raw(kind, 0x7777, 3);
    SavedFormBuffer buffer;
    value.Serialise(&buffer);
    EXPECT_EQ(buffer.bytes().size(), 4u) << std::hex << kind;
    buffer.Rewind();
    RValue read;
    ASSERT_TRUE(read.DeSerialise(&buffer));
    EXPECT_EQ(read.kind, kind);
    EXPECT_EQ(read.v64, 0);
    EXPECT_EQ(read.flags, 0u);
  }
}

TEST_F(SavedForm, ArrayCountLargerThanTheDataLeftIsRefused) {
  // Kind 2, then a count of 1000000 with only one element's worth of bytes.
  const uint8_t data[] = {2, 0, 0, 0, 0x40, 0x42, 0x0F, 0, 5, 0, 0, 0};
  SavedFormBuffer buffer(data, sizeof data);
  RValue read;
  EXPECT_FALSE(read.DeSerialise(&buffer));
  EXPECT_EQ(read.kind, static_cast<uint32_t>(VALUE_UNDEFINED));

  // The count bytes are -1 when read as signed.
  const uint8_t negative[] = {2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  SavedFormBuffer negativeBuffer(negative, sizeof negative);
  EXPECT_FALSE(read.DeSerialise(&negativeBuffer));
}

TEST_F(SavedForm, TruncatedDataFailsWithoutLeaks) {
  QJRValue array = ArrayOf({QJRValue("first"), QJRValue(2.0), QJRValue(3.0)});
  SavedFormBuffer full;
  array.Serialise(&full);
  const std::vector<uint8_t>& bytes = full.bytes();
  // The full form takes 8 + 10 + 12 + 12 = 42 bytes, so the cuts of 0 to 41 fall inside kind
  // words, the count, the text and the doubles.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SavedFormBuffer truncated(bytes.data(), cut);
    RValue read;
    bool ok = read.DeSerialise(&truncated);
    if (ok) {
      // Either result is accepted, but a successful read hands over an array that must be freed
      // here, while a failed one must leave undefined, with nothing to free.
      FREE_RValue(&read);
    } else {
      EXPECT_EQ(read.kind, static_cast<uint32_t>(VALUE_UNDEFINED)) << cut;
    }
  }
}

TEST_F(SavedForm, DeepNestingIsRefused) {
  std::vector<uint8_t> data;
  // Each eight bytes open an array of one element, and that count always fits the data left, so
  // only a limit on depth can refuse this.
  for (int i = 0; i < 10000; ++i) data.insert(data.end(), {2, 0, 0, 0, 1, 0, 0, 0});
  data.insert(data.end(), {5, 0, 0, 0});
  SavedFormBuffer buffer(data.data(), data.size());
  RValue read;
  EXPECT_FALSE(read.DeSerialise(&buffer));
}

}  // namespace
