// Buffer built-ins that move pixels to and from surfaces and copy vertices
// out of vertex buffers.
#include <algorithm>
#include <cstdint>
#include <string>

#include "Files/Function/Buffers/BufferArguments.h"
#include "Files/Function/Buffers/BufferBuiltins.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Surface/Surface.h"
#include "Files/Vertex/BufferVertex.h"
#include "Files/Vertex/VertexFormat.h"

namespace {

// The surface of argument `index`; one that does not exist raises.
bool SurfaceArgument(RValue* arguments, int index, BufferSurface& surface) {
  const int id = QJGetRef(arguments, index, REFTYPE_SURFACE, nullptr, true);
  // Raising here lets the callers simply return on false, before the buffer is touched.
  if (!GR_Surface_Exists(id)) {
    QJError("surface does not exist %d", id);
    return false;
  }
  // Filled by position: colour texture, depth texture, width, height. The order must follow the
  // members of BufferSurface.
  surface = {GR_Surface_Get_Texture(id), GR_Surface_Get_Texture_Depth(id), GR_Surface_Get_Width(id),
             GR_Surface_Get_Height(id)};
  return true;
}

// The vertex buffer of argument `index`, read as a vertex-buffer reference.
Buffer_Vertex* VertexArgument(RValue* arguments, int index) {
  // May answer null; UsableVertices turns that into the script error, with the calling built-in's
  // own wording.
  return GetBufferVertex(QJGetRef(arguments, index, REFTYPE_VERTEX_BUFFER, nullptr, true));
}

// A vertex buffer with its format, after the checks every vertex built-in
// makes; raises with `prefix` and answers false when one fails.
bool UsableVertices(Buffer_Vertex* vertices, const std::string& prefix, const char* missing,
                    const char* verb) {
  // Must come first, since the later checks dereference the pointer.
  if (vertices == nullptr) {
    QJError("%s%s", prefix.c_str(), missing);
    return false;
  }
  if (vertices->m_Frozen) {
    QJError("%sCan't %s from frozen vertex buffer.", prefix.c_str(), verb);
    return false;
  }
  // A missing format gives the same message as having no vertices. Once this passes, callers can
  // look up the format again and use it without a null check.
  if (vertices->m_NumVerts <= 0 || GetVertexFormat(vertices->m_Format) == nullptr) {
    QJError("%sCan't %s from empty vertex buffer.", prefix.c_str(), verb);
    return false;
  }
  return true;
}

// Checks a range of vertices and cuts `count` to the vertices that exist from
// `first` on; the format, or null after raising with `prefix`.
const VertexFormat* VertexRange(const Buffer_Vertex& vertices, const std::string& prefix, int first,
                                int& count) {
  // Tested before the cut below, so a count of zero or less raises and is not treated as an empty
  // copy.
  if (count < 1) {
    QJError("%sSpecified number of verts invalid.", prefix.c_str());
    return nullptr;
  }
  if (first < 0 || first >= vertices.m_NumVerts) {
    QJError("%sSpecified start vertex out of range.", prefix.c_str());
    return nullptr;
  }
  const VertexFormat* format = GetVertexFormat(vertices.m_Format);
  if (format == nullptr) {
    QJError("%svertex format is invalid.", prefix.c_str());
    return nullptr;
  }
  // With 10 vertices, a start of 8 and a count of 5, the count becomes min(5, 2) = 2. Since
  // `first` is below the vertex count here, at least one vertex remains. The caller sees the
  // reduced value through the reference.
  count = std::min(count, vertices.m_NumVerts - first);
  return format;
}

// Creates a buffer holding `count` vertices from `first` on.
void CreateFromVertices(RValue& result, const Buffer_Vertex& vertices, const VertexFormat& format, int type,
                        int alignment, int first, int count) {
  // Widened before multiplying, so the product is not computed in int.
  const int64_t length = static_cast<int64_t>(count) * format.m_ByteSize;
  const int handle = CreateBuffer(static_cast<int>(length), static_cast<eBuffer_Format>(type), alignment);
  IBuffer* buffer = GetIBuffer(handle);
  // The callers have already stored -1 as the result, so returning here leaves that in place.
  if (buffer == nullptr) {
    QJError("buffer_create_from_vertex_buffer: Error occurred created buffer");
    return;
  }
  SetBufferResult(result, handle);
  // The size of the whole source, not of the part copied. For 100 vertices of 24 bytes, a start of
  // 10 and a count of 5, the total is 2400, the source offset 240 and the length 120.
  const int64_t total = static_cast<int64_t>(vertices.m_NumVerts) * format.m_ByteSize;
  // The new buffer was requested with exactly `length` bytes and is filled from offset 0, so the
  // copy asks for neither growing nor wrapping.
  IBuffer::CopyMemoryToBuffer(buffer, vertices.m_pData, static_cast<int>(total),
                              static_cast<int>(static_cast<int64_t>(first) * format.m_ByteSize),
                              static_cast<int>(length), 0, false, false, false);
  // A big-endian host keeps vertex data in its own order; the bytes a
  // script reads are little-endian everywhere.
  if (IBuffer::IsBigEndian()) format.EndianSwapBuffer(buffer->Data(), count, 0, buffer->Size(), false);
}

}  // namespace

void F_BufferGetSurface(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<3> arguments(argumentCount, given);
  IBuffer* buffer = BufferArgument(arguments, 0);
  if (buffer == nullptr) return;
  BufferSurface surface;
  if (!SurfaceArgument(arguments, 1, surface)) return;
  // GetSurface takes no offset, so the seek sets where the pixels go. It comes after both checks,
  // so a bad surface leaves the buffer's position alone.
  buffer->Seek(eBuffer_Start, QJGetInt32(arguments, 2));
  buffer->GetSurface(surface);
}

void F_BufferGetSurfaceDepth(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<3> arguments(argumentCount, given);
  // Stored first, so a missing buffer or surface answers false; the outcome of the transfer
  // replaces it at the end.
  SetBoolResult(result, false);
  IBuffer* buffer = BufferArgument(arguments, 0);
  if (buffer == nullptr) return;
  BufferSurface surface;
  if (!SurfaceArgument(arguments, 1, surface)) return;
  buffer->Seek(eBuffer_Start, QJGetInt32(arguments, 2));
  SetBoolResult(result, buffer->GetSurfaceDepth(surface));
}

void F_BufferSetSurface(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<3> arguments(argumentCount, given);
  IBuffer* buffer = BufferArgument(arguments, 0);
  if (buffer == nullptr) return;
  BufferSurface surface;
  if (!SurfaceArgument(arguments, 1, surface)) return;
  // The offset is passed along directly, so unlike the get built-ins this one makes no seek of its
  // own.
  buffer->SetSurface(surface, QJGetInt32(arguments, 2));
}

void F_BufferSetSurfaceDepth(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<3> arguments(argumentCount, given);
  SetBoolResult(result, false);
  IBuffer* buffer = BufferArgument(arguments, 0);
  if (buffer == nullptr) return;
  BufferSurface surface;
  if (!SurfaceArgument(arguments, 1, surface)) return;
  // The answer is whatever the depth transfer reports, so a script can tell that it did not
  // happen.
  SetBoolResult(result, buffer->SetSurfaceDepth(surface, QJGetInt32(arguments, 2)));
}

void F_BufferCreateFromVertexBuffer(RValue& result, CInstance*, CInstance*, int argumentCount,
                                    RValue* given) {
  PaddedArguments<3> arguments(argumentCount, given);
  // The result is a buffer reference holding -1 until a buffer exists, so the failure paths below
  // need only return.
  SetBufferResult(result, -1);
  const std::string prefix = "buffer_create_from_vertex_buffer: ";
  Buffer_Vertex* vertices = VertexArgument(arguments, 0);
  if (!UsableVertices(vertices, prefix, "Specified vertex buffer doesn't exist.", "create buffer")) return;
  const int type = QJGetInt32(arguments, 1);
  const int alignment = QJGetInt32(arguments, 2);
  // Both ends are allowed: 1 and 1024 pass, 0 and 1025 raise. A value that is not a power of two,
  // such as 3, also passes this test.
  if (alignment < 1 || alignment > kMaxBufferAlignment) {
    QJError("buffer_create_from_vertex_buffer: Illegal alignment size");
    return;
  }
  // Cannot be null here: UsableVertices has already found this format.
  const VertexFormat* format = GetVertexFormat(vertices->m_Format);
  // The whole vertex buffer is a range from 0 with the full count, so no range check is needed.
  CreateFromVertices(result, *vertices, *format, type, alignment, 0, vertices->m_NumVerts);
}

void F_BufferCreateFromVertexBufferExt(RValue& result, CInstance*, CInstance*, int argumentCount,
                                       RValue* given) {
  PaddedArguments<5> arguments(argumentCount, given);
  SetBufferResult(result, -1);
  const std::string prefix = "buffer_create_from_vertex_buffer_ext: ";
  Buffer_Vertex* vertices = VertexArgument(arguments, 0);
  if (!UsableVertices(vertices, prefix, "Specified vertex buffer doesn't exist.", "create buffer")) return;
  const int type = QJGetInt32(arguments, 1);
  const int alignment = QJGetInt32(arguments, 2);
  const int first = QJGetInt32(arguments, 3);
  int count = QJGetInt32(arguments, 4);
  // Checked ahead of the vertex range, so a call with both wrong reports the alignment.
  if (alignment < 1 || alignment > kMaxBufferAlignment) {
    QJError("buffer_create_from_vertex_buffer_ext: Illegal alignment size");
    return;
  }
  // May lower `count`, so the buffer created next is sized for the vertices that exist and not for
  // the number asked for.
  const VertexFormat* format = VertexRange(*vertices, prefix, first, count);
  if (format == nullptr) return;
  CreateFromVertices(result, *vertices, *format, type, alignment, first, count);
}

void F_BufferCopyFromVertexBuffer(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<5> arguments(argumentCount, given);
  const std::string prefix = "buffer_copy_from_vertex_buffer: ";
  Buffer_Vertex* vertices = VertexArgument(arguments, 0);
  if (!UsableVertices(vertices, prefix, "Illegal Vertex Buffer Index", "copy")) return;
  const int first = QJGetInt32(arguments, 1);
  int count = QJGetInt32(arguments, 2);
  const VertexFormat* format = VertexRange(*vertices, prefix, first, count);
  if (format == nullptr) return;
  // Looked up after the vertex checks, so a bad source or range is reported before a bad
  // destination.
  IBuffer* destination =
      BufferArgument(arguments, 3, "buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index");
  if (destination == nullptr) return;
  const int vertexSize = format->m_ByteSize;
  // A destination of size 0 may grow whatever its type, so an empty fixed buffer can still receive
  // the vertices.
  const bool mayGrow = destination->Type() == eBuffer_Format_Grow || destination->Size() == 0;
  // With 20-byte vertices, a start of 2 and a count of 3, this copies 60 bytes from source offset
  // 40. The fifth script argument is the byte offset in the destination. The bytes are not swapped
  // here, unlike in CreateFromVertices.
  IBuffer::CopyMemoryToBuffer(destination, vertices->m_pData, vertices->m_NumVerts * vertexSize,
                              first * vertexSize, count * vertexSize, QJGetInt32(arguments, 4), mayGrow,
                              destination->Type() == eBuffer_Format_Wrap, false);
}
