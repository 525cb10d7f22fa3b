// The group manager and what the assets and voices ask of it.
#include <utility>

#include "QJAL/src/AudioGroup.h"
#include "QJAL/src/AudioGroups.h"
#include "QJAL/src/DecodingThreadPool.h"
#include "QJAL/src/Engine.h"
#include "QJAL/src/Log.h"
#include "QJAL/src/Noise.h"
#include "QJAL/src/Sound.h"
#include "QJAL/src/SoundTables.h"

CAudioGroupMan g_AudioGroups;

// Handles count up from 0, so the first group created is DEFAULT_GROUP. A destroyed group's handle
// is not reused until DestroyAll: after creating 0, 1 and 2 and destroying 1, the next group gets
// 3.
CAudioGroup* CAudioGroupMan::CreateGroup(const char* name) {
  auto [it, inserted] = m_groups.try_emplace(m_groupHandleSrc, nullptr);
  if (!inserted) return nullptr;
  it->second = std::make_unique<CAudioGroup>(m_groupHandleSrc, name);
  ++m_groupHandleSrc;
  return it->second.get();
}

// The image is queued last, because the host may free it once it has popped it. Taking m_data with
// exchange leaves null behind, so one load queues its image at most once.
void CAudioGroupMan::ReleaseData(CAudioGroup& group) {
  group.FreeBuffers();
  // A null image would read as an empty queue to the host.
  if (void* data = std::exchange(group.m_data, nullptr)) {
    // The host frees the image: a later load from a file with fewer entries
    // must not find sounds still pointing into it.
    group.DetachData();
    PushUnloadQueue(data);
  }
}

bool CAudioGroupMan::DestroyGroup(int32_t handle) {
  auto it = m_groups.find(handle);
  if (it == m_groups.end()) return false;
  std::unique_ptr<CAudioGroup> group = std::move(it->second);
  m_groups.erase(it);
  // The loader may still be preparing this group's sounds, so it must end before their buffers and
  // image entries are taken away. The sounds are not owned and outlive the group; their m_groupId
  // then names no group.
  group->JoinLoader();
  if (group->m_data) ReleaseData(*group);
  return true;
}

void CAudioGroupMan::DestroyAll() {
  while (!m_groups.empty()) DestroyGroup(m_groups.begin()->first);
  // The next group created becomes the default group again.
  m_groupHandleSrc = 0;
  m_loaded.clear();
}

CAudioGroup* CAudioGroupMan::GetGroup(int32_t handle) const {
  auto it = m_groups.find(handle);
  return it == m_groups.end() ? nullptr : it->second.get();
}

// The result points into the group's own string, so it holds only until the group is renamed or
// destroyed.
const char* CAudioGroupMan::GetGroupName(int32_t handle) const {
  const CAudioGroup* group = GetGroup(handle);
  return group ? group->GetName().c_str() : s_undefinedGroupName;
}

// On false the image is not stored, so it will not come back through the unload queue and stays
// with the caller. On true the group is only loading; a later Update marks it loaded.
bool CAudioGroupMan::LoadGroup(int32_t handle, void* data) {
  CAudioGroup* group = GetGroup(handle);
  if (!group || group->GetSounds().empty() || group->GetLoadState() != QJAL_AGRP_UNLOADED) return false;
  group->SetLoadState(QJAL_AGRP_LOADING);
  group->m_data = data;
  group->AsyncDecode();
  return true;
}

// Only starts the unload: the image and buffers stay until Update finds the group silent and
// undecoded. A group that is still loading is refused, so the caller has to try again once it is
// loaded.
bool CAudioGroupMan::UnloadGroup(int32_t handle) {
  if (handle == DEFAULT_GROUP) return false;  // the default group stays loaded
  CAudioGroup* group = GetGroup(handle);
  if (!group || group->GetLoadState() != QJAL_AGRP_LOADED) return false;
  group->SetLoadState(QJAL_AGRP_UNLOADING);
  Audio_StopGroupNoises(handle);
  return true;
}

namespace {

// The default group gets false for whatever state is asked, so it never reports loading, unloading
// or unloaded; IsGroupLoaded answers for it before coming here. A handle without a group is false
// in all four queries.
bool StateIs(const CAudioGroupMan& man, int32_t handle, qjal_agrp_state_t state) {
  if (handle == CAudioGroupMan::DEFAULT_GROUP) return false;
  const CAudioGroup* group = man.GetGroup(handle);
  return group && group->GetLoadState() == state;
}

}  // namespace

bool CAudioGroupMan::IsGroupLoaded(int32_t handle) const {
  return handle == DEFAULT_GROUP || StateIs(*this, handle, QJAL_AGRP_LOADED);
}
bool CAudioGroupMan::IsGroupLoading(int32_t handle) const {
  return StateIs(*this, handle, QJAL_AGRP_LOADING);
}
bool CAudioGroupMan::IsGroupUnloading(int32_t handle) const {
  return StateIs(*this, handle, QJAL_AGRP_UNLOADING);
}
bool CAudioGroupMan::IsGroupUnloaded(int32_t handle) const {
  return StateIs(*this, handle, QJAL_AGRP_UNLOADED);
}

int32_t CAudioGroupMan::GetLoadProgress(int32_t handle) const {
  if (handle == DEFAULT_GROUP) return 100;
  const CAudioGroup* group = GetGroup(handle);
  return group ? group->GetLoadProgress() : 0;
}

namespace {

// A decoding thread may still read a sound's compressed data after its voice
// has ended, until the task notices; the image must outlive that.
bool IsBeingDecoded(const CAudioGroup& group) {
  DecodingThreadPool* pool = Engine::GetDecodingThreadPool();
  if (!pool) return false;
  for (const cAudio_Sound* sound : group.GetSounds()) {
    if (sound->m_memoryStream && pool->IsReading(sound->m_memoryStream)) return true;
  }
  return false;
}

}  // namespace

// A group takes at most one step per call. Unloading may span many ticks, since both the voices
// and the decoding threads must be done with the sounds first.
void CAudioGroupMan::Update() {
  for (auto& [handle, group] : m_groups) {
    group->UpdateGain();
    if (handle == DEFAULT_GROUP) continue;
    if (group->GetLoadState() == QJAL_AGRP_LOADING && group->IsPrepared()) {
      group->SetLoadState(QJAL_AGRP_LOADED);
    } else if (group->GetLoadState() == QJAL_AGRP_UNLOADING && Audio_AllGroupSoundsStopped(handle) &&
               !IsBeingDecoded(*group)) {
      // Released before the state changes: LoadGroup accepts only an unloaded group, so a new
      // image cannot overwrite m_data while the old one is still held.
      ReleaseData(*group);
      group->SetLoadState(QJAL_AGRP_UNLOADED);
    }
  }
}

// Only waits for the threads. A group joined here keeps its loading state until the next Update.
void CAudioGroupMan::JoinLoaders() {
  for (auto& entry : m_groups) entry.second->JoinLoader();
}

// Handles come out in the order their groups became loaded; -1 is free as the empty mark because
// handles start at 0.
int32_t CAudioGroupMan::PopLoadQueue() {
  if (m_loaded.empty()) return -1;
  const int32_t handle = m_loaded.front();
  m_loaded.pop_front();
  return handle;
}

void* CAudioGroupMan::PopUnloadQueue() {
  if (m_unloaded.empty()) return nullptr;
  void* data = m_unloaded.front();
  m_unloaded.pop_front();
  return data;
}

namespace {

int32_t GroupOfVoice(const CNoise* voice) {
  const cAudio_Sound* sound = Audio_GetSound(voice->m_assetId);
  // -1 equals no group's handle, so a voice whose asset is gone neither holds up an unload nor is
  // stopped with a group.
  return sound ? sound->m_groupId : -1;
}

}  // namespace

bool Audio_AllGroupSoundsStopped(int32_t group) {
  for (const CNoise* voice : Audio_Voices()) {
    if (voice->m_active && GroupOfVoice(voice) == group) return false;
  }
  return true;
}

void Audio_StopGroupNoises(int32_t group) {
  for (CNoise* voice : Audio_Voices()) {
    if (voice->m_active && GroupOfVoice(voice) == group) Audio_StopSoundNoise(voice, false);
  }
}

bool Audio_GroupExists(int group) { return g_AudioGroups.GetGroup(group) != nullptr; }
bool AudioGroups_IsLoaded(int group) { return g_AudioGroups.IsGroupLoaded(group); }

float AudioGroups_GetGain(int group) {
  const CAudioGroup* found = g_AudioGroups.GetGroup(group);
  return found ? found->GetGain() : 1.0f;
}

void Audio_GroupsUpdate() { g_AudioGroups.Update(); }
void Audio_GroupsDestroyAll() { g_AudioGroups.DestroyAll(); }
void Audio_GroupsJoinLoaders() { g_AudioGroups.JoinLoaders(); }

void Audio_GroupAddSound(cAudio_Sound* sound) {
  if (CAudioGroup* group = g_AudioGroups.GetGroup(sound->m_groupId)) group->AddSound(sound);
}

// The group is looked up by the sound's current m_groupId, so call this before changing that
// field; otherwise the old group keeps the pointer.
void Audio_GroupRemoveSound(cAudio_Sound* sound) {
  if (CAudioGroup* group = g_AudioGroups.GetGroup(sound->m_groupId)) group->RemoveSound(sound);
}

// Prepares on the calling thread, so it returns only when each sound has been handled.
// SetLoadState then queues handle 0 for the host like that of any other loaded group, and sounds
// added later are prepared as they join.
void Audio_GroupsStartDefault() {
  CAudioGroup* group = g_AudioGroups.GetGroup(CAudioGroupMan::DEFAULT_GROUP);
  if (!group) return;
  for (cAudio_Sound* sound : group->GetSounds()) sound->Prepare();
  group->SetLoadState(QJAL_AGRP_LOADED);
}
