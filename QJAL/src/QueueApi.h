// Sounds made at run time from host data: buffer sounds (raw PCM in a mixer
// buffer of their own, ids 100000 + slot), play queues (a voice to which
// buffer sounds are queued one after the other, ids 200000 + slot) and the
// events that report each queued host buffer back once it has been played.
#pragma once

#include <cstdint>

#include "QJAL/src/QJAL.h"

class CNoise;

enum : int32_t {
  QJAL_LAYOUT_MONO = 0,
  QJAL_LAYOUT_STEREO = 1,
  QJAL_LAYOUT_3D = 2,  // played as mono
};

// One returned host buffer; buffer is -1 when no buffer sound owned it.
struct QJAL_QueueEvent {
  int32_t queue;
  int32_t buffer;
  bool shutdown;  // returned because the queue was being freed
};

// The host has checked the ranges: 1 or 2 bytes per sample, a layout of 0 to
// 2, and offset + length inside the data.
qjal_result_t QJAL_BufferSoundCreate(const void* data, int32_t bufferId, int32_t bytesPerSample, int32_t rate,
                                     int32_t offset, int32_t length, int32_t channels, int32_t* id);
// Stops the sound's voices at once and writes the host buffer it came from.
qjal_result_t QJAL_BufferSoundFree(int32_t id, int32_t* bufferId);

qjal_result_t QJAL_QueueCreate(int32_t bytesPerSample, int32_t rate, int32_t channels, bool report,
                               int32_t* id);
// Writes the handle of the queue's voice, reserved by the first buffer.
qjal_result_t QJAL_QueueBuffer(int32_t queue, const void* data, int32_t bufferId, int32_t offset,
                               int32_t length, int32_t* voice);
qjal_result_t QJAL_QueueGetNumBuffers(int32_t id, int32_t* count);
// Every buffer still queued is returned (and reported) before the queue goes.
qjal_result_t QJAL_QueueFree(int32_t id);
qjal_result_t QJAL_QueueGetNumEvents(int32_t* count);
// events must hold QJAL_QueueGetNumEvents entries; the list is emptied.
qjal_result_t QJAL_QueueGetEvents(void* events);

// Frees the buffer sounds whose buffers the voice's source has played and,
// for a queue that reports, records one event each. Null does nothing.
void Audio_Unqueue_Processed_Buffers(CNoise* voice, int32_t queue, bool shutdown);
// Once a tick: the played buffers of every queue's voice.
void Audio_ReturnQueueBuffers();
// The queue events are dropped at shutdown.
void Audio_ClearQueueEvents();
