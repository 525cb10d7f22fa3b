/*
 * Opens and closes the graphics back end and brackets the drawing of a frame. GR_D3D_Init comes
 * first; after that GR_D3D_Start_Frame and GR_D3D_Finish_Frame enclose the drawing and also drive
 * the timing in GraphicsPerf, which takes the swap time measured here into its statistics.
 * Surfaces and frozen vertex buffers are released through the hook table, which GR_D3D_Reset and
 * GR_D3D_End go through.
 */
#include "Files/Graphics/GraphicsFrame.h"

#include <algorithm>

#include "Files/Base/qjMatrix.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/PlatformWindow.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/RenderStateSetters.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/ViewArea.h"
#include "Platform/Timing.h"

int g_SolidWhiteTexture = -1;
Texture* g_SolidWhiteTexturePtr = nullptr;
int64_t g_FlipTimeMicroseconds = 0;

namespace {

constexpr int kClearEverything = kClearColour | kClearDepth | kClearStencil;

GraphicsFrameHooks g_frameHooks;

void FreeAllSurfaces() {
  if (g_frameHooks.freeAllSurfaces != nullptr) g_frameHooks.freeAllSurfaces();
}

}  // namespace

void _CreateBlankTexture() {
  // The handle doubles as the "exists" flag, so a repeated call keeps the texture already made.
  if (g_SolidWhiteTexture != -1) return;
  const unsigned char white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  g_SolidWhiteTexture = GR_Texture_Create_And_Fill(1, 1, white, 4, eTextureFormat_RGBA8, 0);
  g_SolidWhiteTexturePtr = GR_Texture_Get_Surface(g_SolidWhiteTexture);
}

void _DestroyBlankTexture() {
  if (g_SolidWhiteTexture == -1) return;
  GR_Texture_Free(g_SolidWhiteTexture);
  g_SolidWhiteTexture = -1;
  g_SolidWhiteTexturePtr = nullptr;
}

// Replaces both entries at once; a module adding one starts from GraphicsFrame_Hooks() so the
// other survives.
void GraphicsFrame_SetHooks(const GraphicsFrameHooks& hooks) { g_frameHooks = hooks; }

GraphicsFrameHooks GraphicsFrame_Hooks() { return g_frameHooks; }

bool GR_D3D_Init(void* window, int width, int height, int flags) {
  // A 1920-wide request on a 1366-wide display opens a 1366-wide region.
  region_width = std::min(width, Graphics_DisplayWidth());
  region_height = std::min(height, Graphics_DisplayHeight());
  // Without a context the back end must not be asked for anything more.
  if (!Graphics::OpenWindow(window, region_width, region_height, flags)) return false;
  qjMatrix identity;
  qjMatrix::SetIdentity(&identity);
  Graphics::SetMatrix(eMatrix_World, identity.m);
  GR_Texture_Init();
  g_States.Reset();
  GR_D3D_Settings_Init();
  Graphics::Clear(0, 1.0f, 0, kClearEverything);
  GR_D3D_Set_View_Port(0, 0, g_DeviceWidth, g_DeviceHeight);
  GR_D3D_Set_View_Area(0.0f, 0.0f, float(g_DeviceWidth), float(g_DeviceHeight), 0.0f);
  Graphics::Init();
  _CreateBlankTexture();
  GraphicsPerf::Init();
  return true;
}

// The overlay's frame brackets run headless too: its frame counter and
// timing blocks move on whether or not anything is shown. The frame loop's
// wait may have begun the overlay's frame already; its block is kept.
bool GR_D3D_Start_Frame() {
  if (!GraphicsPerf::FrameBegun()) GraphicsPerf::BeginFrame();
  if (!g_GraphicsInitialised) return false;
  Graphics::SceneBegin();
  return true;
}

bool GR_D3D_Finish_Frame(bool present) {
  // Runs before the scene ends so the overlay lands in this frame's picture. The swap comes later,
  // so the statistics use the time of the last presented swap, not this one.
  GraphicsPerf::EndFrame();
  if (!g_GraphicsInitialised) return false;
  Graphics::SceneEnd();
  if (present) {
    const int64_t start = Timing_Time();
    Graphics::Flip();
    g_FlipTimeMicroseconds = Timing_Time() - start;
  }
  return true;
}

// Bypasses the overlay's brackets, so neither the frame counter nor g_FlipTimeMicroseconds moves.
bool GR_D3D_Refresh() {
  Graphics::SceneBegin();
  Graphics::SceneEnd();
  Graphics::Flip();
  return true;
}

void GR_D3D_PartialReset() { Graphics::UpdateWindowSize(); }

bool GR_D3D_Reset() {
  // Comes before the reset is tried, so the surfaces are gone even when it fails.
  FreeAllSurfaces();
  if (!Graphics::GraphicsReset()) return false;
  Graphics::Clear(0, 1.0f, 0, kClearEverything);
  g_States.Force();
  return true;
}

void GR_D3D_End() {
  _DestroyBlankTexture();
  FreeAllSurfaces();
  if (g_frameHooks.invalidateFrozenVertexBuffers != nullptr) g_frameHooks.invalidateFrozenVertexBuffers();
  Graphics::FreeAllVertexData();
  Graphics::Quit();
}

// Forgets the white texture's handle without freeing it; a live texture goes through
// _DestroyBlankTexture first.
void GraphicsFrame_Reset() {
  g_SolidWhiteTexture = -1;
  g_SolidWhiteTexturePtr = nullptr;
  g_FlipTimeMicroseconds = 0;
  g_frameHooks = GraphicsFrameHooks();
}
