// Table-driven reflected CRC-32 (polynomial 0xEDB88320) as the runner's hash.
//
// Every value starts at 0xFFFFFFFF and is returned WITHOUT the final
// inversion, so it is the bitwise complement of the common CRC-32 (zlib's):
// "abc" gives 0xCADBBE3D. Stored hashes (map buckets, packet checks) depend on
// this form; never "fix" it.
#pragma once

#include <cstddef>
#include <cstdint>

extern const uint32_t g_crcTable[256];
extern bool g_crcTableInitialised;

// The table is built at compile time; this only records that start-up ran.
void InitFastCRC();
// True when every entry equals its value recomputed bit by bit.
bool CheckFastCRC();

uint32_t CalcCRC(const char* text);
uint32_t CalcCRC(const char* text, unsigned int crc);
uint32_t CalcCRC(const char* data, int length);
uint32_t CalcCRC(const char* data, int length, unsigned int crc);
uint32_t CalcCRC(int value);
uint32_t CalcCRC(unsigned long long value);
uint32_t CalcCRC_string(const char* text);

// Continues a running CRC over raw bytes (the buffers' range digest uses it).
uint32_t CalcCRCBytes(const unsigned char* data, std::size_t length, uint32_t crc);
