// Converts typed buffer values to and from their stored little-endian bytes.
#pragma once

#include <cstdint>

#include "Files/Buffer/BufferTypes.h"

struct EncodedScalar {
  unsigned char bytes[8];
  const unsigned char* data = nullptr;  // bytes, or the text
  int64_t length = 0;                   // bytes to store
};

bool IsValidBufferType(int type);

// False for an unknown type, or a text type whose value has no text.
bool EncodeScalar(eBuffer_Type type, const BufferScalar& value, EncodedScalar& out);

// Decodes SizeOf(type) bytes of a fixed-size type into its result kind.
void DecodeScalar(eBuffer_Type type, const unsigned char* bytes, BufferScalar& out);

// Truncates toward zero into the int64 range (NaN gives 0).
int64_t ScalarAsInteger(const BufferScalar& value);
double ScalarAsReal(const BufferScalar& value);
