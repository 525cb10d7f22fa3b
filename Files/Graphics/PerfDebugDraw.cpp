/*
 * Brackets a stretch of 2-D overlay drawing. BeginDebugDraw records render states, view and
 * projection in one static slot, then installs the pixel-space matrices from
 * PerfDebugDraw_Matrices; EndDebugDraw writes the recorded values back. The two calls must pair up
 * and cannot nest, since a second begin would overwrite the first one's record.
 */
#include "Files/Graphics/PerfDebugDraw.h"

#include "Files/Base/qjMatrix.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/RomDisk.h"
#include "Files/Graphics/ViewArea.h"

Texture* g_pDebugFont = nullptr;
int g_numDebugLineVerts = 0;

namespace {

constexpr float kNear = 1.0f;
constexpr float kFar = 32000.0f;
constexpr float kEyeDepth = 16000.0f;

struct SavedPass {
  uint32_t zEnable = 0;
  uint32_t cullMode = 0;
  uint32_t lighting = 0;
  uint32_t fog = 0;
  float view[16] = {};
  float projection[16] = {};
};
SavedPass s_saved;

}  // namespace

void PerfDebugDraw_Matrices(int width, int height, float view[16], float projection[16]) {
  qjMatrix matrix;
  qjMatrix::SetIdentity(&matrix);
  // Both sizes are divisors, so neither may be 0. A 1280 x 720 device gives about -640.0008 here
  // and -359.9986 below; a width of 1281 also halves to 640.
  matrix.m[12] = -float(width / 2) - 1.0f / float(width);
  matrix.m[13] = -float(height / 2) + 1.0f / float(height);
  // Puts geometry drawn at z 0 midway between the near and far planes, so small offsets of either
  // sign are not clipped.
  matrix.m[14] = kEyeDepth;
  for (int i = 0; i < 16; ++i) view[i] = matrix.m[i];
  // The negative height turns y downwards: on a 720-high device, y 0 becomes about -360 in view
  // space and projects to the top edge.
  qjMatrix::OrthoLH(&matrix, float(width), -float(height), kNear, kFar);
  for (int i = 0; i < 16; ++i) projection[i] = matrix.m[i];
}

namespace GraphicsPerf {

void BeginDebugDraw() {
  g_States.SaveStates();
  // These reads must come before the SetRenderState calls below, or the pass would record its own
  // values.
  s_saved.zEnable = g_States.GetRenderState(eRenderState_ZTestEnable);
  s_saved.cullMode = g_States.GetRenderState(eRenderState_CullMode);
  s_saved.lighting = g_States.GetRenderState(eRenderState_Lighting);
  s_saved.fog = g_States.GetRenderState(eRenderState_FogEnable);
  Graphics::GetMatrix(eMatrix_View, s_saved.view);
  Graphics::GetMatrix(eMatrix_Projection, s_saved.projection);
  float view[16], projection[16], world[16];
  PerfDebugDraw_Matrices(g_DeviceWidth, g_DeviceHeight, view, projection);
  qjMatrix identity;
  qjMatrix::SetIdentity(&identity);
  for (int i = 0; i < 16; ++i) world[i] = identity.m[i];
  Graphics::SetMatrices(world, view, projection);
  g_ProjIsOrtho = true;
  g_ProjNear = kNear;
  g_ProjFar = kFar;
  g_States.SetRenderState(eRenderState_CullMode, 0);
  g_States.SetRenderState(eRenderState_ZTestEnable, 0);
  g_States.SetRenderState(eRenderState_Lighting, 0);
  g_States.SetRenderState(eRenderState_FogEnable, 0);
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 1);
  SetDebugFont();
}

void EndDebugDraw() {
  Graphics::SetTexture(g_DefaultTextureStage, nullptr);
  g_States.SetRenderState(eRenderState_CullMode, s_saved.cullMode);
  g_States.SetRenderState(eRenderState_ZTestEnable, s_saved.zEnable);
  g_States.SetRenderState(eRenderState_Lighting, s_saved.lighting);
  g_States.SetRenderState(eRenderState_FogEnable, s_saved.fog);
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 1);
  // The world matrix was not recorded by BeginDebugDraw, so null is passed in its place.
  Graphics::SetMatrices(nullptr, s_saved.view, s_saved.projection);
  g_States.RestoreStates(false);
}

void SetDebugFont() { Graphics::SetTexture(g_DefaultTextureStage, g_pDebugFont); }

}  // namespace GraphicsPerf

void PerfDebugDraw_LoadFont() {
  // Without a ROM disk the font stays null, and a later call can still load it.
  if (g_pDebugFont != nullptr || RomDisk::ms_pRomDiskBase == nullptr) return;
  g_pDebugFont = RomDisk::LoadTexture(RomDisk::kFontEntry);
}

void PerfDebugDraw_ResetFrameCounters() { g_numDebugLineVerts = 0; }

// The font stays: it is loaded once for the process.
void PerfDebugDraw_Reset() {
  g_numDebugLineVerts = 0;
  s_saved = SavedPass();
}
