// The frame timing both benchmark games share: frames pass unmeasured, then
// each of the next frames is timed with get_timer from one begin step to the
// next; the times are kept in an array member of the controller, sorted with
// array_sort, and their median and 90th percentile reported through
// show_debug_message as "<what>=<count> median_frame_ms=... p90_ms=...",
// before game_end. Everything goes through built-ins and members found by
// name, as compiled game code does; only the profiler's control fifo
// (BUNNYMARK_PERF_CONTROL, from bench/bunnymark/compare) is written directly,
// to sample the measured frames alone.
#pragma once

class CInstance;

namespace bunnymark {

class FrameTimes {
 public:
  // From the controller's Create event.
  void Start(CInstance* self, CInstance* other, int skipped, int measured);
  // From the controller's begin step; reports and ends the game after the
  // last measured frame.
  void BeginStep(CInstance* self, CInstance* other, const char* what, int count);
  // Frames begun so far.
  int Frame() const { return m_frame; }
  int LastFrame() const { return m_skipped + m_measured; }

 private:
  void Report(CInstance* self, CInstance* other, const char* what, int count);

  int m_frame = 0;
  int m_recorded = 0;
  int m_skipped = 0;
  int m_measured = 0;
  double m_lastTime = 0;
};

}  // namespace bunnymark
