#include "Files/Multiplayer/Session/TimeSync.h"

#include <cmath>

#include "Files/Multiplayer/Session/RollbackLog.h"

namespace rollback_session {

namespace {

// Frames are never negative in practice; the slot is kept inside the ring
// whatever the caller passes.
int Slot(int frame, int count) {
  const int slot = frame % count;
  return slot < 0 ? slot + count : slot;
}

// A slot that has never held an input is all zero with size 0, which the
// input comparison refuses; such a slot only equals another empty one.
bool SameBits(const GameInput& a, const GameInput& b) {
  if (a.size == 0 || b.size == 0) return a.size == b.size;
  return a.equal(b, true);
}

}  // namespace

void TimeSync::add_local_frames_ahead(const GameInput& input, int frames_ahead) {
  _last_inputs[Slot(input.frame, kMinUniqueFrames)] = input;
  _local[Slot(input.frame, kFrameWindowSize)] = frames_ahead;
}

int TimeSync::recommend_frame_wait_duration(bool require_idle_input) {
  int64_t sum = 0;
  for (const int32_t sample : _local) sum += sample;
  const long advantage = lroundf(float(sum) / float(kFrameWindowSize));
  if (advantage < kMinFrameAdvantage) return 0;
  const int capped = advantage > kMaxFrameAdvantage ? kMaxFrameAdvantage : int(advantage);
  if (!require_idle_input) return capped;
  for (int i = 1; i < kMinUniqueFrames; i++) {
    if (!SameBits(_last_inputs[i], _last_inputs[0])) {
      Log("iteration %d:  rejecting due to input stuff at position %d...!!!\n", int(advantage), i);
      return 0;
    }
  }
  return capped;
}

}  // namespace rollback_session
