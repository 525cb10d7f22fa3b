/*
 * Checks the caller's pointers, hands the work to g_AudioGroups and turns its answers into result
 * codes. Values come back through out parameters, which stay unwritten when a call fails. The two
 * pop calls are meant for polling and answer QJAL_NOTHING_PENDING when their queue is empty.
 */
#include "QJAL/src/GroupApi.h"

#include "QJAL/src/ApiErrors.h"
#include "QJAL/src/AudioGroup.h"
#include "QJAL/src/AudioGroups.h"
#include "QJAL/src/Sound.h"
#include "QJAL/src/SoundTables.h"

namespace {

qjal_result_t NoGroup() {
  return qjal::error::set(QJAL_ERR_INVALID_INDEX, "Index did not map to an existing audio group\n");
}

}  // namespace

qjal_result_t QJAL_GroupCreate(const char* name, int32_t* group) {
  if (!group) return qjal::fail::NullParameter();
  CAudioGroup* made = g_AudioGroups.CreateGroup(name);
  if (!made) return qjal::error::set(QJAL_ERR_FAILED, "Failed to create audio group\n");
  // Assets registered before their group join it now.
  for (cAudio_Sound* sound : Audio_SoundTables().sounds) {
    // Sounds carry their group's handle even before the group exists, so matching on m_groupId
    // finds the ones that were waiting; empty table slots are skipped.
    if (sound && sound->m_groupId == made->GetHandle()) made->AddSound(sound);
  }
  *group = made->GetHandle();
  return QJAL_OK;
}

qjal_result_t QJAL_GroupDestroy(int32_t group) {
  return g_AudioGroups.DestroyGroup(group) ? QJAL_OK : NoGroup();
}

qjal_result_t QJAL_GroupLoad(int32_t group, char* data) {
  if (!g_AudioGroups.LoadGroup(group, data))
    return qjal::error::set(QJAL_ERR_INVALID_REQUEST, "Failed to load audio group\n");
  return QJAL_OK;
}

qjal_result_t QJAL_GroupUnload(int32_t group) {
  if (!g_AudioGroups.UnloadGroup(group))
    return qjal::error::set(QJAL_ERR_INVALID_REQUEST, "Failed to unload audio group\n");
  return QJAL_OK;
}

qjal_result_t QJAL_GroupGetLoadState(int32_t group, int32_t* state) {
  if (!state) return qjal::fail::NullParameter();
  const CAudioGroup* found = g_AudioGroups.GetGroup(group);
  if (!found) return NoGroup();
  *state = found->GetLoadState();
  return QJAL_OK;
}

qjal_result_t QJAL_GroupGetLoadProgress(int32_t group, double* progress) {
  // The handle isn't looked up here: the call returns QJAL_OK for any group, and the value for an
  // unknown one is up to g_AudioGroups.
  if (!progress) return qjal::fail::NullParameter();
  *progress = g_AudioGroups.GetLoadProgress(group);
  return QJAL_OK;
}

qjal_result_t QJAL_GroupGetName(int32_t group, const char** name) {
  if (!name) return qjal::fail::NullParameter();
  *name = g_AudioGroups.GetGroupName(group);
  return QJAL_OK;
}

qjal_result_t QJAL_GroupGetCount(int32_t* count) {
  if (!count) return qjal::fail::NullParameter();
  *count = static_cast<int32_t>(g_AudioGroups.GetCount());
  return QJAL_OK;
}

qjal_result_t QJAL_GroupSetGain(int32_t group, int32_t milliseconds, float gain) {
  CAudioGroup* found = g_AudioGroups.GetGroup(group);
  if (!found) return NoGroup();
  // The argument order flips here: this call takes the time before the gain, SetGain the gain
  // before the time.
  found->SetGain(gain, milliseconds);
  return QJAL_OK;
}

qjal_result_t QJAL_GroupGetGain(int32_t group, float* gain) {
  if (!gain) return qjal::fail::NullParameter();
  const CAudioGroup* found = g_AudioGroups.GetGroup(group);
  if (!found) return NoGroup();
  *gain = found->GetGain();
  return QJAL_OK;
}

qjal_result_t QJAL_GroupGetNumAssets(int32_t group, int32_t* count) {
  if (!count) return qjal::fail::NullParameter();
  const CAudioGroup* found = g_AudioGroups.GetGroup(group);
  if (!found) return NoGroup();
  *count = static_cast<int32_t>(found->GetSounds().size());
  return QJAL_OK;
}

qjal_result_t QJAL_GroupGetAssetIds(int32_t group, int32_t* ids) {
  if (!ids) return qjal::fail::NullParameter();
  const auto& sounds = Audio_SoundTables().sounds;
  // An asset's id is its slot in the sound table, so ids come out in ascending order. With sounds
  // 0 and 3 in the group, ids receives 0 and 3. The array needs room for every match, as its size
  // isn't passed in, and a group without sounds writes nothing.
  for (size_t id = 0; id < sounds.size(); ++id) {
    if (sounds[id] && sounds[id]->m_groupId == group) *ids++ = static_cast<int32_t>(id);
  }
  return QJAL_OK;
}

qjal_result_t QJAL_GroupStopAll(int32_t group) {
  // An unknown group is not an error here, unlike in QJAL_GroupDestroy.
  Audio_StopGroupNoises(group);
  return QJAL_OK;
}

qjal_result_t QJAL_GroupPopLoadQueue(int32_t* group) {
  if (!group) return qjal::fail::NullParameter();
  const int32_t handle = g_AudioGroups.PopLoadQueue();
  // Only a negative handle means an empty queue; 0 is a group like any other.
  if (handle < 0) return QJAL_NOTHING_PENDING;
  *group = handle;
  return QJAL_OK;
}

qjal_result_t QJAL_GroupPopUnloadQueue(void** data) {
  if (!data) return qjal::fail::NullParameter();
  void* image = g_AudioGroups.PopUnloadQueue();
  // Here null marks the empty queue, and data is left as it was.
  if (!image) return QJAL_NOTHING_PENDING;
  *data = image;
  return QJAL_OK;
}
