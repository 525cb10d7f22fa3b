#include "Files/Vertex/VertexWrite.h"

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/ScriptError.h"
#include "Files/Vertex/BufferVertex.h"
#include "Files/Vertex/VertexFormat.h"

namespace {

constexpr const char* kMissingType = "VERTEX BUILDER: Vertex format does not contain selected type.\n\n";

bool Matches(const VertexElement& element, int usage, int type) {
  return element.type == type && (usage == kAnyUsage || element.usage == usage);
}

// Every earlier element still missing from the vertex gets its warning line.
void WarnOutOfOrder(const Buffer_Vertex& buffer, uint32_t bit, const char* name) {
  for (uint32_t lower = 1; lower != 0 && lower < bit; lower <<= 1) {
    if ((static_cast<uint32_t>(buffer.m_WrittenBits) & lower) != 0) continue;
    rel_csol->Output(
        "warning - %s - vertex buffer is being filled out of order, should be filled in same order as format "
        "declaration\n",
        name);
  }
}

}  // namespace

bool Vertex_CheckedWrite(Buffer_Vertex& buffer, const VertexFormat* format, int usage, int type,
                         const char* name, const void* bytes) {
  if (format == nullptr) {
    QJError("VERTEX BUILDER: vertex format invalid\n\n");
    return false;
  }
  const VertexElement* found = nullptr;
  bool anyMatch = false;
  for (const VertexElement& element : format->m_Elements) {
    if (!Matches(element, usage, type)) continue;
    anyMatch = true;
    if ((static_cast<uint32_t>(buffer.m_WrittenBits) & element.bit) != 0) continue;
    found = &element;
    break;
  }
  if (found == nullptr) {
    QJError("%s", anyMatch ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                           : kMissingType);
    return false;
  }
  const uint32_t size = static_cast<uint32_t>(VertexFormat::GetTypeSize(type));
  const uint64_t end = uint64_t(buffer.m_WriteOffset) + uint64_t(found->offset) + size;
  // The block grew for this vertex when it was started; this only guards it.
  if (end > buffer.m_Size && (end > UINT32_MAX || !buffer.Realloc(static_cast<uint32_t>(end)))) return false;
  if (found->bit != 1) WarnOutOfOrder(buffer, found->bit, name);
  buffer.m_WrittenBits = static_cast<int>(static_cast<uint32_t>(buffer.m_WrittenBits) | found->bit);
  std::memcpy(buffer.m_pData + buffer.m_WriteOffset + found->offset, bytes, size);
  if (static_cast<uint32_t>(buffer.m_WrittenBits) == format->m_ElementMask) {
    buffer.m_WrittenBits = 0;
    buffer.m_WriteOffset += static_cast<uint32_t>(format->m_ByteSize);
    ++buffer.m_NumVerts;
  }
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
  buffer->m_WriteOffset = 0;
  buffer->m_NumVerts = 0;
  buffer->m_ElementCounter = 0;
  buffer->m_NumElements = static_cast<uint32_t>(format->m_NumElements);
}

void QJKZL_vertex_end(int index) {
  Buffer_Vertex* buffer = GetBufferVertex(index);
  if (buffer == nullptr || buffer->m_Frozen) {
    QJError("Illegal vertex buffer specified.");
    return;
  }
  if (buffer->m_WrittenBits != 0) {
    QJError("Must finish writing vertex before end.");
    return;
  }
  buffer->m_Format = buffer->m_BuilderFormatID;
  buffer->m_BuilderFormatID = -1;
  buffer->m_BuilderStride = 0;
  buffer->m_WrittenBits = 0;
}
