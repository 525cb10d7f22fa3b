// Queueing buffers on a source, unqueueing processed ones, invalidating.
#include "QJAL/src/QJOpenAL/Buffer.h"
#include "QJAL/src/QJOpenAL/Context.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/QJOpenAL/Source.h"

void qjalSourceQueueBuffers(uint32_t id, int n, const int* bufferIds) {
  CurrentContextLock hold;
  ALCcontext_struct* context = hold.context();
  if (!context || n <= 0 || !bufferIds) return;
  ALsource* source = context->FindSource(id);
  if (!source) return;
  for (int i = 0; i < n; ++i) {
    if (bufferIds[i] == 0) continue;
    ALbuffer* buffer = context->FindBuffer(static_cast<uint32_t>(bufferIds[i]));
    if (!buffer) continue;
    buffer->queueNext = nullptr;
    buffer->queuePrev = source->queueTail;
    if (source->queueTail) source->queueTail->queueNext = buffer;
    else source->queueHead = buffer;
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
    if (source->queueHead) source->queueHead->queuePrev = nullptr;
    else source->queueTail = nullptr;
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
