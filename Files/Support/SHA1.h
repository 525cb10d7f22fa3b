// SHA-1 message digest (FIPS 180-1 / RFC 3174).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct SHA1Context {
  uint32_t Message_Digest[5];  // most significant word first
  uint32_t Length_Low;         // message length in bits
  uint32_t Length_High;
  unsigned char Message_Block[64];
  int32_t Message_Block_Index;
  int32_t Computed;
  int32_t Corrupted;
};

void SHA1Reset(SHA1Context* context);
void SHA1Input(SHA1Context* context, const unsigned char* data, unsigned int length);
// 1 on success; 0 when the context was corrupted (input after the result, or overflow).
int SHA1Result(SHA1Context* context);
void SHA1PadMessage(SHA1Context* context);
void SHA1ProcessMessageBlock(SHA1Context* context);

// The digest of the bytes as 40 lower-case hex digits.
std::string SHA1_Hex(const unsigned char* bytes, size_t length);
