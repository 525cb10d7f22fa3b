// The window size a game data file's header asks for, read before the game
// loads. The headless view needs it first: its drawing surface keeps the size
// it is made with, so a game larger than the default would be cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// From the file's bytes: true with the header's width and height when the
// data starts with a "FORM" whose header chunk ("GEN8") holds a window size
// (format version 8 on) between 1 and 16384; false, leaving both alone,
// otherwise.
bool GameWindowSize_FromBytes(const uint8_t* data, size_t size, int& width, int& height);

// The same from the start of the file at path.
bool GameWindowSize_FromFile(const std::string& path, int& width, int& height);
