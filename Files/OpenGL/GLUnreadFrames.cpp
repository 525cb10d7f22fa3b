#include "Files/OpenGL/GLUnreadFrames.h"

#include <unordered_map>
#include <unordered_set>

#include "Files/Base/Console.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/OpenGL/GLFramebufferRecords.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/OpenGL/GLTextures.h"

namespace {

bool s_allowed = false;
bool s_readUndrawn = false;  // a read met undrawn pixels: dropping is over
bool s_windowUndrawn = false;
// Framebuffers of the render targets holding undrawn pixels.
std::unordered_set<uint32_t> s_undrawnTargets;
// Render targets made while dropping, whose storage waits for the first
// drawing that goes ahead (each of them is undrawn), by framebuffer.
std::unordered_map<uint32_t, Texture*> s_withoutStorage;
// Depth textures made while dropping, by texture name.
std::unordered_map<uint32_t, Texture*> s_depthWithoutStorage;

bool CurrentIsWindow() { return g_RenderTargetActive == 1; }

bool CurrentUndrawn() {
  return CurrentIsWindow() ? s_windowUndrawn : s_undrawnTargets.count(g_CurrentFrameBuffer) != 0;
}

void MarkCurrent(bool undrawn) {
  if (CurrentIsWindow())
    s_windowUndrawn = undrawn;
  else if (undrawn)
    s_undrawnTargets.insert(g_CurrentFrameBuffer);
  else
    s_undrawnTargets.erase(g_CurrentFrameBuffer);
}

void GiveDepthStorageTo(uint32_t name) {
  const auto found = s_depthWithoutStorage.find(name);
  if (found == s_depthWithoutStorage.end()) return;
  Texture* t = found->second;
  s_depthWithoutStorage.erase(found);
  GL_GiveDepthStorage(t);
  // Whichever framebuffers hold this texture may now be complete.
  GLFramebufferRecords_NamesFreed();
}

// The depth texture attached to the framebuffer, if it waits for storage.
void GiveDepthStorageOf(uint32_t framebuffer) {
  if (s_depthWithoutStorage.empty()) return;
  const FramebufferRecord* record = GLFramebufferRecords_Find(framebuffer);
  if (record != nullptr && record->depthIsTexture) GiveDepthStorageTo(record->depthName);
}

void GiveStorageTo(uint32_t framebuffer) {
  const auto found = s_withoutStorage.find(framebuffer);
  if (found == s_withoutStorage.end()) return;
  Texture* t = found->second;
  s_withoutStorage.erase(found);
  // Depth first: attaching the colour checks the framebuffer whole, and an
  // attachment without storage leaves it incomplete.
  GiveDepthStorageOf(framebuffer);
  GL_GiveTargetStorage(t);
}

// Something is about to be drawn into the current target for real: it and
// the depth texture attached to it get their storage.
void CurrentGoesAhead() {
  if (CurrentIsWindow() || (s_withoutStorage.empty() && s_depthWithoutStorage.empty())) return;
  GiveStorageTo(g_CurrentFrameBuffer);
  GiveDepthStorageOf(g_CurrentFrameBuffer);
}

bool SourceUndrawn(const Texture* source) {
  return source != nullptr && source->HasFrameBuffer() &&
         s_undrawnTargets.count(source->m_GLFrameBuffer) != 0;
}

// A clear under a colour mask keeps the masked channels as they were.
bool ColourMaskWhole() {
  GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  g_GL.GetBooleanv(GL_COLOR_WRITEMASK, mask);
  return mask[0] == GL_TRUE && mask[1] == GL_TRUE && mask[2] == GL_TRUE && mask[3] == GL_TRUE;
}

bool RefuseRead() {
  if (!s_readUndrawn)
    dbg_csol->Output(
        "Pixels of a frame nobody was reading were asked for: they were not drawn, so this read fails; "
        "every frame is drawn from now on\n");
  s_readUndrawn = true;
  return false;
}

}  // namespace

void GLUnread_Allow(bool allow) { s_allowed = allow; }

bool GLUnread_Dropping() { return s_allowed && !s_readUndrawn; }

void GLUnread_TargetMade(uint32_t framebuffer) {
  s_undrawnTargets.erase(framebuffer);
  s_withoutStorage.erase(framebuffer);
}

void GLUnread_TargetMadeWithoutStorage(Texture* texture) {
  s_undrawnTargets.insert(texture->m_GLFrameBuffer);
  s_withoutStorage[texture->m_GLFrameBuffer] = texture;
}

void GLUnread_TargetFreed(uint32_t framebuffer) {
  s_undrawnTargets.erase(framebuffer);
  s_withoutStorage.erase(framebuffer);
}

bool GLUnread_HasStorage(const Texture* texture) {
  if (texture == nullptr) return true;
  if (texture->HasFrameBuffer() && s_withoutStorage.count(texture->m_GLFrameBuffer) != 0) return false;
  return !texture->HasGLObject() || s_depthWithoutStorage.count(texture->m_GLTexture) == 0;
}

void GLUnread_GiveStorage(const Texture* texture) {
  if (texture == nullptr) return;
  if (texture->HasFrameBuffer()) GiveStorageTo(texture->m_GLFrameBuffer);
  if (texture->HasGLObject()) GiveDepthStorageTo(texture->m_GLTexture);
}

void GLUnread_TargetWrittenWhole(const Texture* texture) {
  if (texture != nullptr && texture->HasFrameBuffer()) s_undrawnTargets.erase(texture->m_GLFrameBuffer);
}

void GLUnread_DepthMadeWithoutStorage(Texture* texture) {
  s_depthWithoutStorage[texture->m_GLTexture] = texture;
}

void GLUnread_DepthFreed(uint32_t name) { s_depthWithoutStorage.erase(name); }

bool GLUnread_DrawGoesAhead(const Texture* source) {
  // Dropped while dropping goes on; and, even once it has ended, a draw of
  // undrawn pixels would put stale ones there as if drawn: the target is
  // left undrawn instead, until a whole clear.
  if (GLUnread_Dropping() || SourceUndrawn(source)) {
    MarkCurrent(true);
    return false;
  }
  CurrentGoesAhead();
  return true;
}

bool GLUnread_ClearGoesAhead(bool wholeTargetColour) {
  if (GLUnread_Dropping()) {
    MarkCurrent(true);
    return false;
  }
  CurrentGoesAhead();
  if (wholeTargetColour && CurrentUndrawn() && ColourMaskWhole()) MarkCurrent(false);
  return true;
}

bool GLUnread_MayReadCurrentTarget() { return CurrentUndrawn() ? RefuseRead() : true; }

bool GLUnread_MayReadTexture(const Texture* texture) { return SourceUndrawn(texture) ? RefuseRead() : true; }

bool GLUnread_MayReadDepth() { return s_windowUndrawn || !s_undrawnTargets.empty() ? RefuseRead() : true; }

bool GLUnread_WindowUndrawn() { return s_windowUndrawn; }

bool GLUnread_TargetUndrawn(const Texture* texture) { return SourceUndrawn(texture); }

void GLUnread_Reset() {
  s_allowed = s_readUndrawn = s_windowUndrawn = false;
  s_undrawnTargets.clear();
  s_withoutStorage.clear();
  s_depthWithoutStorage.clear();
}

bool GLUnread_ReadFailed() { return s_readUndrawn; }

void GLUnread_Resume() { s_readUndrawn = false; }
