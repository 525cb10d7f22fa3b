/*
 * Turns drawing choices into state requests on g_States, which compares them with what was applied
 * and holds the differences until a flush. The getters read the requested values, so they answer
 * with the latest request even before the back end has it. Texture blending is not held by the
 * manager, so it goes to the back end directly, after a flush of the batch. GR_D3D_Settings_Init
 * joins both routes and ends by forcing every state out.
 */
#include "Files/Graphics/RenderStateSetters.h"

#include "Files/Graphics/ColourConversions.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/RenderStateManager.h"

bool g_InterpolatePixels = true;

namespace {

// Blend factor codes.
constexpr int kBlendZero = 1;
constexpr int kBlendOne = 2;
constexpr int kBlendInvSrcColour = 4;
constexpr int kBlendSrcAlpha = 5;
constexpr int kBlendInvSrcAlpha = 6;

constexpr uint32_t kCullCounterClockwise = 2;
constexpr uint32_t kShadeFlat = 1;
constexpr uint32_t kShadeSmooth = 2;
constexpr uint32_t kFogLinear = 3;
constexpr int kFogPerPixel = 1;
constexpr int kFogPerVertex = 2;
constexpr uint32_t kAddressRepeat = 0;
constexpr uint32_t kAddressClamp = 1;

// Only these two filters are requested; the mip filter and the anisotropy limit of the stage keep
// their values.
void RequestStageFilters(int stage, bool on) {
  g_States.SetSamplerState(stage, eSamplerState_MagFilter, on ? 1 : 0);
  g_States.SetSamplerState(stage, eSamplerState_MinFilter, on ? 1 : 0);
}

void RequestStageAddressing(int stage, bool repeat) {
  const uint32_t mode = repeat ? kAddressRepeat : kAddressClamp;
  g_States.SetSamplerState(stage, eSamplerState_AddressU, mode);
  g_States.SetSamplerState(stage, eSamplerState_AddressV, mode);
}

bool ValidStage(int stage) { return stage >= 0 && stage < RenderStateManager::kStages; }

}  // namespace

// The alpha pair is written with the colour pair, so factors from an earlier call cannot linger in
// states 34 and 35. State 33, which enables separate alpha blending, is left as it is.
void GR_D3D_Set_Blend_Ext(int src, int dest) {
  g_States.SetRenderState(eRenderState_SrcBlend, uint32_t(src));
  g_States.SetRenderState(eRenderState_DestBlend, uint32_t(dest));
  g_States.SetRenderState(eRenderState_SrcBlendAlpha, uint32_t(src));
  g_States.SetRenderState(eRenderState_DestBlendAlpha, uint32_t(dest));
}

// Mode 3 passes 1 and 4, so states 6, 7, 34 and 35 become 1, 4, 1, 4. Modes such as 0 or 7 reach
// the default and give 5, 6, 5, 6.
void GR_D3D_Set_Blend(int mode) {
  switch (mode) {
    case 1:
      GR_D3D_Set_Blend_Ext(kBlendSrcAlpha, kBlendOne);
      break;
    case 2:
      GR_D3D_Set_Blend_Ext(kBlendSrcAlpha, kBlendInvSrcColour);
      break;
    case 3:
      GR_D3D_Set_Blend_Ext(kBlendZero, kBlendInvSrcColour);
      break;
    default:
      GR_D3D_Set_Blend_Ext(kBlendSrcAlpha, kBlendInvSrcAlpha);
      break;
  }
}

void GR_D3D_Set_Culling(bool on) {
  g_States.SetRenderState(eRenderState_CullMode, on ? kCullCounterClockwise : 0);
}

void GR_D3D_Set_Lighting(bool on) { g_States.SetRenderState(eRenderState_Lighting, on ? 1 : 0); }

void GR_D3D_Set_Shading(bool smooth) {
  g_States.SetRenderState(eRenderState_ShadeMode, smooth ? kShadeSmooth : kShadeFlat);
}

// Switching fog off requests only the enable state; the colour, distances and modes keep their
// last requests. Switching it on picks the vertex or the table mode by the back end's fog type.
void GR_D3D_Set_Fog(bool on, uint32_t colour, short start, short end) {
  const uint32_t word = GR_Color_To_D3DColor(colour, 255);
  const int kind = Graphics::FogType();
  if (!on) {
    g_States.SetRenderState(eRenderState_FogEnable, 0);
    return;
  }
  g_States.SetRenderState(eRenderState_FogEnable, 1);
  if (kind == kFogPerVertex) {
    g_States.SetRenderState(eRenderState_FogVertexMode, kFogLinear);
    g_States.SetRenderState(eRenderState_RangeFogEnable, 1);
  } else if (kind == kFogPerPixel) {
    g_States.SetRenderState(eRenderState_FogTableMode, kFogLinear);
  } else {
    // With neither fog type, the enable requested above is withdrawn. If the applied value was
    // already 0, this also clears the dirty mark, so no fog change is sent.
    g_States.SetRenderState(eRenderState_FogEnable, 0);
    return;
  }
  g_States.SetRenderState(eRenderState_FogColour, word);
  // State words carry the float's bit pattern, not the integer: a start of 100 is requested as
  // 0x42C80000.
  g_States.SetRenderState(eRenderState_FogStart, RenderState_FloatBits(float(start)));
  g_States.SetRenderState(eRenderState_FogEnd, RenderState_FloatBits(float(end)));
}

void GR_D3D_Set_Alpha_Test_Ref(uint32_t ref) { g_States.SetRenderState(eRenderState_AlphaRef, ref); }

void GR_D3D_Set_Alpha_Test_Func(uint32_t func) { g_States.SetRenderState(eRenderState_AlphaFunc, func); }

void GR_D3D_Set_Texture_Interpolation(bool on) {
  for (int stage = 0; stage < RenderStateManager::kStages; ++stage) RequestStageFilters(stage, on);
}

void GR_D3D_Set_Texture_Interpolation_Ext(int stage, bool on) {
  if (ValidStage(stage)) RequestStageFilters(stage, on);
}

void GR_D3D_Set_Texture_Repeat(bool on) {
  for (int stage = 0; stage < RenderStateManager::kStages; ++stage) RequestStageAddressing(stage, on);
}

void GR_D3D_Set_Texture_Repeat_Ext(int stage, bool on) {
  if (ValidStage(stage)) RequestStageAddressing(stage, on);
}

void GR_D3D_Set_Texture_Blending(bool on) {
  // Vertices already in the batch must be drawn before the switch, or they would be drawn with the
  // new setting.
  Graphics::Flush();
  Graphics::SetTextureBlending(on);
}

bool GR_D3D_Get_Alpha_Test_Enable() { return g_States.GetRenderState(eRenderState_AlphaTestEnable) != 0; }
uint32_t GR_D3D_Get_Alpha_Test_Ref() { return g_States.GetRenderState(eRenderState_AlphaRef); }
uint32_t GR_D3D_Get_Alpha_Test_Func() { return g_States.GetRenderState(eRenderState_AlphaFunc); }

// Stage 0's magnification filter stands for all stages; a stage set on its own through the _Ext
// setter can differ.
bool GR_D3D_Get_Texture_Interpolation() { return g_States.GetSamplerState(0, eSamplerState_MagFilter) == 1; }

bool GR_D3D_Get_Texture_Repeat() { return GR_D3D_Get_Texture_Repeat_Ext(0); }

bool GR_D3D_Get_Texture_Repeat_Ext(int stage) {
  // The stage check is needed because GetSamplerState answers 0 out of range, which equals
  // kAddressRepeat and would read as repeating.
  return ValidStage(stage) && g_States.GetSamplerState(stage, eSamplerState_AddressU) == kAddressRepeat;
}

void GR_D3D_Settings_Init() {
  if (!g_GraphicsInitialised) return;
  g_DefaultTextureStage = 0;
  Graphics::ResetBlends();
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 1);
  Graphics::SetTexture(0, nullptr);
  GR_D3D_Set_Texture_Interpolation(g_InterpolatePixels);
  Graphics::Flush();
  Graphics::SetTextureBlending(true);
  // Force comes last so that it sends the values requested above. Unlike Flush, it also sends
  // states whose requested value equals the recorded applied one, so the device does not depend on
  // that record being right.
  g_States.Force();
}

// Only the option flag is reset; the requests held in g_States stay.
void RenderStateSetters_Reset() { g_InterpolatePixels = true; }
