// Queueing buffers on a source, unqueueing processed ones, invalidating.
#include <algorithm>
#include <vector>

#include "QJAL/src/QJOpenAL/Buffer.h"
#include "QJAL/src/QJOpenAL/Context.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/QJOpenAL/Source.h"

namespace {

// A buffer has one pair of queue links, so it can sit in one queue once: a
// second place would loop or cut the links the render walks. In a queue of
// two or more its links show it; alone it is some source's head. The
// target's own current buffer counts too (a static buffer set as current is
// in no queue, and other sources' static buffers never use the links).
bool IsQueued(const ALCcontext_struct* context, const ALsource* target, const ALbuffer* buffer) {
  if (buffer->queuePrev || buffer->queueNext || target->currentBuffer == buffer) return true;
  for (const ALsource* source : context->sources) {
    if (source->queueHead == buffer) return true;
  }
  return false;
}

}  // namespace

void qjalSourceQueueBuffers(uint32_t id, int n, const int* bufferIds) {
  CurrentContextLock hold;
  ALCcontext_struct* context = hold.context();
  if (!context || n <= 0 || !bufferIds) return;
  ALsource* source = context->FindSource(id);
  if (!source) return;
  // Checked whole before anything is linked, so a refused call queues none.
  std::vector<ALbuffer*> buffers;
  for (int i = 0; i < n; ++i) {
    ALbuffer* buffer = bufferIds[i] == 0 ? nullptr : context->FindBuffer(static_cast<uint32_t>(bufferIds[i]));
    if (!buffer) continue;
    if (IsQueued(context, source, buffer) ||
        std::find(buffers.begin(), buffers.end(), buffer) != buffers.end()) {
      alSetError(context, AL_INVALID_OPERATION);
      return;
    }
    buffers.push_back(buffer);
  }
  for (ALbuffer* buffer : buffers) {
    buffer->queueNext = nullptr;
    buffer->queuePrev = source->queueTail;
    if (source->queueTail)
      source->queueTail->queueNext = buffer;
    else
      source->queueHead = buffer;
    source->queueTail = buffer;
    ++source->buffersQueued;
  }
  if (!source->currentBuffer) source->currentBuffer = source->queueHead;
}

void qjalSourceUnqueueBuffers(uint32_t id, int n, int* bufferIds) {
  CurrentContextLock hold;
  ALCcontext_struct* context = hold.context();
  if (!context) return;
  ALsource* source = context->FindSource(id);
  if (!source) return;
  if (n > source->buffersProcessed) {
    alSetError(context, AL_INVALID_VALUE);
    return;
  }
  if (n > 0 && !bufferIds) {
    alSetError(context, AL_INVALID_VALUE);
    return;
  }
  for (int i = 0; i < n && source->queueHead; ++i) {
    ALbuffer* buffer = source->queueHead;
    source->queueHead = buffer->queueNext;
    if (source->queueHead)
      source->queueHead->queuePrev = nullptr;
    else
      source->queueTail = nullptr;
    buffer->queueNext = buffer->queuePrev = nullptr;
    if (source->currentBuffer == buffer) source->currentBuffer = nullptr;
    bufferIds[i] = static_cast<int>(buffer->id);
    --source->buffersQueued;
    --source->buffersProcessed;
  }
}

void qjalSourceInvalidateBuffers(uint32_t id) {
  CurrentContextLock hold;
  ALCcontext_struct* context = hold.context();
  if (!context) return;
  ALsource* source = context->FindSource(id);
  if (!source) {
    alSetError(context, AL_INVALID_NAME);
    return;
  }
  source->InvalidateBuffers();
}
