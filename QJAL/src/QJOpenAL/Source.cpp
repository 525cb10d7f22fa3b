// ALsource: queue upkeep, taking new data, start synchronisation, offsets.
#include "QJAL/src/QJOpenAL/Source.h"

#include <algorithm>

#include "QJAL/src/BufferQueue.h"
#include "QJAL/src/CheckAL.h"
#include "QJAL/src/QJOpenAL/Buffer.h"
#include "QJAL/src/QJOpenAL/Context.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/Timestamps.h"

// Carries a source's stream data from filled decoding blocks to the play queue and back, and
// decides when a waiting source may start. BufferNewData loads and queues the blocks, and
// FastUnqueue returns processed ones to the buffer queue. A waiting source with a current buffer
// starts by taking its pendingState, either alone or, in a synchronised group, once the anchor
// finds itself and its observers ready. InvalidateBuffers goes the other way: it empties the queue
// and puts the source back to waiting.
ALsource::ALsource(ALCcontext_struct* owner, uint32_t sourceId) : context(owner), id(sourceId) {
  observers.max_load_factor(1.0f);
}

void ALsource::FastUnqueue() {
  while (buffersProcessed > 0 && queueHead) {
    ALbuffer* buffer = queueHead;
    queueHead = buffer->queueNext;
    if (queueHead)
      queueHead->queuePrev = nullptr;
    else
      queueTail = nullptr;
    buffer->queueNext = buffer->queuePrev = nullptr;
    // With no current buffer left, the next qjalSourceQueueBuffers makes the queue head current.
    if (currentBuffer == buffer) currentBuffer = nullptr;
    --buffersQueued;
    --buffersProcessed;
    if (bufferQueue) bufferQueue->ReturnFreeBuffer(static_cast<unsigned>(buffer->id));
    if (reportReturnedBuffers) context->returnedBuffers[id].push_back(buffer->id);
  }
  // A queue that ran dry leaves nothing to count as processed.
  if (!queueHead) buffersProcessed = 0;
}

void ALsource::TakePendingState() {
  state = pendingState;
  pendingState = 0;
  if (state == AL_PLAYING) context->playing.insert(this);
}

void ALsource::MarkStarted() {
  listenerMask = context->listenerMask;
  playTimestamp = g_audioTimestamp.load();
  firstMix = 1;
  startOffsetFrames = 0;
}

void ALsource::BufferNewData() {
  qjal::mutex_lock hold(context->lock);
  while (bufferQueue) {
    DecodingBuffer* block = bufferQueue->GetFilledBuffer();
    if (!block) break;
    qjalBufferData(block);
    QJAL_CHECK_AL("Buffering data");
    int blockId = static_cast<int>(block->GetId());
    qjalSourceQueueBuffers(id, 1, &blockId);
    QJAL_CHECK_AL("Queueing buffer");
  }
  if (IsSyncing()) {
    if (state == AL_WAITING && currentBuffer && anchor) anchor->CheckObservers();
  } else if (state == AL_WAITING && currentBuffer) {
    TakePendingState();
  }
}

void ALsource::CheckObservers() {
  // The whole group is tested before any state changes, so it starts together or stays waiting.
  if (!CanSync()) return;
  for (ALsource* observer : observers) {
    if (!observer->CanSync()) return;
  }
  TakePendingState();
  for (ALsource* observer : observers) observer->TakePendingState();
}

void ALsource::NotifyAnchor() {
  if (anchor) anchor->CheckObservers();
}

void ALsource::SyncTo(ALsource* target) {
  // The old anchor must forget this source first, or its CheckObservers would go on waiting for a
  // source that has moved on.
  if (anchor) anchor->RemoveObserver(this);
  if (target == this) {
    anchor = nullptr;
  } else {
    anchor = target;
    if (target) target->AddObserver(this);
  }
}

void ALsource::AddObserver(ALsource* source) { observers.insert(source); }
void ALsource::RemoveObserver(ALsource* source) { observers.erase(source); }

void ALsource::ReleaseBufferQueue() {
  if (bufferQueue) bufferQueue->DecRef();
  bufferQueue = nullptr;
}

void ALsource::InvalidateBuffers() {
  if (bufferQueue) bufferQueue->ReclaimFilledBuffers();
  // Counting every queued buffer as processed makes FastUnqueue empty the queue: with 3 queued and
  // 1 processed, the count becomes 3 and both end at 0.
  buffersProcessed = buffersQueued;
  FastUnqueue();
  playPosition = 0;
  positionFraction = 0;
  // A source already waiting keeps its pendingState; saving state below would overwrite it with
  // AL_WAITING.
  if (state == AL_WAITING) return;
  context->playing.erase(this);
  pendingState = state;
  state = AL_WAITING;
}

float ALsource::GetSecondsOffset() const {
  if (!currentBuffer || state == AL_INITIAL || state == AL_STOPPED || state == AL_FADING) return 0.0f;
  int64_t frame = playPosition;
  if (sourceType != AL_STATIC && currentBuffer->waypoints) {
    // The last match wins, so the waypoints must come in rising order of first. With a waypoint of
    // 1000 and 5000, playPosition 1200 gives frame 5200.
    for (const auto& waypoint : *currentBuffer->waypoints) {
      if (waypoint.first <= static_cast<int64_t>(playPosition))
        frame = static_cast<int64_t>(playPosition) - waypoint.first + waypoint.second;
    }
  }
  return currentBuffer->frequency > 0
             ? static_cast<float>(frame) / static_cast<float>(currentBuffer->frequency)
             : 0.0f;
}

uint32_t ALsource::GetSampleOffset() const {
  return state == AL_PLAYING || state == AL_PAUSED ? playPosition : 0;
}

void ALsource::SetOffset(int param, float value) {
  if (!currentBuffer || param == AL_BYTE_OFFSET) return;
  // 1.5 seconds at 48000 Hz becomes frame 72000; a sample offset is in frames already.
  if (param == AL_SEC_OFFSET) value *= static_cast<float>(currentBuffer->frequency);
  // Compared before the conversion so an offset beyond any int stays defined.
  playPosition = value >= static_cast<float>(currentBuffer->frameCount)
                     ? currentBuffer->frameCount
                     : std::min(currentBuffer->frameCount, static_cast<uint32_t>(static_cast<int>(value)));
}
