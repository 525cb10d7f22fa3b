// Play queues driven by arbitrary sequences of queueing, playing, rendering,
// ticking and freeing: every host buffer queued on a queue that reports comes
// back exactly once, in queueing order, with shutdown set only for those
// returned by the queue's freeing; a queue that does not report stays silent,
// and no buffer sound outlives its queue.
#include <cstdlib>
#include <deque>
#include <map>
#include <vector>

#include "LibraryHarness.h"
#include "QJAL/src/QueueApi.h"
#include "QJAL/src/Sound.h"
#include "QJAL/src/SoundTables.h"

namespace {

struct ModelQueue {
  bool report = false;
  std::deque<int32_t> pending;  // queued host buffers not yet reported
  bool freed = false;
};

void Collect(std::map<int32_t, ModelQueue>& model) {
  int32_t count = 0;
  QJAL_QueueGetNumEvents(&count);
  std::vector<QJAL_QueueEvent> events(static_cast<size_t>(count) + 1);
  QJAL_QueueGetEvents(events.data());
  for (int32_t i = 0; i < count; ++i) {
    const QJAL_QueueEvent& e = events[static_cast<size_t>(i)];
    auto it = model.find(e.queue);
    if (it == model.end() || !it->second.report || it->second.pending.empty()) std::abort();
    if (it->second.pending.front() != e.buffer) std::abort();  // out of order, lost or twice
    if (e.shutdown != it->second.freed) std::abort();
    it->second.pending.pop_front();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ALCdevice_offline* device = qjal_fuzz::Library();
  qjal_fuzz::Reader in(data, size);
  static const std::vector<uint8_t> pcm(4800, 0x11);  // 1200 stereo or 2400 mono 16-bit frames at most
  std::map<int32_t, ModelQueue> model;
  std::vector<int32_t> live;
  int32_t nextHost = 1;
  for (int step = 0; step < 64 && in.Left() > 0; ++step) {
    const uint8_t op = in.Byte();
    const size_t pick = in.Byte();
    const int32_t queue = live.empty() ? -1 : live[pick % live.size()];
    switch (op % 6) {
      case 0: {
        if (live.size() >= 4) break;
        int32_t id = -1;
        const bool report = in.Byte() % 4 != 0;
        if (QJAL_QueueCreate(2, 48000, in.Byte() % 3, report, &id) != QJAL_OK) std::abort();
        model[id] = ModelQueue{report, {}, false};
        live.push_back(id);
        break;
      }
      case 1: {
        if (queue < 0) break;
        const int32_t length = 4 * (1 + static_cast<int32_t>(in.Byte()) % 1200);
        int32_t voice = -1;
        const int32_t host = nextHost++;
        if (QJAL_QueueBuffer(queue, pcm.data(), host, 0, length, &voice) != QJAL_OK) break;
        if (model[queue].report) model[queue].pending.push_back(host);
        break;
      }
      case 2: {
        if (queue < 0) break;
        qjal_fuzz::Play(queue);
        break;
      }
      case 3:
        device->Render(1 + in.Byte() * 8);
        break;
      case 4:
        QJAL_Tick();
        Collect(model);
        break;
      case 5: {
        if (queue < 0) break;
        model[queue].freed = true;
        if (QJAL_QueueFree(queue) != QJAL_OK) std::abort();
        Collect(model);  // also what the last renders returned before a tick saw it
        if (!model[queue].pending.empty()) std::abort();
        live.erase(live.begin() + static_cast<long>(pick % live.size()));
        break;
      }
    }
  }
  // Freeing the rest returns every buffer still out.
  QJAL_Tick();
  Collect(model);
  for (int32_t queue : live) {
    model[queue].freed = true;
    if (QJAL_QueueFree(queue) != QJAL_OK) std::abort();
  }
  Collect(model);
  for (const auto& [id, queue] : model) {
    if (!queue.pending.empty()) std::abort();
  }
  for (cAudio_Sound* sound : Audio_SoundTables().bufferSounds)
    if (sound) std::abort();
  return 0;
}
