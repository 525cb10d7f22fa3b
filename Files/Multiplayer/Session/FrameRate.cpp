/*
 * Turns frame and time readings into a rounded frames-per-second average, and round-trip times
 * into an input delay in frames. The calculator keeps state between calls; the delay function
 * depends on its arguments alone.
 */
#include "Files/Multiplayer/Session/FrameRate.h"

#include <algorithm>
#include <cmath>

namespace rollback_session {

void FrameRateCalculator::Add(int frame, uint32_t time_ms) {
  if (frame <= _last_frame) return;
  // Unsigned subtraction stays right when the millisecond clock wraps past its 32-bit end.
  const uint32_t elapsed = time_ms - _last_time;
  if (_last_frame >= 0 && elapsed != 0) {
    _samples[_count % kSamples] =
        int32_t(std::lround(double(frame - _last_frame) * 1000.0 / double(elapsed)));
    ++_count;
  }
  _last_frame = frame;
  _last_time = time_ms;
}

int FrameRateCalculator::GetAverage() const {
  int64_t sum = 0;
  for (int32_t sample : _samples) sum += sample;
  return int(std::lroundf(float(double(sum) / 10.0)));
}

int CalculateAdaptiveFrameDelay(int relay_round_trip_ms, bool have_players,
                                const std::vector<PeerLatency>& connected_peers) {
  if (!have_players) return relay_round_trip_ms * 60 / 1000;
  int min_round_trip = 2 * relay_round_trip_ms;
  for (const PeerLatency& peer : connected_peers)
    min_round_trip = std::min(min_round_trip, peer.round_trip_ms);
  // With the relay at 80 ms and one peer at 100 ms with delay 1, min(160, 100) / 2 is 50 ms, or 3
  // frames; the peer falls 2 short, so the answer is 5.
  const int one_way_frames = (min_round_trip / 2) * 60 / 1000;
  int extra = 0;
  for (const PeerLatency& peer : connected_peers) {
    if (peer.remote_frame_delay < one_way_frames)
      extra = std::max(extra, one_way_frames - peer.remote_frame_delay);
  }
  return one_way_frames + extra;
}

}  // namespace rollback_session
