// Binding textures to the 8 texture stages and applying each stage's sampler
// settings to the bound texture.
//
// A bind of the texture a stage already holds costs nothing; the first bind
// creates the texture's OpenGL object, and a bind re-creates it when the
// stage's mip-map mode asks for a chain the object lacks (or has one it
// should not). Sampler parameters are cached per texture: unchanged values
// send nothing, and a whole pass is skipped while no sampler setting changed
// since the texture's last one.
// Main thread only.
#pragma once

#include "Files/Graphics/Texture.h"

constexpr int kTextureStages = 8;

// What each stage holds as far as the back end knows (null: nothing recorded).
extern Texture* _pLastTexture[kTextureStages];
extern int g_CurrActiveTexture;
// Set when a stage's binding was changed outside Graphics::SetTexture
// (texture creation, uploads, render-target set-up).
extern bool g_LastTextureDirty[kTextureStages];
// While set, binds happen even when the stage already holds the texture.
extern bool g_ForceTextureSet;
extern int g_numTextureSwaps;

// Binds a texture on a stage (null: the blank texture); stages above 7 are
// ignored. Refused, with a log line, for the texture that is the current
// render target.
void GL_SetTexture(int stage, Texture* texture);
// The stage whose unit is active; glActiveTexture only when it changes.
void GL_ActivateStage(int stage);
// Settings pass for the active stage's texture (the blank one when none).
void _SetCurrentTextureSettings();
// After a sampler setting of `stage` changed.
void UpdateCurrentTextureSettings(int stage);
// The blank texture bound on the active stage (created first when it has no
// object), so creating another texture never leaves the records wrong.
void _InvalidateTextureState();
// Re-binds every stage from the records (after other code disturbed them).
void ResetCurrentTextures();
void SetLastTextureDirty(int stage);
void SetLastTextureDirty();
// A bind made while creating or uploading a texture: the stage no longer
// holds what its record says, so its next set binds again.
void GL_BindForUpload(unsigned name);
// Forgets a texture on every stage whose record holds it.
void GL_ForgetStageTexture(Texture* texture);

// Whether a bind under mip-map mode `mode` (re)creates the object: always
// without one; mode 0 with a chain; mode 1 with an RGBA upload but no chain;
// mode 2 with a chain it did not ask for (and has none of its own) or none it
// asked for.
bool Texture_NeedsRecreate(const Texture* texture, int mode);
void _CreateTextureIfInvalid(Texture* texture, bool bindBlankFirst, int mode, const uint8_t* rgba, int w,
                             int h);
// Creates the object now under stage 0's mip-map mode (with decoded pixels).
void GL_PrefetchTexture(Texture* texture);
void GL_PrefetchTextureWithData(Texture* texture, const void* rgba, int w, int h);

// Stage records and counters to their start values (tests).
void GLTextureBinding_Reset();
