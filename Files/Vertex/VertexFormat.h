// Vertex formats scripts build: an ordered list of elements packed without
// gaps, registered under an id with bit 24 set (the first 16777216) that is
// never handed out twice in a run. The back end finds a registered format
// through the lookup VertexFormats_Init installs, and draws it from the
// native description made when the format is ended. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/OpenGL/VertexFormats.h"

// Element types (qjVertexType): 1-4 floats, 5 a colour word, 6 four bytes.
enum : int {
  kVertexFloat1 = 1,
  kVertexFloat2 = 2,
  kVertexFloat3 = 3,
  kVertexFloat4 = 4,
  kVertexColour = 5,
  kVertexUByte4 = 6,
};

// Element usages (qjVertexUsage); customs may carry any of 1 to 14.
enum : int {
  kVertexUsagePosition = 1,
  kVertexUsageColour = 2,
  kVertexUsageNormal = 3,
  kVertexUsageTexCoord = 4,
};

struct VertexElement {
  int offset;    // bytes into the vertex
  int type;      // kVertexFloat1 ... kVertexUByte4
  int usage;     // kVertexUsagePosition ...
  uint32_t bit;  // 1 << position for the first 32 elements, 0 after
};

class VertexFormat {
 public:
  // Bytes of an element type, 0 for a code outside 1 to 6.
  static int GetTypeSize(int type) {
    return type >= kVertexFloat1 && type <= kVertexFloat4   ? type * 4
           : type == kVertexColour || type == kVertexUByte4 ? 4
                                                            : 0;
  }
  // 4-byte components of a type (a colour or four bytes count as one).
  static int GetNumElementsInType(int type);
  static int GetElementSizeInType(int type);

  // Appends an element after the ones present; no code is checked here.
  void Add(int type, int usage, uint32_t bit);
  // Same elements in the same order (id, stride and usage mask aside).
  bool Equals(const VertexFormat& other) const;
  // Reverses the byte order of every 4-byte component of `count` vertices
  // from byte `offset` on, for a big-endian host. A `size` of 0 or more
  // bounds the vertices to the data; with `wrap` the vertices that pass its
  // end continue at its start (size below 0 then does nothing). Without a
  // size (below 0, no wrap) the caller vouches for `count` whole vertices.
  void EndianSwapBuffer(uint8_t* data, int count, int offset, int size, bool wrap) const;

  int m_ID = 0;
  int m_NumElements = 0;
  std::vector<VertexElement> m_Elements;
  uint32_t m_ElementMask = 0;  // OR of the element bits
  int m_ByteSize = 0;          // the stride
  uint32_t m_UsageMask = 0;    // bit (usage & 31) per element
  // What the back end is shown: the same elements without their bits.
  GLVertexFormat m_Native;
  std::vector<GLVertexElement> m_NativeElements;
};

// The last lookup's answer, so the writes of one vertex buffer (every call
// asks for its builder format) skip the map.
extern VertexFormat* g_lastVF;
VertexFormat* GetVertexFormatLookup(int id);
// The registered format of an id, null for any other id.
inline VertexFormat* GetVertexFormat(int id) {
  if (g_lastVF != nullptr && g_lastVF->m_ID == id) return g_lastVF;
  return GetVertexFormatLookup(id);
}
bool VertexFormatExists(int id);
// Registers a format the caller made with new under the next id and takes
// it over; null gives null.
VertexFormat* AddVertexFormat(VertexFormat* format);
// Unregisters and deletes a registered format; null does nothing.
void DeleteVertexFormat(VertexFormat* format);
// One past the highest id handed out: format handles below it may be valid.
int VertexFormats_IdBound();
// The number of formats registered now.
int VertexFormats_Count();

// Installs the back end's lookup and the handle check (start-up).
void VertexFormats_Init();
// Shutdown: flushes the batch, frees every native description, then every
// format. Ids keep counting up afterwards.
void FINALIZE_VertexFormats();
// FINALIZE_VertexFormats, the construction state back to idle and no
// active format.
void ClearVertexFormats();

// The format last made active; recorded for the back ends, read by nothing
// here.
extern VertexFormat* g_ActiveVertexFormat;
void VertexFormat_Set(VertexFormat* format);

// Construction state of the format built-ins: the format under construction
// (null when idle) and the bit the next typed element receives.
struct VertexFormatBuilder {
  VertexFormat* format = nullptr;
  uint32_t nextBit = 0;
};
VertexFormatBuilder& VertexFormats_Builder();

// Everything back to the start of a run, the id counter included (tests).
void VertexFormats_Reset();
