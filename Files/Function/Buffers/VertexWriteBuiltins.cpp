#include "Files/Function/Buffers/VertexWriteBuiltins.h"

#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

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

Value Colour(RValue* arguments) {
  return Word(Vertex_ColourWord(QJGetUint32(arguments, 1), QJGetFloat(arguments, 2)));
}

Value Argb(RValue* arguments) { return Word(Vertex_ArgbWord(QJGetUint32(arguments, 1))); }

Value UByte4(RValue* arguments) {
  Value value;
  for (int i = 0; i < 4; ++i) value.bytes[i] = static_cast<unsigned char>(QJGetUint32(arguments, 1 + i));
  value.size = 4;
  return value;
}

// The readers of the fast writers' common case, where every value argument
// is a plain real: they take the reals (reals[0] is argument 1) and give the
// bytes the readers above give for them.

// QJGetUint32 of a real, on a shorter road for the usual number. The
// processor's truncation to int64 answers INT64_MIN for NaN and for reals
// outside int64; any answer from -2^31 up is exact, and its low 32 bits are
// what QJGetUint32 gives (through int32 for negatives, int64 for the rest).
// Any other real goes through QJGetUint32. The checking writers read through
// QJGetUint32 alone, so comparing the two variants' bytes tests this road.
inline uint32_t UnsignedOf(double real) {
#if defined(__x86_64__)
  const int64_t truncated = _mm_cvttsd_si64(_mm_set_sd(real));
  if (__builtin_expect(truncated >= INT32_MIN, 1)) return static_cast<uint32_t>(truncated);
#endif
  RValue value;
  RValue_SetReal(&value, real);
  return QJGetUint32(&value, 0);
}

template <int Count>
Value FloatsOf(const double* reals) {
  float values[Count];
  for (int i = 0; i < Count; ++i) values[i] = static_cast<float>(reals[i]);
  Value value;
  std::memcpy(value.bytes, values, sizeof(values));
  value.size = sizeof(values);
  return value;
}

Value ColourOf(const double* reals) {
  return Word(Vertex_ColourWord(UnsignedOf(reals[0]), static_cast<float>(reals[1])));
}

Value ArgbOf(const double* reals) { return Word(Vertex_ArgbWord(UnsignedOf(reals[0]))); }

Value UByte4Of(const double* reals) {
  Value value;
  for (int i = 0; i < 4; ++i) value.bytes[i] = static_cast<unsigned char>(UnsignedOf(reals[i]));
  value.size = 4;
  return value;
}

struct WriterSpec {
  const char* name;  // also the one the order warning gives
  int argumentCount;
  int usage;  // kAnyUsage: sought by type alone
  int type;
  Value (*read)(RValue* arguments);
  Value (*readReals)(const double* reals);  // the same when every value is a plain real
};

constexpr WriterSpec kPosition{"vertex_position", 3,         kVertexUsagePosition,
                               kVertexFloat2,     Floats<2>, FloatsOf<2>};
constexpr WriterSpec kPosition3d{"vertex_position_3d", 4,         kVertexUsagePosition,
                                 kVertexFloat3,        Floats<3>, FloatsOf<3>};
constexpr WriterSpec kColour{"vertex_colour", 3, kVertexUsageColour, kVertexColour, Colour, ColourOf};
constexpr WriterSpec kArgb{"vertex_argb", 2, kVertexUsageColour, kVertexColour, Argb, ArgbOf};
constexpr WriterSpec kTexCoord{"vertex_texcoord", 3,         kVertexUsageTexCoord,
                               kVertexFloat2,     Floats<2>, FloatsOf<2>};
constexpr WriterSpec kNormal{"vertex_normal", 4, kVertexUsageNormal, kVertexFloat3, Floats<3>, FloatsOf<3>};
constexpr WriterSpec kFloat1{"vertex_float1", 2, kAnyUsage, kVertexFloat1, Floats<1>, FloatsOf<1>};
constexpr WriterSpec kFloat2{"vertex_float2", 3, kAnyUsage, kVertexFloat2, Floats<2>, FloatsOf<2>};
constexpr WriterSpec kFloat3{"vertex_float3", 4, kAnyUsage, kVertexFloat3, Floats<3>, FloatsOf<3>};
constexpr WriterSpec kFloat4{"vertex_float4", 5, kAnyUsage, kVertexFloat4, Floats<4>, FloatsOf<4>};
constexpr WriterSpec kUByte4{"vertex_ubyte4", 5, kAnyUsage, kVertexUByte4, UByte4, UByte4Of};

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
  const Value value = Spec.read(arguments);
  Vertex_FastAppend(index, value.bytes, value.size);
}

// The last opened buffer (open and not frozen) when argument 0 names its
// slot, as a vertex-buffer reference or a number; else null. The reference,
// what scripts hold, is compared whole with the one naming that slot.
inline Buffer_Vertex* OpenedBufferOf(const RValue& slot) {
  const VertexBufferLastOpened& opened = g_VertexBufferLastOpened;
  if (__builtin_expect(slot.kind == VALUE_REF, 1)) {
    return slot.v64 == opened.reference ? opened.buffer : nullptr;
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

// The common write (every argument given, the values plain reals, the
// last opened buffer named, room in its block), reading argument i as
// `at(i)`; false for anything else, having changed nothing. Everything is
// read before `ready` runs, once the write is sure to be made and before
// anything is stored. It raises nothing and makes no call, so a writer
// built on it needs no stack frame.
template <const WriterSpec& Spec, class At, class Ready>
inline bool WriteCommon(int argumentCount, At at, Ready ready) {
  constexpr int kValues = Spec.argumentCount - 1;
  if (__builtin_expect(argumentCount < Spec.argumentCount, 0)) return false;
  bool plain = true;
  for (int i = 1; i <= kValues; ++i) plain &= at(i).kind == VALUE_REAL;
  if (__builtin_expect(!plain, 0)) return false;
  Buffer_Vertex* buffer = OpenedBufferOf(at(0));
  if (__builtin_expect(buffer == nullptr, 0)) return false;
  double reals[kValues];
  for (int i = 0; i < kValues; ++i) reals[i] = at(1 + i).val;
  const Value value = Spec.readReals(reals);
  if (__builtin_expect(!RoomFor(*buffer, value.size), 0)) return false;
  ready();
  Vertex_FastStore(*buffer, value.bytes, value.size);
  return true;
}

// Anything but the common write starts over in the general writer.
template <const WriterSpec& Spec>
__attribute__((flatten)) void F_Write_release(RValue&, CInstance*, CInstance*, int argumentCount,
                                              RValue* arguments) {
  if (__builtin_expect(
          WriteCommon<Spec>(
              argumentCount, [arguments](int i) -> const RValue& { return arguments[i]; }, [] {}),
          1)) {
    return;
  }
  WriteReleaseGeneral<Spec>(argumentCount, arguments);
}

// The quicker form for compiled code: the common write straight from the
// argument addresses, when the result holds nothing to release (so making
// it undefined has no other effect). Else the call goes the usual way.
template <const WriterSpec& Spec>
__attribute__((flatten)) bool Q_Write_release(RValue& result, CInstance*, CInstance*, int argumentCount,
                                              RValue** arguments) {
  if (__builtin_expect(KindIsReference(result.kind), 0)) return false;
  return WriteCommon<Spec>(
      argumentCount, [arguments](int i) -> const RValue& { return *arguments[i]; },
      [&result] { RValue_SetUndefined(&result); });
}

template <const WriterSpec& Spec>
constexpr VertexWriter Writer(const char* name) {
  return {name, Spec.argumentCount, F_Write_debug<Spec>, F_Write_release<Spec>, Q_Write_release<Spec>};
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
