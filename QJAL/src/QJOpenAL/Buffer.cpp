// Buffers: creation, PCM upload with its validation, queries and deletion.
#include "QJAL/src/QJOpenAL/Buffer.h"

#include <algorithm>

#include "QJAL/src/DecodingBuffer.h"
#include "QJAL/src/Memory.h"
#include "QJAL/src/QJOpenAL/Context.h"
#include "QJAL/src/QJOpenAL/Formats.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/QJOpenAL/Source.h"

namespace {

// Seconds to frames, truncated; values beyond the int range saturate so the
// conversion stays defined for any seconds a caller passes.
int64_t SecondsToFrames(int frequency, double seconds) {
  double frames = static_cast<double>(frequency) * seconds;
  // Only NaN differs from itself; it would pass both range checks below and reach an undefined
  // cast.
  if (!(frames == frames)) return 0;
  if (frames >= 2147483647.0) return 2147483647;
  if (frames <= -2147483648.0) return -2147483648LL;
  return static_cast<int64_t>(frames);
}

}  // namespace

// Keeps the start within 0 and one frame before the end, so the loop holds at least one frame:
// with an end of 1000, a request for frame 48000 gives 999. An unset end counts as the whole
// buffer, and an empty buffer gives 0.
void ALbuffer::SetLoopStart(double seconds) {
  uint32_t end = loopEnd != 0 ? loopEnd : frameCount;
  int64_t requested = std::max<int64_t>(0, SecondsToFrames(frequency, seconds));
  loopStart = static_cast<uint32_t>(std::min<int64_t>(std::max(end, 1u) - 1, requested));
}

// A time that truncates to frame 0 means the end of the buffer. Otherwise the result lies between
// loopStart + 1 and frameCount: with a start of 200, a request for frame 50 gives 201. Each setter
// clamps against the other's current value, so to move a loop later set the end first, and to move
// it earlier set the start first.
void ALbuffer::SetLoopEnd(double seconds) {
  int64_t e = SecondsToFrames(frequency, seconds);
  if (e == 0) e = frameCount;
  int64_t low = std::min<int64_t>(frameCount, static_cast<int64_t>(loopStart) + 1);
  loopEnd = static_cast<uint32_t>(std::min<int64_t>(frameCount, std::max(low, e)));
}

namespace {

bool IsUploadFormat(int format) {
  return (format >= AL_FORMAT_MONO8 && format <= AL_FORMAT_STEREO16) ||
         (format >= AL_FORMAT_MONO_FLOAT32 && format <= AL_FORMAT_STEREO_DOUBLE);
}

// Runs under the caller's context lock. Every check comes before the first write, so a refused
// upload leaves the buffer as it was.
void StoreData(ALCcontext_struct* context, uint32_t id, int format, const void* data, int size, int frequency,
               const Waypoints* waypoints) {
  ALbuffer* buffer = context->FindBuffer(id);
  if (!buffer || size < 1) {
    alSetError(context, AL_INVALID_VALUE);
    return;
  }
  if (!IsUploadFormat(format)) {
    alSetError(context, AL_INVALID_ENUM);
    return;
  }
  int frameBytes = bytesFromFormat(format) * channelsFromFormat(format);
  // Only whole frames are accepted: at 4 bytes a frame, a size of 10 is refused.
  if (size % frameBytes != 0) {
    alSetError(context, AL_INVALID_VALUE);
    return;
  }
  // Only the pointer is kept, so the samples must stay in place for as long as the buffer can be
  // played.
  buffer->data = const_cast<void*>(data);
  buffer->format = format;
  buffer->size = size;
  buffer->frequency = frequency;
  buffer->frameCount = static_cast<uint32_t>(size / frameBytes);
  // Each upload resets the loop to the whole buffer, so loop points have to be set after it.
  buffer->loopStart = 0;
  buffer->loopEnd = buffer->frameCount;
  buffer->waypoints = waypoints;
}

// Takes a buffer about to be deleted out of a source, so the renderer never
// reads freed memory. A source left with nothing to play is ended.
void DetachBuffer(ALCcontext_struct* context, ALsource* source, ALbuffer* buffer, bool live) {
  int index = 0;
  ALbuffer* node = source->queueHead;
  // The index tells whether the buffer lies among the processed ones, which are counted from the
  // head of the queue.
  while (node && node != buffer) {
    node = node->queueNext;
    ++index;
  }
  ALbuffer* next = nullptr;
  if (node) {
    // Saved before the links are cleared, since playback may have to continue there.
    next = buffer->queueNext;
    if (buffer->queuePrev)
      buffer->queuePrev->queueNext = buffer->queueNext;
    else
      source->queueHead = buffer->queueNext;
    if (buffer->queueNext)
      buffer->queueNext->queuePrev = buffer->queuePrev;
    else
      source->queueTail = buffer->queuePrev;
    buffer->queueNext = buffer->queuePrev = nullptr;
    --source->buffersQueued;
    // With 3 queued and 2 processed, removing index 1 leaves 1 processed, while removing index 2
    // leaves 2.
    if (index < source->buffersProcessed) --source->buffersProcessed;
  }
  if (source->currentBuffer != buffer) return;
  source->currentBuffer = next;
  source->playPosition = 0;
  source->positionFraction = 0;
  // Sources on the free stack, not yet started or already stopped are left alone, as ending them
  // would report their ids as finished.
  if (live && !next && source->state != AL_INITIAL && source->state != AL_STOPPED)
    context->HandleSourceDeinit(source);
}

}  // namespace

void qjalGenBuffers(int n, uint32_t* ids) {
  CurrentContextLock hold;
  ALCcontext_struct* context = hold.context();
  if (!context || n <= 0 || !ids) return;
  for (int i = 0; i < n; ++i) {
    auto* buffer = new ALbuffer;
    // Ids start at 1, which leaves 0 free to mean no buffer.
    buffer->id = context->nextBufferId++;
    context->AppendBuffer(buffer);
    ids[i] = buffer->id;
  }
}

// Walks the context's buffers and not the ids, so unknown or repeated ids have no effect.
void qjalDeleteBuffers(int n, const uint32_t* ids) {
  CurrentContextLock hold;
  ALCcontext_struct* context = hold.context();
  if (!context || n <= 0 || !ids) return;
  ALbuffer* buffer = context->bufferHead;
  while (buffer) {
    ALbuffer* next = buffer->listNext;
    if (std::find(ids, ids + n, buffer->id) != ids + n) {
      // Live and free sources both let go of the buffer before it is deleted; a source being
      // reused would otherwise keep a dangling pointer.
      for (ALsource* source : context->sources) DetachBuffer(context, source, buffer, true);
      for (ALsource* source : context->freeSources) DetachBuffer(context, source, buffer, false);
      context->UnlinkBuffer(buffer);
      // Samples not marked with qjalBufferMarkNeedsFreed remain their owner's to release.
      if (buffer->needsFreed) qjal::free(buffer->data);
      delete buffer;
    }
    buffer = next;
  }
}

void qjalBufferData(uint32_t id, int format, const void* data, int size, int frequency) {
  CurrentContextLock hold;
  if (hold.context()) StoreData(hold.context(), id, format, data, size, frequency, nullptr);
}

// The buffer ends up pointing at the block's samples and waypoints, so the block must outlive that
// use.
void qjalBufferData(DecodingBuffer* block) {
  CurrentContextLock hold;
  if (!hold.context() || !block) return;
  StoreData(hold.context(), block->GetId(), block->GetFormat(), block->GetData(),
            static_cast<int>(block->GetUsedSize()), block->GetSampleRate(), &block->GetWaypoints());
}

// Hands the samples over to the buffer: they are released with qjal::free, so they must come from
// the matching allocator.
void qjalBufferMarkNeedsFreed(uint32_t id) {
  CurrentContextLock hold;
  if (!hold.context()) return;
  if (ALbuffer* buffer = hold.context()->FindBuffer(id)) buffer->needsFreed = 1;
}

void qjalBufferDebugName(uint32_t id, const char* name) {
  CurrentContextLock hold;
  if (!hold.context()) return;
  if (ALbuffer* buffer = hold.context()->FindBuffer(id)) buffer->debugName = name ? name : "";
}

void qjalGetBufferi(uint32_t id, int param, int* out) {
  CurrentContextLock hold;
  ALCcontext_struct* context = hold.context();
  if (!context) return;
  if (!out) {
    alSetError(context, AL_INVALID_VALUE);
    return;
  }
  ALbuffer* buffer = context->FindBuffer(id);
  if (!buffer) {
    alSetError(context, AL_INVALID_NAME);
    return;
  }
  switch (param) {
    case AL_FREQUENCY:
      *out = buffer->frequency;
      break;
    case AL_BITS:
      *out = bytesFromFormat(buffer->format) * 8;
      break;
    case AL_CHANNELS:
      *out = channelsFromFormat(buffer->format);
      break;
    case AL_SIZE:
      *out = buffer->size;
      break;
    // The caller's value is left untouched for an unknown parameter.
    default:
      alSetError(context, AL_INVALID_ENUM);
  }
}

bool qjalIsBuffer(uint32_t id) {
  CurrentContextLock hold;
  return hold.context() && id != 0 && hold.context()->FindBuffer(id) != nullptr;
}
