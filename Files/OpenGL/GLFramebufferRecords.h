// What the back end last did to each framebuffer object it made for a render
// target: the depth and stencil it attached, the draw buffers it set, and the
// completeness the driver answered while those attachments stood. Binding a
// target again (every surface set and reset pair does) can then leave out the
// calls that would change nothing: on a software renderer re-attaching the same
// depth texture, setting the same draw buffers and asking for completeness
// again cost several times the bind itself.
//
// A record is only as good as the names in it: a deleted texture, framebuffer
// or renderbuffer name may come back for another object, so every deletion
// (and every new context) makes every record unknown, and the next bind of each
// framebuffer makes all its calls again. Only framebuffers made through
// GLFramebufferRecords_Made have records; any other (the window's, a
// read-back's own) is never skipped.
// Main thread only.
#pragma once

#include <cstdint>

constexpr int kMaxRecordedDrawBuffers = 4;

struct FramebufferRecord {
  // The depth attachment last made: the attachment point, whether a
  // texture (else a renderbuffer), its name and the stencil renderbuffer
  // attached with it (kNoGLName: none). depthPoint 0: not known.
  uint32_t depthPoint = 0;
  bool depthIsTexture = false;
  uint32_t depthName = 0;
  uint32_t stencilName = 0;
  // The draw buffers last set; 0: not known.
  int drawBufferCount = 0;
  uint32_t drawBuffers[kMaxRecordedDrawBuffers] = {};
  // The completeness answered since the last attachment change; 0: not known.
  uint32_t status = 0;
};

// A new framebuffer made for a render target: recorded, everything unknown.
void GLFramebufferRecords_Made(uint32_t framebuffer);
// The record of a framebuffer made here, emptied first if a name was freed
// since it was written; null for any other framebuffer.
FramebufferRecord* GLFramebufferRecords_Find(uint32_t framebuffer);
// An attachment of the framebuffer changed: its completeness is not known.
void GLFramebufferRecords_AttachmentsChanged(uint32_t framebuffer);
// A texture, framebuffer or renderbuffer name was deleted, or the context is
// new: every record becomes unknown. A deleted framebuffer of ours also loses
// its record.
void GLFramebufferRecords_NamesFreed();
void GLFramebufferRecords_Deleted(uint32_t framebuffer);
// Moves on with every freed name, deleted record and reset: what was learnt
// of device names under another generation may no longer hold.
uint64_t GLFramebufferRecords_Generation();

// Which depth texture record each framebuffer of ours holds attached now.
// Unlike the records above this survives freed names: it names the texture
// record, not a device name, and goes when that record or the framebuffer
// goes. Null: none, or not known.
void GLFramebufferRecords_DepthAttached(uint32_t framebuffer, const void* depthTexture);
bool GLFramebufferRecords_HoldsDepth(uint32_t framebuffer, const void* depthTexture);
// The depth texture record is going: no framebuffer is known to hold it.
void GLFramebufferRecords_DepthGone(const void* depthTexture);

// No records (tests, and with the render-target stack's reset).
void GLFramebufferRecords_Reset();
