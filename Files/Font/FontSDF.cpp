/*
 * Turns a font's effect settings into a shader choice, uniforms and sampler filters for one pass
 * of SDF text. Font_Setup_SDF_Shader must have filled the shader pointers before
 * Font_Start_Rendering_SDF can bind anything. Start and Font_End_Rendering_SDF form a pair around
 * the drawing: Start records the shader kind, the texture stage and the old filters in one shared
 * state, and End puts the filters back from it. Font_Should_Render_Drop_Shadow tells the caller
 * whether an extra shadow pass is due.
 */
#include "Files/Font/FontSDF.h"

#include <algorithm>

#include "Files/Font/Font.h"
#include "Files/Font/FontFreeType.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/OpenGL/ShaderManager.h"
#include "Files/Shader/ShaderSelection.h"
#include "Files/Shader/ShaderTable.h"

namespace {

constexpr const char* kShaderNames[kSDF_Count] = {"__qj_sdf_shader", "__qj_sdf_effect_shader",
                                                  "__qj_sdf_blur_shader"};
constexpr float kDistanceScale = 0.4f;
constexpr uint32_t kLinearFilter = 1;

struct SDFState {
  Shader* shaders[kSDF_Count] = {};
  // An eSDFShader value between Start and End, -1 otherwise. Both test it, so a nested Start binds
  // nothing and a stray End returns at once.
  int inUse = -1;
  int stage = 0;
  uint32_t savedMag = 0;
  uint32_t savedMin = 0;
};

SDFState& SDF() {
  static SDFState state;
  return state;
}

float Clamp01(float v) { return std::clamp(v, 0.001f, 0.9999f); }

// The lowest byte is the first component and the top byte is ignored: 0xFF8000 with alpha 1 gives
// about {0, 0.502, 1, 1}.
SDFUniform Colour(const char* name, uint32_t colour, float alpha) {
  return SDFUniform{name,
                    {float(colour & 0xFF) / 255.0f, float(colour >> 8 & 0xFF) / 255.0f,
                     float(colour >> 16 & 0xFF) / 255.0f, alpha},
                    4};
}

bool UserShaderActive() { return g_NextActiveUserShader != nullptr || g_ActiveUserShader != nullptr; }

}  // namespace

void Font_Setup_SDF_Shader() {
  for (int i = 0; i < kSDF_Count; ++i) SDF().shaders[i] = GetShader(Shader_Find(kShaderNames[i]));
}

eSDFShader FontSDF_Choose(const FontEffectParams& e, bool shadowPass) {
  // Disabled effects win over the pass: even a shadow pass gets the plain shader then.
  if (!e.effectsEnabled) return kSDF_Plain;
  return shadowPass && e.dropShadowEnable ? kSDF_DropShadow : kSDF_Effects;
}

std::vector<SDFUniform> FontSDF_Uniforms(eSDFShader shader, const FontEffectParams& e, int spread,
                                         int textureWidth, int textureHeight) {
  const float S = float(spread), k = 1.0f / (2.0f * S);
  const SDFUniform dist{
      "kz_SDF_Dist_UV",
      {float(textureWidth) * kDistanceScale / S, float(textureHeight) * kDistanceScale / S, 0, 0},
      2};
  // A larger distance gives a lower threshold, and distance 0 with thickness 0 gives 0.5. With
  // spread 8, k is 1/16, so distance 4 gives 1 - (0.25 + 0.5) = 0.25.
  auto threshold = [&](float distance) { return Clamp01(1 - ((distance + e.thickness) * k + 0.5f)); };
  switch (shader) {
    case kSDF_Plain:
      return {dist};
    case kSDF_Effects:
      return {dist,
              {"kz_SDF_DrawGlow", {e.glowEnable ? 1.0f : 0.0f}, 1},
              {"kz_SDF_Glow_MinMax", {threshold(e.glowEnd), threshold(e.glowStart)}, 2},
              Colour("kz_SDF_Glow_Col", e.glowColour, e.glowAlpha),
              {"kz_SDF_DrawOutline", {e.outlineEnable ? 1.0f : 0.0f}, 1},
              {"kz_SDF_Outline_Thresh", {threshold(e.outlineDistance)}, 1},
              Colour("kz_SDF_Outline_Col", e.outlineColour, e.outlineAlpha),
              {"kz_SDF_Core_Thresh", {threshold(0)}, 1},
              Colour("kz_SDF_Core_Col", e.coreColour, e.coreAlpha)};
    default: {
      // Half the softness lies on each side of the edge: softness 8 with spread 8 and thickness 0
      // gives the range 0.25 to 0.75.
      const float half = e.dropShadowSoftness * 0.5f;
      // The inner edge is left unclamped so a soft shadow can reach past the core.
      return {{"kz_SDF_Blur_MinMax", {threshold(half), 1 - ((e.thickness - half) * k + 0.5f)}, 2},
              Colour("kz_SDF_Blur_Col", e.dropShadowColour, e.dropShadowAlpha)};
    }
  }
}

void Font_Start_Rendering_SDF(CFontKZ* font, bool shadowPass, const FontEffectParams* params) {
  if (font == nullptr) return;
  const TextureTableEntry* t = GR_Texture_Get(font->TextureId(), false, false, false, true);
  if (t == nullptr || t->textureWidth == 0 || t->textureHeight == 0) return;
  // Comes before the user shader test, so this call is made even when no SDF shader gets bound.
  FontFreeType_UseSpreadOf(*font);
  if (UserShaderActive()) return;
  const FontEffectParams& e = params != nullptr ? *params : font->effectParams;
  const eSDFShader chosen = FontSDF_Choose(e, shadowPass);
  SDFState& state = SDF();
  Shader* shader = state.shaders[chosen];
  if (shader == nullptr || state.inUse >= 0) return;
  Shader_Set(shader);
  FlushShader();
  for (const SDFUniform& u : FontSDF_Uniforms(chosen, e, font->sdfSpread, t->textureWidth, t->textureHeight))
    Shader_Set_Uniform_F(Shader_Get_Uniform_Handle(shader->programIndex, u.name), u.count, u.values[0],
                         u.values[1], u.values[2], u.values[3]);
  // A negative stage falls back to 0. The stage is kept so that End restores the filters on the
  // same one.
  state.stage = std::max(shader->baseTextureStage, 0);
  state.savedMag = g_States.GetSamplerState(state.stage, eSamplerState_MagFilter);
  state.savedMin = g_States.GetSamplerState(state.stage, eSamplerState_MinFilter);
  g_States.SetSamplerState(state.stage, eSamplerState_MagFilter, kLinearFilter);
  g_States.SetSamplerState(state.stage, eSamplerState_MinFilter, kLinearFilter);
  // Set last, past the early returns, so End undoes only a Start that got this far.
  state.inUse = chosen;
}

void Font_End_Rendering_SDF() {
  SDFState& state = SDF();
  if (state.inUse < 0) return;
  g_States.SetSamplerState(state.stage, eSamplerState_MagFilter, state.savedMag);
  g_States.SetSamplerState(state.stage, eSamplerState_MinFilter, state.savedMin);
  Shader_Set(nullptr);
  FlushShader();
  state.inUse = -1;
}

bool Font_Should_Render_Drop_Shadow(const CFontKZ* font, const FontEffectParams* params) {
  // Under a user shader Start binds nothing, so a shadow pass would only draw the text a second
  // time with that shader.
  if (font == nullptr || UserShaderActive() || !font->sdfEnabled) return false;
  const FontEffectParams& e = params != nullptr ? *params : font->effectParams;
  return e.effectsEnabled && e.dropShadowEnable;
}

int FontSDF_InUse() { return SDF().inUse; }

// The null shader pointers make Start return early until Font_Setup_SDF_Shader runs again.
void FontSDF_Reset() { SDF() = SDFState{}; }
