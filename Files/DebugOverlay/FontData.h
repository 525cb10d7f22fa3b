// A first look at font data scripts hand to the overlay before Dear ImGui's
// TrueType reader sees it: that reader trusts the data and stops the program
// on what is not a font.
#pragma once

#include <cstddef>

// True for an sfnt image (TrueType "\0\1\0\0" or "true", OpenType "OTTO",
// or a "ttcf" collection of them) whose table directory and every table it
// lists lie inside the `size` bytes.
bool DebugFont_LooksValid(const void* data, size_t size);
