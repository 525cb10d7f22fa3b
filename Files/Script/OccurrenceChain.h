// Occurrence chains: every use of a name in the code holds, until patched,
// the distance in bytes to the next use. Patching walks the chain and
// replaces each word. Positions and distances come from the file, so every
// word is checked to lie in the image first.
#pragma once

#include <cstdint>

enum class ChainKind {
  OldVariable,  // word at position + 4; 29-bit distance; top 5 bits kept, id below
  NewVariable,  // word at position + 4; 28-bit distance; top 5 bits kept, id below
  OldFunction,  // word at position + 4; 32-bit distance; the index
  NewFunction,  // word at position;     32-bit distance; the index, marked after 0xFFF5
};

// Patches count occurrences starting at the file offset first. False, after a
// message naming the entry on the debug console, when an occurrence lies
// outside the image (nothing after it is patched).
bool PatchOccurrenceChain(ChainKind kind, uint32_t first, uint32_t count, int32_t value, const char* name);
