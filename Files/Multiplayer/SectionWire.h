// Little-endian field writes of the managed-instance section, straight to
// the buffer's typed path (alignment 1, so never any padding).
#pragma once

#include <cstdint>

#include "Files/Buffer/IBuffer.h"

namespace Rollback::wire {

inline void PutU8(IBuffer* buffer, uint32_t value) {
  buffer->WriteScalar(eBuffer_U8, BufferScalar::Integer(value & 0xFF));
}
inline void PutS16(IBuffer* buffer, int32_t value) {
  buffer->WriteScalar(eBuffer_S16, BufferScalar::Integer(static_cast<int16_t>(value)));
}
inline void PutU32(IBuffer* buffer, uint32_t value) {
  buffer->WriteScalar(eBuffer_U32, BufferScalar::Integer(value));
}
inline void PutS32(IBuffer* buffer, int32_t value) {
  buffer->WriteScalar(eBuffer_S32, BufferScalar::Integer(value));
}
inline void PutU64(IBuffer* buffer, uint64_t value) {
  buffer->WriteScalar(eBuffer_U64, BufferScalar::Integer(static_cast<int64_t>(value)));
}
inline void PutF32(IBuffer* buffer, float value) {
  buffer->WriteScalar(eBuffer_F32, BufferScalar::Real(value));
}
inline void PutF64(IBuffer* buffer, double value) {
  buffer->WriteScalar(eBuffer_F64, BufferScalar::Real(value));
}
// A text and its NUL; null writes the buffer's "no text" text.
inline void PutText(IBuffer* buffer, const char* text) { buffer->Write(text); }

}  // namespace Rollback::wire

namespace Rollback::wire {

// Reads answer 0 (and an empty text) past the end of the buffer; the reader
// only meets that in a section CheckSection refused.
inline int64_t GetInteger(IBuffer* buffer, eBuffer_Type type) {
  BufferScalar value;
  if (buffer->ReadScalar(type, value) != kBufferOk) return 0;
  return value.kind == BufferScalar::Kind::Real ? static_cast<int64_t>(value.real) : value.integer;
}
inline uint8_t GetU8(IBuffer* buffer) { return static_cast<uint8_t>(GetInteger(buffer, eBuffer_U8)); }
inline int16_t GetS16(IBuffer* buffer) { return static_cast<int16_t>(GetInteger(buffer, eBuffer_S16)); }
inline uint32_t GetU32(IBuffer* buffer) { return static_cast<uint32_t>(GetInteger(buffer, eBuffer_U32)); }
inline int32_t GetS32(IBuffer* buffer) { return static_cast<int32_t>(GetInteger(buffer, eBuffer_S32)); }
inline uint64_t GetU64(IBuffer* buffer) { return static_cast<uint64_t>(GetInteger(buffer, eBuffer_U64)); }
inline double GetReal(IBuffer* buffer, eBuffer_Type type) {
  BufferScalar value;
  if (buffer->ReadScalar(type, value) != kBufferOk) return 0.0;
  return value.kind == BufferScalar::Kind::Real ? value.real : static_cast<double>(value.integer);
}
inline float GetF32(IBuffer* buffer) { return static_cast<float>(GetReal(buffer, eBuffer_F32)); }
inline double GetF64(IBuffer* buffer) { return GetReal(buffer, eBuffer_F64); }
// The text as it lies in the buffer (valid while the buffer is unchanged).
inline const char* GetText(IBuffer* buffer) {
  BufferScalar value;
  if (buffer->ReadScalar(eBuffer_String, value) != kBufferOk || value.kind != BufferScalar::Kind::Text ||
      value.text == nullptr)
    return "";
  return value.text;
}

}  // namespace Rollback::wire
