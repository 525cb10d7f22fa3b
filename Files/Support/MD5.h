// MD5 message digest (RFC 1321).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct MD5_CTX {
  uint32_t count[2];  // bit count, low word first
  uint32_t state[4];
  unsigned char buffer[64];
  unsigned char digest[16];  // filled by MD5Final
};

void MD5Init(MD5_CTX* context);
void MD5Update(MD5_CTX* context, const unsigned char* data, unsigned int length);
void MD5Final(MD5_CTX* context);

// The digest of the bytes as 32 lower-case hex digits.
std::string MD5_Hex(const unsigned char* bytes, size_t length);
