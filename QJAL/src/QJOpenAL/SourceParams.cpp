// Source parameter setters and getters with their range checks. A check
// fails unless low <= value <= high both hold, so NaN never passes.
#include <cmath>
#include <limits>

#include "QJAL/src/BufferQueue.h"
#include "QJAL/src/QJOpenAL/Buffer.h"
#include "QJAL/src/QJOpenAL/Context.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/QJOpenAL/Source.h"

namespace {

// Sets and reads source properties chosen by a parameter code. Each entry point holds the
// current-context lock while it finds the source by id, checks the request, and then writes a
// field, calls a method of the source or raises an error with alSetError. Most setters ignore an
// unknown id silently, while qjalSourcePtr and both getters report AL_INVALID_NAME. The getters
// share SourceToQuery for their checks and ReadFloatParam for common values, which the integer
// getter then truncates.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

bool InRange(float value, float low, float high) { return value >= low && value <= high; }

// Integer flags accept exactly 0 and 1; the test is unsigned so negatives fail.
bool IsFlag(int value) { return static_cast<unsigned>(value) <= 1u; }

}  // namespace

// The switch only picks a field and its upper limit; the check and the write come once, after it,
// so a refused value leaves the source unchanged. AL_MAX_GAIN with 1.5 fails its limit of 1, while
// AL_GAIN with 1.5 passes.
void qjalSourcef(uint32_t id, int param, float value) {
  CurrentContextLock hold;
  ALCcontext_struct* context = hold.context();
  if (!context) return;
  ALsource* source = context->FindSource(id);
  if (!source) return;

  // Infinity itself passes this default range. The cases below lower only the upper end, so
  // negative values are refused for every parameter, offsets included.
  float low = 0.0f;
  float high = kInfinity;
  float* field = nullptr;
  switch (param) {
    case AL_CONE_INNER_ANGLE:
      high = 360.0f;
      field = &source->coneInnerAngle;
      break;
    case AL_CONE_OUTER_ANGLE:
      high = 360.0f;
      field = &source->coneOuterAngle;
      break;
    case AL_PITCH:
      field = &source->pitch;
      break;
    // This sets the target, while qjalGetSourcef reads currentGain, so a read straight after a set
    // need not return the value just given.
    case AL_GAIN:
      field = &source->targetGain;
      break;
    case AL_MIN_GAIN:
      high = 1.0f;
      field = &source->minGain;
      break;
    case AL_MAX_GAIN:
      high = 1.0f;
      field = &source->maxGain;
      break;
    case AL_REFERENCE_DISTANCE:
      field = &source->referenceDistance;
      break;
    case AL_ROLLOFF_FACTOR:
      field = &source->rolloffFactor;
      break;
    case AL_CONE_OUTER_GAIN:
      high = 1.0f;
      field = &source->coneOuterGain;
      break;
    case AL_MAX_DISTANCE:
      field = &source->maxDistance;
      break;
    case AL_DOPPLER_FACTOR:
      high = 1.0f;
      field = &source->dopplerFactor;
      break;
    // Offsets have no field of their own: field stays null, which sends the value to SetOffset
    // after the range check.
    case AL_SEC_OFFSET:
    case AL_SAMPLE_OFFSET:
    case AL_BYTE_OFFSET:
      break;
    default:
      alSetError(context, AL_INVALID_ENUM);
      return;
  }
  if (!InRange(value, low, high)) {
    alSetError(context, AL_INVALID_VALUE);
    return;
  }
  // Negative offsets are already refused here, which matters because SetOffset converts the value
  // to unsigned.
  if (!field) {
    source->SetOffset(param, value);
    return;
  }
  // A fading source keeps its target of 0 until it ends.
  if (param == AL_GAIN && source->state == AL_FADING) return;
  *field = value;
}

void qjalSourcei(uint32_t id, int param, int value) {
  CurrentContextLock hold;
  ALCcontext_struct* context = hold.context();
  if (!context) return;
  ALsource* source = context->FindSource(id);
  if (!source) return;

  switch (param) {
    case AL_SOURCE_RELATIVE:
    case AL_LOOPING:
    case AL_REPORT_RETURNED_BUFFERS:
      if (!IsFlag(value)) {
        alSetError(context, AL_INVALID_VALUE);
        return;
      }
      (param == AL_SOURCE_RELATIVE ? source->sourceRelative
       : param == AL_LOOPING       ? source->looping
                                   : source->reportReturnedBuffers) = static_cast<uint8_t>(value);
      return;
    case AL_BUFFER: {
      // The current buffer can be replaced only before a start or after a stop; a playing, paused,
      // waiting or fading source refuses the change.
      if (source->state != AL_INITIAL && source->state != AL_STOPPED) {
        alSetError(context, AL_INVALID_VALUE);
        return;
      }
      ALbuffer* buffer = context->FindBuffer(static_cast<uint32_t>(value));
      source->currentBuffer = buffer;
      source->playPosition = 0;
      // An id that finds no buffer clears the current one. Zeroing the processed count as well
      // means a following FastUnqueue takes nothing off the queue.
      if (!buffer) source->buffersProcessed = 0;
      return;
    }
    case AL_SOURCE_TYPE:
      if (value != AL_STATIC && value != AL_STREAMING && value != AL_UNDETERMINED) {
        alSetError(context, AL_INVALID_VALUE);
        return;
      }
      source->sourceType = value;
      return;
    case AL_SYNC_TO: {
      ALsource* target = context->FindSource(static_cast<uint32_t>(value));
      if (!target) {
        alSetError(context, AL_INVALID_VALUE);
        return;
      }
      // A source given its own id leaves its anchor, since SyncTo treats itself as no target.
      source->SyncTo(target);
      return;
    }
    case AL_DISTANCE_MODEL:
      // The code is stored unchecked; one that Attenuation does not know gives a distance factor
      // of 1.
      source->distanceModel = value;
      return;
    case AL_NO_SPATIALISATION:
      // Unlike the flags above, any nonzero value is accepted and stored as 1.
      source->noSpatialisation = value != 0 ? 1 : 0;
      return;
    default:
      alSetError(context, AL_INVALID_ENUM);
  }
}

void qjalSource3f(uint32_t id, int param, float x, float y, float z) {
  CurrentContextLock hold;
  ALCcontext_struct* context = hold.context();
  if (!context) return;
  ALsource* source = context->FindSource(id);
  if (!source) return;
  // An unknown parameter leaves target null and raises the error; the three components are stored
  // without a range check.
  float* target = param == AL_POSITION    ? source->position
                  : param == AL_DIRECTION ? source->direction
                  : param == AL_VELOCITY  ? source->velocity
                                          : nullptr;
  if (!target) {
    alSetError(context, AL_INVALID_ENUM);
    return;
  }
  target[0] = x;
  target[1] = y;
  target[2] = z;
}

void qjalSourced(uint32_t id, int param, double value) {
  CurrentContextLock hold;
  ALCcontext_struct* context = hold.context();
  if (!context) return;
  ALsource* source = context->FindSource(id);
  if (!source) return;
  if (param != AL_LOOP_START && param != AL_LOOP_END) {
    alSetError(context, AL_INVALID_ENUM);
    return;
  }
  // Loop points belong to the buffer, not the source, so without a current buffer there is nothing
  // to set and no error is raised. Another source using the same buffer shares the new points.
  if (!source->currentBuffer) return;
  if (param == AL_LOOP_START)
    source->currentBuffer->SetLoopStart(value);
  else
    source->currentBuffer->SetLoopEnd(value);
}

void qjalSourcePtr(uint32_t id, int param, void* value) {
  CurrentContextLock hold;
  ALCcontext_struct* context = hold.context();
  if (!context) return;
  ALsource* source = context->FindSource(id);
  if (!source) {
    alSetError(context, AL_INVALID_NAME);
    return;
  }
  switch (param) {
    case AL_BUS:
      source->bus = static_cast<AudioBus*>(value);
      return;
    case AL_BUFFER_QUEUE:
      source->bufferQueue = static_cast<BufferQueue*>(value);
      // The source holds its own reference on the queue, which ReleaseBufferQueue gives back.
      if (source->bufferQueue) source->bufferQueue->AddRef();
      return;
    default:
      alSetError(context, AL_INVALID_ENUM);
  }
}

namespace {

// Reads shared by both getters; false for a parameter neither knows.
bool ReadFloatParam(const ALsource* source, int param, float* out) {
  switch (param) {
    case AL_CONE_INNER_ANGLE:
      *out = source->coneInnerAngle;
      return true;
    case AL_CONE_OUTER_ANGLE:
      *out = source->coneOuterAngle;
      return true;
    case AL_REFERENCE_DISTANCE:
      *out = source->referenceDistance;
      return true;
    case AL_ROLLOFF_FACTOR:
      *out = source->rolloffFactor;
      return true;
    case AL_MAX_DISTANCE:
      *out = source->maxDistance;
      return true;
    case AL_SEC_OFFSET:
      *out = source->GetSecondsOffset();
      return true;
    case AL_SAMPLE_OFFSET:
      *out = static_cast<float>(source->GetSampleOffset());
      return true;
    // SetOffset ignores byte offsets, so the matching read is a constant 0 rather than an error.
    case AL_BYTE_OFFSET:
      *out = 0.0f;
      return true;
    case AL_DOPPLER_FACTOR:
      *out = source->dopplerFactor;
      return true;
    default:
      return false;
  }
}

// Float to int as the getters report it: truncated, saturating at the int
// range (the default maximum distance is the largest float).
int Truncate(float value) {
  // NaN is the one value that differs from itself; it must be caught first because it fails both
  // comparisons below and has no defined conversion to int.
  if (!(value == value)) return 0;
  // As a float this constant rounds to 2147483648, so the test needs >=. The next float down is
  // 2147483520, which fits an int.
  if (value >= 2147483647.0f) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// The getters' shared checks: a null out pointer is an invalid value, an
// unknown id an invalid name; either way nothing is read.
ALsource* SourceToQuery(ALCcontext_struct* context, uint32_t id, const void* out) {
  // The pointer is tested before the id, so a null pointer with an unknown id reports
  // AL_INVALID_VALUE.
  if (!out) {
    alSetError(context, AL_INVALID_VALUE);
    return nullptr;
  }
  ALsource* source = context->FindSource(id);
  if (!source) alSetError(context, AL_INVALID_NAME);
  return source;
}

}  // namespace

void qjalGetSourcei(uint32_t id, int param, int* out) {
  CurrentContextLock hold;
  ALCcontext_struct* context = hold.context();
  if (!context) return;
  ALsource* source = SourceToQuery(context, id, out);
  if (!source) return;
  switch (param) {
    case AL_SOURCE_RELATIVE:
      *out = source->sourceRelative;
      return;
    case AL_LOOPING:
      *out = source->looping;
      return;
    // Tells only whether a buffer is current, 1 or 0; the buffer's id is not returned.
    case AL_BUFFER:
      *out = source->currentBuffer ? 1 : 0;
      return;
    case AL_SOURCE_STATE:
      *out = source->state;
      return;
    case AL_BUFFERS_QUEUED:
      *out = source->buffersQueued;
      return;
    case AL_BUFFERS_PROCESSED:
      *out = source->buffersProcessed;
      return;
    case AL_PENDING_STATE:
      *out = source->pendingState;
      return;
    case AL_SOURCE_TYPE:
      *out = source->sourceType;
      return;
    case AL_SYNC_TO:
    case AL_REPORT_RETURNED_BUFFERS:
      *out = source->reportReturnedBuffers;
      return;
    case AL_DISTANCE_MODEL:
      *out = source->distanceModel;
      return;
    // Read as an integer rather than through ReadFloatParam, because a float cannot hold every
    // frame number: 16777217 would come back as 16777216.
    case AL_SAMPLE_OFFSET:
      *out = static_cast<int>(source->GetSampleOffset());
      return;
    default:
      break;
  }
  // Remaining parameters are read as floats and cut towards zero, so a cone angle of 45.7 reads as
  // 45. Pitch and the gains are unknown to ReadFloatParam and end in AL_INVALID_ENUM here.
  float value = 0.0f;
  if (ReadFloatParam(source, param, &value)) {
    *out = Truncate(value);
  } else {
    alSetError(context, AL_INVALID_ENUM);
  }
}

void qjalGetSourcef(uint32_t id, int param, float* out) {
  CurrentContextLock hold;
  ALCcontext_struct* context = hold.context();
  if (!context) return;
  ALsource* source = SourceToQuery(context, id, out);
  if (!source) return;
  switch (param) {
    case AL_PITCH:
      *out = source->pitch;
      return;
    case AL_GAIN:
      *out = source->currentGain;
      return;
    case AL_MIN_GAIN:
      *out = source->minGain;
      return;
    case AL_MAX_GAIN:
      *out = source->maxGain;
      return;
    case AL_CONE_OUTER_GAIN:
      *out = source->coneOuterGain;
      return;
    default:
      break;
  }
  // An unknown parameter leaves the caller's value untouched.
  if (!ReadFloatParam(source, param, out)) alSetError(context, AL_INVALID_ENUM);
}
