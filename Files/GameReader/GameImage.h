#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Files/Base/ByteOrder.h"

// The game data file in memory. Loaders keep pointers into it; every 32-bit
// offset read from it counts from its start (0 meaning none) and is checked
// against its end before use.
extern uint8_t* g_pWADBaseAddress;
extern uint8_t* g_pWADEndAddress;

// Makes [base, base + length) the image that offsets refer to.
void Wad_SetImage(uint8_t* base, uint32_t length);

// Whether the n bytes at p lie inside the image.
bool Wad_InImage(const void* p, size_t n);

// The address of a file offset with n readable bytes there. False for an
// offset that leaves the image; out is null for the offset 0.
bool Wad_Pointer(uint32_t offset, size_t n, uint8_t*& out);

// The zero-terminated text at a file offset. False when the text starts or
// runs outside the image; out is null for the offset 0.
bool Wad_Text(uint32_t offset, const char*& out);

// Word i of a chunk of length bytes; false when it lies past the chunk.
inline bool Chunk_Word(const uint8_t* chunk, uint32_t length, uint32_t i, uint32_t& out) {
  if (uint64_t(i) * 4 + 4 > length) return false;
  out = ReadU32LE(chunk + size_t(i) * 4);
  return true;
}

// A count word followed by that many words, all inside a chunk of length
// bytes. False, after a message naming what the list holds, when the words
// run past the chunk.
bool Chunk_CountedList(const uint8_t* chunk, uint32_t length, const char* what, uint32_t& count);

// The first failed check since Wad_ClearProblem, kept so that a refused
// chunk can say why. The checks above note theirs; `offset` is the file
// offset the failing check was given (0 when it had none).
struct WadProblem {
  std::string text;  // empty: nothing failed
  uint32_t offset = 0;
};
void Wad_NoteProblem(uint32_t offset, const char* format, ...) __attribute__((format(printf, 2, 3)));
const WadProblem& Wad_Problem();
void Wad_ClearProblem();
