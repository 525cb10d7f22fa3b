// The second-pass chunk loaders by tag. Each loader module registers its own
// from its init routine; start-up walks the file and asks for each tag.
#pragma once

#include <cstdint>

// A second-pass chunk loader: the chunk's data, its length and the image.
using ChunkLoader = bool (*)(uint8_t* chunk, uint32_t length, uint8_t* base);

// Sets the loader of a tag (null: the tag is unknown again).
void RegisterChunkLoader(uint32_t tag, ChunkLoader loader);
// The loader of a tag; null when none is registered.
ChunkLoader FindChunkLoader(uint32_t tag);
// Forgets every loader.
void ClearChunkLoaders();
