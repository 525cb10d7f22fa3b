// Sound assets as the host registers and queries them: ids 0 to 99999 in the
// asset table, buffer sounds, play queues and streams at 100000, 200000 and
// 300000 plus their slot. An id of 400000 or more is a voice handle and never
// names an asset.
#pragma once

#include <cstdint>

#include "QJAL/src/QJAL.h"

// Kinds below 100 are the older numbering: 0 a WAV image, above 0 a streamed
// compressed file.
enum : int32_t {
  QJAL_ASSET_STREAMED = 100,        // compressed file read while playing
  QJAL_ASSET_WAV = 101,             // WAV image, made into a buffer when prepared
  QJAL_ASSET_COMPRESSED = 102,      // compressed data in memory, decoded while playing
  QJAL_ASSET_DECODE_ON_LOAD = 103,  // compressed data in memory, decoded whole when prepared
};

struct QJAL_Asset {
  const char* name;      // required
  const char* filepath;  // null when the asset is not streamed
  int32_t kind;
  float gain;
  int32_t group;       // -1 for none
  int32_t data_index;  // the asset's entry in its group's data
  float duration;      // seconds, -1 when not known
};

qjal_result_t QJAL_AudioCreate(const QJAL_Asset* record, int32_t* id);
qjal_result_t QJAL_AudioFree(int32_t id);
// block: a 32-bit byte count followed by the bytes; not owned.
qjal_result_t QJAL_WADLoadAssetAudioData(int32_t group, int32_t dataIndex, void* block);
qjal_result_t QJAL_AudioGetIdFromName(const char* name, int32_t* id);
// Rises whenever a name starts or stops naming an asset, so a caller that
// remembers which names no asset has knows when to forget them.
uint64_t QJAL_AudioNamesVersion();
qjal_result_t QJAL_AudioGetCount(int32_t* count);
// ids must hold QJAL_AudioGetCount entries.
qjal_result_t QJAL_AudioGetIds(int32_t* ids);
qjal_result_t QJAL_AudioGetType(int32_t id, int32_t* streamed);
qjal_result_t QJAL_AudioGetName(int32_t id, const char** name);
qjal_result_t QJAL_AudioGetFilepath(int32_t id, const char** path);
qjal_result_t QJAL_AudioGetDuration(int32_t sound, float* seconds);
qjal_result_t QJAL_AudioGetGroupId(int32_t sound, int32_t* group);

// Loop points of an asset (and of its voices) or of one voice, in seconds.
qjal_result_t QJAL_LoopGetStart(int32_t sound, double* seconds);
qjal_result_t QJAL_LoopSetStart(int32_t sound, double seconds);
qjal_result_t QJAL_LoopGetEnd(int32_t sound, double* seconds);
qjal_result_t QJAL_LoopSetEnd(int32_t sound, double seconds);
