// The second-pass chunk loaders by tag. Each loader module registers its own
// from its init routine; start-up walks the file and asks for each tag.
#pragma once

#include <cstdint>

// What a second-pass loader made of its chunk.
enum class ChunkResult {
  Loaded,
  // A layout or version this runner does not read: nothing stored, the
  // load goes on with the defaults.
  Refused,
  // Counts, offsets or lengths that do not fit the file: the load fails.
  Malformed,
};

// A second-pass chunk loader: the chunk's data, its length and the image.
using ChunkLoader = ChunkResult (*)(uint8_t* chunk, uint32_t length, uint8_t* base);

// A loader whose false always means a malformed chunk, as a ChunkLoader.
template <bool (*Load)(uint8_t*, uint32_t, uint8_t*)>
ChunkResult MalformedUnlessLoaded(uint8_t* chunk, uint32_t length, uint8_t* base) {
  return Load(chunk, length, base) ? ChunkResult::Loaded : ChunkResult::Malformed;
}

// Sets the loader of a tag (null: the tag is unknown again).
void RegisterChunkLoader(uint32_t tag, ChunkLoader loader);
// The loader of a tag; null when none is registered.
ChunkLoader FindChunkLoader(uint32_t tag);
// Forgets every loader.
void ClearChunkLoaders();
