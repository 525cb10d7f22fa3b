// Typed 4-byte fields of the game-state forms, written and read at the
// buffer's position: s32 little-endian integers and f32 floats. A read that
// the buffer cannot supply answers false and leaves the output alone.
#pragma once

#include <cstdint>

#include "Files/Buffer/IBuffer.h"

namespace saved_fields {

inline void PutS32(IBuffer* buffer, int32_t number) {
  buffer->WriteScalar(eBuffer_S32, BufferScalar::Integer(number));
}

inline void PutF32(IBuffer* buffer, float number) {
  buffer->WriteScalar(eBuffer_F32, BufferScalar::Real(static_cast<double>(number)));
}

inline void PutBool(IBuffer* buffer, bool flag) { PutS32(buffer, flag ? 1 : 0); }

inline bool GetS32(IBuffer* buffer, int32_t* out) {
  BufferScalar field;
  if (buffer->BytesLeft() < 4 || buffer->ReadScalar(eBuffer_S32, field) != kBufferOk) return false;
  *out = static_cast<int32_t>(field.kind == BufferScalar::Kind::Real ? field.real : field.integer);
  return true;
}

inline bool GetF32(IBuffer* buffer, float* out) {
  BufferScalar field;
  if (buffer->BytesLeft() < 4 || buffer->ReadScalar(eBuffer_F32, field) != kBufferOk) return false;
  *out = static_cast<float>(field.kind == BufferScalar::Kind::Real ? field.real
                                                                   : static_cast<double>(field.integer));
  return true;
}

inline bool GetBool(IBuffer* buffer, bool* out) {
  int32_t word = 0;
  if (!GetS32(buffer, &word)) return false;
  *out = word != 0;
  return true;
}

// A text with its NUL; a missing text is written as the buffer's mark.
inline void PutText(IBuffer* buffer, const char* text) { buffer->Write(text); }

// An owned memory-manager copy in *out, or null for the missing-text mark.
// False when no terminated text is left.
bool GetText(IBuffer* buffer, char** out);

// Whether `count` items of at least `itemBytes` each can still be read: a
// count larger than the data left marks a damaged or hostile save.
inline bool CountFits(IBuffer* buffer, int64_t count, int64_t itemBytes) {
  return count >= 0 && count <= buffer->BytesLeft() / itemBytes;
}

}  // namespace saved_fields
