// Vertex buffers made from byte buffers, and vertex data copied into vertex
// buffers from byte buffers and from other vertex buffers. The bytes are
// taken as they are (this host is little-endian, as vertex data is); every
// copy leaves its buffer closed with a data format.
#include <algorithm>
#include <climits>
#include <cstring>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Buffers/BufferArguments.h"
#include "Files/Function/Buffers/VertexBufferBuiltins.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Vertex/BufferVertex.h"
#include "Files/Vertex/VertexFormat.h"

namespace {

using NoCheck = bool (*)(int);
// Least size asked of AllocBufferVertex, so a tiny or empty source still starts from a 256-byte
// block; CreateFrom then asks Realloc for the exact byte count.
constexpr uint32_t kSmallestCopyBlock = 256;

// Reads a handle with no check function, so the index returned may name nothing. Callers must test
// the lookup that follows for null, as the handlers below do.
int RefArgument(RValue* arguments, int index, uint32_t refType) {
  return QJGetRef(arguments, index, refType, static_cast<NoCheck>(nullptr), true);
}

// Frees what the result held before overwriting it. The creations call this twice: with -1 at the
// start, so that any early return gives a reference to no buffer, and with the real index once the
// copy is complete.
void SetVertexBufferResult(RValue& result, int index) {
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_VERTEX_BUFFER, index);
}

// The buffer holds `bytes` bytes of data in `format`, closed for writing.
void CloseAfterCopy(Buffer_Vertex& buffer, const VertexFormat& format, uint32_t bytes, int vertices) {
  // The write offset keeps the full byte count even when the last vertex is incomplete, while
  // `vertices` counts whole ones: 50 bytes at 20 a vertex give offset 50 and 2 vertices.
  buffer.CloseWith(format);
  buffer.m_Format = format.m_ID;
  buffer.m_WriteOffset = bytes;
  buffer.m_NumVerts = vertices;
}

// After a copy ending at byte `end`: closed, and the data covers the copy.
void CloseAfterUpdate(Buffer_Vertex& buffer, const VertexFormat& format, uint32_t end) {
  // Only ever extends the data: an update inside existing data keeps the old end and count. With
  // 20-byte vertices and 5 already held, an update ending at byte 50 gives 50 / 20 = 2, so 5
  // stays. The division needs a positive vertex size, which both updates test before copying.
  // m_Format is not set here, as the updates have settled it by then.
  buffer.CloseWith(format);
  buffer.m_WriteOffset = std::max(buffer.m_WriteOffset, end);
  buffer.m_NumVerts = std::max(buffer.m_NumVerts, static_cast<int>(end / uint32_t(format.m_ByteSize)));
}

// The byte buffer and format arguments of both creations; null after raising
// with the built-in's `name`.
IBuffer* CreationSource(RValue* arguments, const char* name, const VertexFormat*& format) {
  // Argument 0 is looked up before argument 1, so when both are bad the buffer is the one
  // reported. Callers test only the returned pointer; a non-null return means `format` is set too.
  IBuffer* source = GetIBuffer(RefArgument(arguments, 0, REFTYPE_BUFFER));
  if (source == nullptr) {
    QJError("%s: specified buffer doesn't exists", name);
    return nullptr;
  }
  format = GetVertexFormat(RefArgument(arguments, 1, REFTYPE_VERTEX_FORMAT));
  if (format == nullptr) {
    QJError("%s: specified vertex format doesn't exist", name);
    return nullptr;
  }
  return source;
}

// A new buffer holding `bytes` bytes copied from the source at `offset`
// (wrapping round a wrap buffer); -1 after raising.
int CreateFrom(const IBuffer& source, int offset, int64_t bytes, const char* name) {
  // The range test comes before the narrowing casts, because the copy takes its sizes as int. A
  // count too large leaves index at -1 and ends in the error below rather than in a truncated
  // block.
  const int index = bytes >= 0 && bytes <= INT_MAX
                        ? AllocBufferVertex(std::max<uint32_t>(uint32_t(bytes), kSmallestCopyBlock))
                        : -1;
  Buffer_Vertex* buffer = GetBufferVertex(index);
  // A slot whose block cannot be sized is given back before raising, so a failed creation does not
  // keep one.
  if (buffer == nullptr || !buffer->Realloc(uint32_t(bytes))) {
    FreeBufferVertex(index);
    QJError("%s: could not create vertex buffer", name);
    return -1;
  }
  // Zero bytes is not an error: the copy is skipped and the new, empty buffer is still returned.
  if (bytes > 0 && source.Data() != nullptr && source.Size() > 0) {
    IBuffer::CopyMemoryToMemory(buffer->m_pData, int(bytes), source.Data(), source.Size(), offset, int(bytes),
                                0, false, source.Type() == eBuffer_Format_Wrap);
  }
  return index;
}

// Whole vertices only, the remainder being dropped. A format without elements has size 0 and
// counts as 0 vertices instead of dividing by zero.
int VertexCountOf(int64_t bytes, const VertexFormat& format) {
  return format.m_ByteSize > 0 ? static_cast<int>(bytes / format.m_ByteSize) : 0;
}

// Whether byte `offset` of the data starts a 4-byte component of an element.
bool OnComponent(const VertexFormat& format, int64_t offset) {
  // Reduces the offset to a place within one vertex, so the format's size must not be 0. Take
  // 20-byte vertices with a 12-byte element at 0 and an 8-byte one at 12: offset 32 gives 12, the
  // start of the second element, and passes; offset 34 gives 14, which is past the first element
  // and 2 bytes into the second, and fails.
  const int64_t within = offset % format.m_ByteSize;
  for (const VertexElement& element : format.m_Elements) {
    const int64_t from = within - element.offset;
    if (from >= 0 && from < VertexFormat::GetTypeSize(element.type) && from % 4 == 0) return true;
  }
  return within == 0;
}

// The destination's block reaches `end` bytes; false when it cannot.
bool Reach(Buffer_Vertex& buffer, int64_t end) {
  // Tested before the cast below, which would otherwise wrap a large end to a small size. An
  // update from vertices can get here: vertex 200,000,000 at 24 bytes starts at byte
  // 4,800,000,000, above the 32-bit limit.
  if (end > UINT32_MAX) return false;
  return end <= buffer.m_Size || buffer.Realloc(static_cast<uint32_t>(end));
}

// Byte buffers hold vertices little-endian; a big-endian host draws its own
// order.
void SwapToHostOrder(Buffer_Vertex& vertices, const VertexFormat& format) {
  if (IBuffer::IsBigEndian()) format.EndianSwapBuffer(vertices.m_pData, vertices.m_NumVerts, 0, -1, false);
}

}  // namespace

// Copies the used bytes of a byte buffer from its start. The result stays a reference to -1 until
// the data, count and byte order are all in place.
void F_Vertex_Create_Buffer_From_Buffer(RValue& result, CInstance*, CInstance*, int argumentCount,
                                        RValue* arguments) {
  SetVertexBufferResult(result, -1);
  if (argumentCount != 2) {
    QJError("vertex_create_buffer_from_buffer: Illegal argument count");
    return;
  }
  const VertexFormat* format = nullptr;
  const IBuffer* source = CreationSource(arguments, "vertex_create_buffer_from_buffer", format);
  if (source == nullptr) return;
  // The used size, not the allocated one, so spare room at the end of the source does not become
  // vertices.
  const int used = source->UsedSize();
  const int index = CreateFrom(*source, 0, used, "vertex_create_buffer_from_buffer");
  if (index < 0) return;
  Buffer_Vertex& vertices = *GetBufferVertex(index);
  CloseAfterCopy(vertices, *format, uint32_t(used), VertexCountOf(used, *format));
  // Must follow CloseAfterCopy, since the swap takes its number of vertices from m_NumVerts.
  SwapToHostOrder(vertices, *format);
  SetVertexBufferResult(result, index);
}

// As the plain creation, but from a byte offset and for a given number of vertices; a negative
// count means as many as the source holds.
void F_Vertex_Create_Buffer_From_Buffer_Ext(RValue& result, CInstance*, CInstance*, int argumentCount,
                                            RValue* arguments) {
  SetVertexBufferResult(result, -1);
  if (argumentCount != 4) {
    QJError("vertex_create_buffer_from_buffer_ext: Illegal argument count");
    return;
  }
  const VertexFormat* format = nullptr;
  const IBuffer* source = CreationSource(arguments, "vertex_create_buffer_from_buffer_ext", format);
  if (source == nullptr) return;
  const int offset = QJGetInt32(arguments, 2);
  int64_t count = QJGetInt32(arguments, 3);
  int64_t bytes = 0;
  // This case matches the plain creation and keeps an incomplete last vertex: 50 used bytes at 20
  // a vertex copy 50 bytes and count 2. The other branch copies whole vertices only, so a negative
  // count from offset 20 takes (50 - 20) / 20 = 1 vertex, 20 bytes.
  if (offset == 0 && count < 0) {
    bytes = source->UsedSize();
    count = VertexCountOf(bytes, *format);
  } else {
    // A negative count from another offset takes the whole vertices up to
    // the used end, rather than a negative size.
    if (count < 0) count = VertexCountOf(std::max<int64_t>(int64_t(source->UsedSize()) - offset, 0), *format);
    // Multiplied in 64 bits so that a huge count stays visible to CreateFrom: 100,000,000 vertices
    // of 24 bytes make 2,400,000,000, which is above INT_MAX and is refused there.
    bytes = count * format->m_ByteSize;
  }
  const int index = CreateFrom(*source, offset, bytes, "vertex_create_buffer_from_buffer_ext");
  if (index < 0) return;
  Buffer_Vertex& vertices = *GetBufferVertex(index);
  CloseAfterCopy(vertices, *format, uint32_t(bytes), int(count));
  SwapToHostOrder(vertices, *format);
  SetVertexBufferResult(result, index);
}

// Overwrites or extends a vertex buffer at a byte offset. All arguments are checked before the
// destination is touched, so a raised error leaves it unchanged.
void F_Vertex_Update_Buffer_From_Buffer(RValue& result, CInstance*, CInstance*, int argumentCount,
                                        RValue* arguments) {
  SetUndefinedResult(result);
  if (argumentCount < 3 || argumentCount > 5) {
    QJError("vertex_update_buffer_from_buffer: Illegal argument count");
    return;
  }
  Buffer_Vertex* buffer = GetBufferVertex(RefArgument(arguments, 0, REFTYPE_VERTEX_BUFFER));
  if (buffer == nullptr) {
    QJError("vertex_update_buffer_from_buffer: Vertex Buffer index is out of range");
    return;
  }
  const int destination = QJGetInt32(arguments, 1);
  if (destination < 0) {
    QJError("vertex_update_buffer_from_buffer: destination offset must be a positive number");
    return;
  }
  const IBuffer* source = GetIBuffer(RefArgument(arguments, 2, REFTYPE_BUFFER));
  if (source == nullptr) {
    QJError("vertex_update_buffer_from_buffer: specified buffer doesn't exists");
    return;
  }
  const int sourceOffset = argumentCount >= 4 ? QJGetInt32(arguments, 3) : 0;
  if (sourceOffset < 0) {
    QJError("vertex_update_buffer_from_buffer: source offset must be a positive number");
    return;
  }
  if (buffer->m_Frozen) {
    QJError("vertex_update_buffer_from_buffer: cannot update a frozen vertex buffer");
    return;
  }
  const VertexFormat* format = GetVertexFormat(buffer->m_Format);
  if (format == nullptr) {
    QJError("vertex_update_buffer_from_buffer: unknown vertex buffer format");
    return;
  }
  // Both a missing and a negative size stand for everything from the source offset to the used
  // end.
  const int given = argumentCount >= 5 ? QJGetInt32(arguments, 4) : -1;
  const int64_t used = source->UsedSize();
  // A source offset past the used bytes, or a format without elements,
  // copies nothing.
  const int64_t length = std::min<int64_t>(given >= 0 ? given : used, used - sourceOffset);
  // Returns quietly, without closing the buffer. It also has to precede OnComponent, which divides
  // by the vertex size.
  if (length <= 0 || format->m_ByteSize <= 0) return;
  if (!OnComponent(*format, destination)) {
    QJError("vertex_update_buffer_from_buffer: destination offset must be aligned to a vertex element");
    return;
  }
  const int64_t end = int64_t(destination) + length;
  // The end is checked as well as the start, so that no 4-byte component is left half replaced.
  // The byte just after a whole vertex passes, because it is offset 0 of the next.
  if (!OnComponent(*format, end)) {
    QJError("vertex_update_buffer_from_buffer: destination size must be aligned to a vertex element");
    return;
  }
  if (!Reach(*buffer, end)) return;
  // m_pData is read after Reach, which may have grown the block.
  std::memcpy(buffer->m_pData + destination, source->Data() + sourceOffset, size_t(length));
  CloseAfterUpdate(*buffer, *format, uint32_t(end));
}

// Copies whole vertices between two vertex buffers of equal format. Positions and counts are in
// vertices here, not bytes, so no component alignment check is needed.
void F_Vertex_Update_Buffer_From_Vertex(RValue& result, CInstance*, CInstance*, int argumentCount,
                                        RValue* arguments) {
  SetUndefinedResult(result);
  if (argumentCount < 3 || argumentCount > 5) {
    QJError("vertex_update_buffer_from_vertex: Illegal argument count");
    return;
  }
  const int destinationIndex = RefArgument(arguments, 0, REFTYPE_VERTEX_BUFFER);
  Buffer_Vertex* destination = GetBufferVertex(destinationIndex);
  if (destination == nullptr) {
    QJError("vertex_update_buffer_from_vertex: destination vertex buffer index is out of range");
    return;
  }
  const int destinationVertex = QJGetInt32(arguments, 1);
  if (destinationVertex < 0) {
    QJError("vertex_update_buffer_from_buffer: destination vertex must be a positive number");
    return;
  }
  const int sourceIndex = RefArgument(arguments, 2, REFTYPE_VERTEX_BUFFER);
  const Buffer_Vertex* source = GetBufferVertex(sourceIndex);
  if (source == nullptr) {
    QJError("vertex_update_buffer_from_vertex: source vertex buffer index is out of range");
    return;
  }
  // Compared by buffer rather than by argument. Refusing it also keeps the memcpy below from
  // working on overlapping ranges.
  if (source == destination) {
    QJError("vertex_update_buffer_from_vertex: source and destination cannot be the same vertex buffer");
    return;
  }
  if (destination->m_Frozen) {
    QJError("vertex_update_buffer_from_vertex: destination vertex buffer cannot be frozen");
    return;
  }
  if (source->m_Frozen) {
    QJError("vertex_update_buffer_from_vertex: source vertex buffer cannot be frozen");
    return;
  }
  const VertexFormat* format = GetVertexFormat(source->m_Format);
  if (format == nullptr) {
    QJError("vertex_update_buffer_from_vertex: unknown source vertex buffer format");
    return;
  }
  // A destination without a known format takes the source's ID. One with its own keeps it,
  // provided the two formats are equal in content; the IDs themselves may differ.
  const VertexFormat* destinationFormat = GetVertexFormat(destination->m_Format);
  if (destinationFormat == nullptr) {
    destination->m_Format = format->m_ID;
  } else if (!destinationFormat->Equals(*format)) {
    QJError(
        "vertex_update_buffer_from_vertex: source and destination vertex buffers must use the same vertex "
        "format");
    return;
  }
  const int sourceVertex = argumentCount >= 4 ? QJGetInt32(arguments, 3) : 0;
  if (sourceVertex < 0) {
    QJError("vertex_update_buffer_from_buffer: source vertex must be a positive number");
    return;
  }
  const int given = argumentCount >= 5 ? QJGetInt32(arguments, 4) : -1;
  const int64_t stride = format->m_ByteSize;
  const int64_t count = given >= 0 ? given : source->m_NumVerts;
  // Never past the source's block; a start past its vertices copies nothing.
  const int64_t available = std::min<int64_t>(int64_t(source->m_NumVerts) * stride, source->m_Size);
  // Cuts the request to what lies after the start vertex. With 10 source vertices of 20 bytes,
  // start 8 and count 5, it is min(100, 200 - 160) = 40 bytes, or 2 vertices.
  const int64_t length = std::min(count * stride, available - int64_t(sourceVertex) * stride);
  if (length <= 0 || stride <= 0) return;
  const int64_t start = int64_t(destinationVertex) * stride;
  const int64_t end = start + length;
  if (!Reach(*destination, end)) return;
  std::memcpy(destination->m_pData + start, source->m_pData + int64_t(sourceVertex) * stride, size_t(length));
  CloseAfterUpdate(*destination, *format, uint32_t(end));
}
