// Script values in and out of buffers, inline for the peek and poke
// built-ins: scripts peek and poke byte by byte in long loops, and a call
// per conversion cost more than the bytes.
#pragma once

#include "Files/Buffer/BufferScalarCodec.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/RValue.h"

// The value in the form `type` stores, read with the argument reader the type
// names (a value of a refused kind raises its script error). Fills take
// types 3 and 5 as signed.
inline BufferScalar BufferScalarOfValue(eBuffer_Type type, RValue* value, bool fill) {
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

// A fixed-size type's decoded value (never a text) into `value`, releasing
// what it held.
inline void BufferNumberToValue(const BufferScalar& scalar, RValue* value) {
  FREE_RValue(value);
  if (scalar.kind == BufferScalar::Kind::Real) {
    RValue_SetReal(value, scalar.real);
  } else if (scalar.kind == BufferScalar::Kind::Int32) {
    RValue_SetInt32(value, static_cast<int32_t>(scalar.integer));
  } else {
    RValue_SetInt64(value, scalar.integer);
  }
}

// IBuffer::Peek: a fixed-size value held in place is decoded here. An
// unsigned byte, what byte-by-byte loops read, skips the decoder's general
// steps.
inline void BufferPeekValue(IBuffer& buffer, int offset, eBuffer_Type type, RValue* value) {
  if (value == nullptr) return;
  if (type == eBuffer_U8) {
    if (const unsigned char* at = buffer.InPlaceAt(offset, 1)) {
      FREE_RValue(value);
      RValue_SetInt32(value, *at);
      return;
    }
  }
  if (const unsigned char* at = buffer.InPlaceAt(offset, IBuffer::SizeOf(type))) {
    BufferScalar scalar;
    DecodeScalar(type, at, scalar);
    BufferNumberToValue(scalar, value);
    return;
  }
  buffer.PeekOutOfPlace(offset, type, value);
}

// IBuffer::Poke: a fixed-size value held in place is converted and stored
// here, an unsigned byte without the encoder's general steps.
inline void BufferPokeValue(IBuffer& buffer, int offset, eBuffer_Type type, RValue* value) {
  if (value == nullptr || offset < 0) return;
  if (type == eBuffer_U8 && buffer.InPlaceAt(offset, 1) != nullptr) {
    buffer.StoreInPlace(offset, static_cast<uint64_t>(QJGetInt32(value, 0)), 1);
    return;
  }
  const int count = IBuffer::SizeOf(type);
  if (buffer.InPlaceAt(offset, count) != nullptr) {
    buffer.StoreInPlace(offset, FixedScalarBits(type, BufferScalarOfValue(type, value, false)), count);
    return;
  }
  buffer.PokeOutOfPlace(offset, type, value);
}
