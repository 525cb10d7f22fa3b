// The pace of an open collection: each automatic step's share of its work.
#include "Files/Code/CollectorPacing.h"

#include <algorithm>

#include "Files/Code/Collector.h"

namespace {

// New objects a collection may see per object it is expected to mark, in
// tenths. The next collection's range then holds the survivors and a tenth
// more objects made since, a little over twice the survivors: the range is
// compacted every time, as it was when every step did a fixed share of it.
// At one per marked object the range sits at the compaction's threshold, and
// collections alternate between a cheap one that does not compact and one
// compacting a range half as large again, whose steps do twice the work.
constexpr int64_t kAllowanceTenthsPerMarked = 11;
// A collection of a few objects still spreads over some allocation.
constexpr int64_t kLeastAllowance = 1024;
// A step that made nothing still does this share of the collection, so one
// always ends, allocation or not.
constexpr int64_t kMostStepsPerCollection = 32;

// The step that begins a collection counts at most this share of the
// allowance in objects made (they were made before it began): after a burst
// of allocation, or in a program's first collection, it still spreads over
// steps.
constexpr int64_t kFirstStepsOfAllowance = 8;

struct Pace {
  int64_t planned = 0;    // estimated work when the collection began
  int64_t allowance = 0;  // objects that may be made before it ends
  int64_t made = 0;       // objects made since it began
  int64_t steps = 0;      // steps given a share so far
  int64_t share = 0;      // the last step's share without the carry
  int64_t carried = 0;    // share left over (or overdrawn) by the last step
};

Pace g_pace;
int g_liveAfterStep = -1;
int64_t g_lastStepWork = 0;

}  // namespace

int GC_PaceObjectsMade(int liveCount) {
  return g_liveAfterStep < 0 ? 0 : std::max(liveCount - g_liveAfterStep, 0);
}

void GC_PaceBegin(int64_t work, int64_t expectedMarked) {
  g_pace = Pace{};
  g_pace.planned = work;
  g_pace.allowance = std::max(expectedMarked * kAllowanceTenthsPerMarked / 10, kLeastAllowance);
}

int64_t GC_PaceShare(int64_t workLeft, int64_t workPerObjectMade, int made) {
  Pace& p = g_pace;
  int64_t counted = made;
  if (p.steps++ == 0) counted = std::min<int64_t>(made, p.allowance / kFirstStepsOfAllowance);
  p.made += counted;
  // The pace set when the collection began, unless the work left needs a
  // faster one to end within the allowance; past it, the collection ends in
  // this step. An estimate above the work done ends the collection early
  // rather than thinning out its last steps.
  const int64_t allowanceLeft = std::max<int64_t>(p.allowance - p.made, counted);
  int64_t share = 0;
  if (counted > 0) {
    share = counted * workPerObjectMade +
            std::max(p.planned * counted / p.allowance, workLeft * counted / allowanceLeft);
  }
  p.share = std::max(share, p.planned / kMostStepsPerCollection);
  return std::max<int64_t>(p.share + p.carried, 0);
}

void GC_PaceStepEnd(const GCStepWork& work, int liveCount) {
  g_liveAfterStep = liveCount;
  g_lastStepWork = work.spent();
  if (g_GCstate != 1 || work.budget() < 0) {
    g_pace.carried = 0;
    return;
  }
  g_pace.carried = std::clamp(work.budget() - work.spent(), -g_pace.share, g_pace.share);
}

int64_t GC_PaceLastStepWork() { return g_lastStepWork; }

void GC_PaceReset() {
  g_pace = Pace{};
  g_liveAfterStep = -1;
  g_lastStepWork = 0;
}
