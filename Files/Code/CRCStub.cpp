// Replaced when the digest and checksum module lands. Reflected polynomial
// 0xEDB88320 from 0xFFFFFFFF with no final inversion, as the real one, so
// hashes do not change when it is swapped in.
#include "Files/Code/CRCStub.h"

uint32_t CalcCRC_string(const char* text) {
  uint32_t crc = 0xFFFFFFFFu;
  if (text == nullptr) return crc;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    crc ^= *p;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}
