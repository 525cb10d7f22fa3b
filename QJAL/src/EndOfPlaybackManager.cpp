/*
 * Turns the end of each registered playback into one event for the game. Playbacks wait in a FIFO
 * per mixer source name, and ends, whether reported by the render thread or by a stop, collect in
 * m_finished. ProcessQueue pairs each report with the oldest playback of its source and moves that
 * playback to m_events, which QJAL_PopEndOfPlaybackEvent drains one at a time.
 */
#include "QJAL/src/EndOfPlaybackManager.h"

#include <algorithm>

#include "QJAL/src/AudioSources.h"
#include "QJAL/src/Error.h"
#include "QJAL/src/QJAL.h"

std::atomic<EndOfPlaybackManager*> g_EndOfPlaybackManager{nullptr};

namespace {

bool SourceName(int slot, unsigned* name) {
  const std::vector<unsigned>* table = g_pAudioSources;
  if (!table || slot < 0 || static_cast<size_t>(slot) >= table->size()) return false;
  *name = (*table)[static_cast<size_t>(slot)];
  return true;
}

}  // namespace

void EndOfPlaybackManager::RegisterPlayback(int sourceSlot, int voice, int asset) {
  unsigned name;
  if (!SourceName(sourceSlot, &name)) return;
  qjal::mutex_lock hold(m_lock);
  m_registry[name].emplace_back(voice, asset);
}

// The caller must hold m_lock, since both m_registry and m_finished are read and changed here.
bool EndOfPlaybackManager::ReportFinished(unsigned name) {
  auto& fifo = m_registry[name];
  size_t reported = static_cast<size_t>(std::count(m_finished.begin(), m_finished.end(), name));
  // Reports not yet paired count against the waiting playbacks: with two playbacks and two reports
  // queued, a third report is dropped.
  if (reported >= fifo.size()) return false;
  m_finished.push_back(name);
  return true;
}

void EndOfPlaybackManager::RegisterStoppage(int sourceSlot) {
  unsigned name;
  if (!SourceName(sourceSlot, &name)) return;
  qjal::mutex_lock hold(m_lock);
  auto& fifo = m_registry[name];
  size_t reported = static_cast<size_t>(std::count(m_finished.begin(), m_finished.end(), name));
  if (reported >= fifo.size()) return;
  fifo.back().FlagAsStopped();
  m_finished.push_back(name);
}

void EndOfPlaybackManager::QueueFinishedSources(std::vector<unsigned>& names) {
  if (names.empty()) return;
  qjal::mutex_lock hold(m_lock);
  for (unsigned name : names) ReportFinished(name);
  names.clear();
}

void EndOfPlaybackManager::ProcessQueue() {
  qjal::mutex_lock hold(m_lock);
  while (!m_finished.empty()) {
    unsigned name = m_finished.front();
    m_finished.pop_front();
    auto& fifo = m_registry[name];
    if (fifo.empty()) continue;  // cannot happen while reports never outnumber playbacks
    m_events.push_back(fifo.front());
    fifo.pop_front();
  }
}

void EndOfPlaybackManager::Reset() {
  qjal::mutex_lock hold(m_lock);
  for (auto& entry : m_registry) {
    for (EndOfPlaybackData& data : entry.second) {
      data.FlagAsStopped();
      m_events.push_back(data);
    }
  }
  // Playbacks already reported but not yet processed went out as stopped too, so m_finished is
  // emptied along with the registry; a leftover report would have nothing to pair with.
  m_registry.clear();
  m_finished.clear();
}

qjal_result_t QJAL_PopEndOfPlaybackEvent(QJAL_EndOfPlaybackEvent* out) {
  if (!out) return qjal::error::set(QJAL_ERR_NULL_PARAMETER, "A given parameter was nullptr\n");
  EndOfPlaybackManager* manager = g_EndOfPlaybackManager.load();
  if (!manager || manager->GetEventQueue().empty()) return QJAL_NOTHING_PENDING;
  auto& events = manager->GetEventQueue();
  const EndOfPlaybackData& data = events.front();
  *out = {data.GetVoiceHandle(), data.GetAssetIndex(), data.WasStopped()};
  // data refers to the front element, so the pop must follow the copy into out.
  events.pop_front();
  return QJAL_OK;
}
