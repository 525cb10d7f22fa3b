/*
 * Moves a play head and folds it back into the length of a sequence by loop mode.
 * SequenceInstance_AdvanceHead adds one step without any bound, and HandleSequenceWrapping is what
 * brings the head back afterwards and reports what happened. Sequence_FitPosition applies the same
 * folding to a bare position, without the end and wrap flags.
 */
#include "Files/Sequence/SequencePlayback.h"

#include <cmath>

#include "Files/Sequence/Sequence.h"

namespace {

// The remainder of value in [0, range); range > 0 and value finite.
float WrapInto(float value, float range) {
  float r = std::fmod(value, range);
  if (r < 0) r += range;
  // A tiny negative remainder plus the range rounds up to the range itself.
  if (r >= range) r = 0;
  return r;
}

// Guards fmod, which gives NaN for an infinite head or a zero length.
bool CanWrap(float head, float length) { return std::isfinite(head) && std::isfinite(length) && length > 0; }

}  // namespace

void HandleSequenceWrapping(const CSequence* sequence, float& head, float& direction, bool& reachedEnd,
                            bool& wrapped) {
  if (sequence == nullptr) return;
  // Reset on each call, unlike wrapped, which the caller must clear.
  reachedEnd = false;
  const float length = sequence->length;
  switch (sequence->loopmode) {
    case 0:
      if (head <= 0) {
        head = 0;
        // Resting on 0 while moving forwards is no end. At length 100, a head of 103.5 moving
        // forwards becomes 100 with both flags set.
        if (direction < 0) reachedEnd = wrapped = true;
      } else if (head >= length) {
        head = length;
        if (direction > 0) reachedEnd = wrapped = true;
      }
      break;
    case 1:
      if (!(head < 0 || head >= length) || !CanWrap(head, length)) break;
      wrapped = true;
      // At length 60, 65 becomes 5, -5 becomes 55 and 60 becomes 0.
      head = WrapInto(head, length);
      break;
    case 2: {
      if (!(head < 0 || head >= length) || !CanWrap(head, length)) break;
      const double a = std::fabs(double(head));
      // The parity of the whole lengths passed, without an integer
      // conversion that a huge head would overflow.
      const bool odd = std::fmod(std::trunc(a / double(length)), 2.0) != 0;
      const float w = WrapInto(float(a), length);
      // At length 60, 70 is one length and 10 over: odd, so head 50, direction -1. A head of -10
      // reflects to 10, direction 1.
      if (odd) {
        head = length - w;
        direction = -1;
      } else {
        head = w;
        direction = 1;
      }
      wrapped = true;
      break;
    }
    default:
      break;
  }
}

void SequenceInstance_AdvanceHead(CSequenceInstance* instance, const CSequence* sequence, double fps) {
  if (instance == nullptr || sequence == nullptr || instance->paused || instance->finished) return;
  float step = sequence->playbackSpeed;
  // Without a frame rate a per-second speed has no step to take.
  if (sequence->playbackSpeedType == 0) step = fps > 0 ? float(double(step) / fps) : 0.0f;
  // Speed 30 at 60 fps gives a step of 0.5; with scale 2 and direction -1 the head moves by -1.
  instance->headPosition += instance->headDirection * instance->speedScale * step;
}

float Sequence_FitPosition(int loopmode, float length, float position, float* direction) {
  switch (loopmode) {
    case 0:
      if (std::isnan(position) || std::isnan(length)) return position;
      if (position < 0) return 0;
      return position > length ? length : position;
    case 1:
      if (!(position < 0 || position >= length) || !CanWrap(position, length)) return position;
      return WrapInto(position, length);
    case 2: {
      if (!(position < 0 || position >= length) || !CanWrap(position, length)) return position;
      const double a = std::fabs(double(position));
      const bool odd = std::fmod(std::trunc(a / double(length)), 2.0) != 0;
      const float w = WrapInto(float(a), length);
      // Written only when the position was folded; in range, the caller's value stays.
      if (direction != nullptr) *direction = odd ? -1.0f : 1.0f;
      return odd ? length - w : w;
    }
    default:
      return position;
  }
}
