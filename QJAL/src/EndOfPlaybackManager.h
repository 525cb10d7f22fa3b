// Carries the end of every played sound from the render thread (or a stop
// by request) to the game thread, one event per registered playback.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "QJAL/src/Mutex.h"
#include "QJAL/src/QJAL.h"

class EndOfPlaybackData {
 public:
  EndOfPlaybackData(int32_t voice, int32_t asset) : m_voice(voice), m_asset(asset) {}
  void FlagAsStopped() { m_wasStopped = true; }
  int32_t GetVoiceHandle() const { return m_voice; }
  int32_t GetAssetIndex() const { return m_asset; }
  bool WasStopped() const { return m_wasStopped; }

 private:
  int32_t m_voice;
  int32_t m_asset;
  bool m_wasStopped = false;
};

class EndOfPlaybackManager {
 public:
  // Game thread.
  void RegisterPlayback(int sourceSlot, int voice, int asset);
  void RegisterStoppage(int sourceSlot);
  void ProcessQueue();
  void Reset();
  std::deque<EndOfPlaybackData>& GetEventQueue() { return m_events; }
  // Render thread: reports the listed mixer sources finished, then empties
  // the list.
  void QueueFinishedSources(std::vector<unsigned>& names);

 private:
  // Reports a source finished unless all its playbacks already are.
  bool ReportFinished(unsigned name);

  std::map<unsigned, std::deque<EndOfPlaybackData>> m_registry;
  std::deque<unsigned> m_finished;
  std::deque<EndOfPlaybackData> m_events;
  qjal::mutex m_lock;
};

// Made by the library's start-up; null until then.
extern std::atomic<EndOfPlaybackManager*> g_EndOfPlaybackManager;

struct QJAL_EndOfPlaybackEvent {
  int32_t voice;
  int32_t asset;
  bool was_stopped;
};

qjal_result_t QJAL_PopEndOfPlaybackEvent(QJAL_EndOfPlaybackEvent* out);
