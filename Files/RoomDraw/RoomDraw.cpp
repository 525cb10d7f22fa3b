#include "Files/RoomDraw/RoomDraw.h"

#include "Files/Base/Setting.h"
#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Camera/ViewCameras.h"
#include "Files/Code/ScriptError.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/DrawClear.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/Room/LayerRecords.h"
#include "Files/RoomDraw/DrawEvents.h"
#include "Files/RoomDraw/GuiView.h"
#include "Files/RoomDraw/LayerDraw.h"
#include "Files/RoomDraw/RoomDrawHooks.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Step/Step.h"
#include "Files/Step/StepHooks.h"
#include "Platform/Timing.h"

namespace {

constexpr int kDrawType = 8;
enum : int {
  kDrawSubtypeGui = 64,
  kDrawSubtypeBegin = 72,
  kDrawSubtypeEnd = 73,
  kDrawSubtypeGuiBegin = 74,
  kDrawSubtypeGuiEnd = 75,
  kDrawSubtypePre = 76,
  kDrawSubtypePost = 77,
};
constexpr int kRoomPassMask = kLayerTypeRoom | kLayerTypeUIView;
constexpr int kGuiPassMask = kLayerTypeUIGui;
constexpr float kCursorEyeDepth = 16000.0f;

struct DisplayScales {
  float x = g_DisplayScaleX, y = g_DisplayScaleY;
  void Restore() const {
    g_DisplayScaleX = x;
    g_DisplayScaleY = y;
  }
};

void CopyExtents(float rect[4]) {
  for (int i = 0; i < 4; ++i) rect[i] = g_roomExtents[i];
}

// Without surfaces the application surface is never in use: the frame
// draws straight into the window at the device size.
void ApplicationSurfaceUpkeep() {
  if (RoomDraw_Hooks().applicationSurfaceUpkeep != nullptr) {
    RoomDraw_Hooks().applicationSurfaceUpkeep();
    return;
  }
  g_ApplicationWidth = g_DeviceWidth;
  g_ApplicationHeight = g_DeviceHeight;
  g_ApplicationSurface = kNoApplicationSurface;
  g_bUsingAppSurface = false;
}

bool SetSurfaceTarget(int surface) {
  return RoomDraw_Hooks().setSurfaceTarget != nullptr && RoomDraw_Hooks().setSurfaceTarget(surface);
}

void ResetSurfaceTarget() {
  if (RoomDraw_Hooks().resetSurfaceTarget != nullptr) RoomDraw_Hooks().resetSurfaceTarget();
}

// The application surface's reset waits for the GPU; the overlay counts it.
void ResetSurfaceTargetTimed() {
  const int64_t start = Timing_Time();
  ResetSurfaceTarget();
  g_GLSleepTime += Timing_Time() - start;
}

// The texture of the surface a view draws into and its size; null when the
// view draws into the current target.
void* ViewSurface(const CViewKZ& view, int* width, int* height) {
  if (view.surfaceId == -1 || RoomDraw_Hooks().surfaceTexture == nullptr) return nullptr;
  return RoomDraw_Hooks().surfaceTexture(view.surfaceId, width, height);
}

// The active camera's begin script and matrices; its view size, or false.
bool BeginActiveCamera(float* width, float* height) {
  CCamera* camera = g_CM.GetActiveCamera();
  if (camera == nullptr) return false;
  camera->Begin();
  camera->ApplyMatrices();
  *width = camera->GetViewWidth();
  *height = camera->GetViewHeight();
  return true;
}

void DrawView(CRoom* room, int index) {
  const CViewKZ& view = room->m_Views[index];
  const DisplayScales scales;
  g_CurrViewSurfaceTexture = nullptr;
  int surfaceWidth = 0, surfaceHeight = 0;
  void* surface = ViewSurface(view, &surfaceWidth, &surfaceHeight);
  bool onSurface = false;
  float width = float(view.wport), height = float(view.hport);
  if (surface != nullptr) {
    Graphics::Flush();
    g_CM.SetActiveCamera(view.cameraID);
    onSurface = SetSurfaceTarget(view.surfaceId);
    g_CurrViewSurfaceTexture = surface;
    GR_D3D_Set_View_Port(0, 0, surfaceWidth, surfaceHeight);
    width = float(surfaceWidth);
    height = float(surfaceHeight);
  } else {
    GR_D3D_Set_View_Port(int(float(view.xport) * g_DisplayScaleX), int(float(view.yport) * g_DisplayScaleY),
                         int(float(view.wport) * g_DisplayScaleX), int(float(view.hport) * g_DisplayScaleY));
  }
  g_CM.SetActiveCamera(view.cameraID);
  BeginActiveCamera(&width, &height);
  float rect[4];
  CopyExtents(rect);
  DrawTheRoom(rect, width, height);
  g_CM.SetActiveCamera(view.cameraID);
  if (CCamera* camera = g_CM.GetActiveCamera()) camera->End();
  g_CM.SetActiveCamera(-1);
  g_CurrViewSurfaceTexture = nullptr;
  if (onSurface) ResetSurfaceTarget();
  scales.Restore();
}

void DrawWithoutViews(CRoom* room) {
  Current_View = 0;
  Graphics::Flush();
  GR_D3D_Set_View_Port(0, 0, g_ApplicationWidth, g_ApplicationHeight);
  UpdateDefaultCamera(0.0f, 0.0f, float(room->m_width), float(room->m_height), 0.0f);
  float width = float(g_ApplicationWidth), height = float(g_ApplicationHeight);
  BeginActiveCamera(&width, &height);
  float rect[4];
  CopyExtents(rect);
  DrawTheRoom(rect, width, height);
  CCamera* camera = g_CM.GetCamera(g_DefaultCameraID);
  if (camera == nullptr) camera = g_CM.GetTempCamera();
  if (camera != nullptr) camera->End();
  g_CM.SetActiveCamera(-1);
}

void GuiPass() {
  Setting<bool> inGui(g_InGUI_Zone, true);
  SetGuiView();
  float rect[4];
  CopyExtents(rect);
  if (RoomDraw_Hooks().layoutUILayers != nullptr) RoomDraw_Hooks().layoutUILayers(rect, kGuiPassMask);
  ExecuteDrawEvent(rect, kDrawType, kDrawSubtypeBegin, kGuiPassMask);
  UpdateActiveLists();
  ExecuteDrawEvent(rect, kDrawType, kDrawSubtypeGuiBegin, kRoomPassMask);
  UpdateActiveLists();
  DrawRoomLayers(g_roomExtents, kGuiPassMask);
  UpdateActiveLists();
  ExecuteDrawEvent(rect, kDrawType, kDrawSubtypeGui, kRoomPassMask);
  UpdateActiveLists();
  ExecuteDrawEvent(rect, kDrawType, kDrawSubtypeEnd, kGuiPassMask);
  UpdateActiveLists();
  ExecuteDrawEvent(rect, kDrawType, kDrawSubtypeGuiEnd, kRoomPassMask);
  UpdateActiveLists();
}

// Whether the application surface waits to be drawn onto the window until
// something depends on the window's pixels (RoomDraw_SetPresentOnDemand).
bool s_presentOnDemand = false;

void PresentApplicationSurface() {
  RoomDraw_Hooks().renderSurfaceAspectAdjusted(g_ApplicationSurface, 0, 0, g_DeviceWidth, g_DeviceHeight,
                                               g_KeepAspectRatio, false, true);
}

bool PresentCoversWindow() {
  const RoomDrawHooks& hooks = RoomDraw_Hooks();
  return hooks.surfaceCoversWindow != nullptr &&
         hooks.surfaceCoversWindow(g_ApplicationSurface, 0, 0, g_DeviceWidth, g_DeviceHeight,
                                   g_KeepAspectRatio);
}

// The present a frame owes, drawn when something first touches the window:
// in the viewport, view and depth the room drawing gives it, which are then
// put back as they were, with the scissor rectangle and the matrices.
void PresentOwedFrame() {
  if (RoomDraw_Hooks().renderSurfaceAspectAdjusted == nullptr) return;
  const int port[4] = {g_ViewPortX, g_ViewPortY, g_ViewPortW, g_ViewPortH};
  const float area[5] = {g_ViewAreaX, g_ViewAreaY, g_ViewAreaW, g_ViewAreaH, g_ViewAreaA};
  float extents[4];
  CopyExtents(extents);
  int scissor[4];
  Graphics::GetScissorRect(scissor);
  float world[16], view[16], projection[16];
  Graphics::GetMatrix(eMatrix_World, world);
  Graphics::GetMatrix(eMatrix_View, view);
  Graphics::GetMatrix(eMatrix_Projection, projection);
  const float depth = GR_Depth;

  GR_D3D_Set_View_Port(0, 0, g_DeviceWidth, g_DeviceHeight);
  GR_D3D_Set_View_Area(0.0f, 0.0f, float(g_DeviceWidth), float(g_DeviceHeight), 0.0f);
  GR_3D_Set_Depth(0.0f);
  PresentApplicationSurface();

  GR_Depth = depth;
  if (port[2] >= 0) GR_D3D_Set_View_Port(port[0], port[1], port[2], port[3]);
  Graphics::ScissorRect(scissor[0], scissor[1], scissor[2], scissor[3]);
  g_ViewAreaX = area[0];
  g_ViewAreaY = area[1];
  g_ViewAreaW = area[2];
  g_ViewAreaH = area[3];
  g_ViewAreaA = area[4];
  for (int i = 0; i < 4; ++i) g_roomExtents[i] = extents[i];
  Graphics::SetMatrices(world, view, projection);
}

// The window's clear a frame owes, in the colour it had when it was owed,
// over the whole window; the viewport and scissor rectangle are put back.
uint32_t s_owedClearColour = 0;

void ClearWholeWindow(bool colour) {
  const int port[4] = {g_ViewPortX, g_ViewPortY, g_ViewPortW, g_ViewPortH};
  int scissor[4];
  Graphics::GetScissorRect(scissor);
  GR_D3D_Set_View_Port(0, 0, g_DeviceWidth, g_DeviceHeight);
  if (colour)
    GR_Draw_Clear(s_owedClearColour);
  else
    GR_Draw_Clear_Ext(false, 0, true, 1.0f, true, 0);
  if (port[2] >= 0) GR_D3D_Set_View_Port(port[0], port[1], port[2], port[3]);
  Graphics::ScissorRect(scissor[0], scissor[1], scissor[2], scissor[3]);
}

void ClearOwedWindow() { ClearWholeWindow(true); }

// What is left of the window's clear once a present has replaced every
// pixel: depth and stencil, which drawing on the window after it (or in the
// next frame before that frame's own clear) may still test against.
void ClearOwedWindowDepthStencil() { ClearWholeWindow(false); }

void ClearOwedWindowAndPresent() {
  ClearOwedWindow();
  PresentOwedFrame();
}

void DrawCursor() {
  if (!Sprite_Exists(Cursor_Sprite)) return;
  qjMatrix view;
  qjMatrix::SetIdentity(&view);
  view.m[12] = -float(g_DeviceWidth) / 2.0f;
  view.m[13] = -float(g_DeviceHeight) / 2.0f;
  view.m[14] = kCursorEyeDepth;
  Graphics::SetMatrix(eMatrix_View, view.m);
  Setting<bool> noCull(CSprite::ms_ignoreCull, true);
  Sprite_Data(Cursor_Sprite)
      ->Draw(float(Cursor_Subimage), float(GetRawMouseX(0)), float(GetRawMouseY(0)), 1.0f, 1.0f, 0.0f,
             0xFFFFFF, 1.0f);
}

}  // namespace

void DrawTheRoom(const float rect[4], float viewWidth, float viewHeight) {
  for (int i = 0; i < 4; ++i) g_roomExtents[i] = rect[i];
  CRoom* room = Run_Room;
  if (room == nullptr) return;
  if (room->m_clearDisplayBuffer) {
    // Clearing depth and stencil waits for the GPU; the overlay counts it.
    const int64_t start = Timing_Time();
    GR_Draw_Clear_Ext(false, 0, true, 1.0f, true, 0);
    g_GLSleepTime += Timing_Time() - start;
  }
  if (RoomDraw_Hooks().layoutUILayers != nullptr) {
    const float viewRect[4] = {0.0f, 0.0f, viewWidth, viewHeight};
    RoomDraw_Hooks().layoutUILayers(viewRect, kLayerTypeUIView);
  }
  float extents[4];
  CopyExtents(extents);
  ExecuteDrawEvent(extents, kDrawType, kDrawSubtypeBegin, kRoomPassMask);
  UpdateActiveLists();
  DrawRoomLayers(g_roomExtents, kRoomPassMask);
  UpdateActiveLists();
  CopyExtents(extents);
  ExecuteDrawEvent(extents, kDrawType, kDrawSubtypeEnd, kRoomPassMask);
  UpdateActiveLists();
}

void Draw_Room() {
  CRoom* room = Run_Room;
  if (room == nullptr) return;
  ApplicationSurfaceUpkeep();

  const float device[4] = {0.0f, 0.0f, float(g_DeviceWidth), float(g_DeviceHeight)};
  GR_D3D_Set_View_Port(0, 0, g_DeviceWidth, g_DeviceHeight);
  UpdateDefaultCamera(0.0f, 0.0f, float(g_DeviceWidth), float(g_DeviceHeight), 0.0f);
  g_DisplayScaleX = g_DisplayScaleY = 1.0f;

  const bool preDrawCleared =
      ExecutePreDrawEvent(device, kDrawType, kDrawSubtypePre, room->m_clearDisplayBuffer);
  UpdateActiveLists();
  bool deferredClear = false;
  if (room->m_clearDisplayBuffer && !preDrawCleared) {
    if (g_bUsingAppSurface)
      deferredClear = true;
    else
      GR_Draw_Clear(WindowClearColour());
  }
  // The window is cleared whole before anything else draws on it or reads
  // it: what the last frame still owes it would be covered unseen.
  if (deferredClear) Graphics_OweWindowContent(nullptr);
  const bool onApplicationSurface = g_bUsingAppSurface && SetSurfaceTarget(g_ApplicationSurface);

  UpdateViews();
  g_CurrViewSurfaceTexture = nullptr;
  if (room->m_enableViews) {
    if (room->m_clearViewportBackground) GR_Draw_Clear(WindowClearColour());
    for (int i = 0; i < kRoomViewCount; ++i) {
      Current_View = i;
      if (room->m_Views[i].visible) DrawView(room, i);
    }
    Graphics::Flush();
  } else {
    DrawWithoutViews(room);
  }
  if (onApplicationSurface) ResetSurfaceTargetTimed();

  GR_D3D_Set_View_Port(0, 0, g_DeviceWidth, g_DeviceHeight);
  GR_D3D_Set_View_Area(0.0f, 0.0f, float(g_DeviceWidth), float(g_DeviceHeight), 0.0f);
  const DisplayScales viewScales;
  g_DisplayScaleX = g_DisplayScaleY = 1.0f;
  // The window's clear is owed until something touches the window (the
  // post-draw event, say), so that a present covering the whole window can
  // make the colour part of it unneeded.
  if (deferredClear) {
    s_owedClearColour = WindowClearColour();
    Graphics_OweWindowContent(ClearOwedWindow);
  }
  ExecuteDrawEvent(device, kDrawType, kDrawSubtypePost, kRoomPassMask);
  UpdateActiveLists();

  const int stackDepth =
      RoomDraw_Hooks().surfaceStackDepth != nullptr ? RoomDraw_Hooks().surfaceStackDepth() : 0;
  if (stackDepth != 0) {
    if (!s_presentOnDemand) Graphics::SettleOwed();
    QJError("Unbalanced surface stack. You MUST use surface_reset_target() for each set. {%d}\n", stackDepth);
    return;
  }
  viewScales.Restore();
  GR_3D_Set_Depth(0.0f);
  const bool present = g_Application_Surface_Autodraw && g_bUsingAppSurface &&
                       RoomDraw_Hooks().renderSurfaceAspectAdjusted != nullptr;
  if (s_presentOnDemand) {
    if (present)
      Graphics_OweWindowContent(g_OwedWindowDraw == ClearOwedWindow ? ClearOwedWindowAndPresent
                                                                    : PresentOwedFrame);
  } else if (present && g_OwedWindowDraw == ClearOwedWindow && PresentCoversWindow()) {
    Graphics_OweWindowContent(nullptr);
    PresentApplicationSurface();
    Graphics_OweWindowContent(ClearOwedWindowDepthStencil);
  } else {
    // A window someone sees gets its clear before it is drawn over or shown.
    if (g_OwedWindowDraw == ClearOwedWindow) Graphics_SettleWindowContent();
    if (present) PresentApplicationSurface();
  }
  GuiPass();
  DrawCursor();
  Current_View = 0;
}

void RoomDraw_Init() {
  LayerDraw_Reset();
  Step_Hooks().drawRoom = Draw_Room;
}

void RoomDraw_SetPresentOnDemand(bool onDemand) { s_presentOnDemand = onDemand; }

void RoomDraw_Reset() {
  s_presentOnDemand = false;
  Graphics_OweWindowContent(nullptr);
  LayerDraw_Reset();
  RoomDraw_ResetHooks();
  GuiView_Reset();
}
