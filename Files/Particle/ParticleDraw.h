// Drawing particles: system by system, emitter by emitter, each particle
// with its type's sprite, the embedded image that replaces its shape, or the
// built-in shape texture as one quad written straight into the vertex batch.
// Also the shape textures, the flat white texture and the cursor texture.
// Main thread only, inside the frame's draw pass.
#pragma once

#include <cstdint>

class CLayer;
class CLayerElementBase;
struct QJTPageEntry;
struct Texture;

constexpr int kParticleShapeCount = 14;
constexpr int kParticleTextureSlots = 16;

// Slots 0-13 the shape textures, 14 the flat texture, 15 empty.
extern Texture* g_ParticleTextures[kParticleTextureSlots];
// 64 x 64 opaque white; the same texture as slot 14.
extern Texture* g_pFlatTexture;
// The default cursor texture.
extern Texture* g_MouseCursor;
// The embedded images replacing the shapes; null where the game has none.
extern const QJTPageEntry* g_ParticleImages[kParticleShapeCount];

// Once graphics exist: the shapes from the ROM disk entries 1-14, the cursor
// from entry 16 and the flat texture from a raw image built here.
void Part_CreateTextures();
// Frees slots 0-14 and the cursor texture.
void Part_FreeTextures();
// After the embedded images are loaded: the images named "pt_shape_<shape>".
void Part_SetupEmbeddedImages();

// Draws every enabled emitter's particles in handle order, oldest first or
// newest first as the system says; in global space under the identity world
// matrix. Invalid handles are ignored.
void ParticleSystem_Draw(int system, uint32_t colour, float alpha);
// The script's draw: rotated by the system's angle about its position, the
// current world matrix applied after; the world matrix is restored.
void ParticleSystem_DrawIt(int system);
// The depth queries over systems drawn automatically.
float ParticleSystem_LargestDepth();
float ParticleSystem_NextDepth(float depth);
void ParticleSystem_DrawDepth(float depth);
void ParticleSystem_AutoDraw(int system);

// The room drawing's drawer of particle elements (kind 6).
void DrawLayerParticleElement(const float rect[4], CLayer* layer, CLayerElementBase* element);
