// One voice of the renderer: a buffer or a queue of buffers with its gain,
// pitch, placement, loop, fade and start synchronisation.
#pragma once

#include <cfloat>
#include <cstdint>
#include <unordered_set>

#include "QJAL/src/QJOpenAL/ALCodes.h"
#include "QJAL/src/QJOpenAL/MixingParams.h"

class ALbuffer;
class AudioBus;
class BufferQueue;
class ALCdevice_struct;
struct ALCcontext_struct;

class ALsource {
 public:
  ALsource(ALCcontext_struct* owner, uint32_t sourceId);

  // Removes every processed buffer from the queue head, handing each back to
  // the buffer queue and, when asked, to the returned-buffer map.
  void FastUnqueue();
  // Render thread: takes filled decoding blocks and starts a waiting source
  // once it has data (and its synchronised group has).
  void BufferNewData();
  // On an anchor: starts it and every observer when all have data.
  void CheckObservers();
  void NotifyAnchor();
  void SyncTo(ALsource* target);
  void AddObserver(ALsource* source);
  void RemoveObserver(ALsource* source);
  bool IsSyncing() const { return anchor != nullptr || !observers.empty(); }
  bool CanSync() const { return state == AL_WAITING && currentBuffer != nullptr; }
  void ReleaseBufferQueue();
  // Throws away a stream's data (for seeking); resumes as it was on new data.
  void InvalidateBuffers();
  float GetSecondsOffset() const;
  uint32_t GetSampleOffset() const;
  void SetOffset(int param, float value);

  // Gains per output slot and the Doppler pitch ratio for this render.
  void calcSourceParams(ALCcontext_struct* context, ALCdevice_struct* device, float gain, SMixingParams* out,
                        bool spatialise) const;

  // Takes the pending state; a source now playing joins the playing set.
  void TakePendingState();
  // Listener mask, play timestamp, first-mix flag and start offset of a start.
  void MarkStarted();

  ALCcontext_struct* context;
  ALbuffer* queueHead = nullptr;
  ALbuffer* queueTail = nullptr;
  BufferQueue* bufferQueue = nullptr;
  int32_t buffersQueued = 0;
  int32_t buffersProcessed = 0;
  uint8_t reportReturnedBuffers = 0;
  uint32_t listenerMask = 1;
  uint32_t id;
  int32_t state = AL_INITIAL;
  int32_t pendingState = 0;
  uint8_t firstMix = 0;
  uint8_t noSpatialisation = 0;
  SMixingParams params = {};
  int64_t playTimestamp = 0;
  int32_t startOffsetFrames = 0;
  float pitch = 1.0f;
  float currentGain = 1.0f;
  float targetGain = 1.0f;
  float coneOuterGain = 0.0f;
  float minGain = 0.0f;
  float maxGain = 1.0f;
  float coneInnerAngle = 360.0f;
  float coneOuterAngle = 360.0f;
  float referenceDistance = 1.0f;
  float maxDistance = FLT_MAX;
  float rolloffFactor = 1.0f;
  float position[3] = {};
  float velocity[3] = {};
  float direction[3] = {};
  uint8_t sourceRelative = 0;
  uint8_t looping = 0;
  int32_t distanceModel = AL_INVERSE_DISTANCE_CLAMPED;
  uint32_t playPosition = 0;
  uint32_t positionFraction = 0;  // 14-bit fixed point
  float dopplerFactor = 1.0f;
  ALbuffer* currentBuffer = nullptr;
  int32_t sourceType = AL_UNDETERMINED;
  float resamplePitch = 0.0f;
  AudioBus* bus = nullptr;
  ALsource* anchor = nullptr;
  std::unordered_set<ALsource*> observers;
};
