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
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Files/Code/GameCodeApi.h"
#include "Files/Runner/CompiledGameCode.h"
#include "tools/bunnymark/BunnymarkGame.h"

namespace {

using namespace bunnymark;

int s_bunnies = 0;
int s_frame = 0;
int s_recorded = 0;
double s_lastTime = 0;
int s_skipped = 0;
int s_measured = 0;
bool s_screenshot = false;

QJBuiltin s_show("show_debug_message");
QJBuiltin s_gameEnd("game_end");
QJBuiltin s_screenSave("screen_save");
QJBuiltin s_getTimer("get_timer");
QJBuiltin s_randomSetSeed("random_set_seed");
QJBuiltin s_randomRange("random_range");
QJBuiltin s_arrayCreate("array_create");
QJBuiltin s_arraySort("array_sort");
QJBuiltin s_applicationSurfaceEnable("application_surface_enable");
QJMemberName s_x("x");
QJMemberName s_y("y");
QJMemberName s_vx("vx");
QJMemberName s_vy("vy");
QJMemberName s_imageIndex("image_index");
QJMemberName s_imageXScale("image_xscale");
QJMemberName s_frameTimes("frame_ms");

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

// The element at rank `rank` (0-based) of the sorted times.
double Ranked(const QJRValue& sorted, int rank) { return QJRValue(sorted[rank]).asReal(); }

void Report(CInstance* self, CInstance* other) {
  QJRValue times = QJMemberGet(AsObject(self), s_frameTimes.Id());
  QJRValue ascending(true);
  Call(s_arraySort, self, other, {&times, &ascending});
  const int n = s_recorded;
  const double median =
      n % 2 == 1 ? Ranked(times, n / 2) : (Ranked(times, n / 2 - 1) + Ranked(times, n / 2)) / 2;
  // Nearest rank: the smallest time at least nine tenths of the frames took.
  const int p90Rank = std::max(int(std::ceil(0.9 * n)) - 1, 0);
  char line[128];
  std::snprintf(line, sizeof line, "bunnies=%d median_frame_ms=%.3f p90_ms=%.3f", s_bunnies, median,
                Ranked(times, p90Rank));
  QJRValue text(line);
  Call(s_show, self, other, {&text});
  Call(s_gameEnd, self, other);
}

void BenchCreate(CInstance* self, CInstance* other) {
  QJStackFrame frame("BenchCreate");
  s_skipped = int(Member(self, s_x));
  s_measured = std::max(int(Member(self, s_y)), 1);
  s_screenshot = Member(self, s_imageIndex) != 0;
  if (Member(self, s_imageXScale) == 0) {
    QJRValue off(false);
    Call(s_applicationSurfaceEnable, self, other, {&off});
  }
  QJRValue size(static_cast<double>(s_measured)), zero(0.0);
  QJRValue times;
  s_arrayCreate.Call(self, other, times, {&size, &zero});
  QJMemberSet(AsObject(self), s_frameTimes.Id(), times);
  QJRValue seed(static_cast<double>(kSeed));
  Call(s_randomSetSeed, self, other, {&seed});
}

// Frame k's time runs from its begin step to frame k + 1's.
void BenchBeginStep(CInstance* self, CInstance* other) {
  QJStackFrame frame("BenchBeginStep");
  const double now = Call(s_getTimer, self, other);
  if (s_frame > s_skipped && s_recorded < s_measured) {
    QJArraySet(QJMemberGet(AsObject(self), s_frameTimes.Id()), s_recorded,
               QJRValue((now - s_lastTime) / 1000.0));
    if (++s_recorded == s_measured) Report(self, other);
  }
  s_lastTime = now;
  ++s_frame;
}

// The draw GUI end event: the frame is on the window by then, presented from
// the application surface or drawn there directly.
void BenchGuiEnd(CInstance* self, CInstance* other) {
  QJStackFrame frame("BenchGuiEnd");
  if (!s_screenshot || s_frame != s_skipped + s_measured) return;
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
