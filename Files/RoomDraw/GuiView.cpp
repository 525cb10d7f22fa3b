/*
 * Computes the mapping between GUI units and window pixels and applies it to the renderer.
 * CalcGUITransformMat derives scales, offsets and both matrices from the GUI settings and the
 * surface and device sizes. Calc_GUI_Scale installs the view matrix and stores the reverse one in
 * g_ScreenToGUITransform. The mouse conversions read that stored matrix, while the opposite
 * direction reads the renderer's current view matrix, so the GUI view has to be set before that
 * direction gives window pixels.
 */
#include "Files/RoomDraw/GuiView.h"

#include <cmath>
#include <cstdint>

#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/Support/NumberCasts.h"

int32_t g_GUI_Width = -1;
int32_t g_GUI_Height = -1;
bool g_GUI_Maximise = false;
float g_GUI_X_Scale = 1.0f;
float g_GUI_Y_Scale = 1.0f;
float g_GUI_Xoffset = kGuiOffsetNotGiven;
float g_GUI_Yoffset = kGuiOffsetNotGiven;
bool g_InGUI_Zone = false;
qjMatrix g_ScreenToGUITransform = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

bool g_AppSurfaceEnabled = true;
bool g_bUsingAppSurface = true;
int32_t g_OldApplicationWidth = 0;
int32_t g_OldApplicationHeight = 0;

namespace {

// The view moves GUI z 0 to depth 16000, about midway between the planes, so z from -15999 to
// 16000 stays in range.
constexpr float kGuiEyeDepth = 16000.0f;
constexpr float kGuiNear = 1.0f;
constexpr float kGuiFar = 32000.0f;

bool HasApplicationSurface() { return g_ApplicationSurface != kNoApplicationSurface; }

// A size of 0 would divide the window by nothing: it follows the surface or
// the device, as a negative size does.
void GuiSize(float* width, float* height) {
  const bool surface = HasApplicationSurface();
  *width = float(g_GUI_Width > 0 ? g_GUI_Width : surface ? g_ApplicationWidth : g_DeviceWidth);
  *height = float(g_GUI_Height > 0 ? g_GUI_Height : surface ? g_ApplicationHeight : g_DeviceHeight);
}

// A whole number of GUI units, held to the int range (a tiny scale puts the
// window's edges far beyond it); an offset that is not a number gives 0.
float WholeUnits(double value) { return float(SaturatingTruncToInt32(value)); }

// Solves the GUI mapping for the window's edges and rounds outward, so the rectangle covers the
// whole window. With a device width of 1280, scale 2 and offset -640, left is (-640 + 640) / 2 = 0
// and right is (640 + 640) / 2 = 640.
GuiRect RectOf(float xscale, float yscale, float xoffset, float yoffset) {
  const float halfX = float(g_DeviceWidth) * 0.5f, halfY = float(g_DeviceHeight) * 0.5f;
  GuiRect rect;
  rect.left = WholeUnits(std::floor((-halfX - xoffset) / xscale));
  rect.top = WholeUnits(std::floor((-halfY - yoffset) / yscale));
  rect.right = WholeUnits(std::ceil((halfX - xoffset) / xscale));
  rect.bottom = WholeUnits(std::ceil((halfY - yoffset) / yscale));
  return rect;
}

void SetExtents(const GuiRect& rect) {
  g_roomExtents[0] = rect.left;
  g_roomExtents[1] = rect.top;
  g_roomExtents[2] = rect.right;
  g_roomExtents[3] = rect.bottom;
}

}  // namespace

// A scale of 0 would map the whole window onto one GUI point and divide by
// nothing on the way back; like one that is not a finite number, it counts
// as 1.
float GuiUsableScale(float scale) { return scale == 0.0f || !std::isfinite(scale) ? 1.0f : scale; }

void Get_FullScreenOffset(int* left, int* top, int* right, int* bottom) {
  *left = *top = 0;
  *right = g_DeviceWidth;
  *bottom = g_DeviceHeight;
  if (!g_KeepAspectRatio || !g_bUsingAppSurface) return;
  // Without these sizes the aspect divisions below would have no usable result, so the whole
  // device stands.
  if (g_ApplicationWidth <= 0 || g_ApplicationHeight <= 0 || g_DeviceHeight <= 0) return;
  const double aspect = double(g_ApplicationWidth) / double(g_ApplicationHeight);
  if (double(g_DeviceWidth) / double(g_DeviceHeight) > aspect) {
    // The device is wider than the surface, so the height is filled. A square surface on 1920 x
    // 1080 gets width 1080, left 420 and right 1500.
    const int width = int(double(g_DeviceHeight) * aspect);
    *left = (g_DeviceWidth - width) / 2;
    *right = *left + width;
  } else {
    // The width is filled instead: a 2:1 surface on a 1000 x 1000 device gets height 500, top 250
    // and bottom 750.
    const int height = int(double(g_DeviceWidth) / aspect);
    *top = (g_DeviceHeight - height) / 2;
    *bottom = *top + height;
  }
}

void CalcGUITransformMat(qjMatrix* view, qjMatrix* screenToGui, float* xscale, float* yscale, float* xoffset,
                         float* yoffset) {
  qjMatrix::SetIdentity(view);
  qjMatrix::SetIdentity(screenToGui);
  float width = 0, height = 0;
  GuiSize(&width, &height);
  const float deviceW = float(g_DeviceWidth), deviceH = float(g_DeviceHeight);
  if (g_GUI_Maximise) {
    // Script offsets count from the window's top left but the view counts from its centre, so half
    // the device size is taken off. The half is rounded down: 1281 gives 640.
    const float halfW = std::floor(deviceW * 0.5f), halfH = std::floor(deviceH * 0.5f);
    *xoffset = g_GUI_Xoffset == kGuiOffsetNotGiven ? -halfW : g_GUI_Xoffset - halfW;
    *yoffset = g_GUI_Yoffset == kGuiOffsetNotGiven ? -halfH : g_GUI_Yoffset - halfH;
    *xscale = GuiUsableScale(g_GUI_X_Scale);
    *yscale = GuiUsableScale(g_GUI_Y_Scale);
  } else {
    // Fits the GUI size into the presented rectangle. A GUI 640 wide shown 1280 wide gets scale 2
    // and offset -640, which puts GUI x 0 at the rectangle's left edge.
    int left = 0, top = 0, right = 0, bottom = 0;
    Get_FullScreenOffset(&left, &top, &right, &bottom);
    *xscale = GuiUsableScale(float(right - left) / width);
    *yscale = GuiUsableScale(float(bottom - top) / height);
    *xoffset = float(right - left) * -0.5f;
    *yoffset = float(bottom - top) * -0.5f;
  }
  for (int i : {0, 4, 8}) view->m[i] *= *xscale;
  for (int i : {1, 5, 9}) view->m[i] *= *yscale;
  view->m[12] += *xoffset;
  view->m[13] += *yoffset;
  view->m[14] += kGuiEyeDepth;
  // The inverse for x and y: pixel p becomes (p - device / 2 - offset) / scale. GuiUsableScale has
  // ruled out a scale of 0, so the divisions hold.
  for (int i : {0, 4, 8}) screenToGui->m[i] *= 1.0f / *xscale;
  for (int i : {1, 5, 9}) screenToGui->m[i] *= 1.0f / *yscale;
  screenToGui->m[12] -= (deviceW * 0.5f + *xoffset) / *xscale;
  screenToGui->m[13] -= (deviceH * 0.5f + *yoffset) / *yscale;
  screenToGui->m[14] += -1.0f;
}

GuiRect Calc_GUI_Matrices_And_Rect(qjMatrix* view, qjMatrix* screenToGui) {
  // These take the place of a matrix the caller did not ask for, because CalcGUITransformMat
  // writes through both pointers.
  qjMatrix viewScratch, screenScratch;
  float xscale = 1, yscale = 1, xoffset = 0, yoffset = 0;
  CalcGUITransformMat(view != nullptr ? view : &viewScratch,
                      screenToGui != nullptr ? screenToGui : &screenScratch, &xscale, &yscale, &xoffset,
                      &yoffset);
  return RectOf(xscale, yscale, xoffset, yoffset);
}

void Calc_GUI_Scale() {
  qjMatrix view;
  const GuiRect rect = Calc_GUI_Matrices_And_Rect(&view, &g_ScreenToGUITransform);
  Graphics::SetMatrix(eMatrix_View, view.m);
  SetExtents(rect);
}

void SetGuiView() {
  GR_D3D_Set_View_Port(0, 0, g_DeviceWidth, g_DeviceHeight);
  qjMatrix projection;
  qjMatrix::OrthoLH(&projection, float(g_DeviceWidth), -float(g_DeviceHeight) * float(g_RenderTargetActive),
                    kGuiNear, kGuiFar);
  // These globals describe the projection in force and have to change together with it.
  g_ProjIsOrtho = true;
  g_ProjNear = kGuiNear;
  g_ProjFar = kGuiFar;
  Graphics::SetMatrix(eMatrix_Projection, projection.m);
  Calc_GUI_Scale();
}

void ConvertRawToGUI(float x, float y, float* gx, float* gy) {
  *gx = mouse_x_to_gui(x, y);
  *gy = mouse_y_to_gui(x, y);
}

float mouse_x_to_gui(float x, float y) {
  const float* m = g_ScreenToGUITransform.m;
  return x * m[0] + y * m[4] + m[12];
}

float mouse_y_to_gui(float x, float y) {
  const float* m = g_ScreenToGUITransform.m;
  return x * m[1] + y * m[5] + m[13];
}

float gui_x_to_mouse_x(float x, float y) {
  float v[16];
  Graphics::GetMatrix(eMatrix_View, v);
  // The view matrix measures from the window's centre, so half the device size is added to count
  // from the left edge.
  return float(g_DeviceWidth / 2) + (x * v[0] + y * v[4] + v[12]);
}

float gui_y_to_mouse_y(float x, float y) {
  float v[16];
  Graphics::GetMatrix(eMatrix_View, v);
  return float(g_DeviceHeight / 2) + (x * v[1] + y * v[5] + v[13]);
}

void GuiView_Reset() {
  g_GUI_Width = g_GUI_Height = -1;
  g_GUI_Maximise = false;
  g_GUI_X_Scale = g_GUI_Y_Scale = 1.0f;
  g_GUI_Xoffset = g_GUI_Yoffset = kGuiOffsetNotGiven;
  g_InGUI_Zone = false;
  // With the identity, mouse positions convert to themselves until the GUI view is built again.
  qjMatrix::SetIdentity(&g_ScreenToGUITransform);
  g_AppSurfaceEnabled = true;
  g_bUsingAppSurface = true;
  g_OldApplicationWidth = g_OldApplicationHeight = 0;
}
