/*
 * Turns the game's window calls into platform window calls and holds the state that outlives them.
 * Full-screen changes are not carried out here: the setter stores the wish and raises g_DoReset.
 * The cursor shape and the mouse lock are stored separately but decide the pointer's visibility
 * together, so both setters end in the same helper. The size-limit calls share one helper too,
 * which reads the stored limits instead of the arguments.
 */
#include "Files/Graphics/WindowFunctions.h"

#include <climits>
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Graphics/PlatformWindow.h"
#include "Files/Graphics/WindowSettings.h"
#include "Files/IO/PlatformInput.h"

namespace {
constexpr uint32_t kOpaque = 0xFF000000u;
// The colour drawn outside the views, alpha always 255.
uint32_t g_OutsideViewColour = kOpaque;
}  // namespace

bool wind_fullscreen = false;
bool wind_fullscreen_borderless = false;
int g_DoReset = 0;
int gMainWindowCursor = 0;
bool g_MouseLocked = false;
int g_MouseDeltaSkip = 0;
int g_MouseDeltaX = 0;
int g_MouseDeltaY = 0;

namespace {

constexpr int kFullReset = 1;
constexpr int kNoCursor = -1;

// Each setter must store its value before calling this. Unlocking the mouse while the cursor is -1
// leaves the pointer hidden, and choosing a shape while locked does not reveal it.
void ShowOrHideCursor() {
  if (g_MouseLocked || gMainWindowCursor == kNoCursor)
    PlatformWindow_Get()->HideCursor();
  else
    PlatformWindow_Get()->ShowCursor();
}

// Toward zero, saturated: a window size is never out of int's range, but a
// platform answer of not-a-number must not become undefined behaviour.
int TruncatedSize(double size) {
  // Negated so not-a-number lands here too. Anything at or beyond int's limits gives 0 rather than
  // the nearest limit; 799.9 passes and becomes 799.
  if (!(size > INT_MIN && size < INT_MAX)) return 0;
  return int(std::trunc(size));
}

// The limits as the window settings hold them (the caller stored its value).
void PassSizeLimits() {
  PlatformWindow_Get()->SetSizeLimits(g_WindowMinWidth, g_WindowMinHeight, g_WindowMaxWidth,
                                      g_WindowMaxHeight);
}

}  // namespace

void GR_Window_Set_FullScreen(bool on) {
  wind_fullscreen = on;
  // Replaces whatever was pending, so a partial reset asked for earlier becomes a full one.
  g_DoReset = kFullReset;
}

bool GR_Window_Get_FullScreen() { return wind_fullscreen; }
void GR_Window_Enable_Borderless_Fullscreen(bool on) { wind_fullscreen_borderless = on; }
bool GR_Window_Get_Borderless_Fullscreen() { return wind_fullscreen_borderless; }
void GR_Window_Set_Min_WidthM(int) { PassSizeLimits(); }
void GR_Window_Set_Max_WidthM(int) { PassSizeLimits(); }
void GR_Window_Set_Min_HeightM(int) { PassSizeLimits(); }
void GR_Window_Set_Max_HeightM(int) { PassSizeLimits(); }
void GR_Window_Set_Showborder(bool) {}
bool GR_Window_Get_Showborder() { return true; }
void GR_Window_Set_CaptionM(const char* text, bool) { PlatformWindow_Get()->SetCaption(text); }
void GR_Window_Mouse_Set(int x, int y) { PlatformWindow_Get()->WarpPointer(x, y); }
int DisplayGetMouseX() { return PlatformInput().mouseX; }
int DisplayGetMouseY() { return PlatformInput().mouseY; }
void DisplaySetMouse(int x, int y) { GR_Window_Mouse_Set(x, y); }

void GR_Window_Mouse_Set_Locked(bool lock) {
  // Without this return, a game that sets the same lock every frame would renew the skip each time
  // and keep losing mouse movement.
  if (lock == g_MouseLocked) return;
  g_MouseDeltaSkip = 1;
  g_MouseLocked = lock;
  ShowOrHideCursor();
}

bool GR_Window_Mouse_Get_Locked() { return g_MouseLocked; }
int GR_Window_Mouse_Get_Delta_X() { return g_MouseDeltaX; }
int GR_Window_Mouse_Get_Delta_Y() { return g_MouseDeltaY; }

void GR_Window_Set_Cursor(int cursor) {
  gMainWindowCursor = cursor;
  ShowOrHideCursor();
}

int GR_Window_Get_Cursor() { return gMainWindowCursor; }
void GR_Window_Center() { PlatformWindow_Get()->Centre(); }
void GR_Window_Set_Position(int x, int y) { PlatformWindow_Get()->SetPosition(x, y); }

void GR_Window_Set_Size(int width, int height) {
  if (width > 0 && height > 0) PlatformWindow_Get()->SetSize(width, height);
}

int GR_Window_Get_X() { return PlatformWindow_Get()->X(); }
int GR_Window_Get_Y() { return PlatformWindow_Get()->Y(); }
int GR_Window_Get_Width() { return TruncatedSize(PlatformWindow_Get()->Width()); }
int GR_Window_Get_Height() { return TruncatedSize(PlatformWindow_Get()->Height()); }

int GR_Display_Get_Visible_Rects(double x1, double y1, double x2, double y2, std::vector<double>& out) {
  return PlatformWindow_Get()->VisibleRects(x1, y1, x2, y2, out);
}

void GR_Window_Minimise() {
  dbg_csol->Output("Minimising window\n");
  PlatformWindow_Get()->Minimise();
}

void GR_Window_Restore() {
  dbg_csol->Output("Attempting to restore window\n");
  PlatformWindow_Get()->Restore();
}

// 0x00123456 is stored as 0xFF123456 and read back as 0x123456; alpha passed in by the caller is
// lost.
void GR_Window_Set_Color(uint32_t colour) { g_OutsideViewColour = colour | kOpaque; }
uint32_t GR_Window_Get_Color() { return g_OutsideViewColour & 0xFFFFFFu; }

// Assigns the variables directly, so the platform window's cursor is not updated, and a reset
// still pending in g_DoReset is dropped.
void WindowFunctions_Reset() {
  g_OutsideViewColour = kOpaque;
  wind_fullscreen = false;
  wind_fullscreen_borderless = false;
  g_DoReset = 0;
  gMainWindowCursor = 0;
  g_MouseLocked = false;
  g_MouseDeltaSkip = 0;
  g_MouseDeltaX = 0;
  g_MouseDeltaY = 0;
}
