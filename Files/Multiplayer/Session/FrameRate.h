// Local frame-rate measurement and the adaptive input delay of the
// peer-to-peer backend: both are small pure computations kept apart so they
// can be checked without a network.
#pragma once

#include <cstdint>
#include <vector>

namespace rollback_session {

// Fed every 30 frames with the frame and the ms time; the average of the
// last ten samples, each starting at 60.
class FrameRateCalculator {
 public:
  static constexpr int kSamples = 10;

  // Ignored unless `frame` is beyond the previous one. A sample at the same
  // millisecond as the previous one is skipped (it would divide by zero);
  // the frame and time still become the new reference.
  void Add(int frame, uint32_t time_ms);
  int GetAverage() const;

 private:
  uint32_t _count = 0;
  int _last_frame = -1;
  uint32_t _last_time = 0;
  int32_t _samples[kSamples] = {60, 60, 60, 60, 60, 60, 60, 60, 60, 60};
};

struct PeerLatency {
  int round_trip_ms = 0;
  int remote_frame_delay = 0;
};

// The input delay that covers the one-way latency at 60 frames per second:
// the smallest round trip of the connected peers (at most twice the relay's)
// in frames, plus what the peers' own delays fall short of it.
// `have_players` false: the relay round trip alone, in frames.
int CalculateAdaptiveFrameDelay(int relay_round_trip_ms, bool have_players,
                                const std::vector<PeerLatency>& connected_peers);

}  // namespace rollback_session
