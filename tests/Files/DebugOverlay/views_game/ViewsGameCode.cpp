// The debug-view game's compiled code. The tuner's Create event makes a view
// through the built-ins, as a script would: a slider on global.speed (0 to
// 10), a check box on its own "toggled" and a button on global.press, a
// method setting global.pressed. Its Step event then plays a pointer through
// the platform's input, one action a step: a drag of the slider past its
// right end, a click on the check box, a press of the button, and away. The
// frame after is captured from the window once the overlay has drawn on it;
// the step after that prints what the game reads and ends the game.
#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ObjectCasts.h"
#include "Files/Code/ScriptRef.h"
#include "Files/DebugOverlay/DebugOverlay.h"
#include "Files/DebugOverlay/DebugViews.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/IO/PlatformInput.h"
#include "Files/Runner/CompiledGameCode.h"
#include "Files/Variable/GlobalVariables.h"
#include "tests/Files/DebugOverlay/views_game/ViewsGame.h"

namespace {

using namespace views_game;

QJBuiltin s_refCreate("ref_create");
QJBuiltin s_view("dbg_view");
QJBuiltin s_slider("dbg_slider");
QJBuiltin s_checkBox("dbg_checkbox");
QJBuiltin s_button("dbg_button");
QJBuiltin s_gameEnd("game_end");

QJMemberName s_speed("speed"), s_toggled("toggled"), s_press("press"), s_pressed("pressed");

bool s_inOverlay = false;
bool s_pressedWhileDrawing = false;
bool s_captureWanted = false;
std::string s_captureReport = "no capture";

QJRValue Result(QJBuiltin& builtin, CInstance* self, CInstance* other,
                std::initializer_list<RValue*> arguments) {
  QJRValue result;
  builtin.Call(self, other, result, arguments);
  return result;
}

QJRValue ObjectValue(QJObjectBase* object) {
  QJRValue value;
  RValue_SetObject(&value, object);
  return value;
}

QJRValue Ref(CInstance* self, CInstance* other, QJObjectBase* owner, const char* name) {
  QJRValue target = ObjectValue(owner), member(name);
  return Result(s_refCreate, self, other, {&target, &member});
}

// global.press: what a script's method setting a global does.
RValue& Press(CInstance*, CInstance*, RValue& result, int, RValue**) {
  s_pressedWhileDrawing = s_pressedWhileDrawing || s_inOverlay;
  QJMemberSet(g_pGlobal, s_pressed.Id(), QJRValue(1.0));
  return result;
}

uint32_t Pack(const ImVec4& c) {
  auto byte = [](float f) { return uint32_t(f * 255.0f + 0.5f); };
  return byte(c.x) | byte(c.y) << 8 | byte(c.z) << 16 | byte(c.w) << 24;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

// The window as the overlay left it: whether (250, 105) holds a title bar's
// colour, and how many pixels outside the view and below the menu bar are
// not the room's background.
void Capture() {
  int w = kWidth, h = kHeight, format = 0;
  uint8_t* bytes = Graphics::GrabScreenRect(kWidth, kHeight, 0, 0, &w, &h, &format);
  if (bytes == nullptr || w != kWidth || h != kHeight) {
    s_captureReport = "capture failed";
    QJ_MEM_FREE(bytes);
    return;
  }
  auto at = [bytes](int x, int y) {
    uint32_t pixel;
    std::memcpy(&pixel, bytes + (size_t(y) * kWidth + size_t(x)) * 4, 4);
    return pixel;
  };
  const ImGuiStyle& style = ImGui::GetStyle();
  const uint32_t titles[] = {Pack(style.Colors[ImGuiCol_TitleBg]),
                             Pack(style.Colors[ImGuiCol_TitleBgActive])};
  auto isTitle = [&](uint32_t pixel) { return Near(pixel, titles[0], 3) || Near(pixel, titles[1], 3); };
  // The window's rows may come back bottom row first.
  const bool top = isTitle(at(250, 105));
  const bool bottom = isTitle(at(250, kHeight - 1 - 105));
  auto row = [top](int y) { return top ? y : kHeight - 1 - y; };
  const int barBottom = int(ImGui::GetFrameHeight()) + 1;
  int differing = 0, looked = 0;
  for (int y = barBottom; y < kHeight; y += 3)
    for (int x = 0; x < kWidth; x += 3) {
      if (x >= kViewX - 4 && x < kViewX + kViewWidth + 4 && y >= kViewY - 4 && y < kViewY + kViewHeight + 4)
        continue;
      ++looked;
      if (!Near(at(x, row(y)), kBackground, 0)) ++differing;
    }
  char line[160];
  std::snprintf(line, sizeof line, "capture: title %s outside %d of %d differ at (250, 105) %08x",
                top || bottom ? "yes" : "no", differing, looked, at(250, row(105)));
  s_captureReport = line;
  QJ_MEM_FREE(bytes);
}

// The overlay's drawing, followed by the capture when one is wanted.
void DrawOverlayThenCapture() {
  s_inOverlay = true;
  DebugOverlay_DrawOverlay();
  s_inOverlay = false;
  if (s_captureWanted) {
    s_captureWanted = false;
    Capture();
  }
}

DBGControl* s_controls[3] = {};  // slider, check box, button

// The control the last dbg_* call added to the view's section.
DBGControl* LastControl() {
  DBGView* view = DebugViews_First();
  return view != nullptr && view->m_pLast != nullptr ? view->m_pLast->m_pLast : nullptr;
}

void TunerCreate(CInstance* self, CInstance* other) {
  QJStackFrame frame("TunerCreate");
  QJMemberSet(g_pGlobal, s_speed.Id(), QJRValue(1.0));
  QJMemberSet(g_pGlobal, s_pressed.Id(), QJRValue(0.0));
  QJMemberSet(AsObject(self), s_toggled.Id(), QJRValue(0.0));
  QJRValue method;
  QJSetScriptRef(&method, Press, nullptr);
  QJMemberSet(g_pGlobal, s_press.Id(), method);

  QJRValue name("Tuning"), visible(true), x{double(kViewX)}, y{double(kViewY)}, width{double(kViewWidth)},
      height{double(kViewHeight)};
  Result(s_view, self, other, {&name, &visible, &x, &y, &width, &height});
  QJRValue speed = Ref(self, other, g_pGlobal, "speed"), low(0.0), high(10.0);
  Result(s_slider, self, other, {&speed, &low, &high});
  s_controls[0] = LastControl();
  QJRValue toggled = Ref(self, other, AsObject(self), "toggled");
  Result(s_checkBox, self, other, {&toggled});
  s_controls[1] = LastControl();
  QJRValue label("Press"), press = Ref(self, other, g_pGlobal, "press");
  Result(s_button, self, other, {&label, &press});
  s_controls[2] = LastControl();

  GraphicsPerfHooks hooks;
  hooks.beginFrame = DebugOverlay_BeginFrame;
  hooks.drawOverlay = DrawOverlayThenCapture;
  hooks.endDebugDraw = GraphicsPerf::DisplayTexGroup;
  GraphicsPerf_SetHooks(hooks);
}

bool RectOf(DBGControl* control, float r[4]) {
  if (control == nullptr) return false;
  std::string label = "#";
  label += std::to_string(control->m_id);
  return DebugOverlay_ItemRect(label, r);
}

int s_step = 0;
float s_rect[4] = {};

// One pointer action a step, from the fifth step on (the overlay has drawn
// the view by then and knows where its items are).
void TunerStep(CInstance* self, CInstance* other) {
  QJStackFrame frame("TunerStep");
  const int action = ++s_step - 5;
  if (action < 0) return;
  auto middle = [](const float r[4]) { return (r[1] + r[3]) / 2; };
  auto centre = [](const float r[4]) { return (r[0] + r[2]) / 2; };
  if (action == 0 || action == 4 || action == 7) {
    const int which = action == 0 ? 0 : action == 4 ? 1 : 2;
    if (!RectOf(s_controls[which], s_rect)) {
      std::printf("%sno rectangle for control %d\n", kPrefix, which);
      std::fflush(stdout);
      Result(s_gameEnd, self, other, {});
      return;
    }
    PlatformInput_MouseMove(int(which == 0 ? s_rect[0] + 4 : centre(s_rect)), int(middle(s_rect)));
  } else if (action == 1 || action == 5 || action == 8) {
    PlatformInput_ButtonDown(1);
  } else if (action == 2) {
    PlatformInput_MouseMove(int(s_rect[2] + 40), int(middle(s_rect)));
  } else if (action == 3 || action == 6 || action == 9) {
    PlatformInput_ButtonUp(1);
  } else if (action == 10) {
    PlatformInput_MouseMove(5, 300);
  } else if (action == 12) {
    s_captureWanted = true;
  } else if (action == 13) {
    const double speed = QJMemberGet(g_pGlobal, s_speed.Id()).asReal();
    const double toggled = QJMemberGet(AsObject(self), s_toggled.Id()).asReal();
    const double pressed = QJMemberGet(g_pGlobal, s_pressed.Id()).asReal();
    std::printf("%sspeed %g toggled %g pressed %g while drawing %s\n%s%s\n", kPrefix, speed, toggled, pressed,
                s_pressedWhileDrawing ? "yes" : "no", kPrefix, s_captureReport.c_str());
    std::fflush(stdout);
    Result(s_gameEnd, self, other, {});
  }
}

}  // namespace

EVENT_GAME_CODE_TABLES(CompiledEvent(kCodeNames[kTunerCreate], TunerCreate),
                       CompiledEvent(kCodeNames[kTunerStep], TunerStep));
static_assert(g_KZLFuncCount == kCodeCount, "one compiled function per code record");
