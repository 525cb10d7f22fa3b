/*
 * Turns group handles into calls on the SyncGroup objects that Engine creates, finds and destroys.
 * The handle is looked up anew on each call and no group pointer is kept here. Functions that
 * write a result check the output pointer first, so a null pointer is reported before an unknown
 * handle, and an unknown handle leaves the output untouched.
 */
#include "QJAL/src/SyncGroupApi.h"

#include "QJAL/src/ApiErrors.h"
#include "QJAL/src/AudioGroups.h"
#include "QJAL/src/Engine.h"
#include "QJAL/src/Sound.h"
#include "QJAL/src/SoundTables.h"
#include "QJAL/src/SyncGroup.h"

namespace {

qjal_result_t NoSyncGroup() {
  return qjal::error::set(QJAL_ERR_INVALID_INDEX, "Index did not map to an existing audio sync group\n");
}

// Runs act on the group and returns QJAL_OK whatever act did; an unknown handle returns the error
// without running it.
template <typename Act>
qjal_result_t WithGroup(int32_t handle, Act act) {
  SyncGroup* group = Engine::GetSyncGroup(handle);
  if (!group) return NoSyncGroup();
  act(*group);
  return QJAL_OK;
}

}  // namespace

qjal_result_t QJAL_SyncGroupCreate(bool loop, int32_t* group) {
  if (!group) return qjal::fail::NullParameter();
  *group = Engine::CreateSyncGroup(loop);
  return QJAL_OK;
}

qjal_result_t QJAL_SyncGroupFree(int32_t group) {
  return Engine::DestroySyncGroup(group) ? QJAL_OK : NoSyncGroup();
}

qjal_result_t QJAL_SyncGroupAddSound(int32_t group, int32_t sound, int32_t* track) {
  if (!track) return qjal::fail::NullParameter();
  // The sound is checked before the group, so when both are bad the caller gets the sound's error.
  // A voice handle, 400000 or more, finds no asset and fails here too.
  const cAudio_Sound* asset = Audio_GetSound(sound);
  if (!asset) return qjal::fail::NoAsset();
  if (!AudioGroups_IsLoaded(asset->m_groupId))
    return qjal::error::set(QJAL_ERR_INVALID_REQUEST, "Audio group for asset has not been loaded\n");
  return WithGroup(group, [&](SyncGroup& g) {
    g.Add(sound);
    *track = static_cast<int32_t>(g.GetSize()) - 1;
  });
}

qjal_result_t QJAL_SyncGroupPlay(int32_t group) {
  return WithGroup(group, [](SyncGroup& g) { g.Play(); });
}
qjal_result_t QJAL_SyncGroupStop(int32_t group) {
  return WithGroup(group, [](SyncGroup& g) { g.Stop(); });
}
qjal_result_t QJAL_SyncGroupPause(int32_t group) {
  return WithGroup(group, [](SyncGroup& g) { g.Pause(); });
}
qjal_result_t QJAL_SyncGroupResume(int32_t group) {
  return WithGroup(group, [](SyncGroup& g) { g.Resume(); });
}

qjal_result_t QJAL_SyncGroupGetPlaybackPosition(int32_t group, float* seconds) {
  if (!seconds) return qjal::fail::NullParameter();
  return WithGroup(group, [&](SyncGroup& g) { *seconds = g.GetPlaybackPosition(); });
}

qjal_result_t QJAL_SyncGroupIsPlaying(int32_t group, bool* playing) {
  if (!playing) return qjal::fail::NullParameter();
  // A group that is fading out is in STOPPING and so already reports false, although its tracks
  // may still be heard.
  return WithGroup(group, [&](SyncGroup& g) {
    *playing = g.GetState() == SyncGroup::PLAYING || g.GetState() == SyncGroup::PAUSED;
  });
}

qjal_result_t QJAL_SyncGroupIsPaused(int32_t group, bool* paused) {
  if (!paused) return qjal::fail::NullParameter();
  return WithGroup(group, [&](SyncGroup& g) { *paused = g.GetState() == SyncGroup::PAUSED; });
}
