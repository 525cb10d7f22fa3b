// The buffer built-ins through the registry: every error message with its
// numbers, the results and the values set before any check, and the copies.
#include <string>
#include <vector>

#include "tests/Files/Function/Buffers/BufferTestSupport.h"

namespace {

using V = QJRValue;

// The message is compared whole, so the numbers inside it are part of what is tested.
struct ErrorCase {
  const char* name;
  std::vector<QJRValue> arguments;
  std::string message;
};

// Handles of the fixture below.
constexpr int kFixed10 = 0;  // fixed, 10 bytes, used 0
// These handles are slot numbers. They hold only while SetUp creates its four buffers in this
// order on an empty table, so a buffer added there must come last.
constexpr int kGrow = 1;     // grow, 4 bytes
// The gap lies below a live buffer, so the index is inside the table and passes a range check, but
// no buffer is found there.
constexpr int kFree = 2;     // a free slot inside the table
// With the position at the end, even a one-byte read runs past the buffer.
constexpr int kAtEnd = 3;    // fixed, 2 bytes, position at the end

// Gives the error tests one buffer for each situation a message depends on: fixed, grow, freed,
// and read to the end.
class BufferMessages : public BufferBuiltins {
 protected:
  void SetUp() override {
    BufferBuiltins::SetUp();
    CreateBuffer(10, eBuffer_Format_Fixed, 1);
    CreateBuffer(4, eBuffer_Format_Grow, 1);
    CreateBuffer(1, eBuffer_Format_Grow, 1);
    CreateBuffer(2, eBuffer_Format_Fixed, 1);
    // Freed only after the fourth buffer exists. Freed earlier, slot 2 could be reused by the
    // fourth and kAtEnd would no longer be 3.
    FreeIBuffer(kFree);
    GetIBuffer(kAtEnd)->Seek(eBuffer_Start, 2);
  }
};

TEST_F(BufferMessages, EveryFailingCallRaisesItsExactMessage) {
  QJRValue dsMap;
  // A map reference whose index, 0, is also a live buffer's slot. The refusal therefore comes from
  // the reference's type and not from its number.
  RValue_SetRef(&dsMap, REFTYPE_DS_MAP, 0);
  // A bad buffer argument fails in different ways: 40 and -1 lie outside the 32 slots, a map or
  // undefined has the wrong type, and slot 2 is in range but free. buffer_copy_stride takes plain
  // numbers, and slot 9, which was never filled, gives the same text there as a freed one.
  const std::vector<ErrorCase> cases = {
      {"buffer_get_size",
       {Buf(40)},
       "buffer_get_size argument 1 invalid reference to (buffer) - requested 40 max is 32"},
      {"buffer_get_size",
       {V(-1)},
       "buffer_get_size argument 1 invalid reference to (buffer) - requested -1 max is 32"},
      {"buffer_get_size", {dsMap}, "buffer_get_size argument 1 incorrect type (ds_map) expecting a buffer"},
      {"buffer_get_size", {V()}, "buffer_get_size argument 1 incorrect type (undefined) expecting a buffer"},
      {"buffer_create", {V(-1), V(1), V(1)}, "buffer_create: Illegal size -1"},
      {"buffer_create", {V(4), V(1), V(0)}, "buffer_create: Illegal alignment size 0"},
      {"buffer_create", {V(4), V(1), V(1025)}, "buffer_create: Illegal alignment size 1025"},
      {"buffer_create",
       {V(4), V(5), V(1)},
       "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
       "buffer_vbuffer"},
      {"buffer_write",
       {Buf(kGrow), V(1), V()},
       "buffer_write: argument 3 incorrect type (undefined) expecting a Number (QJGR)"},
      {"buffer_read", {Buf(kAtEnd), V(1)}, "Attempting to read from outside the buffer, returning 0"},
      {"buffer_set_used_size", {Buf(kFixed10), V(-1)}, "Illegal size passed to buffer_set_used_size -1"},
      {"buffer_copy", {Buf(kFree), V(0), V(1), Buf(kGrow), V(0)}, "Illegal Source Buffer Index 2"},
      {"buffer_copy", {Buf(kGrow), V(0), V(1), Buf(kFree), V(0)}, "Illegal Destination Buffer Index 2"},
      {"buffer_copy",
       {Buf(kGrow), V(0), V(1), Buf(kGrow), V(0)},
       "Source and Destination buffers can't be the same"},
      {"buffer_copy_stride",
       {V(kFree), V(0), V(1), V(1), V(1), V(kGrow), V(0), V(1)},
       "Illegal Source Buffer Index 2"},
      {"buffer_copy_stride",
       {V(9), V(0), V(1), V(1), V(1), V(kGrow), V(0), V(1)},
       "Illegal Source Buffer Index 9"},
      {"buffer_copy_stride",
       {V(kFixed10), V(0), V(-1), V(1), V(1), V(kGrow), V(0), V(1)},
       "Size cannot be a negative number"},
      {"buffer_copy_stride",
       {V(kFixed10), V(0), V(1), V(1), V(-1), V(kGrow), V(0), V(1)},
       "Count cannot be a negative number"},
      {"buffer_copy_stride",
       {V(kFixed10), V(0), V(1), V(1), V(1), V(kFree), V(0), V(1)},
       "Illegal Destination Buffer Index 2"},
      {"buffer_copy_stride",
       {V(kGrow), V(0), V(1), V(1), V(1), V(kGrow), V(0), V(1)},
       "Source and Destination buffers can't be the same"},
      {"buffer_compress", {Buf(kFree), V(0), V(1)}, "Error in buffer_compress(): Illegal Buffer Index"},
      {"buffer_decompress", {Buf(kFree)}, "Error in buffer_decompress(): Illegal Buffer Index"},
      {"buffer_get_surface", {Buf(kGrow), V(0), V(0)}, "surface does not exist 0"},
      {"buffer_set_surface_depth", {Buf(kGrow), V(3), V(0)}, "surface does not exist 3"},
      {"buffer_create_from_vertex_buffer",
       {V(0), V(1), V(1)},
       "buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist."},
      {"buffer_create_from_vertex_buffer_ext",
       {V(0), V(1), V(1), V(0), V(1)},
       "buffer_create_from_vertex_buffer_ext: Specified vertex buffer doesn't exist."},
      {"buffer_copy_from_vertex_buffer",
       {V(0), V(0), V(1), Buf(kGrow), V(0)},
       "buffer_copy_from_vertex_buffer: Illegal Vertex Buffer Index"},
  };
  // The cases share the fixture's buffers and nothing is reset between them, so a case must not
  // free or create a buffer that a later one relies on.
  for (const ErrorCase& c : cases) {
    std::string trace = c.name;
    // Many cases call the same built-in, so the trace needs the arguments to show which one
    // failed.
    for (const QJRValue& a : c.arguments) trace.append(" ").append(TextForm(a));
    SCOPED_TRACE(trace);
    EXPECT_EQ(ErrorOf([&] { CallBuiltin(c.name, c.arguments); }), c.message);
  }
  // The table still has its first 32 slots, so none of the refused creates made it grow.
  EXPECT_EQ(BufferManager_GetBufferCount(), 32);  // type 5 took no slot
  int highest = 0;
  int capacity = 0;
  // Four buffers were created and one freed. Three live ones after the loop mean that no failing
  // call left a buffer behind.
  EXPECT_EQ(CountBuffers(highest, capacity), 3);
}

TEST_F(BufferMessages, AFreeSlotRaisesIllegalBufferIndex) {
  for (const char* name : {"buffer_write",
                           "buffer_read",
                           "buffer_poke",
                           "buffer_peek",
                           "buffer_seek",
                           "buffer_save",
                           "buffer_save_ext",
                           "buffer_load_ext",
                           "buffer_load_partial",
                           "buffer_fill",
                           "buffer_get_size",
                           "buffer_tell",
                           "buffer_resize",
                           "buffer_md5",
                           "buffer_sha1",
                           "buffer_crc32",
                           "buffer_base64_encode",
                           "buffer_base64_decode_ext",
                           "buffer_get_address",
                           "buffer_get_surface",
                           "buffer_get_surface_depth",
                           "buffer_set_surface",
                           "buffer_set_surface_depth",
                           "buffer_get_used_size",
                           "buffer_set_used_size"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ErrorOf([&] {
                // One argument list serves all the names. It also shows the order of checks:
                // surface 0 does not exist and 0 is no file name, yet the complaint is about the
                // buffer, so the buffer is looked up first.
                CallBuiltin(name, {Buf(kFree), V(0), V(1), V(1), V(1)});
              }),
              "Illegal Buffer Index 2");
  }
  // No message at all for these.
  for (const char* name : {"buffer_delete", "buffer_get_type", "buffer_get_alignment", "buffer_exists"}) {
    SCOPED_TRACE(name);
    // For these a free slot is an ordinary answer. Deleting it again does nothing, and the three
    // queries report it through their result.
    EXPECT_EQ(ErrorOf([&] { CallBuiltin(name, {Buf(kFree)}); }), "");
  }
}

TEST_F(BufferMessages, DeleteRefusesABufferSomethingElseHolds) {
  // Set by hand to act as another holder, such as a pending asynchronous load. The count appears
  // in the message.
  GetIBuffer(kGrow)->m_RefCount = 1;
  EXPECT_EQ(ErrorOf([&] { CallBuiltin("buffer_delete", {Buf(kGrow)}); }),
            "Cannot delete buffer, it's in use by 1 others");
  EXPECT_NE(GetIBuffer(kGrow), nullptr);
  // Delete only looks at the count, so bringing it back to 0 is enough to let the same call
  // through.
  GetIBuffer(kGrow)->m_RefCount = 0;
  CallBuiltin("buffer_delete", {Buf(kGrow)});
  EXPECT_EQ(GetIBuffer(kGrow), nullptr);
  // Slots 1 and 2 are both free at this point and the new buffer gets 1. Comparing v64 checks the
  // whole reference value and not just the handle.
  EXPECT_EQ(CallBuiltin("buffer_create", {V(1), V(0), V(1)}).v64, Buf(kGrow).v64);  // the freed slot again
}

TEST_F(BufferMessages, WithErrorsSuppressedTheValueSetBeforeTheChecksRemains) {
  // With errors suppressed a failing built-in returns to the caller, so whatever it put in the
  // result before its checks is what a script would see.
  g_fSuppressErrors = true;
  struct Case {
    const char* name;
    std::vector<QJRValue> arguments;
    QJRValue expected;
  };
  // The values left behind differ by built-in: -1 or 0 as a real, false, undefined, or a buffer
  // reference to -1. Scripts can tell these apart, so each is fixed here.
  const std::vector<Case> cases = {
      {"buffer_create", {V(-1), V(1), V(1)}, V(-1.0)},
      {"buffer_write", {Buf(kFree), V(1), V(1)}, V(-1.0)},
      {"buffer_read", {Buf(kFree), V(1)}, V(0.0)},
      {"buffer_read", {Buf(kAtEnd), V(1)}, V(0.0)},
      {"buffer_seek", {Buf(kFree), V(0), V(0)}, V(-1.0)},
      {"buffer_save", {Buf(kFree), V("x")}, V(0.0)},
      {"buffer_copy", {Buf(kFree), V(0), V(1), Buf(kGrow), V(0)}, V(0.0)},
      {"buffer_get_size", {Buf(kFree)}, V(-1.0)},
      {"buffer_tell", {Buf(kFree)}, V(-1.0)},
      {"buffer_get_used_size", {Buf(kFree)}, V(-1.0)},
      {"buffer_get_surface_depth", {Buf(kGrow), V(0), V(0)}, V(false)},
      {"buffer_peek", {Buf(kFree), V(0), V(1)}, V()},
      {"buffer_compress", {Buf(kFree), V(0), V(1)}, Buf(-1)},
      {"buffer_create_from_vertex_buffer", {V(0), V(1), V(1)}, Buf(-1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QJRValue result = CallBuiltin(c.name, c.arguments);
    // The kind is checked first, because v64 is only raw bits: a real -1 and a reference to -1
    // mean different things and are stored differently.
    ASSERT_EQ(result.Kind(), c.expected.Kind());
    EXPECT_EQ(result.v64, c.expected.v64);
  }
  // Suppression only stops the error from being raised; the flag still records that one happened.
  EXPECT_TRUE(Code_Error_Occured);
  // The write goes ahead after its complaint.
  CallBuiltin("buffer_write", {Buf(kGrow), V(1), V()});
  // Type 1 takes one byte, so the position moves from 0 to 1 although the value was undefined.
  EXPECT_EQ(GetIBuffer(kGrow)->Position(), 1);
}

// Creates no buffers of its own, so the first one a test makes has handle 0. Several tests count
// on that.
class BufferResults : public BufferBuiltins {};

TEST_F(BufferResults, ExistsTypeAndAlignmentAnswerQuietly) {
  // Handle 0, a wrap buffer with alignment 8. The type answer 2 and the alignment answer 8 below
  // come from here.
  CreateBuffer(4, eBuffer_Format_Wrap, 8);
  QJRValue dsMap;
  // Index 0 would match the live buffer, so the false answer for this map shows that the reference
  // type counts.
  RValue_SetRef(&dsMap, REFTYPE_DS_MAP, 0);
  QJRValue structValue(ObjectValue(NewStruct()));
  // buffer_exists accepts a reference, a real, a numeric string or an int64 as the handle. Other
  // kinds answer false, and the type and alignment queries answer -1, where buffer_get_size would
  // raise an error.
  ExpectCases({
      {"buffer_exists", {Buf(0)}, V(true)},
      {"buffer_exists", {V(0)}, V(true)},
      {"buffer_exists", {V("0")}, V(true)},
      {"buffer_exists", {QJRValue::Int64(0)}, V(true)},
      {"buffer_exists", {Buf(1)}, V(false)},
      {"buffer_exists", {Buf(99)}, V(false)},
      {"buffer_exists", {V(-1)}, V(false)},
      {"buffer_exists", {ArrayOf({V(0)})}, V(false)},
      {"buffer_exists", {V()}, V(false)},
      {"buffer_exists", {dsMap}, V(false)},
      {"buffer_get_type", {Buf(0)}, V(2.0)},
      {"buffer_get_type", {structValue}, V(-1.0)},
      {"buffer_get_type", {Buf(1)}, V(-1.0)},
      {"buffer_get_alignment", {Buf(0)}, V(8.0)},
      {"buffer_get_alignment", {ArrayOf({})}, V(-1.0)},
      {"buffer_sizeof", {V(9)}, V(8.0)},
      {"buffer_sizeof", {V(11)}, V(0.0)},
  });
}

TEST_F(BufferResults, CreateWritesReadsAndSizes) {
  const QJRValue created = CallBuiltin("buffer_create", {V(20), V(1), V(512)});
  const int handle = HandleOf(created);
  ASSERT_EQ(handle, 0);
  EXPECT_EQ(GetIBuffer(handle)->Alignment(), 1);  // 512 passes the check and becomes 1
  // The rows run in order on one buffer. Type 6 writes four bytes at 0 to 3, and type 11 writes
  // "hi" with its closing zero at 4 to 6, so the position is 7. The seek back to 0 is needed
  // before the reads, and the peek at 4 finds 'h' without depending on the position.
  ExpectCases({
      {"buffer_write", {created, V(6), V(-5)}, V(0.0)},
      {"buffer_write", {created, V(11), V("hi")}, V(0.0)},
      {"buffer_tell", {created}, V(7.0)},
      {"buffer_seek", {created, V(0), V(0)}, V(0.0)},
      {"buffer_read", {created, V(6)}, QJRValue::Int32(-5)},
      {"buffer_read", {created, V(11)}, V("hi")},
      {"buffer_peek", {created, V(4), V(1)}, QJRValue::Int32('h')},
      {"buffer_get_used_size", {created}, V(7.0)},
      {"buffer_get_size", {created}, V(20.0)},
  });
  CallBuiltin("buffer_poke", {created, V(0), V(1), V(200)});
  // Cast to unsigned because plain char may be signed, in which case the byte 200 would compare as
  // -56.
  EXPECT_EQ(static_cast<unsigned char>(Bytes(handle)[0]), 200);
  // The arguments are offset, type, value and size in bytes: four bytes of 7 from offset 8.
  CallBuiltin("buffer_fill", {created, V(8), V(1), V(7), V(4)});
  EXPECT_EQ(Bytes(handle).substr(8, 4), "\x07\x07\x07\x07");
  CallBuiltin("buffer_resize", {created, V(30)});
  EXPECT_EQ(GetIBuffer(handle)->Size(), 30);
  const QJRValue address = CallBuiltin("buffer_get_address", {created});
  EXPECT_EQ(address.Kind(), VALUE_PTR);
  // The address is asked for after the resize and compared with the current Data(), as resizing
  // may move the storage. A script that keeps an older address cannot rely on it.
  EXPECT_EQ(address.ptr, GetIBuffer(handle)->Data());
}

TEST_F(BufferResults, UsedSizeIsOnlyRaisedAndNeverBeyondTheSize) {
  const int used10 = CreateBuffer(20, eBuffer_Format_Fixed, 1);
  // Sets the starting point for the first two cases: 10 of 20 bytes used.
  GetIBuffer(used10)->SetUsedSize(10);
  const int size20 = CreateBuffer(20, eBuffer_Format_Fixed, 1);
  struct Case {
    int handle;
    int request;
    // The used size expected after the call. Asking for 0 leaves 10, asking for 15 raises it to
    // 15, and asking for 50 stops at the buffer's size of 20.
    int expected;
  } cases[] = {{used10, 0, 10}, {used10, 15, 15}, {size20, 50, 20}};
  // Order matters, since the first two cases act on the same buffer: the request for 0 must find
  // the used size still at 10.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    CallBuiltin("buffer_set_used_size", {Buf(c.handle), V(c.request)});
    EXPECT_EQ(GetIBuffer(c.handle)->UsedSize(), c.expected);
  }
}

// A source of bytes 0..9 of the given type.
int Source(eBuffer_Format type) {
  const int handle = CreateBuffer(10, type, 1);
  // Writing through Data() does not raise the used size. A test whose built-in works on the used
  // part has to call SetUsedSize itself.
  for (int i = 0; i < 10; ++i) GetIBuffer(handle)->Data()[i] = static_cast<unsigned char>(i);
  return handle;
}

TEST_F(BufferResults, CopyStrideNormalisesWrapsStopsAndGrows) {
  struct Case {
    const char* what;
    // A wrap source carries on from its start: four bytes from offset 8 of 10 are 8, 9, 0, 1. A
    // fixed source stops at its end, so the same request copies only 8 and 9.
    eBuffer_Format sourceType;
    // A wrap destination goes round and overwrites itself: bytes 0 to 5 into four places put 4 and
    // 5 over 0 and 1, leaving 4, 5, 2, 3.
    eBuffer_Format destinationType;
    // Only a grow destination gets larger. Three blocks of 2 bytes at stride 5 start at 0, 5 and
    // 10, so a 1-byte buffer ends up with 12.
    int destinationSize;
    // Negative offsets count from the end: -1 in the 10-byte source is byte 9, and -2 in a 4-byte
    // destination is byte 2. Strides run from block start to block start, so source stride 3 and
    // destination stride 2 copy bytes 0, 3 and 6 to places 0, 2 and 4.
    int sourceOffset, size, sourceStride, count, destinationOffset, destinationStride;
    // The whole destination, including places that were not written. The strings are built with an
    // explicit length because they contain zero bytes, at which a plain literal would end.
    std::string bytes;
    // The end of the furthest byte written, not the number of bytes copied: the strides case
    // copies 3 bytes but reaches place 4, so 5 are used.
    int used;
  } cases[] = {
      {"negative source offset", eBuffer_Format_Fixed, eBuffer_Format_Fixed, 4, -1, 1, 0, 1, 0, 0,
       std::string("\x09\0\0\0", 4), 1},
      {"wrap source", eBuffer_Format_Wrap, eBuffer_Format_Fixed, 4, 8, 4, 0, 1, 0, 0,
       std::string("\x08\x09\x00\x01", 4), 4},
      {"fixed source stops", eBuffer_Format_Fixed, eBuffer_Format_Fixed, 4, 8, 4, 0, 1, 0, 0,
       std::string("\x08\x09\0\0", 4), 2},
      {"strides", eBuffer_Format_Fixed, eBuffer_Format_Fixed, 6, 0, 1, 3, 3, 0, 2,
       std::string("\x00\0\x03\0\x06\0", 6), 5},
      {"negative destination offset", eBuffer_Format_Fixed, eBuffer_Format_Fixed, 4, 5, 1, 0, 1, -2, 0,
       std::string("\0\0\x05\0", 4), 3},
      {"wrap destination", eBuffer_Format_Fixed, eBuffer_Format_Wrap, 4, 0, 6, 0, 1, 0, 0,
       std::string("\x04\x05\x02\x03", 4), 4},
      {"grow destination first", eBuffer_Format_Fixed, eBuffer_Format_Grow, 1, 0, 2, 2, 3, 0, 5,
       std::string("\x00\x01\0\0\0\x02\x03\0\0\0\x04\x05", 12), 12},
      {"count 0", eBuffer_Format_Fixed, eBuffer_Format_Fixed, 2, 0, 1, 0, 0, 0, 0, std::string(2, '\0'), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case with an empty table, so buffers from earlier cases cannot pile up or affect
    // the handles.
    BufferTable_Reset();
    const int source = Source(c.sourceType);
    const int destination = CreateBuffer(c.destinationSize, c.destinationType, 1);
    const QJRValue result = CallBuiltin(
        "buffer_copy_stride", {V(source), V(c.sourceOffset), V(c.size), V(c.sourceStride), V(c.count),
                               V(destination), V(c.destinationOffset), V(c.destinationStride)});
    // The answer is 0 even when the copy stopped early or the count was 0, so a script cannot read
    // the copied length from it.
    EXPECT_EQ(Real(result), 0);
    EXPECT_EQ(Bytes(destination), c.bytes);
    EXPECT_EQ(GetIBuffer(destination)->UsedSize(), c.used);
  }
}

TEST_F(BufferResults, CopyStrideWithAnEmptySideCopiesNothing) {
  // Negative offsets and wrapping are both worked out against a buffer's size. A size of 0 leaves
  // nothing to count from or go round, so each side is tried empty in turn.
  const int empty = CreateBuffer(0, eBuffer_Format_Wrap, 1);
  const int full = Source(eBuffer_Format_Wrap);
  CallBuiltin("buffer_copy_stride", {V(empty), V(-1), V(2), V(1), V(2), V(full), V(0), V(1)});
  CallBuiltin("buffer_copy_stride", {V(full), V(-1), V(2), V(1), V(2), V(empty), V(-3), V(1)});
  // The full buffer is the destination of the first call and the source of the second, and neither
  // changes it.
  EXPECT_EQ(Bytes(full), std::string("\0\1\2\3\4\5\6\7\x08\x09", 10));
  EXPECT_EQ(GetIBuffer(empty)->Size(), 0);
}

TEST_F(BufferResults, CopyCopiesTheUsedPart) {
  const int source = Source(eBuffer_Format_Fixed);
  // Source leaves the used size at 0, and buffer_copy takes bytes only from the used part, so this
  // has to come first.
  GetIBuffer(source)->SetUsedSize(10);
  const int destination = CreateBuffer(4, eBuffer_Format_Fixed, 1);
  EXPECT_EQ(Real(CallBuiltin("buffer_copy", {Buf(source), V(3), V(2), Buf(destination), V(1)})), 0);
  // Two bytes from offset 3, the values 3 and 4, arrive at offset 1. The bytes on either side stay
  // 0.
  EXPECT_EQ(Bytes(destination), std::string("\0\x03\x04\0", 4));
}

TEST_F(BufferResults, CompressionRoundTripsAndAnEmptyUsedPartGivesMinusOne) {
  const int empty = CreateBuffer(8, eBuffer_Format_Grow, 1);
  // The buffer has 8 bytes but none of them used, so size -1 covers nothing. The answer is still
  // of the reference kind and merely points to -1.
  const QJRValue none = CallBuiltin("buffer_compress", {Buf(empty), V(0), V(-1)});
  EXPECT_EQ(none.Kind(), VALUE_REF);
  EXPECT_EQ(HandleOf(none), -1);

  // Both types take the same path except for the position after unpacking, which is checked at the
  // end of the loop.
  for (eBuffer_Format type : {eBuffer_Format_Grow, eBuffer_Format_Fast}) {
    SCOPED_TRACE(type);
    const int text = CreateBuffer(64, type, 1);
    for (int i = 0; i < 64; ++i) GetIBuffer(text)->Data()[i] = static_cast<unsigned char>('a' + i % 3);
    // The loop above wrote through Data(), so without this the used part would be empty and
    // compressing would give -1.
    GetIBuffer(text)->SetUsedSize(64);
    const int packed = HandleOf(CallBuiltin("buffer_compress", {Buf(text), V(0), V(64)}));
    // An ASSERT, because the next lines follow the pointer for this handle, and a handle of -1 has
    // no buffer behind it.
    ASSERT_GE(packed, 0);
    EXPECT_EQ(GetIBuffer(packed)->Type(), type);
    // The packed buffer is exactly as large as its data, so its size can be taken as the
    // compressed length.
    EXPECT_EQ(GetIBuffer(packed)->UsedSize(), GetIBuffer(packed)->Size());
    const int unpacked = HandleOf(CallBuiltin("buffer_decompress", {Buf(packed)}));
    ASSERT_GE(unpacked, 0);
    EXPECT_EQ(Bytes(unpacked), Bytes(text));
    // An unpacked fast buffer is left positioned after its 64 bytes and a grow buffer at the
    // start, so reading a fast one from the beginning needs a seek first.
    EXPECT_EQ(GetIBuffer(unpacked)->Position(), type == eBuffer_Format_Fast ? 64 : 0);
  }
  // Bytes that are not a compressed stream give no buffer.
  EXPECT_EQ(HandleOf(CallBuiltin("buffer_decompress", {Buf(empty)})), -1);
}

TEST_F(BufferResults, LoadAndBase64DecodeMakeNewBuffersOrMinusOne) {
  // The zero byte in the middle shows that loading goes by file length and not by string length.
  PutBundleFile("data.bin", std::string("ab\0cd", 5));
  PutBundleFile("empty.bin", "");
  const int loaded = HandleOf(CallBuiltin("buffer_load", {V("data.bin")}));
  ASSERT_GE(loaded, 0);
  EXPECT_EQ(Bytes(loaded), std::string("ab\0cd", 5));
  EXPECT_EQ(GetIBuffer(loaded)->UsedSize(), 5);
  EXPECT_EQ(GetIBuffer(loaded)->Position(), 0);
  EXPECT_EQ(GetIBuffer(loaded)->Type(), eBuffer_Format_Grow);
  const int empty = HandleOf(CallBuiltin("buffer_load", {V("empty.bin")}));
  // An empty file gives a real buffer of size 0, while a missing file gives -1, so a script can
  // tell the two apart.
  ASSERT_GE(empty, 0);
  EXPECT_EQ(GetIBuffer(empty)->Size(), 0);

  const QJRValue missing = CallBuiltin("buffer_load", {V("missing.bin")});
  // This -1 is a plain real, whereas the failed decode further down returns a reference to -1.
  // Code that looks at the kind sees a difference.
  EXPECT_EQ(missing.Kind(), VALUE_REAL);
  EXPECT_EQ(missing.val, -1);
  EXPECT_EQ(console_.text, "ERROR!!! :: Failed to open file: missing.bin for buffer_load()\n");

  const QJRValue nothing = CallBuiltin("buffer_base64_decode", {V("")});
  EXPECT_EQ(nothing.Kind(), VALUE_REF);
  EXPECT_EQ(HandleOf(nothing), -1);
  const int decoded = HandleOf(CallBuiltin("buffer_base64_decode", {V("Zm9vYmFy")}));
  ASSERT_GE(decoded, 0);
  EXPECT_EQ(Bytes(decoded), "foobar");
  EXPECT_EQ(Text(CallBuiltin("buffer_base64_encode", {Buf(decoded), V(0), V(-1)})), "Zm9vYmFy");
  EXPECT_EQ(Text(CallBuiltin("buffer_md5", {Buf(decoded), V(0), V(6)})), "3858f62230ac3c915f300c664312c63f");
  EXPECT_EQ(Text(CallBuiltin("buffer_sha1", {Buf(decoded), V(0), V(6)})),
            "8843d7f92416211de9ebb963ff4ce28125932878");
  const int abc = HandleOf(CallBuiltin("buffer_base64_decode", {V("YWJj")}));
  // The usual CRC-32 of "abc" is 352441C2 in hex, and the value expected here is its bitwise
  // complement, so the final inversion is not applied. The unsigned constant keeps the number
  // positive when it becomes a double.
  EXPECT_EQ(Real(CallBuiltin("buffer_crc32", {Buf(abc), V(0), V(3)})), static_cast<double>(0xCADBBE3Du));
  // "YQ==" decodes to the single byte "a", which replaces the byte at offset 2 only: "foobar"
  // becomes "foabar".
  CallBuiltin("buffer_base64_decode_ext", {Buf(decoded), V("YQ=="), V(2)});
  EXPECT_EQ(Bytes(decoded), "foabar");
}

TEST_F(BufferResults, SavesAndLoadsRangesOfFiles) {
  const int source = HandleOf(CallBuiltin("buffer_base64_decode", {V("Zm9vYmFy")}));  // "foobar"
  EXPECT_EQ(Real(CallBuiltin("buffer_save", {Buf(source), V("whole.bin")})), 0);
  // Offset 1 and size 3 put "oob" in the file. The partial load below reads from this file.
  CallBuiltin("buffer_save_ext", {Buf(source), V("part.bin"), V(1), V(3)});
  const int target = CreateBuffer(8, eBuffer_Format_Fixed, 1);
  // The last argument is the offset in the buffer. Six bytes from offset 2 exactly fill the 8-byte
  // fixed buffer.
  CallBuiltin("buffer_load_ext", {Buf(target), V("whole.bin"), V(2)});
  EXPECT_EQ(Bytes(target), std::string("\0\0foobar", 8));
  // Here the order is file offset, size, buffer offset: from "oob" skip one byte, take "ob", and
  // put it at 0. The rest of the earlier load stays.
  CallBuiltin("buffer_load_partial", {Buf(target), V("part.bin"), V(1), V(2), V(0)});
  EXPECT_EQ(Bytes(target), std::string("obfoobar", 8));
  // Checked before the failing save, so the later comparison knows its message is the only one on
  // the console.
  EXPECT_EQ(console_.text, "");

  // A failed save still answers 0, and says so on the console.
  EXPECT_EQ(Real(CallBuiltin("buffer_save", {Buf(source), V("../outside.bin")})), 0);
  EXPECT_EQ(console_.text, "ERROR!!! :: Failed to save file: ../outside.bin for buffer_save()\n");
}

TEST_F(BufferResults, RegistersEveryNameInOrder) {
  // The names must stand next to each other in the table in exactly this order. A built-in added
  // to the group has to be added here at the same place.
  const std::vector<std::string> expected = {"buffer_create",
                                             "buffer_delete",
                                             "buffer_write",
                                             "buffer_read",
                                             "buffer_poke",
                                             "buffer_peek",
                                             "buffer_seek",
                                             "buffer_save",
                                             "buffer_save_ext",
                                             "buffer_load",
                                             "buffer_load_ext",
                                             "buffer_load_partial",
                                             "buffer_save_async",
                                             "buffer_load_async",
                                             "buffer_async_group_begin",
                                             "buffer_async_group_end",
                                             "buffer_async_group_option",
                                             "buffer_copy",
                                             "buffer_copy_stride",
                                             "buffer_exists",
                                             "buffer_get_type",
                                             "buffer_get_alignment",
                                             "buffer_fill",
                                             "buffer_get_size",
                                             "buffer_tell",
                                             "buffer_resize",
                                             "buffer_md5",
                                             "buffer_sha1",
                                             "buffer_crc32",
                                             "buffer_base64_encode",
                                             "buffer_base64_decode",
                                             "buffer_base64_decode_ext",
                                             "buffer_sizeof",
                                             "buffer_get_address",
                                             "buffer_get_surface",
                                             "buffer_get_surface_depth",
                                             "buffer_set_surface",
                                             "buffer_set_surface_depth",
                                             "buffer_get_used_size",
                                             "buffer_set_used_size",
                                             "buffer_create_from_vertex_buffer",
                                             "buffer_create_from_vertex_buffer_ext",
                                             "buffer_copy_from_vertex_buffer",
                                             "buffer_compress",
                                             "buffer_decompress"};
  const int first = Function_FindBuiltin("buffer_create");
  ASSERT_GE(first, 0);
  // Keeps the loop below from reading past the last registered function if the group is shorter
  // than expected.
  ASSERT_LE(first + static_cast<int>(expected.size()), the_numb);
  std::vector<std::string> registered;
  for (size_t i = 0; i < expected.size(); ++i) registered.push_back(the_functions[first + i].f_name);
  // Comparing the whole lists makes a failure show both, so a name that has moved or is missing is
  // easy to spot.
  EXPECT_EQ(registered, expected);
  // Matches the eight arguments the stride tests pass: source, offset, size, stride and count,
  // then destination, offset and stride.
  EXPECT_EQ(Function_GetArguments(Function_FindBuiltin("buffer_copy_stride")), 8);
}

}  // namespace
