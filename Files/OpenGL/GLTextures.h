// OpenGL texture objects: creating a Texture's OpenGL object from whatever it
// holds (encoded file data, CPU pixels, or nothing for a render target),
// uploading and re-uploading pixels, building mip chains on the CPU, and
// dropping and freeing the objects again. Objects are created lazily, on the
// first bind (GLTextureBinding.h), so a texture that is never drawn costs no
// device memory; file data and pixels stay with the texture so a flushed one
// can be re-created without reloading.
// Main thread only.
#pragma once

#include <cstdint>

#include "Files/Graphics/Texture.h"

// The 16 x 16 opaque white texture bound wherever no texture is.
extern Texture* g_pBlankTexture;
// While set, FlushTexture also drops render targets (a lost context).
extern bool g_bForceSurfaceFlush;

// The upload triple of a format; false (leaving the 8-bit RGBA triple) for
// formats 0-5, 7, 8 and surface formats the context cannot hold.
bool ConvertTexFormat(int format, int* internalFormat, unsigned* glFormat, unsigned* glType);
// The storage triple of a colour target: ConvertTexFormat's, except that 8-bit
// RGBA is stored as BGRA (see the definition).
bool ConvertTargetFormat(int format, int* internalFormat, unsigned* glFormat, unsigned* glType);
// Whether the format's pixels, at its own bytes a pixel, are what OpenGL moves
// for it. Not for a format the context cannot hold: its textures are stored
// as RGBA8, four bytes a pixel, however few the format's own buffers hold.
bool GL_FormatMovesItsOwnBytes(int format);
// n limited to MAX_TEXTURE_SIZE.
int GetSize(int n);

// The Graphics:: texture calls of the back end.
Texture* GL_CreateTexture(int width, int height, int mipCount, int flags, eTextureFormat format);
Texture* GL_CreateTextureFromData(const void* pixels, int size, int width, int height, ImageInfo* info,
                                  eTextureFormat format, int flags);
bool GL_CopySurface(Texture* texture, int width, int height, const void* pixels, int size,
                    eTextureFormat format);
bool GL_UpdateRegion(Texture* texture, int x, int y, int width, int height);
void GL_FlushTexture(Texture* texture);
// Deletes freed render targets' storage unless the target pool keeps it.
void GL_FreeTexture(Texture* texture);
// A render target made without storage (GLUnread) gets it, attached to its
// framebuffer and cleared to transparent black.
void GL_GiveTargetStorage(Texture* texture);
// The same for a depth texture made without storage.
void GL_GiveDepthStorage(Texture* texture);
// Deletes the texture's device names (texture, framebuffer, depth and
// stencil renderbuffers), telling the framebuffer records.
void GL_DeleteDeviceNames(Texture* texture);
void GL_UpdateTexture(Texture* texture);

// Creates the OpenGL object of `t` from what it holds; `rgba` (w x h) is an
// already decoded copy of its file data. `mips` is the stage's mip-map mode
// (eMipEnable). Without success the texture keeps no object and is tried
// again on its next bind.
void _CreateTexture(Texture* t, bool bindBlankFirst, int mips, const uint8_t* rgba, int w, int h);
// The end of every creation attempt: ready (and the listener told) when the
// object exists, the NPOT flag, the sampler cache to be sent again.
void _CreateTextureFinish(Texture* t, bool ready);
// Whether an RGBA upload under mip-map mode `mips` gets a generated chain.
bool Texture_WantsGeneratedMips(const Texture* t, int mips);
// Builds and uploads levels 1... of the bound texture down to 1 x 1 from
// level 0 (`rgba`, w x h pixels of 4 bytes) and sets kTexFlag_HasMips.
void GenerateMips(Texture* t, int w, int h, int bytesPerPixel, const uint8_t* rgba);
// One level of the chain: the next size of a side is half (1 stays 1). With
// both sides at least 2 each pixel averages a 2 x 2 block (an odd last row or
// column is not read); a one-pixel row or column averages pairs.
inline int MipNextSize(int n) { return n > 1 ? n / 2 : 1; }
void BuildMipLevel(const uint8_t* src, int w, int h, uint8_t* dst);

// CPU pixels of a texture for reading back: its buffer, the pixels inside a
// raw file, or a fresh decode at the file's own size (the flag of the decoder
// used is set, and the caller frees with that decoder); null otherwise.
// `width` and `height` (optional) receive the size of the pixels returned,
// which is the file's even when the device object was made scaled.
uint8_t* _GetCPUSideTextureData(Texture* t, bool& png, bool& qoi, bool& gif, bool& jpeg, int* width = nullptr,
                                int* height = nullptr);

// The blank texture: created at start-up (InitTextureResources) and freed at
// shutdown or context loss.
void SetupBlankTexture();
void InitTextureResources();
void FreeTextureResources();
// Drops the OpenGL objects of every texture, render targets included.
void FlushAllTextures();

// Legacy PowerVR pages go to the platform's upload, which receives the bound
// texture's size and the whole file; false leaves the texture without an
// object. None installed: logged once, no object.
using PVRTextureUpload = bool (*)(int width, int height, const uint8_t* data, int size);
void GLTextures_SetPVRUpload(PVRTextureUpload upload);
// Told whenever a texture becomes ready (it got its object) or stops being
// ready (flushed or freed); the texture table refreshes its status from it.
using TextureStatusListener = void (*)(Texture* texture, bool ready);
void GLTextures_SetStatusListener(TextureStatusListener listener);

// Every texture record freed without device calls, the hooks removed (tests).
void GLTextures_Reset();
