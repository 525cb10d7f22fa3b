// The vertex-buffer built-ins through the registry: creating, writing in
// both variants, closing, freezing and submitting, on the null back end
// (pixels are checked by the vertex module's own suite).
#include <cstring>
#include <functional>
#include <limits>

#include "Files/Base/Setting.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Buffers/VertexWriteBuiltins.h"
#include "Files/OpenGL/GLContext.h"
#include "tests/Files/Function/Common/NameListSupport.h"
#include "tests/Files/Function/Common/VertexTestSupport.h"

namespace {

using VertexBufferBuiltins = VertexBuiltinTest;

// The lookup result indexes the table unchecked, so the name has to be registered.
TRoutine RoutineOf(const char* name) { return the_functions[Function_FindBuiltin(name)].f_routine; }

// The registry is torn down first, so the list compared is what InitBufferVertexFunctions alone
// registers, order included.
TEST_F(VertexBufferBuiltins, NamesAreRegisteredInTheirOrder) {
  FINALIZE_Code_Function();
  InitBufferVertexFunctions();
  EXPECT_EQ(RegisteredNames(), ReadNameList("vertex_buffer_names.txt"));
}

// The checking routines are noted before the first swap, so this test needs them installed when it
// starts. They serve twice: each must differ from the fast routine, and each must be back after
// the second swap.
TEST_F(VertexBufferBuiltins, ReleaseModeSwapsFifteenNamesAndBack) {
  const char* swapped[] = {"vertex_position", "vertex_position_3d", "vertex_colour", "vertex_color",
                           "vertex_argb",     "vertex_texcoord",    "vertex_normal", "vertex_float1",
                           "vertex_float2",   "vertex_float3",      "vertex_float4", "vertex_ubyte4",
                           "vertex_submit",   "vertex_submit_ext",  "vertex_freeze"};
  std::vector<TRoutine> checking;
  for (const char* name : swapped) checking.push_back(RoutineOf(name));
  // vertex_begin stands for the names outside the swapped list, whose routine has to stay the same
  // in both modes.
  const TRoutine unchanged = RoutineOf("vertex_begin");
  Setup_VertexBufferFunctions(false);
  for (size_t i = 0; i < std::size(swapped); ++i) {
    SCOPED_TRACE(swapped[i]);
    EXPECT_NE(RoutineOf(swapped[i]), checking[i]);
  }
  // Both spellings have to lead to one fast routine, or a program's behaviour would depend on
  // which one it uses.
  EXPECT_EQ(RoutineOf("vertex_colour"), RoutineOf("vertex_color"));
  EXPECT_EQ(RoutineOf("vertex_begin"), unchanged);
  Setup_VertexBufferFunctions(true);
  for (size_t i = 0; i < std::size(swapped); ++i) EXPECT_EQ(RoutineOf(swapped[i]), checking[i]);
}

// Requests of 0 and 100 are raised to the 256-byte floor, 300 is kept as asked, and a call without
// a size gets 32768.
TEST_F(VertexBufferBuiltins, SmallBuffersGet256BytesAndGrowByHalfPlusAVertex) {
  EXPECT_EQ(Call("vertex_get_buffer_size", {NewBuffer(0)}).val, 256);
  EXPECT_EQ(Call("vertex_get_buffer_size", {NewBuffer(100)}).val, 256);
  EXPECT_EQ(Call("vertex_get_buffer_size", {NewBuffer(300)}).val, 300);
  EXPECT_EQ(Call("vertex_get_buffer_size", {Call("vertex_create_buffer")}).val, 32768);
  EXPECT_EQ(Error("vertex_create_buffer", {Number(1)}), "vertex_create_buffer: Illegal argument count");

  // A vertex of this format takes 20 bytes: two floats of position, four bytes of colour and two
  // floats of texcoord. Twelve vertices fill 240 of the 256 bytes; the thirteenth would end at 260
  // and forces the growth.
  const RValue format = Format({"position", "colour", "texcoord"});
  // Both handler sets have to grow the buffer by the same rule, so the same writes run under each.
  for (const bool checking : {true, false}) {
    SCOPED_TRACE(checking ? "checking" : "fast");
    Setup_VertexBufferFunctions(checking);
    const RValue buffer = NewBuffer(0);
    Call("vertex_begin", {buffer, format});
    for (int n = 1; n <= 13; ++n) {
      Call("vertex_position", {buffer, Number(n), Number(0)});
      Call("vertex_colour", {buffer, Number(0xFFFFFF), Number(1)});
      Call("vertex_texcoord", {buffer, Number(0), Number(1)});
      // The 13th vertex no longer fits: 256 + 128 + 20.
      EXPECT_EQ(Call("vertex_get_buffer_size", {buffer}).val, n <= 12 ? 256 : 404) << n;
    }
    EXPECT_EQ(Call("vertex_get_number", {buffer}).val, 13);
  }
  // The loop ends with the fast handlers installed, so the checking ones are put back here.
  Setup_VertexBufferFunctions(true);
  // Index 9 lies past the buffers made above. The two built-ins word the same mistake differently,
  // and both texts are fixed here.
  EXPECT_EQ(Error("vertex_get_buffer_size", {Ref(REFTYPE_VERTEX_BUFFER, 9)}),
            "Vertex Buffer index is out of range");
  EXPECT_EQ(Error("vertex_get_number", {Ref(REFTYPE_VERTEX_BUFFER, 9)}),
            "vertex_get_number: specified vertex buffer doesn't exists");
}

// The format is one colour followed by four custom bytes, eight bytes a vertex, so the whole
// content can be compared with a short list.
TEST_F(VertexBufferBuiltins, ValuesAreStoredAsTheFormatLaysThemOut) {
  Call("vertex_format_begin");
  Call("vertex_format_add_colour");
  Call("vertex_format_add_custom", {Number(6), Number(9)});
  const RValue format = Call("vertex_format_end");
  // The low byte of the colour number is red and is stored first. Alpha is clamped to 0..1, scaled
  // by 255 and cut, not rounded: 1.5 gives 255, -0.2 gives 0, and 0.999 * 255 = 254.7 gives 254.
  const struct {
    const char* label;
    RValue value;
    double alpha;
    uint8_t bytes[4];
  } colours[] = {
      {"red, alpha clamped", Number(0x0000FF), 1.5, {255, 0, 0, 255}},
      {"negative alpha", Number(0x0000FF), -0.2, {255, 0, 0, 0}},
      {"alpha truncated", Number(0x0000FF), 0.999, {255, 0, 0, 254}},
  };
  for (const auto& c : colours) {
    SCOPED_TRACE(c.label);
    const RValue buffer = NewBuffer();
    Call("vertex_begin", {buffer, format});
    Call("vertex_colour", {buffer, c.value, Number(c.alpha)});
    // 256 does not fit a byte and wraps to 0, which is the fifth byte expected below.
    Call("vertex_ubyte4", {buffer, Number(256), Number(1), Number(2), Number(3)});
    const std::vector<uint8_t> expected = {c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3], 0, 1, 2, 3};
    EXPECT_EQ(Data(buffer), expected);
  }
  const RValue buffer = NewBuffer();
  Call("vertex_begin", {buffer, format});
  // An argb word has red in bits 16 to 23, while the stored word has it in the lowest byte. Red
  // and blue therefore change places and alpha stays on top: 0x80FF0000 becomes 0x800000FF.
  Call("vertex_argb", {buffer, Number(0x80FF0000u)});
  Call("vertex_ubyte4", {buffer, Number(1), Number(2), Number(3), Number(4)});
  uint32_t word = 0;
  std::memcpy(&word, Data(buffer).data(), 4);
  EXPECT_EQ(word, 0x800000FFu);
}

// Every element kind written in the format's order, once with the checking
// handlers and once with the fast ones: the same bytes.
TEST_F(VertexBufferBuiltins, CheckingAndFastWritesGiveTheSameBytes) {
  Call("vertex_format_begin");
  // The order of the adders fixes the order of the writes below; a different order would bring
  // out-of-order warnings from the checking handlers.
  for (const char* adder : {"position", "colour", "texcoord", "normal", "position_3d"})
    Call((std::string("vertex_format_add_") + adder).c_str());
  // Types 1 to 4 are filled by vertex_float1 to vertex_float4 and type 6 by vertex_ubyte4.
  for (const int type : {1, 2, 3, 4, 6}) Call("vertex_format_add_custom", {Number(type), Number(7)});
  const RValue format = Call("vertex_format_end");
  std::vector<uint8_t> bytes[2];
  // Index 0 holds the checking handlers' bytes and index 1 the fast ones'.
  for (int fast = 0; fast < 2; ++fast) {
    Setup_VertexBufferFunctions(fast == 0);
    // Starts at the 256-byte floor. Position, colour and texcoord take 20 bytes, the four float
    // customs 40 and the ubyte4 another 4, so five vertices need over 320 bytes even without the
    // normal and the 3D position. Both handler sets have to grow the buffer midway and keep what
    // was written.
    const RValue buffer = NewBuffer(0);
    Call("vertex_begin", {buffer, format});
    for (int v = 0; v < 5; ++v) {
      Call("vertex_position", {buffer, Number(v), Number(2.5)});
      Call("vertex_color", {buffer, Number(0x123456), Number(0.5)});
      Call("vertex_texcoord", {buffer, Number(0.25), Number(v)});
      Call("vertex_normal", {buffer, Number(0), Number(1), Number(-1)});
      Call("vertex_position_3d", {buffer, Number(1), Number(2), Number(v)});
      Call("vertex_float1", {buffer, Number(v)});
      Call("vertex_float2", {buffer, Number(v), Number(1)});
      Call("vertex_float3", {buffer, Number(v), Number(1), Number(2)});
      Call("vertex_float4", {buffer, Number(v), Number(1), Number(2), Number(3)});
      // 300 is past the range of a byte, so both handler sets have to reduce it in the same way.
      Call("vertex_ubyte4", {buffer, Number(v), Number(1), Number(2), Number(300)});
    }
    Call("vertex_end", {buffer});
    EXPECT_EQ(Call("vertex_get_number", {buffer}).val, 5);
    bytes[fast] = Data(buffer);
  }
  // Put back ahead of the ASSERT, which would leave the test at once and keep the fast handlers
  // installed.
  Setup_VertexBufferFunctions(true);
  // Pins the length first: two empty or equally short buffers would otherwise pass the comparison.
  ASSERT_EQ(bytes[0].size(), 5u * GetVertexFormat(RefIndexOf(format.v64))->m_ByteSize);
  EXPECT_EQ(bytes[0], bytes[1]);
}

// The fast handlers finish a write of plain numbers to a buffer reference
// inline and hand every other kind to the general readers: the buffer as a
// number and values as int32, int64 or bool give the bytes the checking
// handlers write.
TEST_F(VertexBufferBuiltins, FastWritesOfEveryNumberKindGiveTheCheckingBytes) {
  const RValue format = Format({"position", "colour", "texcoord"});
  // The three makers capture nothing, which lets them turn into the plain function pointer of the
  // case table; the unary plus there forces that conversion, so they sit beside Number in one
  // column.
  auto asInt32 = [](double n) {
    RValue value;
    RValue_SetInt32(&value, static_cast<int32_t>(n));
    return value;
  };
  auto asInt64 = [](double n) {
    RValue value;
    RValue_SetInt64(&value, static_cast<int64_t>(n));
    return value;
  };
  auto asBool = [](double n) {
    RValue value;
    RValue_SetBool(&value, n != 0);
    return value;
  };
  const struct {
    const char* label;
    bool slotAsNumber;
    RValue (*value)(double);
  } cases[] = {
      {"reals", false, Number},          {"slot as a number", true, Number},
      {"int32 values", false, +asInt32}, {"int64 values", false, +asInt64},
      {"bool values", true, +asBool},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<uint8_t> bytes[2];
    for (int fast = 0; fast < 2; ++fast) {
      Setup_VertexBufferFunctions(fast == 0);
      const RValue buffer = NewBuffer(0);
      // As a number the slot is the bare index, without the reference kind. Opening and closing
      // still use the reference, so the writes alone see the other form.
      const RValue slot = c.slotAsNumber ? Number(RefIndexOf(buffer.v64)) : buffer;
      Call("vertex_begin", {buffer, format});
      for (int v = 0; v < 3; ++v) {
        // In the bool case the numbers collapse to flags: x runs 0, 1, 1 over the three vertices
        // and -2 counts as true. The other cases keep the values.
        Call("vertex_position", {slot, c.value(v), c.value(-2)});
        Call("vertex_colour", {slot, c.value(0x12345 + v), c.value(1)});
        Call("vertex_texcoord", {slot, c.value(1), c.value(v)});
      }
      Call("vertex_end", {buffer});
      EXPECT_EQ(Call("vertex_get_number", {buffer}).val, 3);
      bytes[fast] = Data(buffer);
    }
    // Three vertices of 20 bytes each, which shows that no write was dropped by both handler sets
    // alike.
    EXPECT_EQ(bytes[0].size(), 60u);
    EXPECT_EQ(bytes[0], bytes[1]);
  }
  Setup_VertexBufferFunctions(true);
}

// The fast handlers convert a plain real colour, argb word or byte with a
// shorter test than the general reader's; every kind of real (NaN, the
// infinities, zeros of both signs, negatives past int32, reals at and past
// 2^32 and 2^63) must still give the checking handlers' bytes, and so must
// the alpha clamp.
TEST_F(VertexBufferBuiltins, FastColoursAndBytesOfEveryRealGiveTheCheckingBytes) {
  // Negating it below flips the sign bit, giving a second NaN with another bit pattern.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The values sit on both sides of the limits where a shortcut could part from the general
  // reader. -2147483648.5 still cuts to the lowest int32 while -2147483649 is outside it.
  // 4294967296 + 0x345 has low bits that differ from a clamped result. As an alpha, 0.0039 * 255 =
  // 0.99 cuts to 0, and 1.0039 lies just above the clamp.
  const double reals[] = {0,
                          -0.0,
                          0.999,
                          0.5,
                          1,
                          255.9,
                          256,
                          0x12345.8p0,
                          16777215,
                          16777216.5,
                          4294967295.0,
                          4294967296.0,
                          4294967296.0 + 0x345,
                          0x1p53 + 2,
                          9223372036854774784.0,  // the last real below 2^63
                          0x1p63,
                          0x1p64 + 0x1p40,
                          1e300,
                          inf,
                          nan,
                          -nan,
                          -inf,
                          -1e300,
                          -0x1p63,
                          -2147483649.0,
                          -2147483648.5,
                          -2147483648.0,
                          -16777217,
                          -255.5,
                          -1,
                          -0.5,
                          -1e-300,
                          1e-300,
                          0.0039,
                          1.0039,
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::max()};
  const RValue format = Format({"position", "colour"});
  // A format of four bytes alone, so that the byte conversions are compared apart from positions
  // and colours.
  Call("vertex_format_begin");
  Call("vertex_format_add_custom", {Number(6), Number(9)});  // ubyte4
  const RValue byteFormat = Call("vertex_format_end");
  for (const double real : reals) {
    SCOPED_TRACE(real);
    std::vector<uint8_t> bytes[2], byteBytes[2];
    for (int fast = 0; fast < 2; ++fast) {
      Setup_VertexBufferFunctions(fast == 0);
      const RValue buffer = NewBuffer(0);
      Call("vertex_begin", {buffer, format});
      // Three vertices carry the value through each place it can take: x with colour and alpha
      // together, then y with alpha beside an ordinary colour, and last as an argb word. Testing
      // alpha beside a fixed colour keeps a fault in it from hiding behind the colour conversion.
      Call("vertex_position", {buffer, Number(real), Number(1)});
      Call("vertex_colour", {buffer, Number(real), Number(real)});
      Call("vertex_position", {buffer, Number(2), Number(real)});
      Call("vertex_colour", {buffer, Number(0x123456), Number(real)});
      Call("vertex_position", {buffer, Number(3), Number(4)});
      Call("vertex_argb", {buffer, Number(real)});
      Call("vertex_end", {buffer});
      bytes[fast] = Data(buffer);
      const RValue byteBuffer = NewBuffer(0);
      Call("vertex_begin", {byteBuffer, byteFormat});
      // The value and its negation go into one vertex, so both signs pass through the byte
      // conversion, with an ordinary 1 between them.
      Call("vertex_ubyte4", {byteBuffer, Number(real), Number(1), Number(real), Number(-real)});
      Call("vertex_end", {byteBuffer});
      byteBytes[fast] = Data(byteBuffer);
    }
    // Three vertices of 12 bytes: 8 of position and 4 of colour.
    ASSERT_EQ(bytes[0].size(), 36u);
    // Compared as bytes, not floats: a NaN would be unequal to itself as a float, and 0 and -0
    // would count as equal although their bits differ.
    EXPECT_EQ(bytes[0], bytes[1]);
    ASSERT_EQ(byteBytes[0].size(), 4u);
    EXPECT_EQ(byteBytes[0], byteBytes[1]);
  }
  Setup_VertexBufferFunctions(true);
}

// The fast handlers skip the state tests for the buffer vertex_begin last
// opened, so whatever stops that buffer being writable must make them
// refuse it: nothing is written after it is ended, closed by an update or
// deleted (and a new buffer in its slot is not open). Only a closed buffer
// can be frozen.
TEST_F(VertexBufferBuiltins, FastWritesStopWhenTheOpenedBufferStopsBeingWritable) {
  const RValue format = Format({"position"});
  // One finished vertex in a closed buffer, the source for the update from a vertex buffer.
  const RValue other = NewBuffer(0);
  Call("vertex_begin", {other, format});
  Call("vertex_position", {other, Number(5), Number(6)});
  Call("vertex_end", {other});
  // Each case is one way for an open buffer to stop being writable. The functions receive the
  // buffer as an argument because the loop makes a new one for every case.
  const struct {
    const char* label;
    std::function<void(const RValue& buffer)> stop;
  } cases[] = {
      {"ended", [&](const RValue& buffer) { Call("vertex_end", {buffer}); }},
      {"updated from bytes",
       [&](const RValue& buffer) {
         // The eight bytes are the little-endian floats 1 and 2, one whole position.
         Call("vertex_update_buffer_from_buffer",
              {buffer, Number(0), ByteBuffer({0, 0, 128, 63, 0, 0, 0, 64})});
       }},
      {"updated from a vertex buffer",
       [&](const RValue& buffer) {
         Call("vertex_update_buffer_from_vertex", {buffer, Number(0), other});
       }},
      {"deleted and made again",
       [&](const RValue& buffer) {
         Call("vertex_delete_buffer", {buffer});
         // The new buffer has to land in the freed slot with an identical reference. A handler
         // that recognised the opened buffer by its reference alone would then write into one that
         // vertex_begin was not called for.
         ASSERT_EQ(NewBuffer(0).v64, buffer.v64);
       }},
  };
  Setup_VertexBufferFunctions(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const RValue buffer = NewBuffer(0);
    // The first pass opens the buffer and writes a vertex; the second ends it, opens it again and
    // writes once more. The buffer is left open, the state in which the fast handlers skip their
    // tests.
    for (int pass = 0; pass < 2; ++pass) {  // ended once, so the updates know its format
      if (pass == 1) Call("vertex_end", {buffer});
      Call("vertex_begin", {buffer, format});
      Call("vertex_position", {buffer, Number(1), Number(2)});
    }
    // One position of two floats. It is 8 and not 16 because reopening starts again at the front,
    // and it proves that fast writes did land before the stop.
    ASSERT_EQ(Record(buffer).m_WriteOffset, 8u);
    c.stop(buffer);
    // Taken after the stop, since an update changes the content itself; what counts is that
    // nothing changes from here on.
    const std::vector<uint8_t> before = Data(buffer);
    const int vertices = Record(buffer).m_NumVerts;
    // The reference takes the inline path and the bare index goes through the general readers, so
    // both have to notice that the buffer is no longer open.
    for (const RValue& slot : {buffer, Number(RefIndexOf(buffer.v64))}) {
      Call("vertex_position", {slot, Number(3), Number(4)});
      Call("vertex_float2", {slot, Number(3), Number(4)});
    }
    EXPECT_EQ(Data(buffer), before);
    EXPECT_EQ(Record(buffer).m_NumVerts, vertices);
    // Frees the slot before the next case makes its own buffer.
    Call("vertex_delete_buffer", {buffer});
  }
  Setup_VertexBufferFunctions(true);
}

// Compiled code calls the fast writers through their quicker form, which
// reads the argument addresses as they are and declines anything but the
// common write. Each case runs twice through the compiled-call entry, with
// and without the quicker forms: the same bytes, the same result afterwards
// (even when the result is one of the arguments, or held a string), the
// same error naming the built-in, and the current function as it was.
TEST_F(VertexBufferBuiltins, CompiledCallsWriteAsTheCopyingCallDoes) {
  const RValue format = Format({"position", "colour"});
  // Says what the result holds when the call starts: the number 99, a string, or the first value
  // itself, with the argument address pointing at the result.
  enum Result { kNumber, kString, kFirstValue };
  auto boolean = [](bool flag) {
    RValue value;
    RValue_SetBool(&value, flag);
    return value;
  };
  const struct {
    const char* label;
    const char* name;
    // A function and not a list, because each run releases its values at the end, strings
    // included, and the second run needs new ones.
    std::function<std::vector<RValue>()> values;  // after the buffer, made for each run
    Result result;
    bool ended;
  } cases[] = {
      {"plain reals", "vertex_position",
       [] {
         return std::vector{Number(1.5), Number(-2)};
       },
       kNumber, false},
      {"a colour", "vertex_colour",
       [] {
         return std::vector{Number(0x123456), Number(0.5)};
       },
       kNumber, false},
      {"the result is the first value", "vertex_position",
       [] {
         return std::vector{Number(7), Number(8)};
       },
       kFirstValue, false},
      {"the result holds a string", "vertex_position",
       [] {
         return std::vector{Number(3), Number(4)};
       },
       kString, false},
      {"a value not a real", "vertex_position",
       [] {
         return std::vector{Text("x"), Number(4)};
       },
       kNumber, false},
      {"a value as a bool", "vertex_position",
       [&] {
         return std::vector{Number(3), boolean(true)};
       },
       kNumber, false},
      {"a value missing", "vertex_position", [] { return std::vector{Number(3)}; }, kNumber, false},
      {"an ended buffer", "vertex_position",
       [] {
         return std::vector{Number(3), Number(4)};
       },
       kNumber, true},
  };
  // Noted before any call, to be compared after each one, including those that end in an error.
  RFunction* const outside = g_pFunction;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<uint8_t> bytes[2];
    RValue results[2];
    std::string errors[2];
    for (int quick = 0; quick < 2; ++quick) {
      // Repeated in each run because it also installs the quicker forms, one of which the first
      // run removes.
      Setup_VertexBufferFunctions(false);
      const int index = Function_FindBuiltin(c.name);
      // Without a quicker form the compiled-call entry has to take the ordinary copying call,
      // which gives the reference for the second run.
      if (quick == 0) the_functions[index].f_quick = nullptr;
      // Makes sure the second run does have a quicker form; otherwise two copying calls would be
      // compared and agree trivially.
      ASSERT_EQ(the_functions[index].f_quick != nullptr, quick == 1);
      const RValue buffer = NewBuffer(0);
      Call("vertex_begin", {buffer, format});
      // A whole vertex, position and colour, is written before the end because vertex_end refuses
      // a half-written one. The tested write then meets a closed buffer that has content to
      // damage.
      if (c.ended) {
        Call("vertex_position", {buffer, Number(1), Number(2)});
        Call("vertex_colour", {buffer, Number(3), Number(1)});
        Call("vertex_end", {buffer});
      }
      std::vector<RValue> values = c.values();
      RValue slot = buffer;
      RValue result;
      // A recognisable start value, so a form that leaves the result alone differs from one that
      // sets it.
      RValue_SetReal(&result, 99);
      if (c.result == kString) result = Text("held");
      // The addresses point into the values vector, which must not grow or be replaced until the
      // call is over.
      std::vector<RValue*> addresses = {&slot};
      for (RValue& value : values) addresses.push_back(&value);
      // The first value is read through the result's own address. A form that set the result
      // before reading its arguments would store something other than 7 as x.
      if (c.result == kFirstValue) {
        result = values[0];
        addresses[1] = &result;
      }
      // The argument count comes from the address list, so the case with a missing value passes
      // two instead of three and has to fail alike in both runs.
      errors[quick] = ErrorOf([&] {
        QJKZL_CallLegacyFunction(nullptr, nullptr, result, static_cast<int>(addresses.size()), index,
                                 addresses.data());
      });
      EXPECT_EQ(g_pFunction, outside);
      bytes[quick] = Data(buffer);
      results[quick] = result;
      FREE_RValue(&result);
      for (RValue& value : values) FREE_RValue(&value);
    }
    EXPECT_EQ(bytes[0], bytes[1]);
    // Kind, flags and the raw 64 bits are compared, so a result with the right value but another
    // kind or leftover flags is caught.
    EXPECT_EQ(results[0].kind, results[1].kind);
    EXPECT_EQ(results[0].flags, results[1].flags);
    EXPECT_EQ(results[0].v64, results[1].v64);
    EXPECT_EQ(errors[0], errors[1]);
  }
  Setup_VertexBufferFunctions(true);
}

// Colour is written while position is still missing: one warning, and the write is carried out all
// the same. The position that follows has nothing missing before it and adds no line.
TEST_F(VertexBufferBuiltins, OutOfOrderWritesWarnOncePerMissingElement) {
  const RValue format = Format({"position", "colour"});
  const RValue buffer = NewBuffer();
  Call("vertex_begin", {buffer, format});
  Call("vertex_colour", {buffer, Number(0xFF), Number(1)});
  ASSERT_EQ(console.lines.size(), 1u);
  EXPECT_EQ(console.lines[0],
            "warning - vertex_colour - vertex buffer is being filled out of order, should be filled in same "
            "order as format declaration\n");
  Call("vertex_position", {buffer, Number(1), Number(2)});
  EXPECT_EQ(console.lines.size(), 1u);
  // The vertex counts once both elements are there, whatever their order.
  EXPECT_EQ(Call("vertex_get_number", {buffer}).val, 1);
  float position[2];
  // Position was written second but lies at the front of the vertex: the place comes from the
  // format, not from the order of the calls.
  std::memcpy(position, Data(buffer).data(), 8);
  EXPECT_EQ(position[1], 2.0f);
}

// Each write warns once for every earlier element of the vertex still
// missing, and not at all once they are written.
TEST_F(VertexBufferBuiltins, OutOfOrderWarningsCountTheEarlierElementsStillMissing) {
  const RValue format = Format({"position", "colour", "texcoord"});
  const RValue buffer = NewBuffer();
  Call("vertex_begin", {buffer, format});
  struct Case {
    const char* name;
    std::vector<RValue> values;
    size_t newLines;
  };
  // The cases share one buffer and build on each other, so their order matters. The first three
  // fill one vertex backwards and warn 2, 1 and 0 times; the last three fill the next vertex in
  // order without a warning.
  const Case cases[] = {
      {"vertex_texcoord", {Number(0), Number(1)}, 2},   // position and colour missing
      {"vertex_colour", {Number(0xFF), Number(1)}, 1},  // position missing
      {"vertex_position", {Number(1), Number(2)}, 0},
      {"vertex_position", {Number(3), Number(4)}, 0},  // the next vertex, in order
      {"vertex_colour", {Number(0xFF), Number(1)}, 0},
      {"vertex_texcoord", {Number(0), Number(1)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lines pile up across the cases, so each case is judged by what it adds.
    const size_t before = console.lines.size();
    std::vector<RValue> arguments{buffer};
    arguments.insert(arguments.end(), c.values.begin(), c.values.end());
    Call(c.name, arguments);
    ASSERT_EQ(console.lines.size(), before + c.newLines);
    for (size_t i = before; i < console.lines.size(); ++i)
      EXPECT_NE(console.lines[i].find(std::string("warning - ") + c.name + " - "), std::string::npos);
  }
  // Six writes of three elements each way make two whole vertices, the backward one included.
  EXPECT_EQ(Call("vertex_get_number", {buffer}).val, 2);
}

// One buffer is led through its states, and each refusal has to leave it as it was, because the
// next step builds on it: after two refused writes the position is still the first element of the
// vertex.
TEST_F(VertexBufferBuiltins, CheckingWritesRefuseWhatTheFormatOrStateDoesNotAllow) {
  const RValue format = Format({"position", "colour"});
  const RValue buffer = NewBuffer();
  EXPECT_EQ(Error("vertex_position", {buffer, Number(1), Number(2)}),
            "VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
  EXPECT_EQ(Error("vertex_position", {Ref(REFTYPE_VERTEX_BUFFER, 40), Number(1), Number(2)}),
            "VERTEX BUILDER: Illegal vertex buffer specified.");
  Call("vertex_begin", {buffer, format});
  EXPECT_EQ(Error("vertex_texcoord", {buffer, Number(1), Number(2)}),
            "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
  EXPECT_EQ(Error("vertex_position", {buffer, Number(1), Number(2), Number(3)}),
            "VERTEX BUILDER: Illegal argument count");
  Call("vertex_position", {buffer, Number(1), Number(2)});
  // Colour is still missing, so a second position cannot count as the start of the next vertex.
  EXPECT_EQ(Error("vertex_position", {buffer, Number(1), Number(2)}),
            "VERTEX BUILDER: element already written, must write the whole vertex first\n\n");
  EXPECT_EQ(Error("vertex_end", {buffer}), "Must finish writing vertex before end.");
  // The refused end leaves the buffer open, which is what lets the colour below complete the
  // vertex and the second end succeed.
  EXPECT_TRUE(Record(buffer).IsOpen());
  Call("vertex_colour", {buffer, Number(0), Number(1)});
  Call("vertex_end", {buffer});
  EXPECT_FALSE(Record(buffer).IsOpen());
  // The format stays recorded after the end.
  EXPECT_EQ(Record(buffer).m_Format, RefIndexOf(format.v64));
  // The format deleted while a buffer is open for it.
  Call("vertex_begin", {buffer, format});
  // The open buffer does not keep the format alive: the next write finds it gone and refuses, and
  // so does a new vertex_begin.
  Call("vertex_format_delete", {format});
  EXPECT_EQ(Error("vertex_position", {buffer, Number(1), Number(2)}),
            "VERTEX BUILDER: vertex format invalid\n\n");
  EXPECT_EQ(Error("vertex_begin", {buffer, format}), "Illegal vertex format specified");
}

// Each call passes the checks met so far and fails the next: argument count, buffer, finished
// state, primitive type, offset. Swapping two checks would change which message a call with
// several mistakes gets.
TEST_F(VertexBufferBuiltins, SubmitChecksInOrder) {
  const RValue format = Format({"position"});
  const RValue buffer = NewBuffer();
  EXPECT_EQ(Error("vertex_submit", {buffer, Number(4)}), "vertex_submit: Illegal argument count");
  EXPECT_EQ(Error("vertex_submit", {Number(30), Number(4), Number(-1)}),
            "vertex_submit: Illegal vertex buffer specified.");
  // A buffer that was never begun counts as unfinished too.
  EXPECT_EQ(Error("vertex_submit", {buffer, Number(4), Number(-1)}),
            "vertex_submit: Must finish with vertex_end() before submitting.");
  Call("vertex_begin", {buffer, format});
  Call("vertex_position", {buffer, Number(1), Number(2)});
  Call("vertex_end", {buffer});
  // 0 and 7 are both refused, and both submitting built-ins have to agree on that.
  for (const double type : {0.0, 7.0}) {
    EXPECT_EQ(Error("vertex_submit", {buffer, Number(type), Number(-1)}),
              "vertex_submit: Primitive type error.");
    EXPECT_EQ(Error("vertex_submit_ext", {buffer, Number(type), Number(-1), Number(0), Number(1)}),
              "vertex_submit_ext: Primitive type error.");
  }
  EXPECT_EQ(Error("vertex_submit_ext", {buffer, Number(4), Number(-1), Number(-1), Number(1)}),
            "vertex_submit_ext: offset cannot be a negative number!");
  EXPECT_EQ(Error("vertex_submit_ext", {buffer, Number(4), Number(-1)}),
            "vertex_submit_ext: Illegal argument count");
  // An empty text means no error: the finished buffer with one vertex goes through.
  EXPECT_EQ(Error("vertex_submit", {buffer, Number(1), Number(-1)}), "");
  // The fast variant keeps only the offset check; a missing buffer still
  // reaches no memory.
  Setup_VertexBufferFunctions(false);
  EXPECT_EQ(Error("vertex_submit_ext", {buffer, Number(4), Number(-1), Number(-1), Number(1)}),
            "vertex_submit_ext: offset cannot be a negative number!");
  // Type 9 would be refused by the checking handler; here it passes without an error.
  EXPECT_EQ(Error("vertex_submit", {buffer, Number(9), Number(-1)}), "");
  EXPECT_EQ(Error("vertex_freeze", {Number(31)}), "");
  Setup_VertexBufferFunctions(true);
}

// Leads one buffer from refused freezes through a failed one to its deletion. The failed freeze
// returns -1 and raises no error, so a caller learns of it from the result alone.
TEST_F(VertexBufferBuiltins, FreezeAndDeleteCheckTheirBuffer) {
  const RValue format = Format({"position"});
  const RValue buffer = NewBuffer();
  EXPECT_EQ(Error("vertex_freeze", {buffer, buffer}), "vertex_freeze: Illegal argument count");
  EXPECT_EQ(Error("vertex_freeze", {Number(12)}), "vertex_freeze: Illegal vertex buffer specified.");
  Call("vertex_begin", {buffer, format});
  EXPECT_EQ(Error("vertex_freeze", {buffer}), "vertex_freeze: must end the vertex builder first");
  // Ending without a single vertex is accepted.
  Call("vertex_end", {buffer});
  // Without buffer objects freezing fails and the buffer stays as it was. An
  // earlier suite in this process may have left a real context current, so
  // the test takes buffer objects away itself.
  {
    // The braces confine the changed setting to this one call.
    Setting<bool> noBufferObjects(g_SupportVBOs, false);
    EXPECT_EQ(Call("vertex_freeze", {buffer}).val, -1);
  }
  EXPECT_FALSE(Record(buffer).m_Frozen);
  EXPECT_EQ(Error("vertex_delete_buffer", {}), "vertex_delete_buffer: Illegal argument count");
  // The same -1 that meant failure for freezing is the ordinary result of a delete that worked, as
  // the lookup below shows.
  EXPECT_EQ(Call("vertex_delete_buffer", {buffer}).val, -1);
  EXPECT_EQ(GetBufferVertex(RefIndexOf(buffer.v64)), nullptr);
  // Deleting twice is an error, not a silent repeat.
  EXPECT_EQ(Error("vertex_delete_buffer", {buffer}), "vertex_delete_buffer: Invalid vertex buffer specified");
}

// Frozen as freezing leaves it (the GPU copy itself is the vertex suite's).
TEST_F(VertexBufferBuiltins, AFrozenBufferIsMeasuredButNotReopened) {
  const RValue format = Format({"position"});
  const RValue buffer = NewBuffer();
  Call("vertex_begin", {buffer, format});
  Call("vertex_position", {buffer, Number(1), Number(2)});
  Call("vertex_end", {buffer});
  // Set directly on the record, so the test does not depend on the back end being able to freeze.
  GetBufferVertex(RefIndexOf(buffer.v64))->m_Frozen = true;
  EXPECT_EQ(Call("vertex_get_number", {buffer}).val, 1);
  // The size is still the 256 bytes of the allocation, not the 8 bytes written.
  EXPECT_EQ(Call("vertex_get_buffer_size", {buffer}).val, 256);
  // Opening, ending, freezing again and writing all report an illegal buffer, though it exists and
  // can be measured. vertex_begin's text has no full stop and the others do.
  EXPECT_EQ(Error("vertex_begin", {buffer, format}), "Illegal vertex buffer specified");
  EXPECT_EQ(Error("vertex_end", {buffer}), "Illegal vertex buffer specified.");
  EXPECT_EQ(Error("vertex_freeze", {buffer}), "vertex_freeze: Illegal vertex buffer specified.");
  EXPECT_EQ(Error("vertex_position", {buffer, Number(1), Number(2)}),
            "VERTEX BUILDER: Illegal vertex buffer specified.");
  // Submitting is not refused for the buffer: the call gets past the buffer and vertex_end checks
  // and stops at the primitive type, where 6 is turned down.
  EXPECT_EQ(Error("vertex_submit", {buffer, Number(6), Number(-1)}), "vertex_submit: Primitive type error.");
}

}  // namespace
