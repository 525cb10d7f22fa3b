/*
 * Binds textures to stages and keeps the sampler parameters of the bound texture in step with the
 * per-stage settings, skipping OpenGL calls whose result is already in place. GL_SetTexture
 * activates the stage, creates or recreates the texture's object if the mip mode calls for it,
 * then binds, records and applies settings in that order. The skipping rests on shared records:
 * the active stage, the last texture per stage, and the parameter values cached in each Texture.
 * Code that binds behind these records has to clear them, as GL_BindForUpload does, or a later set
 * would be skipped wrongly.
 */
#include "Files/OpenGL/GLTextureBinding.h"

#include <algorithm>

#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsLog.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/OpenGL/GLStates.h"
#include "Files/OpenGL/GLTextures.h"

// The texture last asked for per stage, not always the one OpenGL holds: a texture without an
// object is recorded here while the blank one is bound. Null means nothing is known, so the next
// set cannot be skipped as a repeat.
Texture* _pLastTexture[kTextureStages] = {};
int g_CurrActiveTexture = 0;
bool g_LastTextureDirty[kTextureStages] = {};
// Makes GL_SetTexture bind even when the record says the texture is already there; raised only for
// the length of ResetCurrentTextures.
bool g_ForceTextureSet = false;
int g_numTextureSwaps = 0;

namespace {

// Minification with a mip chain, by min filter + 3 x mip filter.
constexpr GLenum kMipMinFilters[9] = {
    GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
    GL_NEAREST_MIPMAP_LINEAR,  GL_LINEAR_MIPMAP_LINEAR,  GL_LINEAR_MIPMAP_LINEAR,
    GL_NEAREST_MIPMAP_LINEAR,  GL_LINEAR_MIPMAP_LINEAR,  GL_LINEAR_MIPMAP_LINEAR,
};

bool ValidStage(int stage) { return stage >= 0 && stage < kTextureStages; }

// Makes the blank texture's object on first need. The result is null when there is no blank
// texture, and can still lack an object if creation failed, so BindRecorded checks again and binds
// name 0.
Texture* EnsureBlankObject() {
  Texture* blank = g_pBlankTexture;
  if (blank != nullptr && !blank->HasGLObject()) {
    GL_FlushTexture(blank);
    _CreateTexture(blank, false, eMipEnable_Never, nullptr, 0, 0);
  }
  return blank;
}

void BindRecorded(Texture* t) {
  Texture* blank = g_pBlankTexture;
  // A texture still without an object (its creation failed) draws as the
  // blank one and is tried again on its next bind.
  const Texture* bound = t != nullptr && t->HasGLObject() ? t : blank;
  g_GL.BindTexture(GL_TEXTURE_2D, bound != nullptr && bound->HasGLObject() ? bound->m_GLTexture : 0);
  _pLastTexture[g_CurrActiveTexture] = t;
  // Settings go only to the texture's own object. With the blank one standing in, the values would
  // land on the blank object but be cached in t, and t would later miss them.
  if (bound == t) _SetCurrentTextureSettings();
}

// Compares after conversion to the cache's type, and stores the new value before the caller sends
// it. A dirty texture reports a change even for equal values, since its object may not hold what
// the cache says.
template <typename T, typename U>
bool Changed(bool dirty, T& cached, U value) {
  if (!dirty && cached == T(value)) return false;
  cached = T(value);
  return true;
}

// Acts on the texture bound to the active unit, so the stage must be activated and the texture
// bound beforehand.
void SetParameter(GLenum name, float value) { g_GL.TexParameterf(GL_TEXTURE_2D, name, value); }

void ApplyMipSettings(Texture* t, int stage, bool dirty) {
  const int minFilter = std::clamp(int(g_TextureFilterMin[stage]), 0, 2);
  const int mipFilter = std::clamp(int(g_TextureFilterMip[stage]), 0, 2);
  // Both are evaluated before the test below: joined directly by ||, a changed min filter would
  // leave the mip filter's cache stale.
  const bool minChanged = Changed(dirty, t->m_MinFilter, minFilter);
  const bool mipChanged = Changed(dirty, t->m_MipFilter, mipFilter);
  // OpenGL has one parameter for both filters, so a change in either sends the pair: min 1 with
  // mip 2 gives index 1 + 3 * 2 = 7, GL_LINEAR_MIPMAP_LINEAR.
  if (minChanged || mipChanged)
    SetParameter(GL_TEXTURE_MIN_FILTER, float(kMipMinFilters[minFilter + 3 * mipFilter]));
  if (g_SupportLODBias && Changed(dirty, t->m_LodBias, g_TextureMipBias[stage]))
    SetParameter(GL_TEXTURE_LOD_BIAS, t->m_LodBias);
  if (g_SupportAniso) {
    // Anisotropy applies only with mip filter 2 and is capped by the device: 16 asked with a limit
    // of 8 gives 8. Other mip filters put it back to 1.
    const int aniso = mipFilter == 2 ? std::min(int(g_TextureMaxAniso[stage]), g_MaxAniso) : 1;
    if (Changed(dirty, t->m_MaxAniso, aniso)) SetParameter(GL_TEXTURE_MAX_ANISOTROPY_EXT, float(aniso));
  }
  if (g_SupportMinMaxLOD) {
    if (Changed(dirty, t->m_MinLod, g_TextureMinMip[stage])) SetParameter(GL_TEXTURE_MIN_LOD, t->m_MinLod);
    if (Changed(dirty, t->m_MaxLod, g_TextureMaxMip[stage])) SetParameter(GL_TEXTURE_MAX_LOD, t->m_MaxLod);
  }
}

}  // namespace

void GL_ActivateStage(int stage) {
  if (g_CurrActiveTexture == stage) return;
  g_GL.ActiveTexture(GL_TEXTURE0 + stage);
  g_CurrActiveTexture = stage;
}

// Parameters belong to the texture object, not the stage, hence the cache in Texture. A texture
// already stamped with the current g_TexParamUpdateID is left alone, so a sampler change must bump
// that counter to take effect.
void _SetCurrentTextureSettings() {
  const int stage = g_CurrActiveTexture;
  if (!ValidStage(stage)) return;
  Texture* t = _pLastTexture[stage] != nullptr ? _pLastTexture[stage] : g_pBlankTexture;
  if (t == nullptr || t->m_ParamUpdateId == g_TexParamUpdateID) return;
  const bool dirty = t->m_SettingsDirty;
  const int mag = g_TextureFilterMag[stage] == 1 ? 1 : 0;
  if (Changed(dirty, t->m_MagFilter, mag))
    SetParameter(GL_TEXTURE_MAG_FILTER, mag == 1 ? GL_LINEAR : GL_NEAREST);
  if ((t->m_Flags & kTexFlag_HasMips) != 0) {
    ApplyMipSettings(t, stage, dirty);
  } else {
    // Without a mip chain a mipmap filter would make the texture incomplete, so only the plain
    // filters are used. Here any value but 1 means nearest, whereas the mip table treats 2 as
    // linear.
    const int minFilter = g_TextureFilterMin[stage] == 1 ? 1 : 0;
    if (Changed(dirty, t->m_MinFilter, minFilter))
      SetParameter(GL_TEXTURE_MIN_FILTER, minFilter == 1 ? GL_LINEAR : GL_NEAREST);
  }
  const int wrapU = g_TextureWrapModeU[stage] == 1 ? 1 : 0;
  const int wrapV = g_TextureWrapModeV[stage] == 1 ? 1 : 0;
  if (Changed(dirty, t->m_WrapU, wrapU))
    SetParameter(GL_TEXTURE_WRAP_S, wrapU == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT);
  if (Changed(dirty, t->m_WrapV, wrapV))
    SetParameter(GL_TEXTURE_WRAP_T, wrapV == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT);
  t->m_SettingsDirty = false;
  t->m_ParamUpdateId = g_TexParamUpdateID;
}

void UpdateCurrentTextureSettings(int stage) {
  if (!ValidStage(stage) || !g_GraphicsInitialised || _pLastTexture[stage] == nullptr) return;
  GL_ActivateStage(stage);
  _SetCurrentTextureSettings();
}

void _InvalidateTextureState() {
  Texture* blank = g_pBlankTexture;
  const int stage = g_CurrActiveTexture;
  if (blank == nullptr || !ValidStage(stage)) return;
  if (_pLastTexture[stage] != blank && _pLastTexture[stage] != nullptr) ++g_numTextureSwaps;
  _pLastTexture[stage] = blank;
  EnsureBlankObject();
  // Creating the blank texture may have forgotten the stage's record.
  BindRecorded(blank);
}

// Tells whether the object's mip chain disagrees with the mode. Off rejects an object with mips;
// All rejects an RGBA8 upload without them; Asked rejects mips that are neither the texture's own
// nor wanted, and wanted mips that are absent. Other modes accept any existing object.
bool Texture_NeedsRecreate(const Texture* t, int mode) {
  if (!t->HasGLObject()) return true;
  const uint32_t f = t->m_Flags;
  switch (mode) {
    case eMipEnable_Off:
      return (f & kTexFlag_HasMips) != 0;
    case eMipEnable_All:
      return (f & (kTexFlag_HasMips | kTexFlag_RGBA8Upload)) == kTexFlag_RGBA8Upload;
    case eMipEnable_Asked:
      return (f & (kTexFlag_OwnMipChain | kTexFlag_HasMips | kTexFlag_WantsMips)) == kTexFlag_HasMips ||
             (f & (kTexFlag_HasMips | kTexFlag_WantsMips)) == kTexFlag_WantsMips;
    default:
      return false;
  }
}

void _CreateTextureIfInvalid(Texture* t, bool bindBlankFirst, int mode, const uint8_t* rgba, int w, int h) {
  if (t == nullptr || !Texture_NeedsRecreate(t, mode)) return;
  GL_FlushTexture(t);
  _CreateTexture(t, bindBlankFirst, mode, rgba, w, h);
}

void GL_SetTexture(int stage, Texture* t) {
  if (!ValidStage(stage)) return;
  if (!g_ForceTextureSet) {
    // A null request stands for the blank texture, so asking for null twice is also skipped. The
    // object check lets a texture whose creation failed through to be tried again.
    const Texture* wanted = t != nullptr ? t : g_pBlankTexture;
    if (wanted != nullptr && _pLastTexture[stage] == wanted && wanted->HasGLObject()) return;
  }
  if (!g_GraphicsInitialised) return;
  GL_ActivateStage(stage);
  // Sampling the surface being drawn to is undefined in OpenGL, so the stage keeps its earlier
  // texture and record.
  if (isTextureBoundAsRenderTarget(t)) {
    GraphicsLog("Trying to set texture that is also bound as surface2 - bailing...%p\n",
                static_cast<void*>(t));
    return;
  }
  ++g_numTextureSwaps;
  if (t == nullptr) {
    BindRecorded(EnsureBlankObject());
    return;
  }
  const int mode = int(g_States.GetCurrentSamplerState(stage, eSamplerState_MipEnable));
  // Creation comes before the bind, since an upload through GL_BindForUpload replaces the stage's
  // binding and clears its record.
  _CreateTextureIfInvalid(t, true, mode, nullptr, 0, 0);
  BindRecorded(t);
}

// Binds every stage again from the records, for when OpenGL's bindings may no longer match them.
// Stages with a null record get the blank texture.
void ResetCurrentTextures() {
  GL_CheckError("ResetCurrentTextures");
  g_ForceTextureSet = true;
  for (int stage = 0; stage < kTextureStages; ++stage) GL_SetTexture(stage, _pLastTexture[stage]);
  g_ForceTextureSet = false;
}

void SetLastTextureDirty(int stage) {
  if (ValidStage(stage)) g_LastTextureDirty[stage] = true;
}

void SetLastTextureDirty() { SetLastTextureDirty(g_CurrActiveTexture); }

// Binds a bare name that has no Texture to record, so the stage's record becomes null and the next
// GL_SetTexture there binds for certain.
void GL_BindForUpload(unsigned name) {
  g_GL.BindTexture(GL_TEXTURE_2D, name);
  SetLastTextureDirty();
  if (ValidStage(g_CurrActiveTexture)) _pLastTexture[g_CurrActiveTexture] = nullptr;
}

// Drops a texture from every stage, as one can be recorded on several. A pointer left behind after
// the texture is freed could match a new one at the same address.
void GL_ForgetStageTexture(Texture* t) {
  for (int stage = 0; stage < kTextureStages; ++stage) {
    if (_pLastTexture[stage] != t) continue;
    _pLastTexture[stage] = nullptr;
    g_LastTextureDirty[stage] = true;
  }
}

// Creates the object ahead of use without recording a bind. The mip mode is stage 0's, so setting
// the texture on a stage with another mode may create it again.
void GL_PrefetchTexture(Texture* t) {
  if (t == nullptr) return;
  _CreateTextureIfInvalid(t, true, int(g_States.GetSamplerState(0, eSamplerState_MipEnable)), nullptr, 0, 0);
}

// The pixels are used only if the object has to be made; a texture that already suits the mode
// keeps its contents.
void GL_PrefetchTextureWithData(Texture* t, const void* rgba, int w, int h) {
  if (t == nullptr || rgba == nullptr) return;
  _CreateTextureIfInvalid(t, true, int(g_States.GetSamplerState(0, eSamplerState_MipEnable)),
                          static_cast<const uint8_t*>(rgba), w, h);
}

// Makes no OpenGL calls: it only returns the records to what a new context has, with unit 0 active
// and nothing known to be bound.
void GLTextureBinding_Reset() {
  for (int stage = 0; stage < kTextureStages; ++stage) {
    _pLastTexture[stage] = nullptr;
    g_LastTextureDirty[stage] = false;
  }
  g_CurrActiveTexture = 0;
  g_ForceTextureSet = false;
  g_numTextureSwaps = 0;
}
