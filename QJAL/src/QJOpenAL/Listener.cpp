// Listener functions: act on the current context under its lock.
#include "QJAL/src/QJOpenAL/Context.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"

void qjalListenerf(int param, float value) {
  CurrentContextLock hold;
  ALCcontext_struct* context = hold.context();
  if (!context) return;
  if (param != AL_GAIN) {
    alSetError(context, AL_INVALID_ENUM);
  } else if (!(value >= 0.0f)) {
    // The negated comparison sends NaN here as well, which a plain test for value < 0 would let
    // through.
    alSetError(context, AL_INVALID_VALUE);
  } else {
    context->listenerGain = value;
  }
}

void qjalListener3f(int param, float x, float y, float z) {
  CurrentContextLock hold;
  ALCcontext_struct* context = hold.context();
  if (!context) return;
  // Any other code leaves target null, so the error is raised before a coordinate is written.
  float* target = param == AL_POSITION   ? context->listenerPosition
                  : param == AL_VELOCITY ? context->listenerVelocity
                                         : nullptr;
  if (!target) {
    alSetError(context, AL_INVALID_ENUM);
    return;
  }
  target[0] = x;
  target[1] = y;
  target[2] = z;
}

void qjalListenerfv(int param, const float* values) {
  CurrentContextLock hold;
  ALCcontext_struct* context = hold.context();
  if (!context) return;
  // Tested before param, so a null pointer with an unknown code reports AL_INVALID_VALUE.
  if (!values) {
    alSetError(context, AL_INVALID_VALUE);
    return;
  }
  switch (param) {
    case AL_POSITION:
    case AL_VELOCITY:
      // The called function takes its own CurrentContextLock while this one is still held, so the
      // lock has to allow nesting on one thread.
      qjalListener3f(param, values[0], values[1], values[2]);
      break;
    case AL_GAIN:
      qjalListenerf(param, values[0]);
      break;
    case AL_ORIENTATION:
      // Needs six floats, forward first and then up; they are stored as given, without
      // normalising.
      for (int i = 0; i < 3; ++i) {
        context->listenerForward[i] = values[i];
        context->listenerUp[i] = values[3 + i];
      }
      break;
    default:
      alSetError(context, AL_INVALID_ENUM);
  }
}

void qjalDistanceModel(int model) {
  CurrentContextLock hold;
  ALCcontext_struct* context = hold.context();
  if (!context) return;
  // Accepts every code from the first to the last model, so the codes between them must all be
  // valid models.
  if (model == AL_NONE || (model >= AL_INVERSE_DISTANCE && model <= AL_EXPONENT_DISTANCE_FADE)) {
    context->distanceModel = model;
  } else {
    alSetError(context, AL_INVALID_VALUE);
  }
}
