/*
 * Computes SHA-1 digests, in pieces through a context or in one call as hex text. After SHA1Reset,
 * SHA1Input stores bytes in the message block and has SHA1ProcessMessageBlock fold it into the
 * five digest words whenever it fills. SHA1Result pads and closes the message once; the digest is
 * then read from the context. The Computed and Corrupted flags enforce this order until the next
 * reset.
 */
#include "Files/Support/SHA1.h"

#include <bit>
#include <cstdio>

void SHA1Reset(SHA1Context* context) {
  context->Length_Low = 0;
  context->Length_High = 0;
  context->Message_Block_Index = 0;
  context->Message_Digest[0] = 0x67452301;
  context->Message_Digest[1] = 0xEFCDAB89;
  context->Message_Digest[2] = 0x98BADCFE;
  context->Message_Digest[3] = 0x10325476;
  context->Message_Digest[4] = 0xC3D2E1F0;
  context->Computed = 0;
  context->Corrupted = 0;
}

void SHA1Input(SHA1Context* context, const unsigned char* data, unsigned int length) {
  if (length == 0) return;
  // Once the result is computed the padding is part of the digest, so more input cannot be added.
  // The corrupted mark stays until SHA1Reset; empty input returns above without setting it.
  if (context->Computed || context->Corrupted) {
    context->Corrupted = 1;
    return;
  }
  for (unsigned int i = 0; i < length && !context->Corrupted; ++i) {
    context->Message_Block[context->Message_Block_Index++] = data[i];
    context->Length_Low += 8;
    // The low word grows in steps of 8, which divides 2^32, so a wrap lands exactly on 0 and this
    // test catches it.
    if (context->Length_Low == 0) {
      ++context->Length_High;
      if (context->Length_High == 0) context->Corrupted = 1;  // message too long
    }
    if (context->Message_Block_Index == 64) SHA1ProcessMessageBlock(context);
  }
}

int SHA1Result(SHA1Context* context) {
  if (context->Corrupted) return 0;
  // Padding runs only on the first call; a repeated call leaves the digest as it is.
  if (!context->Computed) {
    SHA1PadMessage(context);
    context->Computed = 1;
  }
  return 1;
}

void SHA1PadMessage(SHA1Context* context) {
  // 0x80, zeros, then the 64-bit big-endian bit length; a block without room
  // for the length is processed first and a fresh one started.
  context->Message_Block[context->Message_Block_Index++] = 0x80;
  // With 55 bytes waiting, the marker brings the index to 56 and the length still fits; with 56 it
  // reaches 57 and a second block is needed.
  if (context->Message_Block_Index > 56) {
    while (context->Message_Block_Index < 64) context->Message_Block[context->Message_Block_Index++] = 0;
    SHA1ProcessMessageBlock(context);
  }
  while (context->Message_Block_Index < 56) context->Message_Block[context->Message_Block_Index++] = 0;
  for (int i = 0; i < 4; ++i) {
    context->Message_Block[56 + i] = static_cast<unsigned char>(context->Length_High >> (24 - 8 * i));
    context->Message_Block[60 + i] = static_cast<unsigned char>(context->Length_Low >> (24 - 8 * i));
  }
  SHA1ProcessMessageBlock(context);
}

// Expects all 64 bytes of the block to be filled, and sets the index back to 0 so that the next
// byte starts a new block.
void SHA1ProcessMessageBlock(SHA1Context* context) {
  static const uint32_t kConstants[4] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
  uint32_t w[80];
  for (int t = 0; t < 16; ++t) {
    w[t] = (static_cast<uint32_t>(context->Message_Block[t * 4]) << 24) |
           (static_cast<uint32_t>(context->Message_Block[t * 4 + 1]) << 16) |
           (static_cast<uint32_t>(context->Message_Block[t * 4 + 2]) << 8) |
           static_cast<uint32_t>(context->Message_Block[t * 4 + 3]);
  }
  for (int t = 16; t < 80; ++t) w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

  uint32_t a = context->Message_Digest[0], b = context->Message_Digest[1], c = context->Message_Digest[2],
           d = context->Message_Digest[3], e = context->Message_Digest[4];
  for (int t = 0; t < 80; ++t) {
    uint32_t f;
    if (t < 20) {
      f = (b & c) | (~b & d);
    } else if (t < 40) {
      f = b ^ c ^ d;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
    } else {
      f = b ^ c ^ d;
    }
    // Each constant serves 20 steps: step 45 uses index 45 / 20 = 2.
    const uint32_t temp = std::rotl(a, 5) + f + e + w[t] + kConstants[t / 20];
    e = d;
    d = c;
    c = std::rotl(b, 30);
    b = a;
    a = temp;
  }
  // Adding to the old digest, rather than replacing it, chains this block to those before it.
  context->Message_Digest[0] += a;
  context->Message_Digest[1] += b;
  context->Message_Digest[2] += c;
  context->Message_Digest[3] += d;
  context->Message_Digest[4] += e;
  context->Message_Block_Index = 0;
}

std::string SHA1_Hex(const unsigned char* bytes, size_t length) {
  SHA1Context context;
  SHA1Reset(&context);
  SHA1Input(&context, bytes, static_cast<unsigned int>(length));
  SHA1Result(&context);
  char text[41];
  // Each word prints as 8 digits with leading zeros; its terminator is overwritten by the next
  // word, and the last one lands in text[40].
  for (int i = 0; i < 5; ++i) std::snprintf(text + 8 * i, 9, "%08x", context.Message_Digest[i]);
  return std::string(text, 40);
}
