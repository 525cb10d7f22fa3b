/*
 * Feeds Dear ImGui's input state by polling: once per frame the display size, frame time, mouse,
 * wheel and keys are copied from the runner's globals and input functions. Typed characters take a
 * separate path and are queued as they come. Init comes first, since it sets the key map and hangs
 * on the context the marker that the frame call asserts. One table of key names serves the name
 * lookup and also decides which codes reach ImGui's key state.
 */
#include "Files/DebugOverlay/ImGuiPlatform.h"

#include <imgui.h>

#include "Files/DebugOverlay/ImGuiSetup.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/IO/InputState.h"
#include "Files/Step/Step.h"

namespace {

constexpr int kKeyCodes = 256;
constexpr int kCtrl = 17, kShift = 16, kAlt = 18, kLeftSuper = 91, kRightSuper = 92;
constexpr float kFallbackDelta = 1.0f / 60.0f;

struct KeyName {
  int code;
  const char* name;
};

// Keys named one by one; the ranges (digits, letters, keypad digits,
// function keys) are filled in by KeyNames().
constexpr KeyName kNamedKeys[] = {
    {8, "Backspace"},
    {9, "Tab"},
    {13, "Enter"},
    {19, "Pause"},
    {27, "Escape"},
    {32, "Space"},
    {33, "PageUp"},
    {34, "PageDown"},
    {35, "End"},
    {36, "Home"},
    {37, "LeftArrow"},
    {38, "UpArrow"},
    {39, "RightArrow"},
    {40, "DownArrow"},
    {44, "PrintScreen"},
    {45, "Insert"},
    {46, "Delete"},
    {91, "LeftSuper"},
    {92, "RightSuper"},
    {106, "KeypadMultiply"},
    {107, "KeypadAdd"},
    {109, "KeypadSubtract"},
    {110, "KeypadDecimal"},
    {111, "KeypadDivide"},
    {160, "LeftShift"},
    {161, "RightShift"},
    {162, "LeftCtrl"},
    {163, "RightCtrl"},
    {164, "LeftAlt"},
    {165, "RightAlt"},
    {186, "Semicolon"},
    {187, "Equal"},
    {188, "Comma"},
    {189, "Minus"},
    {190, "Period"},
    {191, "Slash"},
    {192, "GraveAccent"},
    {219, "LeftBracket"},
    {220, "Backslash"},
    {221, "RightBracket"},
    {222, "Apostrophe"},
};

const char* const kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
const char* const kKeypad[] = {"Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4",
                               "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9"};
const char* const kFunction[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};

// Codes index the array directly, and those left null have no key. The ranges do not touch the
// codes named one by one: 65 + 9 is J, 96 + 7 is Keypad7 and 112 + 11 is F12.
struct KeyTable {
  const char* names[kKeyCodes] = {};
  KeyTable() {
    for (const KeyName& key : kNamedKeys) names[key.code] = key.name;
    for (int i = 0; i < 10; ++i) names[48 + i] = kDigits[i];
    for (int i = 0; i < 26; ++i) names[65 + i] = kLetters[i];
    for (int i = 0; i < 10; ++i) names[96 + i] = kKeypad[i];
    for (int i = 0; i < 12; ++i) names[112 + i] = kFunction[i];
  }
};

const KeyTable& Keys() {
  static const KeyTable table;
  return table;
}

// The keys this ImGui version acts on itself, as indices into its key state
// (the runner's own codes).
void MapNavigationKeys(ImGuiIO& io) {
  // A code mapped here must also have a name in the table, or the frame call would hold its key
  // state at false.
  io.KeyMap[ImGuiKey_Tab] = 9;
  io.KeyMap[ImGuiKey_LeftArrow] = 37;
  io.KeyMap[ImGuiKey_RightArrow] = 39;
  io.KeyMap[ImGuiKey_UpArrow] = 38;
  io.KeyMap[ImGuiKey_DownArrow] = 40;
  io.KeyMap[ImGuiKey_PageUp] = 33;
  io.KeyMap[ImGuiKey_PageDown] = 34;
  io.KeyMap[ImGuiKey_Home] = 36;
  io.KeyMap[ImGuiKey_End] = 35;
  io.KeyMap[ImGuiKey_Insert] = 45;
  io.KeyMap[ImGuiKey_Delete] = 46;
  io.KeyMap[ImGuiKey_Backspace] = 8;
  io.KeyMap[ImGuiKey_Space] = 32;
  io.KeyMap[ImGuiKey_Enter] = 13;
  io.KeyMap[ImGuiKey_Escape] = 27;
  io.KeyMap[ImGuiKey_KeyPadEnter] = 13;  // the runner has one Enter code
  io.KeyMap[ImGuiKey_A] = 'A';
  io.KeyMap[ImGuiKey_C] = 'C';
  io.KeyMap[ImGuiKey_V] = 'V';
  io.KeyMap[ImGuiKey_X] = 'X';
  io.KeyMap[ImGuiKey_Y] = 'Y';
  io.KeyMap[ImGuiKey_Z] = 'Z';
}

// A scale that is not positive counts as 1, since the frame call divides by it.
float Scale() { return GraphicsPerf::ms_frameScale > 0.0f ? GraphicsPerf::ms_frameScale : 1.0f; }

}  // namespace

const char* ImGui_ImplKZ_KeyName(int code) {
  if (code < 0 || code >= kKeyCodes) return nullptr;
  return Keys().names[code];
}

void ImGui_ImplKZ_Init() {
  ImGuiIO& io = ImGui::GetIO();
  IM_ASSERT(io.BackendPlatformUserData == nullptr && "platform back end already initialised");
  // Only the address matters: non-null marks the back end as started.
  auto* data = static_cast<unsigned char*>(IM_ALLOC(1));
  *data = 0;
  io.BackendPlatformUserData = data;
  io.BackendPlatformName = "imgui_impl_KZ";
  io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
  MapNavigationKeys(io);
}

void ImGui_ImplKZ_Shutdown() {
  ImGuiIO& io = ImGui::GetIO();
  // Needs the context still alive; clearing the pointer afterwards lets Init run again.
  IM_FREE(io.BackendPlatformUserData);
  io.BackendPlatformUserData = nullptr;
  io.BackendPlatformName = nullptr;
}

void ImGui_ImplKZ_NewFrame() {
  ImGuiIO& io = ImGui::GetIO();
  IM_ASSERT(io.BackendPlatformUserData != nullptr && "platform back end not initialised");
  const float scale = Scale();
  io.DisplaySize = ImVec2(float(g_DeviceWidth) / scale, float(g_DeviceHeight) / scale);
  // ImGui refuses a frame of no time; the first frame has none measured yet.
  const float delta = float(double(g_KZL_DeltaTime) / 1000000.0);
  // The measured time is in microseconds, so 16667 gives about 0.0167 s.
  io.DeltaTime = delta > 0.0f ? delta : kFallbackDelta;

  // The pointer shares the display's scale, or it would miss what is drawn: at scale 2, device x
  // 1000 becomes 500.
  io.MousePos = ImVec2(float(IO_Mouse_X(0)) / scale, float(IO_Mouse_Y(0)) / scale);
  // ImGui's buttons 0 to 2 are the runner's 1 to 3.
  for (int button = 0; button < 3; ++button) io.MouseDown[button] = IO_Button_Down(button + 1, 0);
  io.MouseWheel = IO_Wheel_Y(0);
  io.MouseWheelH = IO_Wheel_X(0);

  // A code without a name is held at false even while down, as 16, 17 and 18 are; those reach
  // ImGui through the modifier flags below.
  for (int code = 0; code < kKeyCodes; ++code)
    io.KeysDown[code] = ImGui_ImplKZ_KeyName(code) != nullptr && IO_Key_Down(code);
  // Every frame, so that releasing the last modifier releases it here too.
  io.KeyCtrl = IO_Key_Down(kCtrl);
  io.KeyShift = IO_Key_Down(kShift);
  io.KeyAlt = IO_Key_Down(kAlt);
  io.KeySuper = IO_Key_Down(kLeftSuper) || IO_Key_Down(kRightSuper);
}

void ImGui_ImplKZ_AddChar(int character) {
  // The first test comes before GetIO, which needs a context; a negative value would turn into a
  // huge one once made unsigned.
  if (!ImGui_IsInitialised() || character <= 0) return;
  ImGui::GetIO().AddInputCharacter(unsigned(character));
}
