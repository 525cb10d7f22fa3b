/*
 * Opens script vertex buffers, appends element values to them and closes them. vertex_begin
 * rewinds the buffer and records the format's id and stride, the writers append raw bytes, and
 * vertex_end turns the builder format into the format of the data. The writers pack their
 * arguments into a contiguous array or word and pass it to Vertex_FastAppend, which does not match
 * it against the element's declared type. The helpers in vertex_write_detail report refused
 * writes, warn about element order and make room.
 */
#include "Files/Vertex/VertexWrite.h"

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Vertex/BufferVertex.h"
#include "Files/Vertex/VertexFormat.h"

// Returns false in both cases, so a caller can report and refuse in one statement. anyMatch
// separates an element that was already written from a type the format lacks.
bool vertex_write_detail::RefuseWrite(const VertexFormat* format, bool anyMatch) {
  if (format == nullptr) {
    QJError("VERTEX BUILDER: vertex format invalid\n\n");
  } else {
    QJError("%s", anyMatch ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                           : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
  }
  return false;
}

// Every earlier element still missing from the vertex gets its warning line.
void vertex_write_detail::WarnOutOfOrder(const Buffer_Vertex& buffer, uint32_t bit, const char* name) {
  // For bit 8 with only bit 1 written, bits 2 and 4 are missing and two lines are printed. A bit
  // of 0, which elements after the first 32 carry, checks nothing.
  for (uint32_t lower = 1; lower != 0 && lower < bit; lower <<= 1) {
    if ((static_cast<uint32_t>(buffer.m_WrittenBits) & lower) != 0) continue;
    rel_csol->Output(
        "warning - %s - vertex buffer is being filled out of order, should be filled in same order as format "
        "declaration\n",
        name);
  }
}

bool vertex_write_detail::GrowFor(Buffer_Vertex& buffer, uint64_t end) {
  // Realloc sets the exact size, so end must lie beyond the present block, or the data would be
  // cut. The limit is tested before the cast, which would otherwise drop the high bits.
  return end <= UINT32_MAX && buffer.Realloc(static_cast<uint32_t>(end));
}

bool vertex_write_detail::FastAppendGrowing(int index, const void* bytes, uint32_t size) {
  Buffer_Vertex* buffer = GetBufferVertex(index);
  if (buffer == nullptr || buffer->m_Frozen || !buffer->IsOpen()) return false;
  // A value larger than the format's vertex (the fast path trusts the script
  // to match the format) still gets room.
  const uint32_t room = buffer->m_BuilderStride > size ? buffer->m_BuilderStride : size;
  // Asks for a whole vertex even when one element is written. With offset 96, stride 24 and a
  // block of 100 bytes, 120 is too much and Reserve grows the block to 174.
  if (uint64_t(buffer->m_WriteOffset) + room > buffer->m_Size && !buffer->Reserve(room)) return false;
  // The store must follow Reserve, which may move the block.
  Vertex_FastStore(*buffer, bytes, size);
  return true;
}

void QJKZL_vertex_position(int index, float x, float y) {
  const float values[2] = {x, y};
  Vertex_FastAppend(index, values, sizeof(values));
}

void QJKZL_vertex_position_3d(int index, float x, float y, float z) {
  const float values[3] = {x, y, z};
  Vertex_FastAppend(index, values, sizeof(values));
}

void QJKZL_vertex_colour(int index, uint32_t colour, float alpha) {
  const uint32_t word = Vertex_ColourWord(colour, alpha);
  Vertex_FastAppend(index, &word, sizeof(word));
}

void QJKZL_vertex_argb(int index, uint32_t argb) {
  const uint32_t word = Vertex_ArgbWord(argb);
  Vertex_FastAppend(index, &word, sizeof(word));
}

// Two floats take the same 8 bytes whatever their usage, so the position writer serves here too.
void QJKZL_vertex_texcoord(int index, float u, float v) { QJKZL_vertex_position(index, u, v); }

void QJKZL_vertex_normal(int index, float x, float y, float z) { QJKZL_vertex_position_3d(index, x, y, z); }

void QJKZL_vertex_float1(int index, float f1) { Vertex_FastAppend(index, &f1, sizeof(f1)); }

void QJKZL_vertex_float2(int index, float f1, float f2) { QJKZL_vertex_position(index, f1, f2); }

void QJKZL_vertex_float3(int index, float f1, float f2, float f3) {
  QJKZL_vertex_position_3d(index, f1, f2, f3);
}

void QJKZL_vertex_float4(int index, float f1, float f2, float f3, float f4) {
  const float values[4] = {f1, f2, f3, f4};
  Vertex_FastAppend(index, values, sizeof(values));
}

void QJKZL_vertex_ubyte4(int index, int b1, int b2, int b3, int b4) {
  // Each cast keeps the low 8 bits, so 300 is stored as 44 and -1 as 255. b1 goes to the lowest
  // address.
  const uint8_t values[4] = {static_cast<uint8_t>(b1), static_cast<uint8_t>(b2), static_cast<uint8_t>(b3),
                             static_cast<uint8_t>(b4)};
  Vertex_FastAppend(index, values, sizeof(values));
}

void QJKZL_vertex_begin(int index, int formatId) {
  Buffer_Vertex* buffer = GetBufferVertex(index);
  if (buffer == nullptr || buffer->m_Frozen) {
    QJError("Illegal vertex buffer specified");
    return;
  }
  const VertexFormat* format = GetVertexFormat(formatId);
  if (format == nullptr) {
    QJError("Illegal vertex format specified");
    return;
  }
  buffer->m_WrittenBits = 0;
  buffer->m_BuilderFormatID = format->m_ID;
  buffer->m_BuilderStride = static_cast<uint32_t>(format->m_ByteSize);
  // Writing restarts at the front and overwrites the old vertices, while the block keeps its
  // capacity for reuse.
  buffer->m_WriteOffset = 0;
  buffer->m_NumVerts = 0;
  buffer->m_ElementCounter = 0;
  buffer->m_NumElements = static_cast<uint32_t>(format->m_NumElements);
  // Set last, once the buffer is known to be unfrozen and is open, because writes through this
  // slot skip those tests.
  g_VertexBufferLastOpened = {index, buffer, MakeRefPayload(REFTYPE_VERTEX_BUFFER, index)};
}

void QJKZL_vertex_end(int index) {
  Buffer_Vertex* buffer = GetBufferVertex(index);
  if (buffer == nullptr || buffer->m_Frozen) {
    QJError("Illegal vertex buffer specified.");
    return;
  }
  // Bits left over mean that the checking path has begun a vertex and not completed it. The buffer
  // stays open, so the script can still write the rest.
  if (buffer->m_WrittenBits != 0) {
    QJError("Must finish writing vertex before end.");
    return;
  }
  VertexBuffers_ForgetOpened(buffer);
  // Has to be read before the next line resets the builder id. vertex_submit later finds the
  // stride through this format id.
  buffer->m_Format = buffer->m_BuilderFormatID;
  buffer->m_BuilderFormatID = -1;
  buffer->m_BuilderStride = 0;
  buffer->m_WrittenBits = 0;
}
