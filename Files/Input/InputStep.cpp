#include "Files/Input/InputStep.h"

#include "Files/Graphics/WindowFunctions.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/InputStepFile.h"
#include "Files/IO/PlatformInput.h"
#include "Files/Ini/IniFile.h"
#include "Files/Input/GamepadBackend.h"
#include "Files/Input/InputDispatch.h"
#include "Files/Input/InputSink.h"
#include "Files/Input/VirtualKeys.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/RoomDraw/RoomDrawHooks.h"
#include "Files/Step/StepHooks.h"

int32_t g_IOFrameCount = 0;

namespace {

constexpr int kClickOnTapStart = 1;

int s_clickOnTap = kClickOnTapStart;
int32_t s_mouseLastX = 0;
int32_t s_mouseLastY = 0;

// Device 0's movement this step. While locked the pointer is held at the
// window's centre: the first step after a lock change reports nothing (the
// jump to the centre is not a movement), later ones the offset from it.
void UpdateMouseMovement() {
  const int32_t x = IO_Mouse_X(0);
  const int32_t y = IO_Mouse_Y(0);
  if (g_MouseLocked) {
    const int halfW = GR_Window_Get_Width() / 2;
    const int halfH = GR_Window_Get_Height() / 2;
    if (g_MouseDeltaSkip > 0) {
      g_MouseDeltaX = g_MouseDeltaY = 0;
      --g_MouseDeltaSkip;
    } else {
      g_MouseDeltaX = x - halfW;
      g_MouseDeltaY = y - halfH;
    }
    GR_Window_Mouse_Set(halfW, halfH);
  } else {
    g_MouseDeltaX = x - s_mouseLastX;
    g_MouseDeltaY = y - s_mouseLastY;
  }
  s_mouseLastX = x;
  s_mouseLastY = y;
}

// Window pixels of a device, for the room drawing's GUI conversions.
bool RawMousePosition(int device, int* x, int* y) {
  if (device < 0 || device >= kInputDeviceCount) return false;
  *x = IO_Mouse_X(device);
  *y = IO_Mouse_Y(device);
  return true;
}

}  // namespace

void IO_Init() {
  IO_PointerEvents_Clear();
  IO_Clear();
  IO_Keymap_Clear();
  VirtualKeys_Create();
  StepHooks& hooks = Step_Hooks();
  hooks.keyboard = HandleKeyboard;
  hooks.mouse = HandleMouse;
  RoomDraw_Hooks().rawMouse = RawMousePosition;
  FrameLoop_Hooks().ioRender = IO_Render;
}

void IO_Setup(IniFile* options) {
  if (options != nullptr) s_clickOnTap = options->ReadInt("IPAD_OPTIONS", "CLICK_ON_TAP", 0);
}

void IO_Quit() {
  IO_StepFile_Close();
  GamepadQuitM();
  VirtualKeys_Free();
}

void IO_Init_TForm(void*) {}

void IO_Start_Step() {
  ++g_IOFrameCount;
  IO_ClearStepEdges();
  // The window's events of the frame reach the platform's state first, as
  // they would have between frames.
  InputSource_Get()->Deliver();
  PlatformInput_UpdateEvents();
  // A step file being played back stands in for the whole live update.
  if (g_IO_Playback) {
    IO_Playback_Update();
  } else {
    IO_Update();
    if (g_IO_Record) IO_Record();
  }
}

void IO_Update() {
  IO_UpdateM();
  GamepadUpdateM();
  UpdateMouseMovement();
  ProcessVirtualKeys();
  if (g_pInputSink->Recording()) g_pInputSink->RecordFrame();
  if (g_pInputSink->Playing()) g_pInputSink->PlaybackFrame();
}

int IO_ClickOnTap() { return s_clickOnTap; }

void InputStep_Reset() {
  g_IOFrameCount = 0;
  s_clickOnTap = kClickOnTapStart;
  s_mouseLastX = s_mouseLastY = 0;
}
