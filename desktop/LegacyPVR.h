// The legacy PVR container (a 52-byte little-endian header, then PVRTC1 data)
// decoded into 8-bit RGBA for upload. Every size the header claims is checked
// against the file before anything is allocated.
#pragma once

#include <cstdint>
#include <vector>

struct LegacyPVRImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, rows from the top
};

// The word at byte 44 of a tagged file: "PVR!".
bool LegacyPVR_HasTag(const uint8_t* data, int size);

// Decodes a tagged file no larger than maxSide on either side. On a header or
// payload that cannot be decoded, writes one console line saying why and
// answers false.
bool LegacyPVR_Decode(const uint8_t* data, int size, int maxSide, LegacyPVRImage* image);
