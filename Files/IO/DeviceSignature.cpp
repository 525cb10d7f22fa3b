/*
 * The signature is made from two SHA-1 digests, one of the identifier with a short code spliced
 * into it and one of the code alone, interleaved word by word. Checking builds the signature again
 * from the current identifier and compares, so both directions share one routine.
 */
#include "Files/IO/DeviceSignature.h"

#include <cstdio>
#include <cstring>

#include "Files/IO/SystemInfo.h"
#include "Files/Support/SHA1.h"

namespace {

constexpr int kSignatureGroups = 10;
constexpr int kGroupLength = 8;

void DigestWithTerminator(const std::string& text, uint32_t (&words)[5]) {
  SHA1Context context;
  SHA1Reset(&context);
  // The terminating zero byte is part of the digested text.
  SHA1Input(&context, reinterpret_cast<const unsigned char*>(text.c_str()),
            static_cast<unsigned>(text.size() + 1));
  SHA1Result(&context);
  std::memcpy(words, context.Message_Digest, sizeof words);
}

}  // namespace

std::string BuildDsSecureSignatureFor(const std::string& deviceId) {
  const size_t n = deviceId.size();
  // An empty identifier splices at 0 and codes the zero byte.
  const size_t split = n == 0 ? 0 : static_cast<unsigned char>(deviceId[kSplitSourcePosition % n]) % n;
  const unsigned character = n == 0 ? 0 : static_cast<unsigned char>(deviceId[split]);
  char code[8];
  // The character and both masks fit in 8 bits, so the result is at most 255 and always has three
  // digits.
  std::snprintf(code, sizeof code, "%03u",
                character ^ (split % 2 == 0 ? kEvenPositionMask : kOddPositionMask));
  // For "abcdefgh", position 5 holds "f" (102), and 102 % 8 splits at 6. The character there is
  // "g" (0x67), and the even mask turns it into 0x3D, so the code is "061" and the salted text
  // "abcdef061gh".
  const std::string salted = deviceId.substr(0, split) + code + deviceId.substr(split);
  uint32_t a[5];
  uint32_t b[5];
  DigestWithTerminator(salted, a);
  DigestWithTerminator(code, b);
  char text[kDsSecureSignatureLength + 1];
  for (int i = 0; i < 5; ++i) {
    // Each call writes 8 digits and a zero that the next call overwrites; the last zero lands at
    // index 80, the spare byte of the buffer.
    std::snprintf(text + 16 * i, 9, "%08x", a[i]);
    std::snprintf(text + 16 * i + 8, 9, "%08x", b[i]);
  }
  return std::string(text, kDsSecureSignatureLength);
}

std::string BuildDsSecureSignature() { return BuildDsSecureSignatureFor(GetUDID()); }

bool CheckDsSecureSignature(const char* text) {
  if (text == nullptr) return false;
  const std::string signature = BuildDsSecureSignature();
  for (int group = 0; group < kSignatureGroups; ++group) {
    const size_t at = static_cast<size_t>(group) * kGroupLength;
    // A text that ends early differs in the group holding its zero byte, so the loop returns
    // before it reads beyond the end.
    if (std::strncmp(text + at, signature.c_str() + at, kGroupLength) != 0) return false;
  }
  return true;
}
