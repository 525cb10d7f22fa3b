// Embedded images: named texture-page entries of the game data file that the
// runner itself draws, such as the fallback texture that stands in for pages
// not yet loaded and the particle shapes. Names and entries stay in the
// loaded file. Main thread only.
#pragma once

#include <cstdint>

#include "Files/GameReader/ChunkLoaders.h"
#include "Files/Graphics/TexturePageEntry.h"

struct EmbeddedImage {
  const char* name = nullptr;           // null when the record has none
  const QJTPageEntry* entry = nullptr;  // null when the record has none
};

// Reads the embedded-images chunk ("EMBI"). Refused, with nothing read, unless
// its version is 1; malformed, leaving no images, when a record, name or
// entry leaves the file.
ChunkResult EmbeddedImages_Load(uint8_t* chunk, uint32_t length, uint8_t* base);

int EmbeddedImage_Count();
EmbeddedImage* EmbeddedImage_Get(int index);  // null out of range
// The first image named `name` (byte-wise), or with `substring` the first
// whose name contains it; null for a null name or no match.
EmbeddedImage* EmbeddedImage_Find(const char* name, bool substring);

// Points g_pFallbackTexture at the first image whose name contains
// "fallbacktexture", or at nothing.
void SetupFallbackTexture();

// No images (tests, a new game).
void EmbeddedImages_Reset();
