#pragma once

#include <cstdint>

#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/HeaderFields.h"

// First pass: the words needed before the window exists; registers the
// built-in functions. False when the chunk is too short for its version.
bool Header_ReadFirstPass(uint8_t* chunk, uint32_t length);
// Second pass: identity, limits, digest and the room order.
bool Header_Load(uint8_t* chunk, uint32_t length, uint8_t* base);

// Puts every header value back to its default (tests, restart).
void Header_Reset();
