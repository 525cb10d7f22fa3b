// aluAdvanceSource: moves playing sources on by the frames just rendered,
// wraps loops, crosses into queued buffers and ends sources that are done.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "QJAL/src/EndOfPlaybackManager.h"
#include "QJAL/src/QJOpenAL/Buffer.h"
#include "QJAL/src/QJOpenAL/Context.h"
#include "QJAL/src/QJOpenAL/Device.h"
#include "QJAL/src/QJOpenAL/Mixing.h"
#include "QJAL/src/QJOpenAL/Source.h"

namespace {

// Wraps only when this advance crossed loopEnd, so a source that already stood past the loop plays
// on to the buffer's end. The modulo handles an overshoot longer than the loop: with a loop of 100
// to 500, moving from 450 by 500 gives 950, and 450 % 400 + 100 = 150.
void WrapLoop(ALsource* source, uint32_t advance) {
  const ALbuffer* buffer = source->currentBuffer;
  uint32_t length = buffer->LoopSectionLength();
  // An empty loop would make the modulo below divide by zero.
  if (length == 0) return;
  while (source->looping && source->playPosition >= buffer->loopEnd &&
         source->playPosition - advance < buffer->loopEnd) {
    source->playPosition = (source->playPosition - buffer->loopEnd) % length + buffer->loopStart;
  }
}

void AdvancePlaying(ALCcontext_struct* context, ALsource* source, ALCdevice_struct* device, int frames) {
  int n = source->startOffsetFrames > 0 ? source->startOffsetFrames : frames;
  // 64-bit: a high pitch over a long block passes 2^32 sixteen-thousandths
  // of a frame, which 32 bits would wrap into a wrong position.
  const uint64_t d = static_cast<uint64_t>(ResampleStep(source, source->currentBuffer, device)) *
                         static_cast<uint64_t>(n > 0 ? n : 0) +
                     source->positionFraction;
  // Positions carry 14 fraction bits: a step of 24576 (1.5 frames) over 3 frames plus a fraction
  // of 8192 is 81920, which is 5 whole frames and no remainder. The cap keeps playPosition from
  // overflowing 32 bits.
  const uint32_t advance = static_cast<uint32_t>(
      std::min<uint64_t>(d >> 14, UINT32_MAX - static_cast<uint64_t>(source->playPosition)));
  source->playPosition += advance;
  source->positionFraction = static_cast<uint32_t>(d & 16383);
  WrapLoop(source, advance);
  while (source->playPosition >= source->currentBuffer->frameCount) {
    if (source->sourceType != AL_STREAMING) {
      context->HandleSourceDeinit(source);
      // Must leave here, as the deinit cleared currentBuffer, which the loop condition reads.
      return;
    }
    ALbuffer* next = source->currentBuffer->queueNext;
    if (!next) {
      context->HandleSourceDeinit(source);
      return;
    }
    // The overshoot carries into the next buffer: position 1100 in a 1024-frame buffer becomes 76.
    source->playPosition -= source->currentBuffer->frameCount;
    source->currentBuffer = next;
    ++source->buffersProcessed;
    source->FastUnqueue();
    WrapLoop(source, advance);
  }
}

}  // namespace

void aluAdvanceSource(ALCdevice_struct* device, int frames) {
  ALCcontext_struct* context = g_pCurrentContext.load();
  if (!context || !device) return;
  std::vector<unsigned> finished;
  {
    // HandleSourceDeinit takes this lock again, which works because the mutexes are recursive.
    qjal::mutex_lock hold(context->lock);
    // Ending a source only changes fields; the list itself stays put.
    for (ALsource* source : context->sources) {
      if (source->state == AL_FADING) {
        if (source->currentGain == 0.0f) context->HandleSourceDeinit(source);
      } else if (source->state == AL_PLAYING && source->currentBuffer) {
        AdvancePlaying(context, source, device, frames);
      }
    }
    // Also picks up sources ended since the last render, for example by a buffer deletion.
    finished.swap(context->finishedScratch);
    finished.swap(context->finishedSourceIds);
  }
  EndOfPlaybackManager* manager = g_EndOfPlaybackManager.load();
  // Called with the context lock released, so the manager's work does not run under it.
  if (!finished.empty() && manager) manager->QueueFinishedSources(finished);
  finished.clear();
  qjal::mutex_lock hold(context->lock);
  context->finishedScratch.swap(finished);
}
