// The overlay-windows game's compiled code. The watcher's Create event opens
// the overlay with five windows; its Step event prints "ping" every step.
// After ten frames the flex-panel window is brought to the front and the
// frame captured once the overlay has drawn: the pixel inside the root box
// (from the layout getters) is read. Then the console takes the focus, the
// command "show_debug_log false" is typed through the platform's text input
// and Enter pressed; the step after the command ran prints what the display
// flags and the log hold and ends the game.
#include <imgui.h>
#include <yoga/Yoga.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/DebugOverlay/DebugOverlay.h"
#include "Files/DebugOverlay/DebugWindows.h"
#include "Files/DebugOverlay/FlexPanelWindow.h"
#include "Files/DebugOverlay/LogWindow.h"
#include "Files/DebugOverlay/OverlayLog.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/PlatformInput.h"
#include "Files/Runner/CompiledGameCode.h"
#include "tests/Files/DebugOverlay/windows_game/WindowsGame.h"

namespace {

using namespace windows_game;

QJBuiltin s_gameEnd("game_end");

enum class Want { kNothing, kFlexFront, kConsoleFront };
Want s_want = Want::kNothing;
bool s_captureWanted = false;
std::string s_captureReport = "no capture";

// The root box's pixel: inside its top padding, halfway across, where
// neither its child nor the outline draws.
void Capture() {
  auto* view = static_cast<KZFlexPanelView*>(g_pFlexPanelView);
  if (view == nullptr || view->m_pRoot == nullptr || view->m_boxes.empty()) {
    s_captureReport = "capture: no flex panel";
    return;
  }
  const float scale = view->m_scale;
  const ImVec2 root = view->m_boxes[0].min;
  const float x = root.x + YGNodeLayoutGetWidth(view->m_pRoot) * scale / 2;
  const float y = root.y + YGNodeLayoutGetPadding(view->m_pRoot, YGEdgeTop) * scale / 2;
  int w = kWidth, h = kHeight, format = 0;
  uint8_t* bytes = Graphics::GrabScreenRect(kWidth, kHeight, 0, 0, &w, &h, &format);
  if (bytes == nullptr || w != kWidth || h != kHeight || x < 0 || y < 0 || x >= kWidth || y >= kHeight) {
    s_captureReport = "capture failed";
    QJ_MEM_FREE(bytes);
    return;
  }
  auto at = [bytes](int px, int py) {
    uint32_t pixel;
    std::memcpy(&pixel, bytes + (size_t(py) * kWidth + size_t(px)) * 4, 4);
    return pixel & 0xFFFFFF;
  };
  // The window's rows may come back bottom row first: either reading counts.
  const uint32_t top = at(int(x), int(y));
  const uint32_t bottom = at(int(x), kHeight - 1 - int(y));
  const uint32_t grey = 0x808080;
  char line[160];
  std::snprintf(line, sizeof line, "capture: root %s at (%d, %d) %06x %06x",
                top == grey || bottom == grey ? "grey" : "other", int(x), int(y), top, bottom);
  s_captureReport = line;
  QJ_MEM_FREE(bytes);
}

void DrawOverlayThenCapture() {
  if (s_want == Want::kFlexFront) ImGui::SetWindowFocus("FlexPanel");
  if (s_want == Want::kConsoleFront) {
    ImGui::SetWindowFocus("console");
    static_cast<KZLogWindow*>(g_pLog)->m_reclaimFocus = true;
  }
  s_want = Want::kNothing;
  DebugOverlay_DrawOverlay();
  if (s_captureWanted) {
    s_captureWanted = false;
    Capture();
  }
}

void WatcherCreate(CInstance*, CInstance*) {
  QJStackFrame frame("WatcherCreate");
  GraphicsPerf::ms_DisplayFlags = kDisplayFlags;
  GraphicsPerfHooks hooks;
  hooks.beginFrame = DebugOverlay_BeginFrame;
  hooks.drawOverlay = DrawOverlayThenCapture;
  hooks.endDebugDraw = GraphicsPerf::DisplayTexGroup;
  GraphicsPerf_SetHooks(hooks);
}

void Type(const char* text) {
  for (const char* c = text; *c != '\0'; ++c) {
    PlatformInputEvent event;
    event.kind = PlatformInputEvent::Text;
    event.codepoint = uint32_t(uint8_t(*c));
    Input_Translate(event);
  }
}

int s_step = 0;

void WatcherStep(CInstance* self, CInstance* other) {
  QJStackFrame frame("WatcherStep");
  std::printf("%sping\n", kPrefix);
  const int step = ++s_step;
  if (step == 10) {
    s_want = Want::kFlexFront;
  } else if (step == 11) {
    s_captureWanted = true;
  } else if (step == 12) {
    s_want = Want::kConsoleFront;
  } else if (step == 14) {
    Type("show_debug_log false");
  } else if (step == 16) {
    PlatformInput_KeyDown(13, false);
  } else if (step == 18) {
    PlatformInput_KeyUp(13);
  } else if (step == 19) {
    const std::string log = OverlayLog_Copy();
    std::printf("%s%s\n%slog window %s, overlay %s, echo %s\n", kPrefix, s_captureReport.c_str(), kPrefix,
                (GraphicsPerf::ms_DisplayFlags & kPerfWindowLog) != 0 ? "open" : "closed",
                (GraphicsPerf::ms_DisplayFlags & kPerfOverlayOpen) != 0 ? "open" : "closed",
                log.find(">show_debug_log false\n") != std::string::npos ? "yes" : "no");
    std::fflush(stdout);
    QJRValue result;
    s_gameEnd.Call(self, other, result, {});
  }
  std::fflush(stdout);
}

}  // namespace

EVENT_GAME_CODE_TABLES(CompiledEvent(kCodeNames[kWatcherCreate], WatcherCreate),
                       CompiledEvent(kCodeNames[kWatcherStep], WatcherStep));
static_assert(g_KZLFuncCount == kCodeCount, "one compiled function per code record");
