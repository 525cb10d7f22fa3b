// Sync groups as the host sees them: a handle per group, tracks added by
// sound asset, and play, pause, resume and stop for all tracks at once.
#pragma once

#include <cstdint>

#include "QJAL/src/QJAL.h"

qjal_result_t QJAL_SyncGroupCreate(bool loop, int32_t* group);
qjal_result_t QJAL_SyncGroupFree(int32_t group);
// Writes the new track's index (the track count - 1).
qjal_result_t QJAL_SyncGroupAddSound(int32_t group, int32_t sound, int32_t* track);
// These four return 0 also when the group refuses for its state (logged).
qjal_result_t QJAL_SyncGroupPlay(int32_t group);
qjal_result_t QJAL_SyncGroupStop(int32_t group);
qjal_result_t QJAL_SyncGroupPause(int32_t group);
qjal_result_t QJAL_SyncGroupResume(int32_t group);
qjal_result_t QJAL_SyncGroupGetPlaybackPosition(int32_t group, float* seconds);
// A paused group counts as playing.
qjal_result_t QJAL_SyncGroupIsPlaying(int32_t group, bool* playing);
qjal_result_t QJAL_SyncGroupIsPaused(int32_t group, bool* paused);
