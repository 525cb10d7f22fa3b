// How far this machine runs ahead of one peer. An endpoint records, for every
// input it sends, its current estimate of the frames it is ahead; the average
// of the last 40 estimates, when it reaches 3 frames, is how many frames the
// game should wait for the peer to catch up (at most 9).
#pragma once

#include <cstdint>

#include "Files/Multiplayer/Session/GameInput.h"

namespace rollback_session {

class TimeSync {
 public:
  static constexpr int kFrameWindowSize = 40;
  static constexpr int kMinUniqueFrames = 10;
  static constexpr int kMinFrameAdvantage = 3;
  static constexpr int kMaxFrameAdvantage = 9;

  // Records `input` and `frames_ahead` in the slots of input.frame (frame
  // modulo the window, and modulo 10 for the input).
  void add_local_frames_ahead(const GameInput& input, int frames_ahead);

  // Frames to wait, 0 for none. With `require_idle_input` only while the
  // last ten inputs sent are all alike (a player who is not touching the
  // controls does not notice the pause).
  int recommend_frame_wait_duration(bool require_idle_input);

 private:
  int32_t _local[kFrameWindowSize] = {};
  GameInput _last_inputs[kMinUniqueFrames];
};

}  // namespace rollback_session
