/*
 * Keeps the current context and the bookkeeping of its sources and buffers. Calls reach the
 * context through CurrentContextLock, which reads the global pointer and holds that context's lock
 * for a scope. Buffers form a doubly linked list searched by id, while live sources are found
 * through a table indexed by id. Sources end in HandleSourceDeinit, which cuts their links and
 * queues their ids for aluAdvanceSource to report. A new context has to be made current before the
 * locked calls can see it.
 */
#include "QJAL/src/QJOpenAL/Context.h"

#include "QJAL/src/BufferQueue.h"
#include "QJAL/src/Memory.h"
#include "QJAL/src/QJOpenAL/Buffer.h"
#include "QJAL/src/QJOpenAL/Device.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/QJOpenAL/Source.h"

std::atomic<ALCcontext_struct*> g_pCurrentContext{nullptr};

CurrentContextLock::CurrentContextLock() : m_context(g_pCurrentContext.load()) {
  if (m_context) m_context->lock.lock();
}

// Unlocks the context that was locked, even if another one has become current since.
CurrentContextLock::~CurrentContextLock() {
  if (m_context) m_context->lock.unlock();
}

ALCcontext_struct::ALCcontext_struct(ALCdevice_struct* owner) : device(owner) {
  playing.max_load_factor(1.0f);
  returnedBuffers.max_load_factor(1.0f);
}

// The context owns its sources (deleted ones wait on the free stack for
// reuse) and the buffers still in its list, so both go with it.
ALCcontext_struct::~ALCcontext_struct() {
  returnedBuffers.clear();
  finishedSourceIds.clear();
  playing.clear();
  for (ALsource* source : freeSources) delete source;
  freeSources.clear();
  for (ALsource* source : sources) delete source;
  sources.clear();
  while (bufferHead) {
    ALbuffer* buffer = bufferHead;
    bufferHead = buffer->listNext;
    if (buffer->needsFreed) qjal::free(buffer->data);
    delete buffer;
  }
  bufferTail = nullptr;
}

// The slot number is the id, so the table grows to the highest id used; a source no longer live
// leaves a null slot, which FindSource returns as not found.
void ALCcontext_struct::IndexSource(ALsource* source, bool live) {
  if (source->id >= sourceById.size()) sourceById.resize(source->id + 1, nullptr);
  sourceById[source->id] = live ? source : nullptr;
}

ALbuffer* ALCcontext_struct::FindBuffer(uint32_t id) const {
  if (id == 0) return nullptr;
  for (ALbuffer* buffer = bufferHead; buffer; buffer = buffer->listNext) {
    if (buffer->id == id) return buffer;
  }
  return nullptr;
}

void ALCcontext_struct::AppendBuffer(ALbuffer* buffer) {
  buffer->listPrev = bufferTail;
  buffer->listNext = nullptr;
  if (bufferTail) {
    bufferTail->listNext = buffer;
  } else {
    bufferHead = buffer;
  }
  bufferTail = buffer;
}

// Only takes the buffer out of the list; sources that still use it must be detached first, and
// deleting it is left to the caller.
void ALCcontext_struct::UnlinkBuffer(ALbuffer* buffer) {
  if (buffer->listPrev) {
    buffer->listPrev->listNext = buffer->listNext;
  } else {
    bufferHead = buffer->listNext;
  }
  if (buffer->listNext) {
    buffer->listNext->listPrev = buffer->listPrev;
  } else {
    bufferTail = buffer->listPrev;
  }
  buffer->listNext = buffer->listPrev = nullptr;
}

void ALCcontext_struct::HandleSourceDeinit(ALsource* source) {
  qjal::mutex_lock hold(lock);
  // The type is tested before it is reset below. Counting every queued buffer as processed lets
  // FastUnqueue take the whole queue.
  if (source->sourceType == AL_STREAMING) {
    source->buffersProcessed = source->buffersQueued;
    source->FastUnqueue();
    source->ReleaseBufferQueue();
  } else {
    source->currentBuffer = nullptr;
  }
  source->state = AL_STOPPED;
  source->pendingState = 0;
  source->playPosition = 0;
  source->positionFraction = 0;
  source->sourceType = AL_UNDETERMINED;
  source->bus = nullptr;
  // Leave the anchor's group too, so a later start of that group does not
  // wait on a source that has ended.
  if (source->anchor) source->anchor->RemoveObserver(source);
  source->anchor = nullptr;
  // Observers are cut loose directly, because removing them one by one would change the container
  // being walked.
  for (ALsource* observer : source->observers) observer->anchor = nullptr;
  source->observers.clear();
  playing.erase(source);
  // Each call adds the id, so ending a source twice reports it twice.
  finishedSourceIds.push_back(source->id);
}

// The attribute list is ignored, and the new context is not made current.
ALCcontext_struct* qjalcCreateContext(ALCdevice_struct* device, const int*) {
  return new ALCcontext_struct(device);
}

// The previous context is neither destroyed nor locked; its owner still has to destroy it.
int qjalcMakeContextCurrent(ALCcontext_struct* context) {
  g_pCurrentContext.store(context);
  return 1;
}

ALCcontext_struct* qjalcGetCurrentContext() { return g_pCurrentContext.load(); }

void qjalcDestroyContext(ALCcontext_struct* context) {
  if (!context) return;
  // A destroyed context must never stay current for the render thread.
  ALCcontext_struct* expected = context;
  // Clears the pointer only if it still names this context, so destroying an old one leaves a
  // newer current context in place.
  g_pCurrentContext.compare_exchange_strong(expected, nullptr);
  delete context;
}

ALCdevice_struct* qjalcGetContextsDevice(ALCcontext_struct* context) {
  return context ? context->device : nullptr;
}

void qjalcSetContextsDevice(ALCcontext_struct* context, ALCdevice_struct* device) {
  if (context) context->device = device;
}

void qjalcSetListenerMask(uint32_t mask) {
  CurrentContextLock hold;
  if (hold.context()) hold.context()->listenerMask = mask;
}

void alcPauseCurrentDevice() {
  ALCcontext_struct* context = g_pCurrentContext.load();
  if (context && context->device) context->device->pausePlayback();
}

void alcResumeCurrentDevice() {
  ALCcontext_struct* context = g_pCurrentContext.load();
  if (context && context->device) context->device->resumePlayback();
}
