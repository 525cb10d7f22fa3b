// CRC-32 of texts, as string hashes use it.
#pragma once

#include <cstdint>

uint32_t CalcCRC_string(const char* text);
