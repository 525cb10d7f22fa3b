// The voice renderer's function interface: devices and contexts (qjalc*),
// listener, sources and buffers (qjal*). Only the library calls it.
#pragma once

#include <cstdint>

#include "QJAL/src/QJOpenAL/ALCodes.h"

class ALCdevice_struct;
struct ALCcontext_struct;
class DecodingBuffer;

// Errors.
int alSetError(ALCcontext_struct* context, int code);  // returns the context's previous code
int qjalGetError();                                    // reads and clears the global code
const char* qjalGetString(int code);

// Devices.
ALCdevice_struct* qjalcOpenDevice(const char* name);
int qjalcCloseDevice(ALCdevice_struct* device);
int qjalcGetError(ALCdevice_struct* device);
void qjalcGetIntegerv(ALCdevice_struct* device, int param, int size, int* out);
const char* qjalcGetString(ALCdevice_struct* device, int param);
// A new device on the named input (null: the default one), with a ring of
// its own; the caller deletes it. Recording opens at 16000 Hz mono 16-bit
// when started, whatever is asked here.
ALCdevice_struct* qjalcCaptureOpenDevice(const char* name, unsigned frequency, int format, int bufferSize);
// Closes the recording; the device stays valid and may start again.
int qjalcCaptureCloseDevice(ALCdevice_struct* device);
void qjalcCaptureStart(ALCdevice_struct* device);
void qjalcCaptureStop(ALCdevice_struct* device);
void qjalcCaptureSamples(ALCdevice_struct* device, void* out, int samples);

// Contexts.
ALCcontext_struct* qjalcCreateContext(ALCdevice_struct* device, const int* attributes);
int qjalcMakeContextCurrent(ALCcontext_struct* context);
ALCcontext_struct* qjalcGetCurrentContext();
void qjalcDestroyContext(ALCcontext_struct* context);
ALCdevice_struct* qjalcGetContextsDevice(ALCcontext_struct* context);
void qjalcSetContextsDevice(ALCcontext_struct* context, ALCdevice_struct* device);
void qjalcSetListenerMask(uint32_t mask);
void alcPauseCurrentDevice();
void alcResumeCurrentDevice();

// Listener.
void qjalListenerf(int param, float value);
void qjalListener3f(int param, float x, float y, float z);
void qjalListenerfv(int param, const float* values);
void qjalDistanceModel(int model);

// Buffers.
void qjalGenBuffers(int n, uint32_t* ids);
void qjalDeleteBuffers(int n, const uint32_t* ids);
void qjalBufferData(uint32_t id, int format, const void* data, int size, int frequency);
void qjalBufferData(DecodingBuffer* block);
void qjalBufferMarkNeedsFreed(uint32_t id);
void qjalBufferDebugName(uint32_t id, const char* name);
void qjalGetBufferi(uint32_t id, int param, int* out);
bool qjalIsBuffer(uint32_t id);

// Sources.
void qjalGenSources(int n, uint32_t* ids);
void qjalDeleteSources(int n, const uint32_t* ids);
bool qjalIsSource(uint32_t id);
void qjalSourcef(uint32_t id, int param, float value);
void qjalSourcei(uint32_t id, int param, int value);
void qjalSource3f(uint32_t id, int param, float x, float y, float z);
void qjalSourced(uint32_t id, int param, double value);
void qjalSourcePtr(uint32_t id, int param, void* value);
void qjalGetSourcei(uint32_t id, int param, int* out);
void qjalGetSourcef(uint32_t id, int param, float* out);
void qjalSourcePlay(uint32_t id);
void qjalSourcePause(uint32_t id);
void qjalSourceStop(uint32_t id);
void qjalSourceFade(uint32_t id, uint8_t* stoppedNow);
void qjalSourcePlayv(int n, const uint32_t* ids);
void qjalSourcePausev(int n, const uint32_t* ids);
void qjalSourceStopv(int n, const uint32_t* ids);
void qjalSourceFadev(int n, const uint32_t* ids, uint8_t* stoppedNow);
void qjalSourceSetListenerMask(uint32_t id, uint32_t mask);
void qjalSourceQueueBuffers(uint32_t id, int n, const int* bufferIds);
void qjalSourceUnqueueBuffers(uint32_t id, int n, int* bufferIds);
void qjalSourceInvalidateBuffers(uint32_t id);
