/*
 * Leaves out depth and stencil clears that would change nothing, by remembering one target and its
 * last values. GLClearedDepth_Needed is asked before a clear and strips the flags whose values are
 * known to be there; GLClearedDepth_Cleared is told afterwards what was issued and updates
 * g_known. Both check the bound target through BoundRecord and SameTarget, so one without a usable
 * framebuffer record keeps all its flags.
 */
#include "Files/OpenGL/GLClearedDepth.h"

#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/OpenGL/GLFramebufferRecords.h"
#include "Files/OpenGL/GLRenderTargets.h"

namespace {

struct Known {
  bool any = false;
  // Which target, through which depth and stencil storage, under which
  // generation of device names.
  uint64_t generation = 0;
  uint32_t framebuffer = 0;
  uint32_t depthPoint = 0;
  bool depthIsTexture = false;
  uint32_t depthName = 0;
  uint32_t stencilName = 0;
  bool depthKnown = false;
  float depth = 0.0f;
  bool stencilKnown = false;
  int stencil = 0;
};
Known g_known;

// The bound target's attachments when they are ours and known.
const FramebufferRecord* BoundRecord() {
  if (g_CurrentFrameBuffer == 0 || g_CurrentFrameBuffer == g_defaultFramebuffer) return nullptr;
  const FramebufferRecord* record = GLFramebufferRecords_Find(g_CurrentFrameBuffer);
  return record != nullptr && record->depthPoint != 0 ? record : nullptr;
}

bool SameTarget(const FramebufferRecord& record) {
  // The generation is compared as well as the names: a deleted name reused for new storage would
  // match by number alone.
  return g_known.any && g_known.generation == GLFramebufferRecords_Generation() &&
         g_known.framebuffer == g_CurrentFrameBuffer && g_known.depthPoint == record.depthPoint &&
         g_known.depthIsTexture == record.depthIsTexture && g_known.depthName == record.depthName &&
         g_known.stencilName == record.stencilName;
}

}  // namespace

int GLClearedDepth_Needed(int flags, float depth, int stencil) {
  if ((flags & (kClearDepth | kClearStencil)) == 0) return flags;
  const FramebufferRecord* record = BoundRecord();
  if (record == nullptr || !SameTarget(*record)) return flags;
  // Exact comparison will do, since a mismatch merely keeps the clear. With depth 1.0 known and
  // stencil unknown, asking for both at 1.0 returns the flags without kClearDepth.
  if ((flags & kClearDepth) != 0 && g_known.depthKnown && g_known.depth == depth) flags &= ~kClearDepth;
  if ((flags & kClearStencil) != 0 && g_known.stencilKnown && g_known.stencil == stencil)
    flags &= ~kClearStencil;
  return flags;
}

void GLClearedDepth_Cleared(int flags, float depth, int stencil, bool wholeTarget) {
  if ((flags & (kClearDepth | kClearStencil)) == 0) return;
  const FramebufferRecord* record = BoundRecord();
  // Part of a target, or a target whose storage is not known (it may share
  // it with the one known): nothing is known.
  if (!wholeTarget || record == nullptr) {
    GLClearedDepth_Forget();
    return;
  }
  // Another target starts from an empty Known, so a depth-only clear cannot carry over the
  // previous target's stencil value. On the same target, the value not cleared stays known.
  if (!SameTarget(*record)) {
    g_known = Known();
    g_known.any = true;
    g_known.generation = GLFramebufferRecords_Generation();
    g_known.framebuffer = g_CurrentFrameBuffer;
    g_known.depthPoint = record->depthPoint;
    g_known.depthIsTexture = record->depthIsTexture;
    g_known.depthName = record->depthName;
    g_known.stencilName = record->stencilName;
  }
  if ((flags & kClearDepth) != 0) {
    g_known.depthKnown = true;
    g_known.depth = depth;
  }
  if ((flags & kClearStencil) != 0) {
    g_known.stencilKnown = true;
    g_known.stencil = stencil;
  }
}

void GLClearedDepth_Forget() { g_known = Known(); }
