// The bunnymark's compiled code, in the compiled-script style: it reaches the
// runner only through built-ins and members found by name.
//
// The controller (obj_bench) takes its settings from its placement in the
// room (BunnymarkData.h): x frames pass unmeasured, then each of the next y
// frames is timed from one begin step to the next with get_timer; the times
// are sorted and their median and 90th percentile reported through
// show_debug_message before game_end. A controller placed with an
// image_xscale of 0 switches the application surface off first, so the room
// draws straight to the window.
#include "Files/Code/GameCodeApi.h"
#include "Files/Runner/CompiledGameCode.h"
#include "tools/bunnymark/BunnymarkGame.h"
#include "tools/bunnymark/FrameTimes.h"

namespace {

using namespace bunnymark;

int s_bunnies = 0;
bool s_screenshot = false;
FrameTimes s_times;

QJBuiltin s_screenSave("screen_save");
QJBuiltin s_randomSetSeed("random_set_seed");
QJBuiltin s_randomRange("random_range");
QJBuiltin s_applicationSurfaceEnable("application_surface_enable");
QJMemberName s_x("x");
QJMemberName s_y("y");
QJMemberName s_vx("vx");
QJMemberName s_vy("vy");
QJMemberName s_imageIndex("image_index");
QJMemberName s_imageXScale("image_xscale");

double Member(CInstance* self, QJMemberName& name) { return QJMemberGet(AsObject(self), name.Id()).asReal(); }

void SetMember(CInstance* self, QJMemberName& name, double value) {
  QJMemberSet(AsObject(self), name.Id(), QJRValue(value));
}

double Call(QJBuiltin& builtin, CInstance* self, CInstance* other,
            std::initializer_list<RValue*> arguments = {}) {
  QJRValue result;
  builtin.Call(self, other, result, arguments);
  return result.isUndefined() ? 0 : result.asReal();
}

double RandomRange(CInstance* self, CInstance* other, double low, double high) {
  QJRValue lowValue(low), highValue(high);
  return Call(s_randomRange, self, other, {&lowValue, &highValue});
}

void BenchCreate(CInstance* self, CInstance* other) {
  QJStackFrame frame("BenchCreate");
  s_screenshot = Member(self, s_imageIndex) != 0;
  if (Member(self, s_imageXScale) == 0) {
    QJRValue off(false);
    Call(s_applicationSurfaceEnable, self, other, {&off});
  }
  s_times.Start(self, other, int(Member(self, s_x)), int(Member(self, s_y)));
  QJRValue seed(static_cast<double>(kSeed));
  Call(s_randomSetSeed, self, other, {&seed});
}

void BenchBeginStep(CInstance* self, CInstance* other) {
  QJStackFrame frame("BenchBeginStep");
  s_times.BeginStep(self, other, "bunnies", s_bunnies);
}

// The draw GUI end event: the frame is on the window by then, presented from
// the application surface or drawn there directly.
void BenchGuiEnd(CInstance* self, CInstance* other) {
  QJStackFrame frame("BenchGuiEnd");
  if (!s_screenshot || s_times.Frame() != s_times.LastFrame()) return;
  QJRValue name(kShotName);
  Call(s_screenSave, self, other, {&name});
}

void BunnyCreate(CInstance* self, CInstance* other) {
  QJStackFrame frame("BunnyCreate");
  ++s_bunnies;
  SetMember(self, s_x, RandomRange(self, other, 0, kMaxX));
  SetMember(self, s_y, RandomRange(self, other, 0, kMaxY));
  SetMember(self, s_vx, RandomRange(self, other, -kMaxSpeed, kMaxSpeed));
  SetMember(self, s_vy, RandomRange(self, other, -kMaxSpeed, kMaxSpeed));
}

void BunnyStep(CInstance* self, CInstance*) {
  QJStackFrame frame("BunnyStep");
  double vx = Member(self, s_vx), vy = Member(self, s_vy);
  double x = Member(self, s_x) + vx;
  double y = Member(self, s_y) + vy;
  vy += kGravity;
  if (x < 0) {
    x = 0;
    vx = -vx;
  } else if (x > kMaxX) {
    x = kMaxX;
    vx = -vx;
  }
  if (y > kMaxY) {
    y = kMaxY;
    vy = -vy * kBounce;
  } else if (y < 0) {
    y = 0;
    vy = 0;
  }
  SetMember(self, s_x, x);
  SetMember(self, s_y, y);
  SetMember(self, s_vx, vx);
  SetMember(self, s_vy, vy);
}

}  // namespace

EVENT_GAME_CODE_TABLES(CompiledEvent(kCodeNames[kBenchCreate], BenchCreate),
                       CompiledEvent(kCodeNames[kBenchBeginStep], BenchBeginStep),
                       CompiledEvent(kCodeNames[kBenchGuiEnd], BenchGuiEnd),
                       CompiledEvent(kCodeNames[kBunnyCreate], BunnyCreate),
                       CompiledEvent(kCodeNames[kBunnyStep], BunnyStep));
static_assert(g_KZLFuncCount == kCodeCount, "one compiled function per code record");
