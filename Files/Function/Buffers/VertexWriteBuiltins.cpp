#include "Files/Function/Buffers/VertexWriteBuiltins.h"

#include <cstring>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Vertex/BufferVertex.h"
#include "Files/Vertex/VertexFormat.h"
#include "Files/Vertex/VertexWrite.h"

namespace {

using NoCheck = bool (*)(int);
constexpr int kMostValues = 4;

// One value's bytes as they go into the buffer.
struct Value {
  unsigned char bytes[kMostValues * 4];
  uint32_t size;
};

template <int Count>
Value Floats(RValue* arguments) {
  float values[Count];
  for (int i = 0; i < Count; ++i) values[i] = QJGetFloat(arguments, 1 + i);
  Value value;
  std::memcpy(value.bytes, values, sizeof(values));
  value.size = sizeof(values);
  return value;
}

Value Word(uint32_t word) {
  Value value;
  std::memcpy(value.bytes, &word, sizeof(word));
  value.size = sizeof(word);
  return value;
}

// QJGetUint32, with a shorter road for the usual number in the fast
// writers: a real in [+0, 2^63) truncates exactly through int64, and its bit
// pattern says so in one unsigned compare (negatives carry the sign bit;
// NaN, infinity and larger reals have a higher pattern). Everything else
// reads through QJGetUint32. The checking writers read through QJGetUint32
// alone, so comparing the two variants' bytes tests the shorter road.
template <bool Fast>
inline uint32_t Unsigned(RValue* arguments, int index) {
  const RValue& value = arguments[index];
  if (Fast && __builtin_expect(value.kind == VALUE_REAL, 1)) {
    constexpr uint64_t kTwoTo63 = 0x43E0000000000000u;
    if (__builtin_expect(static_cast<uint64_t>(value.v64) < kTwoTo63, 1))
      return static_cast<uint32_t>(static_cast<int64_t>(value.val));
  }
  return QJGetUint32(arguments, index);
}

template <bool Fast>
Value Colour(RValue* arguments) {
  return Word(Vertex_ColourWord(Unsigned<Fast>(arguments, 1), QJGetFloat(arguments, 2)));
}

template <bool Fast>
Value Argb(RValue* arguments) {
  return Word(Vertex_ArgbWord(Unsigned<Fast>(arguments, 1)));
}

template <bool Fast>
Value UByte4(RValue* arguments) {
  Value value;
  for (int i = 0; i < 4; ++i) value.bytes[i] = static_cast<unsigned char>(Unsigned<Fast>(arguments, 1 + i));
  value.size = 4;
  return value;
}

struct WriterSpec {
  const char* name;  // also the one the order warning gives
  int argumentCount;
  int usage;  // kAnyUsage: sought by type alone
  int type;
  Value (*read)(RValue* arguments);      // the checking writer's
  Value (*readFast)(RValue* arguments);  // the same values, for the fast writer
};

constexpr WriterSpec kPosition{"vertex_position", 3,         kVertexUsagePosition,
                               kVertexFloat2,     Floats<2>, Floats<2>};
constexpr WriterSpec kPosition3d{"vertex_position_3d", 4,         kVertexUsagePosition,
                                 kVertexFloat3,        Floats<3>, Floats<3>};
constexpr WriterSpec kColour{"vertex_colour", 3,           kVertexUsageColour, kVertexColour,
                             Colour<false>,   Colour<true>};
constexpr WriterSpec kArgb{"vertex_argb", 2, kVertexUsageColour, kVertexColour, Argb<false>, Argb<true>};
constexpr WriterSpec kTexCoord{"vertex_texcoord", 3,         kVertexUsageTexCoord,
                               kVertexFloat2,     Floats<2>, Floats<2>};
constexpr WriterSpec kNormal{"vertex_normal", 4, kVertexUsageNormal, kVertexFloat3, Floats<3>, Floats<3>};
constexpr WriterSpec kFloat1{"vertex_float1", 2, kAnyUsage, kVertexFloat1, Floats<1>, Floats<1>};
constexpr WriterSpec kFloat2{"vertex_float2", 3, kAnyUsage, kVertexFloat2, Floats<2>, Floats<2>};
constexpr WriterSpec kFloat3{"vertex_float3", 4, kAnyUsage, kVertexFloat3, Floats<3>, Floats<3>};
constexpr WriterSpec kFloat4{"vertex_float4", 5, kAnyUsage, kVertexFloat4, Floats<4>, Floats<4>};
constexpr WriterSpec kUByte4{"vertex_ubyte4", 5, kAnyUsage, kVertexUByte4, UByte4<false>, UByte4<true>};

// The slot argument 0 names, unchecked (the writers check the slot). Inline
// in every writer: a call per write cost a tenth of the fast writers' time.
inline int SlotArgument(RValue* arguments) {
  int index;
  if (__builtin_expect(QJRefFast(arguments[0], REFTYPE_VERTEX_BUFFER, &index), 1)) return index;
  return QJGetRefGeneral(arguments, 0, REFTYPE_VERTEX_BUFFER, static_cast<NoCheck>(nullptr), true, false);
}

// The common entry of the checking writers: result real 0, then the argument
// count, the buffer (live, unfrozen, open) checked with the "VERTEX BUILDER:"
// messages, and room made for a vertex being started. Null after raising;
// else `format` holds the builder format (null when it is gone), so the write
// that follows need not look it up again.
inline Buffer_Vertex* Init_Vertex_Write(RValue& result, int argumentCount, RValue* arguments, int expected,
                                        const VertexFormat*& format) {
  SetRealResult(result, 0);
  if (argumentCount != expected) {
    QJError("VERTEX BUILDER: Illegal argument count");
    return nullptr;
  }
  Buffer_Vertex* buffer = GetBufferVertexToWrite(SlotArgument(arguments));
  if (buffer == nullptr || buffer->m_Frozen) {
    QJError("VERTEX BUILDER: Illegal vertex buffer specified.");
    return nullptr;
  }
  if (!buffer->IsOpen()) {
    QJError("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
    return nullptr;
  }
  format = GetVertexFormat(buffer->m_BuilderFormatID);
  if (buffer->m_WrittenBits == 0 && format != nullptr)
    buffer->Reserve(static_cast<uint32_t>(format->m_ByteSize));
  return buffer;
}

// The writers are flattened: scripts call them once per element, and in a
// unity build the compiler stops inlining the small readers and lookups they
// are made of.
//
// Values are read before the element is claimed, so a value of the wrong
// kind leaves the vertex as it was.
template <const WriterSpec& Spec>
__attribute__((flatten)) void F_Write_debug(RValue& result, CInstance*, CInstance*, int argumentCount,
                                            RValue* arguments) {
  const VertexFormat* format = nullptr;
  Buffer_Vertex* buffer = Init_Vertex_Write(result, argumentCount, arguments, Spec.argumentCount, format);
  if (buffer == nullptr) return;
  const Value value = Spec.read(arguments);
  Vertex_CheckedWrite(*buffer, format, Spec.usage, Spec.type, Spec.name, value.bytes);
}

// Every fast write F_Write_release does not finish inline: missing
// arguments, values to convert or refuse, a buffer to grow or that takes
// nothing.
template <const WriterSpec& Spec>
__attribute__((noinline, flatten)) void WriteReleaseGeneral(int argumentCount, RValue* given) {
  PaddedArguments<Spec.argumentCount> arguments(argumentCount, given);
  const int index = SlotArgument(arguments);
  const Value value = Spec.readFast(arguments);
  Vertex_FastAppend(index, value.bytes, value.size);
}

// The last opened buffer (open and not frozen) when argument 0 names its
// slot, as a vertex-buffer reference or a number; else null. The reference,
// what scripts hold, is compared whole with the one naming that slot.
inline Buffer_Vertex* OpenedBufferOf(const RValue& slot) {
  const VertexBufferLastOpened& opened = g_VertexBufferLastOpened;
  if (__builtin_expect(slot.kind == VALUE_REF, 1)) {
    return slot.v64 == MakeRefPayload(REFTYPE_VERTEX_BUFFER, opened.index) ? opened.buffer : nullptr;
  }
  int index;
  return QJRefFast(slot, REFTYPE_VERTEX_BUFFER, &index) && index == opened.index ? opened.buffer : nullptr;
}

// Room for `size` bytes as Vertex_FastAppendInRoom asks for it (the larger
// of the size and the vertex stride), tested through their sum: a yes here
// is a yes there, and the few writes near the block's end that this refuses
// take the exact test in the general writer.
inline bool RoomFor(const Buffer_Vertex& buffer, uint32_t size) {
  return uint64_t(buffer.m_WriteOffset) + buffer.m_BuilderStride + size <= buffer.m_Size;
}

// Whether the values after the slot are all plain numbers.
template <int Count>
inline bool PlainNumbers(const RValue* arguments) {
  bool plain = true;
  for (int i = 1; i < Count; ++i) plain &= arguments[i].kind == VALUE_REAL;
  return plain;
}

// The common write (every argument given, plain numbers, a slot with room)
// makes no call, so the writer needs no stack frame; reading plain numbers
// raises nothing and changes nothing, so anything else starts over in the
// general writer.
template <const WriterSpec& Spec>
__attribute__((flatten)) void F_Write_release(RValue&, CInstance*, CInstance*, int argumentCount,
                                              RValue* arguments) {
  if (__builtin_expect(argumentCount >= Spec.argumentCount && PlainNumbers<Spec.argumentCount>(arguments),
                       1)) {
    Buffer_Vertex* buffer = OpenedBufferOf(arguments[0]);
    if (__builtin_expect(buffer != nullptr, 1)) {
      const Value value = Spec.readFast(arguments);
      if (__builtin_expect(RoomFor(*buffer, value.size), 1)) {
        Vertex_FastStore(*buffer, value.bytes, value.size);
        return;
      }
    }
  }
  WriteReleaseGeneral<Spec>(argumentCount, arguments);
}

template <const WriterSpec& Spec>
constexpr VertexWriter Writer(const char* name) {
  return {name, Spec.argumentCount, F_Write_debug<Spec>, F_Write_release<Spec>};
}

const VertexWriter kWriters[] = {
    Writer<kPosition>("vertex_position"), Writer<kPosition3d>("vertex_position_3d"),
    Writer<kColour>("vertex_colour"),     Writer<kColour>("vertex_color"),
    Writer<kArgb>("vertex_argb"),         Writer<kTexCoord>("vertex_texcoord"),
    Writer<kNormal>("vertex_normal"),     Writer<kFloat1>("vertex_float1"),
    Writer<kFloat2>("vertex_float2"),     Writer<kFloat3>("vertex_float3"),
    Writer<kFloat4>("vertex_float4"),     Writer<kUByte4>("vertex_ubyte4"),
};

}  // namespace

std::span<const VertexWriter> VertexWriters() { return kWriters; }
