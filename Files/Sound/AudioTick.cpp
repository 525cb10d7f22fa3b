// The frame tick: the library's tick, then its queues turned into
// asynchronous events. Runs on the main thread with the buffer mutex held,
// which covers the buffers it makes and the use counts it changes.
#include <algorithm>
#include <vector>

#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/DataStructures/DsEventMaps.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Sound/AudioGuard.h"
#include "Files/Sound/AudioSubtypes.h"
#include "QJAL/src/EndOfPlaybackManager.h"
#include "QJAL/src/GroupApi.h"
#include "QJAL/src/InputApi.h"
#include "QJAL/src/QueueApi.h"

void Audio_Tick() {
  if (!Audio_Guard("Audio_Tick")) return;
  CheckQJAL(QJAL_Tick());
  Audio_GenerateEndOfPlaybackEvents();
  Audio_GenerateQueueEvents();
  Audio_TickGroups();
  Audio_TickInputs();
}

namespace {
// One tick's ended voices, their maps' numbers and map indices, posted
// together. Main thread only; kept between ticks so a busy frame reserves
// nothing.
struct EndedBatch {
  std::vector<QJAL_EndOfPlaybackEvent> events;
  std::vector<double> numbers;
  std::vector<int> maps;
};
EndedBatch& Ended() {
  static EndedBatch batch;
  return batch;
}
// The ended-voice maps' keys, made once; maps handed back untouched after
// their events are filled again. Never destroyed: maps it keeps may be handed
// back until the process ends.
DsEventMapShape& EndedShape() {
  static auto* shape = new DsEventMapShape{"sound_id", "asset_id", "was_stopped"};
  return *shape;
}
}  // namespace

void Audio_GenerateEndOfPlaybackEvents() {
  if (!Audio_Guard("Audio_GenerateEndOfPlaybackEvents")) return;
  EndedBatch& batch = Ended();
  batch.events.clear();
  for (;;) {
    QJAL_EndOfPlaybackEvent ended{};
    const qjal_result_t result = QJAL_PopEndOfPlaybackEvent(&ended);
    if (result != QJAL_OK) {
      // The maps are made and their slots taken under one lock, then posted
      // together, before the result is checked: a raised error leaves no map
      // behind.
      const int count = static_cast<int>(batch.events.size());
      batch.numbers.clear();
      for (const QJAL_EndOfPlaybackEvent& event : batch.events) {
        batch.numbers.push_back(double(event.voice));
        batch.numbers.push_back(double(event.asset));
        batch.numbers.push_back(event.was_stopped ? 1.0 : 0.0);
      }
      batch.maps.resize(static_cast<size_t>(count));
      DsEventMapShape& shape = EndedShape();
      shape.Create(count, batch.numbers.data(), batch.maps.data());
      CreateAsynEventsWithShapedMaps(batch.maps.data(), count, AUDIO_EVENT_PLAYBACK_ENDED, shape);
      batch.events.clear();
      CheckQJAL(result);
      return;
    }
    batch.events.push_back(ended);
  }
}

void Audio_GenerateQueueEvents() {
  if (!Audio_Guard("Audio_GenerateQueueEvents")) return;
  int32_t count = 0;
  CheckQJAL(QJAL_QueueGetNumEvents(&count));
  if (count <= 0) return;
  std::vector<QJAL_QueueEvent> events(static_cast<size_t>(count));
  CheckQJAL(QJAL_QueueGetEvents(events.data()));
  for (const QJAL_QueueEvent& event : events) {
    // A queued buffer cannot be deleted while its use count holds it; one
    // that is missing all the same is reported without touching a count.
    if (IBuffer* buffer = GetIBuffer(event.buffer); buffer != nullptr) Audio_ReleaseBufferUse(buffer);
    const int map =
        CreateDsMap(3, "queue_id", double(event.queue), nullptr, "buffer_id", double(event.buffer), nullptr,
                    "queue_shutdown", event.shutdown ? 1.0 : 0.0, nullptr);
    CreateAsynEventWithDSMap(map, AUDIO_EVENT_QUEUE_RETURN);
  }
}

void Audio_TickGroups() {
  if (!Audio_Guard("Audio_TickGroups")) return;
  Audio_ProcessGroupRequests();
  for (;;) {
    int32_t group = -1;
    const qjal_result_t result = QJAL_GroupPopLoadQueue(&group);
    if (result != QJAL_OK) {
      CheckQJAL(result);
      break;
    }
    const int map = CreateDsMap(2, "type", 0.0, "audiogroup_load", "group_id", double(group), nullptr);
    CreateAsynEventWithDSMap(map, AUDIO_EVENT_GROUP_LOADED);
  }
  for (;;) {
    void* image = nullptr;
    const qjal_result_t result = QJAL_GroupPopUnloadQueue(&image);
    if (result != QJAL_OK) {
      CheckQJAL(result);
      break;
    }
    MemoryManager::Free(image);
  }
}

void Audio_TickInputs() {
  if (!Audio_Guard("Audio_TickInputs")) return;
  int32_t slots = 0;
  CheckQJAL(QJAL_InputGetSlotCount(&slots));
  for (int32_t slot = 0; slot < slots; ++slot) {
    int32_t size = 0;
    const qjal_result_t sized = QJAL_InputGetDataSize(slot, &size);
    // A paused slot is not active and has nothing to read: skipped quietly,
    // not raised every frame until the recording resumes.
    if (sized != QJAL_NOTHING_PENDING && sized != QJAL_ERR_INVALID_INDEX) CheckQJAL(sized);
    if (sized != QJAL_OK || size <= 0) continue;
    const int index = CreateBuffer(size, eBuffer_Format_Fast, 0);
    IBuffer* buffer = GetIBuffer(index);
    if (buffer == nullptr) return;
    const qjal_result_t fetched = QJAL_InputGetData(slot, buffer->Data(), size);
    if (fetched != QJAL_OK) {
      CheckQJAL(fetched);
      dbg_csol->Output("Error: Failed to fetch data for audio input handle %d\n", slot);
      FreeIBuffer(index);
      return;  // the later slots wait for the next frame
    }
    buffer->SetUsedSize(std::min(size, buffer->Size()));
    const int map = CreateDsMap(3, "buffer_id", double(index), nullptr, "channel_index", double(slot),
                                nullptr, "data_len", double(size), nullptr);
    CreateAsynEventWithDSMapAndBuffer(map, index, AUDIO_EVENT_RECORDING);
  }
}
