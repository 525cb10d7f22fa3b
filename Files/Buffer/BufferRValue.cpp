// The script-value face of IBuffer: converts RValues with the argument readers
// each data type names, and hands read results back as RValues.
#include <string>

#include "Files/Buffer/BufferScalarCodec.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"

namespace {

// The value in the form `type` stores. Fills take types 3 and 5 as signed.
BufferScalar ToScalar(eBuffer_Type type, RValue* value, bool fill) {
  switch (type) {
    case eBuffer_U8:
    case eBuffer_S8:
    case eBuffer_S16:
    case eBuffer_S32:
      return BufferScalar::Integer(QJGetInt32(value, 0));
    case eBuffer_U16:
    case eBuffer_U32:
      return BufferScalar::Integer(fill ? static_cast<int64_t>(QJGetInt32(value, 0))
                                        : static_cast<int64_t>(QJGetUint32(value, 0)));
    case eBuffer_F16:
    case eBuffer_F64:
      return BufferScalar::Real(QJGetReal(value, 0));
    case eBuffer_F32:
      return BufferScalar::Real(static_cast<double>(QJGetFloat(value, 0)));
    case eBuffer_Bool:
      return BufferScalar::Integer(QJGetBool(value, 0) ? 1 : 0);
    case eBuffer_String:
    case eBuffer_Text:
      return BufferScalar::Text(QJGetString(value, 0));
    case eBuffer_U64:
      return BufferScalar::Integer(INT64_RValue(value));
    default:
      return BufferScalar::Real(0.0);
  }
}

void SetReal(RValue* value, double real) {
  FREE_RValue(value);
  RValue_SetReal(value, real);
}

// A fixed-size type's value (never a text).
inline void FromNumber(const BufferScalar& scalar, RValue* value) {
  FREE_RValue(value);
  if (scalar.kind == BufferScalar::Kind::Real) {
    RValue_SetReal(value, scalar.real);
  } else if (scalar.kind == BufferScalar::Kind::Int32) {
    RValue_SetInt32(value, static_cast<int32_t>(scalar.integer));
  } else {
    RValue_SetInt64(value, scalar.integer);
  }
}

void FromScalar(const BufferScalar& scalar, RValue* value) {
  switch (scalar.kind) {
    case BufferScalar::Kind::Real:
    case BufferScalar::Kind::Int32:
    case BufferScalar::Kind::Int64:
      FromNumber(scalar, value);
      return;
    case BufferScalar::Kind::Text: {
      // The bytes may run to the end of the buffer without a terminator.
      const std::string text(scalar.text != nullptr ? scalar.text : "",
                             static_cast<size_t>(scalar.textLength));
      QJCreateString(value, text.c_str());
      return;
    }
  }
}

}  // namespace

int IBuffer::Write(eBuffer_Type type, RValue* value) {
  // The checks that need no value come first, so a full buffer answers -2
  // without converting (or complaining about) the value.
  if (IsFast()) {
    if (type != eBuffer_U8) return kBufferFastOnly;
    if (m_Position < 0 || m_Position >= m_Size) return kBufferNoRoom;
  } else {
    AlignPosition();
    if (m_Position >= m_Size && m_Type != eBuffer_Format_Grow) return kBufferNoRoom;
    if (!IsValidBufferType(type)) return kBufferBadType;
  }
  if (value == nullptr) return kBufferBadType;
  return WriteScalar(type, ToScalar(type, value, false));
}

int IBuffer::Read(eBuffer_Type type, RValue* value) {
  BufferScalar scalar;
  const int status = ReadScalar(type, scalar);
  if (value != nullptr) FromScalar(scalar, value);
  return status;
}

// Peeks and pokes of a fixed-size type inside a buffer that neither wraps
// nor keeps its own typed access (m_InlineLimit is then its size) decode or
// store the bytes here; scripts peek and poke byte by byte in long loops.
void IBuffer::Peek(int offset, eBuffer_Type type, RValue* value) {
  if (value == nullptr) return;
  BufferScalar scalar;
  const int count = SizeOf(type);
  if (count > 0 && offset >= 0 && static_cast<int64_t>(offset) + count <= m_InlineLimit) {
    DecodeScalar(type, m_pData + offset, scalar);
    FromNumber(scalar, value);
    return;
  }
  if (PeekScalar(offset, type, scalar)) FromScalar(scalar, value);
}

void IBuffer::Poke(int offset, eBuffer_Type type, RValue* value) {
  if (value == nullptr || offset < 0) return;
  const int count = SizeOf(type);
  if (count > 0 && static_cast<int64_t>(offset) + count <= m_InlineLimit) {
    const uint64_t bits = FixedScalarBits(type, ToScalar(type, value, false));
    StoreScalarBits(m_pData + offset, bits, count);
    if (offset + count > m_UsedSize) m_UsedSize = offset + count;
    return;
  }
  if (IsFast() ? (type != eBuffer_U8 || offset >= m_Size) : !IsValidBufferType(type)) return;
  PokeScalar(offset, type, ToScalar(type, value, false));
}

void IBuffer::Fill(int offset, int size, eBuffer_Type type, RValue* value, int stride, bool clearGaps) {
  if (value == nullptr || m_Size == 0 || !IsValidBufferType(type)) return;
  Fill(offset, size, type, ToScalar(type, value, true), stride, clearGaps);
}

void IBuffer::Base64encode(RValue* result, int offset, int size) {
  if (result == nullptr) return;
  std::string text;
  Base64encode(text, offset, size);
  QJCreateString(result, text.c_str());
}

void IBuffer::MD5(RValue* result, int offset, int size) {
  std::string hex;
  if (result != nullptr && MD5(hex, offset, size)) QJCreateString(result, hex.c_str());
}

void IBuffer::SHA1(RValue* result, int offset, int size) {
  std::string hex;
  if (result != nullptr && SHA1(hex, offset, size)) QJCreateString(result, hex.c_str());
}

void IBuffer::CRC32(RValue* result, int offset, int size) {
  uint32_t crc = 0;
  if (result != nullptr && CRC32(crc, offset, size)) SetReal(result, static_cast<double>(crc));
}
