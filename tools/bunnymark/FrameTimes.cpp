#include "tools/bunnymark/FrameTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Files/Code/GameCodeApi.h"

namespace bunnymark {

namespace {

QJBuiltin s_show("show_debug_message");
QJBuiltin s_gameEnd("game_end");
QJBuiltin s_getTimer("get_timer");
QJBuiltin s_arrayCreate("array_create");
QJBuiltin s_arraySort("array_sort");
QJMemberName s_frameTimes("frame_ms");

double Call(QJBuiltin& builtin, CInstance* self, CInstance* other,
            std::initializer_list<RValue*> arguments = {}) {
  QJRValue result;
  builtin.Call(self, other, result, arguments);
  return result.isUndefined() ? 0 : result.asReal();
}

// perf's control fifo when bench/bunnymark/compare profiles the run (its
// recording starts paused): sampling covers the measured frames only, so
// making 50,000 instances and freeing them at the end weigh nothing in the
// shares, as they weigh nothing in the frame times.
void TellProfiler(const char* command) {
  static std::FILE* control = [] {
    const char* path = std::getenv("BUNNYMARK_PERF_CONTROL");
    return path != nullptr && *path != 0 ? std::fopen(path, "w") : nullptr;
  }();
  if (control == nullptr) return;
  std::fputs(command, control);
  std::fflush(control);
}

// The element at rank `rank` (0-based) of the sorted times.
double Ranked(const QJRValue& sorted, int rank) { return QJRValue(sorted[rank]).asReal(); }

}  // namespace

void FrameTimes::Start(CInstance* self, CInstance* other, int skipped, int measured) {
  m_skipped = skipped;
  m_measured = std::max(measured, 1);
  QJRValue size(static_cast<double>(m_measured)), zero(0.0);
  QJRValue times;
  s_arrayCreate.Call(self, other, times, {&size, &zero});
  QJMemberSet(AsObject(self), s_frameTimes.Id(), times);
}

// Frame k's time runs from its begin step to frame k + 1's.
void FrameTimes::BeginStep(CInstance* self, CInstance* other, const char* what, int count) {
  const double now = Call(s_getTimer, self, other);
  if (m_frame == m_skipped) TellProfiler("enable\n");  // the first measured frame starts now
  if (m_frame > m_skipped && m_recorded < m_measured) {
    QJArraySet(QJMemberGet(AsObject(self), s_frameTimes.Id()), m_recorded,
               QJRValue((now - m_lastTime) / 1000.0));
    if (++m_recorded == m_measured) {
      TellProfiler("disable\n");
      Report(self, other, what, count);
    }
  }
  m_lastTime = now;
  ++m_frame;
}

void FrameTimes::Report(CInstance* self, CInstance* other, const char* what, int count) {
  QJRValue times = QJMemberGet(AsObject(self), s_frameTimes.Id());
  QJRValue ascending(true);
  Call(s_arraySort, self, other, {&times, &ascending});
  const int n = m_recorded;
  const double median =
      n % 2 == 1 ? Ranked(times, n / 2) : (Ranked(times, n / 2 - 1) + Ranked(times, n / 2)) / 2;
  // Nearest rank: the smallest time at least nine tenths of the frames took.
  const int p90Rank = std::max(int(std::ceil(0.9 * n)) - 1, 0);
  char line[128];
  std::snprintf(line, sizeof line, "%s=%d median_frame_ms=%.3f p90_ms=%.3f", what, count, median,
                Ranked(times, p90Rank));
  QJRValue text(line);
  Call(s_show, self, other, {&text});
  Call(s_gameEnd, self, other);
}

}  // namespace bunnymark
