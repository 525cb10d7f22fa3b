#pragma once

#include <cstdint>
#include <vector>

// The small chunks this module reads itself (the script module reads "GLOB").
bool GameEndScripts_Load(uint8_t* chunk, uint32_t length, uint8_t* base);  // "KZEN"
bool FeatureFlags_Load(uint8_t* chunk, uint32_t length, uint8_t* base);    // "FEAT"
bool TexturePages_Load(uint8_t* chunk, uint32_t length, uint8_t* base);    // "TPAG"
bool Texture_Load(uint8_t* chunk, uint32_t length, uint8_t* base);         // "TXTR"

// Runtime texture ids, one per texture record, in chunk order.
extern std::vector<int> g_QJTextures;
extern int32_t g_NumQJTextures;
extern uint8_t* g_pTexturePageChunk;
extern uint32_t g_TexturePageChunkLength;
// Creates a texture from encoded image data; the graphics module's creator by default.
extern int (*g_pTextureCreate)(const uint8_t* data, uint32_t length, bool, bool flag);

void SmallChunks_Reset();
