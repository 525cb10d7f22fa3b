// The audio-group calls of the host: create and destroy groups, load them
// from a group file image, unload them, their gain, their assets and the two
// queues the host drains once a frame (loaded groups, released images).
#pragma once

#include <cstdint>

#include "QJAL/src/QJAL.h"

typedef int32_t qjal_agrp_state_t;

enum : qjal_agrp_state_t {
  QJAL_AGRP_UNLOADED = 0,
  QJAL_AGRP_LOADING = 1,
  QJAL_AGRP_LOADED = 2,
  QJAL_AGRP_UNLOADING = 3,
};

qjal_result_t QJAL_GroupCreate(const char* name, int32_t* group);
qjal_result_t QJAL_GroupDestroy(int32_t group);
// data: the group file image; it comes back through the unload queue.
qjal_result_t QJAL_GroupLoad(int32_t group, char* data);
qjal_result_t QJAL_GroupUnload(int32_t group);
qjal_result_t QJAL_GroupGetLoadState(int32_t group, int32_t* state);
qjal_result_t QJAL_GroupGetLoadProgress(int32_t group, double* progress);
qjal_result_t QJAL_GroupGetName(int32_t group, const char** name);
qjal_result_t QJAL_GroupGetCount(int32_t* count);
qjal_result_t QJAL_GroupSetGain(int32_t group, int32_t milliseconds, float gain);
qjal_result_t QJAL_GroupGetGain(int32_t group, float* gain);
qjal_result_t QJAL_GroupGetNumAssets(int32_t group, int32_t* count);
// ids must hold QJAL_GroupGetNumAssets entries.
qjal_result_t QJAL_GroupGetAssetIds(int32_t group, int32_t* ids);
qjal_result_t QJAL_GroupStopAll(int32_t group);
// 8 when nothing waits; the output is then left alone.
qjal_result_t QJAL_GroupPopLoadQueue(int32_t* group);
// The host owns and frees each image it pops.
qjal_result_t QJAL_GroupPopUnloadQueue(void** data);
