// Source creation and the state machine: play, pause, stop and fade.
#include <algorithm>
#include <cmath>

#include "QJAL/src/QJOpenAL/Context.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/QJOpenAL/Source.h"

// Freed sources are taken from the front of the free list before new ones are made, so an id can
// come back after its source was deleted. With no current context, a count of zero or less, or a
// null array, nothing is written to ids.
void qjalGenSources(int n, uint32_t* ids) {
  CurrentContextLock hold;
  ALCcontext_struct* context = hold.context();
  if (!context || n <= 0 || !ids) return;
  for (int i = 0; i < n; ++i) {
    ALsource* source;
    if (!context->freeSources.empty()) {
      // Reused as it was left, id included.
      source = context->freeSources.front();
      context->freeSources.pop_front();
    } else {
      source = new ALsource(context, context->nextSourceId++);
    }
    context->sources.push_back(source);
    // The index must match the sources list, since the calls below find a source by id through
    // FindSource; deletion takes it out again with false.
    context->IndexSource(source, true);
    ids[i] = source->id;
  }
}

void qjalDeleteSources(int n, const uint32_t* ids) {
  CurrentContextLock hold;
  ALCcontext_struct* context = hold.context();
  if (!context || n <= 0 || !ids) return;
  int deleted = 0;
  // One walk over the live list, so an unknown id matches nothing and an id given twice deletes
  // its source once. The walk stops early once n sources are gone. Sources are kept for reuse, not
  // destroyed: if 4 and then 5 are deleted, 5 is at the front and is handed out first.
  for (auto it = context->sources.begin(); it != context->sources.end() && deleted < n;) {
    if (std::find(ids, ids + n, (*it)->id) != ids + n) {
      context->IndexSource(*it, false);
      context->freeSources.push_front(*it);
      it = context->sources.erase(it);
      ++deleted;
    } else {
      ++it;
    }
  }
}

bool qjalIsSource(uint32_t id) {
  CurrentContextLock hold;
  return hold.context() && hold.context()->FindSource(id) != nullptr;
}

namespace {

// A fresh start only reaches AL_WAITING here, with the state to take next kept in pendingState,
// and is not put in the playing set yet. A paused source resumes at once and joins the set
// directly.
void Play(ALCcontext_struct* context, ALsource* source) {
  switch (source->state) {
    case AL_INITIAL:
    case AL_STOPPED:
      source->state = AL_WAITING;
      source->pendingState = AL_PLAYING;
      source->MarkStarted();
      break;
    case AL_PAUSED:
      source->state = AL_PLAYING;
      source->MarkStarted();
      context->playing.insert(source);
      break;
    case AL_WAITING:
      // Undoes a pause asked for while the source was still waiting, as Pause changes only
      // pendingState in that case.
      source->pendingState = AL_PLAYING;
      break;
    default:  // playing, fading
      break;
  }
}

void Pause(ALCcontext_struct* context, ALsource* source) {
  context->playing.erase(source);
  if (source->state == AL_PLAYING)
    source->state = AL_PAUSED;
  else if (source->state == AL_WAITING)
    source->pendingState = AL_PAUSED;
}

void Stop(ALCcontext_struct* context, ALsource* source) {
  context->playing.erase(source);
  // A source that never started or has already stopped has nothing to tear down, so stopping twice
  // does no further work.
  if (source->state != AL_INITIAL && source->state != AL_STOPPED) context->HandleSourceDeinit(source);
}

// Returns whether the source ended at once.
bool Fade(ALCcontext_struct* context, ALsource* source) {
  switch (source->state) {
    case AL_PLAYING:
      // Only a gain of exactly zero ends the source at once, as there is nothing left to ramp
      // down. A NaN gain takes the fading path.
      if (source->currentGain != 0.0f || std::isnan(source->currentGain)) {
        source->state = AL_FADING;
        source->targetGain = 0.0f;
        return false;
      }
      context->HandleSourceDeinit(source);
      return true;
    case AL_PAUSED:
    case AL_WAITING:
      context->HandleSourceDeinit(source);
      return true;
    default:  // initial, stopped, fading
      return false;
  }
}

// One lock covers the whole batch, so the sources change together as seen by anyone else who takes
// it. Ids that match no source are skipped, and the index is passed on so that a result can be
// stored beside its id.
template <typename Action>
void ForEachSource(int n, const uint32_t* ids, Action action) {
  CurrentContextLock hold;
  ALCcontext_struct* context = hold.context();
  if (!context || n <= 0 || !ids) return;
  for (int i = 0; i < n; ++i) {
    if (ALsource* source = context->FindSource(ids[i])) action(context, source, i);
  }
}

}  // namespace

void qjalSourcePlayv(int n, const uint32_t* ids) {
  ForEachSource(n, ids, [](ALCcontext_struct* c, ALsource* s, int) { Play(c, s); });
}

void qjalSourcePausev(int n, const uint32_t* ids) {
  ForEachSource(n, ids, [](ALCcontext_struct* c, ALsource* s, int) { Pause(c, s); });
}

void qjalSourceStopv(int n, const uint32_t* ids) {
  ForEachSource(n, ids, [](ALCcontext_struct* c, ALsource* s, int) { Stop(c, s); });
}

void qjalSourceFadev(int n, const uint32_t* ids, uint8_t* stoppedNow) {
  // Cleared first because skipped ids never reach the lambda: for ids {7, 99} with 99 unknown,
  // stoppedNow[1] still reads 0.
  if (stoppedNow && n > 0) std::fill(stoppedNow, stoppedNow + n, 0);
  ForEachSource(n, ids, [stoppedNow](ALCcontext_struct* c, ALsource* s, int i) {
    bool ended = Fade(c, s);
    if (stoppedNow) stoppedNow[i] = ended ? 1 : 0;
  });
}

// The single forms pass their own parameter as an array of one, which lives until the call
// returns.
void qjalSourcePlay(uint32_t id) { qjalSourcePlayv(1, &id); }
void qjalSourcePause(uint32_t id) { qjalSourcePausev(1, &id); }
void qjalSourceStop(uint32_t id) { qjalSourceStopv(1, &id); }
void qjalSourceFade(uint32_t id, uint8_t* stoppedNow) { qjalSourceFadev(1, &id, stoppedNow); }

void qjalSourceSetListenerMask(uint32_t id, uint32_t mask) {
  CurrentContextLock hold;
  if (!hold.context()) return;
  if (ALsource* source = hold.context()->FindSource(id)) source->listenerMask = mask;
}
