#include "Files/OpenGL/GLTargetPool.h"

#include <deque>

#include "Files/OpenGL/GLContext.h"
#include "Files/OpenGL/GLFramebufferRecords.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/OpenGL/GLTextures.h"
#include "Files/OpenGL/GLUnreadFrames.h"

namespace {

struct DepthNames {
  uint32_t texture = kNoGLName;
  uint32_t depthBuffer = kNoGLName;
  uint32_t stencilBuffer = kNoGLName;
  int storage = 0;  // StorageOfDepth() when kept
  bool Present() const { return texture != kNoGLName || depthBuffer != kNoGLName; }
};

// How the context stores depth (and stencil) now; the capability flags
// only change under tests, but storage made under others is not handed out.
int StorageOfDepth() {
  return (g_SupportPackedDepthStencil ? 1 : 0) | (g_SupportDepthTexture ? 2 : 0) |
         (g_SupportSeparate8bitStencil ? 4 : 0) | (g_Support24bitDepth ? 8 : 0);
}

// The device format a colour target of `format` is stored in now.
int StorageOfColour(eTextureFormat format) {
  int internalFormat = 0;
  unsigned glFormat = 0, glType = 0;
  ConvertTargetFormat(format, &internalFormat, &glFormat, &glType);
  return internalFormat;
}

struct ColourEntry {
  int width = 0, height = 0;
  eTextureFormat format = eTextureFormat_None;
  int storage = 0;  // StorageOfColour(format) when kept
  uint32_t texture = kNoGLName;
  uint32_t framebuffer = kNoGLName;
  DepthNames depth;  // kept with it, attached to its framebuffer
};

struct DepthEntry {
  int width = 0, height = 0;
  DepthNames names;  // cleared, attached nowhere
};

struct Pool {
  std::deque<ColourEntry> colour;  // oldest first
  std::deque<DepthEntry> depth;
  int64_t bytes = 0;
};
Pool g_pool;

int64_t PixelBytes(int width, int height, int bytesPerPixel) {
  return int64_t(width) * int64_t(height) * bytesPerPixel;
}
int64_t ColourBytes(int width, int height, eTextureFormat format) {
  return PixelBytes(width, height, Texture_BytesPerPixel(format));
}
// Depth with stencil, however it is stored.
int64_t DepthBytes(int width, int height) { return PixelBytes(width, height, 4); }
int64_t EntryBytes(const ColourEntry& entry) {
  return ColourBytes(entry.width, entry.height, entry.format) +
         (entry.depth.Present() ? DepthBytes(entry.width, entry.height) : 0);
}

void DeleteNames(uint32_t texture, uint32_t framebuffer, const DepthNames& depth) {
  Texture names;
  names.m_GLTexture = texture;
  names.m_GLFrameBuffer = framebuffer;
  GL_DeleteDeviceNames(&names);
  names.m_GLTexture = depth.texture;
  names.m_GLFrameBuffer = kNoGLName;
  names.m_GLDepthBuffer = depth.depthBuffer;
  names.m_GLStencilBuffer = depth.stencilBuffer;
  GL_DeleteDeviceNames(&names);
}

void DropOldestColour() {
  const ColourEntry entry = g_pool.colour.front();
  g_pool.colour.pop_front();
  g_pool.bytes -= EntryBytes(entry);
  DeleteNames(entry.texture, entry.framebuffer, entry.depth);
}

void DropOldestDepth() {
  const DepthEntry entry = g_pool.depth.front();
  g_pool.depth.pop_front();
  g_pool.bytes -= DepthBytes(entry.width, entry.height);
  DeleteNames(kNoGLName, kNoGLName, entry.names);
}

// Room for `bytes` more, the oldest entries going first (colour targets
// before depth stores); false when `bytes` alone is over the budget.
bool MakeRoom(int64_t bytes) {
  if (bytes > kTargetPoolBytes) return false;
  while (g_pool.bytes + bytes > kTargetPoolBytes) {
    if (!g_pool.colour.empty()) {
      DropOldestColour();
    } else if (!g_pool.depth.empty()) {
      DropOldestDepth();
    } else {
      break;
    }
  }
  return true;
}

bool KeepColour(Texture* t) {
  if (t->m_GLDepthBuffer != kNoGLName || t->m_GLStencilBuffer != kNoGLName) return false;
  if (GL_RenderTargetStackHolds(t->m_GLFrameBuffer, t->m_GLTexture)) return false;
  // A target still waiting for storage has nothing attached to clear.
  if (!GLUnread_HasStorage(t)) return false;
  const int64_t bytes = ColourBytes(t->m_Width, t->m_Height, t->m_Format);
  if (!MakeRoom(bytes)) return false;
  if (int(g_pool.colour.size()) >= kTargetPoolEntries) DropOldestColour();
  ColourEntry entry;
  entry.width = t->m_Width;
  entry.height = t->m_Height;
  entry.format = t->m_Format;
  entry.storage = StorageOfColour(t->m_Format);
  entry.texture = t->m_GLTexture;
  entry.framebuffer = t->m_GLFrameBuffer;
  g_pool.colour.push_back(entry);
  g_pool.bytes += bytes;
  // The target is gone: whatever it held undrawn goes with it.
  GLUnread_TargetFreed(t->m_GLFrameBuffer);
  t->m_GLTexture = kNoGLName;
  t->m_GLFrameBuffer = kNoGLName;
  return true;
}

// Depth storage goes with the kept colour target whose framebuffer is the
// only one it was ever attached to, while that framebuffer still holds it;
// any other is deleted (it may hold old depth, or be attached elsewhere).
bool KeepDepth(Texture* t) {
  const uint32_t host = t->m_GLDepthHost;
  if (host == kNoGLName || host == kDepthHostMany || !GLUnread_HasStorage(t)) return false;
  for (ColourEntry& entry : g_pool.colour) {
    if (entry.framebuffer != host) continue;
    if (entry.depth.Present() || entry.width != t->m_Width || entry.height != t->m_Height ||
        !GLFramebufferRecords_HoldsDepth(host, t))
      return false;
    const int64_t bytes = DepthBytes(t->m_Width, t->m_Height);
    if (g_pool.bytes + bytes > kTargetPoolBytes) return false;
    entry.depth = DepthNames{t->m_GLTexture, t->m_GLDepthBuffer, t->m_GLStencilBuffer, StorageOfDepth()};
    g_pool.bytes += bytes;
    t->m_GLTexture = t->m_GLDepthBuffer = t->m_GLStencilBuffer = kNoGLName;
    return true;
  }
  return false;
}

}  // namespace

bool GLTargetPool_Keep(Texture* t) {
  if (t == nullptr || !g_GraphicsInitialised) return false;
  if ((t->m_Flags & kTexFlag_Depth) != 0) return KeepDepth(t);
  if (!t->HasGLObject() || !t->HasFrameBuffer()) return false;
  return KeepColour(t);
}

bool GLTargetPool_TakeColour(Texture* t, int width, int height, eTextureFormat format) {
  if (!g_GraphicsInitialised) return false;
  for (auto it = g_pool.colour.begin(); it != g_pool.colour.end(); ++it) {
    if (it->width != width || it->height != height || it->format != format ||
        it->storage != StorageOfColour(format))
      continue;
    const ColourEntry entry = *it;
    g_pool.colour.erase(it);
    g_pool.bytes -= EntryBytes(entry);
    t->m_GLTexture = entry.texture;
    _ReuseRenderTargetFBO(t, width, height, entry.framebuffer, entry.depth.Present());
    if (entry.depth.Present()) {
      // Now cleared and attached nowhere: the next depth store asked for.
      if (int(g_pool.depth.size()) >= kTargetPoolEntries) DropOldestDepth();
      g_pool.depth.push_back(DepthEntry{width, height, entry.depth});
      g_pool.bytes += DepthBytes(width, height);
    }
    return true;
  }
  return false;
}

bool GLTargetPool_TakeDepth(Texture* t, int width, int height) {
  if (!g_GraphicsInitialised) return false;
  for (auto it = g_pool.depth.begin(); it != g_pool.depth.end(); ++it) {
    if (it->width != width || it->height != height || it->names.storage != StorageOfDepth()) continue;
    t->m_Flags |= kTexFlag_Depth;
    t->m_GLTexture = it->names.texture;
    t->m_GLDepthBuffer = it->names.depthBuffer;
    t->m_GLStencilBuffer = it->names.stencilBuffer;
    g_pool.bytes -= DepthBytes(it->width, it->height);
    g_pool.depth.erase(it);
    return true;
  }
  return false;
}

void GLTargetPool_Empty() {
  while (!g_pool.colour.empty()) DropOldestColour();
  while (!g_pool.depth.empty()) DropOldestDepth();
  g_pool.bytes = 0;
}

void GLTargetPool_Forget() { g_pool = Pool(); }

int GLTargetPool_ColourCount() { return int(g_pool.colour.size()); }
int GLTargetPool_DepthCount() { return int(g_pool.depth.size()); }
int64_t GLTargetPool_Bytes() { return g_pool.bytes; }
