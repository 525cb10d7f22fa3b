// The AUDO table: a count, then that many entry offsets, each entry a 32-bit
// byte length and the bytes. Shared by the game data file's chunk and the
// audio-group files.
#pragma once

#include <cstdint>
#include <vector>

// The entries of the AUDO body `table` (length bytes) whose offsets count
// from base, which holds baseLength bytes: null for offset 0, else the
// entry's address. False when the table or an entry leaves its bounds.
bool AudioGroupImage_Entries(const uint8_t* table, uint32_t length, const uint8_t* base, uint32_t baseLength,
                             std::vector<const uint8_t*>& entries);
