// Writing vertices. The checking path places each value at the offset of the
// matching element of the builder format, so elements may come in any order
// within a vertex; the fast path appends values at the write offset and
// counts elements. Written in the format's order both give the same bytes.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "Files/Vertex/BufferVertex.h"
#include "Files/Vertex/VertexFormat.h"

// Usage argument of Vertex_CheckedWrite for the writers that seek a type alone.
constexpr int kAnyUsage = -1;

namespace vertex_write_detail {
// The rare ends of Vertex_CheckedWrite, out of line: a gone format or no free
// matching element (raises, false), the order warnings, and a block too
// small for the element (false when it cannot grow).
bool RefuseWrite(const VertexFormat* format, bool anyMatch);
void WarnOutOfOrder(const Buffer_Vertex& buffer, uint32_t bit, const char* name);
bool GrowFor(Buffer_Vertex& buffer, uint64_t end);
// Vertex_FastAppend past Vertex_FastAppendInRoom: grows the block first.
bool FastAppendGrowing(int index, const void* bytes, uint32_t size);
}  // namespace vertex_write_detail

// The checking path: finds the next unwritten element of `usage` (or any
// usage) and `type` in the current vertex of `format` (the buffer's builder
// format, which the caller has looked up; null when it is gone), stores the
// type's bytes there and completes the vertex when every element is written.
// An element written before earlier ones prints the out-of-order warning
// naming `name`, one line per earlier element missing. Raises and answers
// false when the format is gone or holds no free matching element. Inline,
// so a writer's constant type and usage fold into the search and the copy.
inline bool Vertex_CheckedWrite(Buffer_Vertex& buffer, const VertexFormat* format, int usage, int type,
                                const char* name, const void* bytes) {
  if (format == nullptr) return vertex_write_detail::RefuseWrite(nullptr, false);
  const uint32_t written = static_cast<uint32_t>(buffer.m_WrittenBits);
  const VertexElement* found = nullptr;
  bool anyMatch = false;
  for (const VertexElement& element : format->m_Elements) {
    if (element.type != type || (usage != kAnyUsage && element.usage != usage)) continue;
    anyMatch = true;
    if ((written & element.bit) != 0) continue;
    found = &element;
    break;
  }
  if (found == nullptr) return vertex_write_detail::RefuseWrite(format, anyMatch);
  const uint32_t size = static_cast<uint32_t>(VertexFormat::GetTypeSize(type));
  const uint64_t end = uint64_t(buffer.m_WriteOffset) + uint64_t(found->offset) + size;
  // The block grew for this vertex when it was started; this only guards it.
  if (end > buffer.m_Size && !vertex_write_detail::GrowFor(buffer, end)) return false;
  // Earlier elements missing (a bit past the 32nd is 0 and has none).
  if (found->bit > 1 && (~written & (found->bit - 1)) != 0)
    vertex_write_detail::WarnOutOfOrder(buffer, found->bit, name);
  const uint32_t now = written | found->bit;
  unsigned char* at = buffer.m_pData + buffer.m_WriteOffset + found->offset;
  if (now == format->m_ElementMask) {
    buffer.m_WrittenBits = 0;
    buffer.m_WriteOffset += static_cast<uint32_t>(format->m_ByteSize);
    ++buffer.m_NumVerts;
  } else {
    buffer.m_WrittenBits = static_cast<int>(now);
  }
  std::memcpy(at, bytes, size);
  return true;
}

// Stores `size` bytes at the write offset of a buffer with room and counts
// an element.
inline void Vertex_FastStore(Buffer_Vertex& buffer, const void* bytes, uint32_t size) {
  // The fields are taken and written before the bytes are stored: the byte
  // store may alias them, and the counts written whole each call keep the
  // next call's loads fed from the store buffer rather than stalling.
  unsigned char* at = buffer.m_pData + buffer.m_WriteOffset;
  const uint32_t counted = buffer.m_ElementCounter + 1;
  buffer.m_WriteOffset += size;
  if (counted == buffer.m_NumElements) {
    buffer.m_ElementCounter = 0;
    ++buffer.m_NumVerts;
  } else {
    buffer.m_ElementCounter = counted;
  }
  std::memcpy(at, bytes, size);
}

// Vertex_FastAppend when the block need not grow: false, with nothing
// changed, when it would or when the slot takes nothing. It makes no call,
// so a writer built on it needs no stack frame on its common path.
inline bool Vertex_FastAppendInRoom(int index, const void* bytes, uint32_t size) {
  Buffer_Vertex* buffer = GetBufferVertexToWrite(index);
  if (buffer == nullptr || buffer->m_Frozen || !buffer->IsOpen()) return false;
  const uint32_t room = buffer->m_BuilderStride > size ? buffer->m_BuilderStride : size;
  if (uint64_t(buffer->m_WriteOffset) + room > buffer->m_Size) return false;
  Vertex_FastStore(*buffer, bytes, size);
  return true;
}

// Appends `size` bytes and counts an element; false when the slot takes none.
// Inline, so a constant size copies without a library call; a block that
// must grow, or a slot that takes nothing, goes out of line.
inline bool Vertex_FastAppend(int index, const void* bytes, uint32_t size) {
  if (__builtin_expect(Vertex_FastAppendInRoom(index, bytes, size), 1)) return true;
  return vertex_write_detail::FastAppendGrowing(index, bytes, size);
}

// The colour word of a script colour (red in the low byte) and an alpha of
// 0-1: alpha * 255 truncated and clamped to 0-255 in the high byte.
// Inline: every colour write through the registry computes one.
inline uint32_t Vertex_ColourWord(uint32_t colour, float alpha) {
  const float scaled = alpha * 255.0f;
  // Clamped as floats first, so a NaN or huge alpha never reaches the cast.
#if defined(__SSE__)
  // Without branches: MAXSS answers its second operand when the first is
  // NaN (or both are zeros), so NaN and -0 give 0 as the compare below does.
  // (Broadcast, not _mm_set_ss: zeroing the upper lanes went through a
  // general register and back.)
  const __m128 clamped = _mm_min_ss(_mm_max_ss(_mm_set1_ps(scaled), _mm_setzero_ps()), _mm_set_ss(255.0f));
  const auto a = static_cast<uint32_t>(_mm_cvttss_si32(clamped));
#else
  const uint32_t a = !(scaled > 0.0f) ? 0u : scaled > 255.0f ? 255u : static_cast<uint32_t>(scaled);
#endif
  return (a << 24) | (colour & 0xFFFFFFu);
}
// 0xAARRGGBB to the colour word 0xAABBGGRR.
inline uint32_t Vertex_ArgbWord(uint32_t argb) {
  return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

// The compiled game's entries: the fast path with native values.
void QJKZL_vertex_position(int index, float x, float y);
void QJKZL_vertex_position_3d(int index, float x, float y, float z);
void QJKZL_vertex_colour(int index, uint32_t colour, float alpha);
void QJKZL_vertex_argb(int index, uint32_t argb);
void QJKZL_vertex_texcoord(int index, float u, float v);
void QJKZL_vertex_normal(int index, float x, float y, float z);
void QJKZL_vertex_float1(int index, float f1);
void QJKZL_vertex_float2(int index, float f1, float f2);
void QJKZL_vertex_float3(int index, float f1, float f2, float f3);
void QJKZL_vertex_float4(int index, float f1, float f2, float f3, float f4);
void QJKZL_vertex_ubyte4(int index, int b1, int b2, int b3, int b4);

// vertex_begin and vertex_end, also the compiled game's entries. Begin
// refuses a missing or frozen buffer ("Illegal vertex buffer specified") and
// an unregistered format ("Illegal vertex format specified"), then restarts
// the contents at vertex 0 (the block stays). End refuses a missing or
// frozen buffer and a partly written vertex ("Must finish writing vertex
// before end."), then records the data format. Both raise and change nothing
// on refusal.
void QJKZL_vertex_begin(int index, int format);
void QJKZL_vertex_end(int index);
