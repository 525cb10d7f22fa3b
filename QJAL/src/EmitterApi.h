// Emitters (handles are table indexes from 0), the single listener (index 0)
// and the falloff model.
#pragma once

#include <cstdint>

#include "QJAL/src/QJAL.h"

// Callers hold these as plain 32-bit integers, so renumbering an entry changes the meaning of
// values already in use.
enum : int32_t {
  QJAL_FALLOFF_NONE = 0,
  QJAL_FALLOFF_INVERSE_DISTANCE = 1,
  QJAL_FALLOFF_INVERSE_DISTANCE_CLAMPED = 2,
  QJAL_FALLOFF_LINEAR_DISTANCE = 3,
  QJAL_FALLOFF_LINEAR_DISTANCE_CLAMPED = 4,
  QJAL_FALLOFF_EXPONENT_DISTANCE = 5,
  QJAL_FALLOFF_EXPONENT_DISTANCE_CLAMPED = 6,
  QJAL_FALLOFF_INVERSE_DISTANCE_SCALED = 7,
  QJAL_FALLOFF_EXPONENT_DISTANCE_SCALED = 8,
};

// Twelve floats in a row, three to a vector; at and up together give the orientation.
struct QJAL_ListenerData {
  float position[3];
  float velocity[3];
  float at[3];
  float up[3];
};

struct QJAL_ListenerInfo {
  // A pointer, not a buffer: the struct holds no characters of its own.
  const char* name;
  uint32_t mask;
  int32_t index;
};

// Handles are reused: one kept after QJAL_EmitterFree may later name a different emitter.
qjal_result_t QJAL_EmitterCreate(int32_t* handle);
// Also stops the emitter's live voices; freeing the same handle twice in a row fails the second
// time.
qjal_result_t QJAL_EmitterFree(int32_t handle);
qjal_result_t QJAL_EmitterExists(int32_t handle, bool* exists);
// Stored only, so a get straight after returns the new position before any source has it.
qjal_result_t QJAL_EmitterSetPosition(int32_t handle, double x, double y, double z);
qjal_result_t QJAL_EmitterGetPosition(int32_t handle, float xyz[3]);
qjal_result_t QJAL_EmitterSetVelocity(int32_t handle, double x, double y, double z);
qjal_result_t QJAL_EmitterGetVelocity(int32_t handle, float xyz[3]);
// Reaches the sources of live voices during the call, and replaces all three values together.
qjal_result_t QJAL_EmitterSetFalloff(int32_t handle, double reference, double maximum, double factor);
// Negative gains are stored as 0, which is what QJAL_EmitterGetGain then returns.
qjal_result_t QJAL_EmitterSetGain(int32_t handle, double gain);
qjal_result_t QJAL_EmitterGetGain(int32_t handle, float* gain);
// Pitches of 0 or less are stored as 0.
qjal_result_t QJAL_EmitterSetPitch(int32_t handle, double pitch);
qjal_result_t QJAL_EmitterGetPitch(int32_t handle, float* pitch);
// Overwrites the mask of each live voice on the emitter as well, including one the voice was given
// separately.
qjal_result_t QJAL_EmitterSetListenerMask(int32_t handle, int32_t mask);
qjal_result_t QJAL_EmitterGetListenerMask(int32_t handle, int32_t* mask);
// All three pointers are required; if one is null none is written. Handles in use lie between 0
// and highest, perhaps with gaps.
qjal_result_t QJAL_EngineGetNumEmitters(int32_t* highest, int32_t* count, int32_t* inUse);

qjal_result_t QJAL_ListenerSetPosition(int32_t index, double x, double y, double z);
qjal_result_t QJAL_ListenerSetVelocity(int32_t index, double x, double y, double z);
qjal_result_t QJAL_ListenerSetOrientation(int32_t index, double atX, double atY, double atZ, double upX,
                                          double upY, double upZ);
qjal_result_t QJAL_ListenerGetData(int32_t index, QJAL_ListenerData* data);
qjal_result_t QJAL_ListenerSetGain(int32_t index, double gain);
qjal_result_t QJAL_ListenerGetGain(int32_t index, float* gain);
qjal_result_t QJAL_ListenerGetInfo(int32_t index, QJAL_ListenerInfo* info);
qjal_result_t QJAL_ListenerGetCount(int32_t* count);
qjal_result_t QJAL_ListenerGetGlobalMask(int32_t* mask);
qjal_result_t QJAL_ListenerSetGlobalMask(int32_t mask);

qjal_result_t QJAL_EngineSetFalloffModel(int32_t index);

// Routing emitters, and with them their voices, to mixer buses.
qjal_result_t QJAL_EmitterSetBus(int32_t emitter, int32_t bus);
// Fails if the emitter has no bus, leaving the output unwritten.
qjal_result_t QJAL_EmitterGetBus(int32_t emitter, int32_t* bus);
// Ascending indexes of the in-use emitters routed to the bus; ids must hold
// QJAL_BusGetNumEmitters entries.
qjal_result_t QJAL_BusGetEmitterIds(int32_t bus, int32_t* ids);
// Moves every emitter of the bus to the main bus.
qjal_result_t QJAL_BusClearEmitters(int32_t bus);
