// Which framebuffer the back end draws into: a stack of framebuffer bindings
// (entry 0 the default framebuffer, entry `count` the binding in force), the
// framebuffer object behind every render-target texture, binding a texture as
// colour target of stage 0 to 3 with an optional depth buffer, and returning
// to the previous target.
//
// The platform view pushes one entry for its own framebuffer
// (g_defaultFramebuffer) at the start of every frame and pops it at the end;
// each surface target set at stage 0 pushes one more (SaveRenderTarget, then
// SetRenderTarget) and each reset pops it.
// Main thread only.
#pragma once

#include <cstdint>

#include "Files/Graphics/Texture.h"

constexpr int kRenderBufferStackSize = 100;
constexpr int kMaxColourAttachments = 4;

struct RenderBufferEntry {
  uint32_t framebuffer = 0;                     // 0: the default framebuffer, or freshly pushed
  uint32_t colour[kMaxColourAttachments] = {};  // slots 1-3: extra colour attachments (0 none)
  eTextureFormat formats[kMaxColourAttachments] = {eTextureFormat_RGBA8, eTextureFormat_RGBA8,
                                                   eTextureFormat_RGBA8, eTextureFormat_RGBA8};
  int width = -1;
  int height = -1;
};

extern bool g_RenderBufferStackInitialised;
extern int g_maxColAttachments;  // GL_MAX_COLOR_ATTACHMENTS, at most 4; 1 until asked
extern int g_defaultDrawBuffer;
extern uint32_t g_CurrentFrameBuffer;
extern eTextureFormat g_CurrentFrameBufferFormat;
extern int g_CurrFBOWidth;
extern int g_CurrFBOHeight;
extern uint32_t g_CurrentDepthTexture;
extern uint32_t g_defaultFramebuffer;  // the platform view's own framebuffer

void initRenderBufferStack();
void clearRenderBufferStack();
int countRenderBufferStack();
// False when the stack is full (99 pushed).
bool pushRenderBufferStack();
void popRenderBufferStack();  // never below 0
// The entry a restore returns to (below the current one); fresh when empty.
RenderBufferEntry topRenderBufferStack();
eTextureFormat topRenderBufferStackFormat();
// The current entry (entry `count`).
const RenderBufferEntry& currentRenderBufferEntry();

bool isTextureBoundAsRenderTarget(const Texture* texture);
bool isSurfaceBoundAsTexture(uint32_t framebuffer);

// Binds a framebuffer into the current entry (never pushes), detaching the
// previous binding's extra colour attachments first.
void bindFBO(uint32_t framebuffer, int width, int height, eTextureFormat format = eTextureFormat_RGBA8);
void DBG_BIND_FRAMEBUFFER(uint32_t framebuffer);

// Gives a render-target texture (with an OpenGL texture) its framebuffer,
// cleared to transparent black; the framebuffer bound before stays bound.
void _SetupRenderTargetFBO(Texture* texture, int width, int height);
// The same framebuffer, with the texture not attached: its storage waits
// until something draws into it (GLUnread_GiveStorage).
void _SetupRenderTargetFBOWithoutStorage(Texture* texture);
// Attaches the texture (with storage) to its framebuffer and clears it to
// transparent black; the framebuffer bound before stays bound.
void _AttachRenderTargetFBO(Texture* texture, int width, int height);
// A kept texture name (with storage) and its framebuffer made a new target:
// recorded as new, cleared to transparent black whatever the write masks,
// with its own depth store still attached (depth 1, stencil 0) when
// `withOwnDepth`, and left with no depth attached, as a new target starts;
// the framebuffer bound before stays bound.
void _ReuseRenderTargetFBO(Texture* texture, int width, int height, uint32_t framebuffer, bool withOwnDepth);
// Whether any render-buffer stack entry (or the binding in force) names the
// framebuffer, or the texture as an extra colour target.
bool GL_RenderTargetStackHolds(uint32_t framebuffer, uint32_t texture);
void _UpdateActiveDrawBuffers();

bool GL_SaveRenderTarget();
// Stage 0: binds the colour texture's framebuffer (with `depth`, or the colour
// texture's own depth, attached) and marks drawing as into a target; stages
// 1-3 attach an extra colour target to the framebuffer in force. False for a
// stage out of range or no colour texture. An incomplete framebuffer is logged.
bool GL_SetRenderTarget(int stage, Texture* colour, Texture* depth);
// Returns to the entry below and pops; drawing is marked as into the window
// when that entry binds the window's framebuffer, else as into a target.
// False when nothing was pushed.
bool GL_RestoreRenderTarget();
// IGraphicsBackEnd::CopyTargetUnscaled: one framebuffer blit when the quad's
// corners land axis-aligned on whole pixels of the current target at the
// source's size and the colour mask lets every channel through. The blit
// honours the scissor test as the quad would; nothing else it skips (blend,
// alpha and depth tests, shader) changes what an unblended white quad at its
// own size leaves.
bool GL_CopyTargetUnscaled(Texture* source, int width, int height, float x, float y, float w, float h);
// IGraphicsBackEnd::CopyTargetCoversWindow: the target is the window, the
// copy above would be made, and it and the scissor rectangle span the whole
// window.
bool GL_CopyTargetCoversWindow(Texture* source, int width, int height, float x, float y, float w, float h);

// The stack and the framebuffer globals to their start values (tests).
void GLRenderTargets_Reset();
