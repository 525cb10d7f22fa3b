// The fast buffer: unsigned bytes only, no alignment, wrap or growth.
#include "Files/Buffer/BufferScalarCodec.h"
#include "Files/Buffer/IBuffer.h"

// The type is checked before the position, so a wrong type answers kBufferFastOnly even at the
// end. Only the low eight bits of the integer are kept: 2.9 stores 2, 300 stores 44 and -1 stores
// 255.
int Buffer_Fast::WriteScalarElsewhere(eBuffer_Type type, const BufferScalar& value) {
  if (type != eBuffer_U8) return kBufferFastOnly;
  if (m_Position < 0 || m_Position >= m_Size) return kBufferNoRoom;
  if (m_Position >= m_UsedSize) m_UsedSize = m_Position + 1;
  m_pData[m_Position++] = static_cast<unsigned char>(ScalarAsInteger(value));
  return kBufferOk;
}

int Buffer_Fast::ReadScalarElsewhere(eBuffer_Type type, BufferScalar& value) {
  // Set before the checks, so a refused read still hands back 0.0.
  value = BufferScalar::Real(0.0);
  if (type != eBuffer_U8) return kBufferFastOnly;
  if (m_Position < 0 || m_Position >= m_Size) return kBufferNoRoom;
  // Fast buffers hand bytes back as reals, not int32s.
  value = BufferScalar::Real(m_pData[m_Position++]);
  return kBufferOk;
}

// Returns true even for a refused offset or type, so PeekOutOfPlace then stores 0.0 in the script
// value instead of leaving it untouched.
bool Buffer_Fast::PeekScalar(int offset, eBuffer_Type type, BufferScalar& value) {
  value = BufferScalar::Real(0.0);
  if (offset >= 0 && type == eBuffer_U8 && offset < m_Size) value = BufferScalar::Real(m_pData[offset]);
  return true;
}

void Buffer_Fast::PokeScalar(int offset, eBuffer_Type type, const BufferScalar& value) {
  if (offset < 0 || type != eBuffer_U8 || offset >= m_Size) return;
  // A poke leaves m_Position alone but still extends the used bytes.
  if (offset >= m_UsedSize) m_UsedSize = offset + 1;
  m_pData[offset] = static_cast<unsigned char>(ScalarAsInteger(value));
}
