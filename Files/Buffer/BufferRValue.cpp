// The script-value face of IBuffer: converts RValues with the argument readers
// each data type names, and hands read results back as RValues.
#include "Files/Buffer/BufferRValue.h"

#include <string>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"

namespace {

// Releases what the value held before overwriting it, since a plain store would lose a string it
// owned.
void SetReal(RValue* value, double real) {
  FREE_RValue(value);
  RValue_SetReal(value, real);
}

void FromScalar(const BufferScalar& scalar, RValue* value) {
  switch (scalar.kind) {
    case BufferScalar::Kind::Real:
    case BufferScalar::Kind::Int32:
    case BufferScalar::Kind::Int64:
      BufferNumberToValue(scalar, value);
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
    // These repeat the tests of Buffer_Fast::WriteScalarElsewhere, in the same order, so that they
    // are answered before the conversion below can raise a script error.
    if (type != eBuffer_U8) return kBufferFastOnly;
    if (m_Position < 0 || m_Position >= m_Size) return kBufferNoRoom;
  } else {
    // The alignment step comes before the room test, because the write happens at the aligned
    // position. Room is tested before the type, so a full buffer that cannot grow answers
    // kBufferNoRoom even for an unknown type.
    AlignPosition();
    if (m_Position >= m_Size && m_Type != eBuffer_Format_Grow) return kBufferNoRoom;
    if (!IsValidBufferType(type)) return kBufferBadType;
  }
  if (value == nullptr) return kBufferBadType;
  return WriteScalar(type, BufferScalarOfValue(type, value, false));
}

int IBuffer::Read(eBuffer_Type type, RValue* value) {
  BufferScalar scalar;
  const int status = ReadScalar(type, scalar);
  // The result is stored whatever the status, so callers must look at the status to tell a failed
  // read from a real value. A null value still performs the read.
  if (value != nullptr) FromScalar(scalar, value);
  return status;
}

void IBuffer::Peek(int offset, eBuffer_Type type, RValue* value) {
  BufferPeekValue(*this, offset, type, value);
}

void IBuffer::Poke(int offset, eBuffer_Type type, RValue* value) {
  BufferPokeValue(*this, offset, type, value);
}

void IBuffer::PeekOutOfPlace(int offset, eBuffer_Type type, RValue* value) {
  BufferScalar scalar;
  // When PeekScalar returns false the script value keeps its old content. There is no null test
  // here; BufferPeekValue makes it before falling back to this method.
  if (PeekScalar(offset, type, scalar)) FromScalar(scalar, value);
}

void IBuffer::PokeOutOfPlace(int offset, eBuffer_Type type, RValue* value) {
  // Refused types leave before the conversion, so they raise no script error about the value.
  // Negative offsets were already dropped by BufferPokeValue.
  if (IsFast() ? (type != eBuffer_U8 || offset >= m_Size) : !IsValidBufferType(type)) return;
  PokeScalar(offset, type, BufferScalarOfValue(type, value, false));
}

void IBuffer::Fill(int offset, int size, eBuffer_Type type, RValue* value, int stride, bool clearGaps) {
  if (value == nullptr || m_Size == 0 || !IsValidBufferType(type)) return;
  // The `true` asks for the fill conversion, which reads the unsigned 16 and 32 bit types through
  // the signed reader.
  Fill(offset, size, type, BufferScalarOfValue(type, value, true), stride, clearGaps);
}

// The result becomes a string whatever the encoder returned, unlike the hashes below, which leave
// it untouched when they fail.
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
  // A double holds each 32-bit checksum exactly: 0xFFFFFFFF arrives as 4294967295, where an int32
  // would show -1.
  if (result != nullptr && CRC32(crc, offset, size)) SetReal(result, static_cast<double>(crc));
}
