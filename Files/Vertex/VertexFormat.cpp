/*
 * Keeps the registry of script vertex formats, builds their element layouts and swaps the byte
 * order of vertex data. A format is filled through Add, then handed to AddVertexFormat, which
 * gives it an id and ownership to the map. Lookups by id go through a one-entry cache, g_lastVF,
 * which has to be cleared whenever the format it points to is destroyed. The back end reaches the
 * same registry through NativeLookup, once VertexFormats_Init has installed it.
 */
#include "Files/Vertex/VertexFormat.h"

#include <map>
#include <memory>
#include <utility>

#include "Files/Code/HandleValidation.h"
#include "Files/Graphics/GraphicsBackEnd.h"

namespace {

constexpr int kComponentBytes = 4;

// Ordered by id, so shutdown frees the native descriptions in a fixed order.
std::map<int, std::unique_ptr<VertexFormat>> g_vertexformats;
int g_currVertexFormatID = 0;  // serial of the next id; never reset in a run
VertexFormatBuilder g_builder;

GLVertexFormat* NativeLookup(int id) {
  // The result points into the registered format, so it is valid only until that format is
  // deleted.
  VertexFormat* format = GetVertexFormat(id);
  return format != nullptr ? &format->m_Native : nullptr;
}

}  // namespace

// Three floats give 12 / 4 = 3, a colour gives 1, and an unknown type gives 0.
int VertexFormat::GetNumElementsInType(int type) { return GetTypeSize(type) / kComponentBytes; }

int VertexFormat::GetElementSizeInType(int type) {
  return type >= kVertexFloat1 && type <= kVertexUByte4 ? kComponentBytes : 0;
}

void VertexFormat::Add(int type, int usage, uint32_t bit) {
  int offset = 0;
  // The new element starts where the present ones end. Adding three floats, a colour and two
  // floats gives offsets 0, 12 and 16 and a stride of 24.
  for (const VertexElement& element : m_Elements) offset += GetTypeSize(element.type);
  m_Elements.push_back({offset, type, usage, bit});
  m_NativeElements.push_back({offset, type, usage});
  ++m_NumElements;
  m_ElementMask |= bit;
  m_ByteSize = offset + GetTypeSize(type);
  // Masking the usage keeps the shift below 32, where it is defined.
  m_UsageMask |= 1u << (usage & 31);
  m_Native.elementCount = m_NumElements;
  // Set again on each call, because push_back may have moved the vector's storage.
  m_Native.elements = m_NativeElements.data();
  m_Native.byteSize = m_ByteSize;
}

bool VertexFormat::Equals(const VertexFormat& other) const {
  if (m_NumElements != other.m_NumElements) return false;
  for (int i = 0; i < m_NumElements; ++i) {
    const VertexElement& a = m_Elements[i];
    const VertexElement& b = other.m_Elements[i];
    if (a.offset != b.offset || a.type != b.type || a.usage != b.usage || a.bit != b.bit) return false;
  }
  return true;
}

namespace {

void SwapComponent(uint8_t* at) {
  std::swap(at[0], at[3]);
  std::swap(at[1], at[2]);
}

// The same at a position of a ring of `size` bytes.
void SwapComponentInRing(uint8_t* data, int64_t at, int64_t size) {
  // Each byte index wraps by itself, so a component may straddle the end: at 38 in a ring of 40 it
  // covers bytes 38, 39, 0 and 1.
  std::swap(data[at % size], data[(at + 3) % size]);
  std::swap(data[(at + 1) % size], data[(at + 2) % size]);
}

}  // namespace

void VertexFormat::EndianSwapBuffer(uint8_t* data, int count, int offset, int size, bool wrap) const {
  // A format without bytes has no vertices to step over (and nothing to
  // divide a size by).
  if (data == nullptr || (size < 0 && wrap) || m_ByteSize <= 0) return;
  const int64_t stride = m_ByteSize;
  int64_t n = count;
  bool ring = false;
  if (size >= 0) {
    int64_t total = stride * n;
    if (wrap) {
      // A ring holds at most size / stride whole vertices; going on would swap some bytes a second
      // time and restore their old order.
      if (total > size) {
        n = size / stride;
        total = stride * n;
      }
      // With stride 12, count 3, offset 20 and size 40, the vertices start at 20, 32 and 4, the
      // second one crossing the end. Without wrap only (40 - 20) / 12 = 1 vertex is swapped.
      ring = offset + total > size;
    } else if (offset + total > size) {
      n = (int64_t(size) - offset) / stride;
    }
  }
  if (n <= 0) return;
  if (ring) {
    if (size == 0) return;
    int64_t position = ((int64_t(offset) % size) + size) % size;
    for (int64_t vertex = 0; vertex < n; ++vertex) {
      for (const VertexElement& element : m_Elements)
        for (int c = 0; c < GetNumElementsInType(element.type); ++c)
          SwapComponentInRing(data, position + element.offset + int64_t(c) * kComponentBytes, size);
      position = (position + stride) % size;
    }
    return;
  }
  if (offset < 0) return;  // before the data
  uint8_t* vertex = data + offset;
  for (int64_t i = 0; i < n; ++i, vertex += stride)
    for (const VertexElement& element : m_Elements)
      for (int c = 0; c < GetNumElementsInType(element.type); ++c)
        SwapComponent(vertex + element.offset + c * kComponentBytes);
}

VertexFormat* g_lastVF = nullptr;
VertexFormat* g_ActiveVertexFormat = nullptr;

void VertexFormat_Set(VertexFormat* format) { g_ActiveVertexFormat = format; }

VertexFormat* GetVertexFormatLookup(int id) {
  const auto found = g_vertexformats.find(id);
  // A miss stores null, which GetVertexFormat never takes as a hit, so a format registered later
  // is still found.
  g_lastVF = found != g_vertexformats.end() ? found->second.get() : nullptr;
  return g_lastVF;
}

bool VertexFormatExists(int id) { return GetVertexFormat(id) != nullptr; }

VertexFormat* AddVertexFormat(VertexFormat* format) {
  if (format == nullptr) return nullptr;
  // Ids run 16777216, 16777217 and so on. The counter does not go back when a format is deleted,
  // so an old id cannot come to mean a newer format.
  format->m_ID = kScriptFormatBit | g_currVertexFormatID++;
  format->m_Native.id = format->m_ID;
  g_vertexformats[format->m_ID].reset(format);
  return format;
}

void DeleteVertexFormat(VertexFormat* format) {
  if (format == nullptr) return;
  // Both shared pointers are cleared before the erase, which destroys the format.
  if (g_lastVF == format) g_lastVF = nullptr;
  if (g_ActiveVertexFormat == format) g_ActiveVertexFormat = nullptr;
  const auto found = g_vertexformats.find(format->m_ID);
  // Comparing the pointer as well as the id keeps an unregistered format from removing the
  // registered one that has its id.
  if (found != g_vertexformats.end() && found->second.get() == format) g_vertexformats.erase(found);
}

int VertexFormats_IdBound() { return kScriptFormatBit | g_currVertexFormatID; }

int VertexFormats_Count() { return static_cast<int>(g_vertexformats.size()); }

void VertexFormats_Init() {
  VertexFormats_SetLookup(NativeLookup);
  HandleValidation_SetVertexFormatCountSource(VertexFormats_IdBound);
}

void FINALIZE_VertexFormats() {
  // Batched vertices may still need these formats, so they are drawn before any description is
  // freed.
  Graphics::Flush();
  for (auto& [id, format] : g_vertexformats) FreeVertexFormat(&format->m_Native);
  g_vertexformats.clear();
  g_lastVF = nullptr;
}

void ClearVertexFormats() {
  FINALIZE_VertexFormats();
  // The format under construction is not owned by the map and needs its own delete. It must not
  // have been registered by then, or it would be freed twice.
  delete g_builder.format;
  g_builder = VertexFormatBuilder();
  g_ActiveVertexFormat = nullptr;
}

VertexFormatBuilder& VertexFormats_Builder() { return g_builder; }

void VertexFormats_Reset() {
  ClearVertexFormats();
  g_currVertexFormatID = 0;
}
