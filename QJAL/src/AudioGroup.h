// Audio groups: a set of sound assets whose data is loaded and unloaded as a
// whole. Loading prepares the group's sounds on a loader thread of its own;
// unloading waits until none of its sounds plays, frees their mixer buffers
// and hands the group file's memory back to the host through a queue.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "QJAL/src/GroupApi.h"
#include "QJAL/src/Thread.h"
#include "QJAL/src/TimeRampedParam.h"

class cAudio_Sound;

class CAudioGroup {
 public:
  CAudioGroup(int32_t handle, const char* name);
  // Joins the loader first: it may still be preparing the group's sounds.
  ~CAudioGroup();
  CAudioGroup(const CAudioGroup&) = delete;
  CAudioGroup& operator=(const CAudioGroup&) = delete;

  void SetName(const char* name) { m_name = name ? name : ""; }
  const std::string& GetName() const { return m_name; }
  int32_t GetHandle() const { return m_handle; }
  // Null is ignored; a sound joining a group that is loading or loaded is
  // prepared at once.
  void AddSound(cAudio_Sound* sound);
  // Waits for a running loader, which may be preparing this very sound.
  void RemoveSound(cAudio_Sound* sound);
  const std::vector<cAudio_Sound*>& GetSounds() const { return m_sounds; }
  void FreeBuffers();
  // Forgets every sound's entry in the image (it is going back to the host).
  void DetachData();

  // Logs the change and, on entering the loaded state, joins the loader and
  // queues the handle for the host.
  void SetLoadState(qjal_agrp_state_t state);
  qjal_agrp_state_t GetLoadState() const { return m_state; }
  int32_t GetLoadProgress() const;
  // Starts a loader thread that prepares the sounds listed now.
  void AsyncDecode();
  void JoinLoader();
  bool IsPrepared() const { return m_prepared.load(std::memory_order_acquire); }

  float GetGain() const { return m_gain.Get(); }
  void SetGain(float gain, int milliseconds);
  void UpdateGain() { m_gain.Update(); }

  void* m_data = nullptr;  // the group file image; the host owns it

 private:
  static void Load(void* group);

  qjal_agrp_state_t m_state = QJAL_AGRP_UNLOADED;
  int32_t m_handle;
  std::atomic<int32_t> m_progress{0};
  bool m_threaded = false;
  std::atomic<bool> m_prepared{false};
  std::string m_name;
  qjal::thread m_loader;
  std::vector<cAudio_Sound*> m_sounds;      // not owned, in the order added
  std::vector<cAudio_Sound*> m_loaderWork;  // the loader's own copy of m_sounds
  TimeRampedParamLinear m_gain{1.0f};
};

class CAudioGroupMan {
 public:
  static constexpr int32_t DEFAULT_GROUP = 0;

  // Null when a group already holds the next handle.
  CAudioGroup* CreateGroup(const char* name);
  bool DestroyGroup(int32_t handle);
  // Every group destroyed, handles counted from 0 again and the loaded queue
  // emptied; released images stay queued for the host.
  void DestroyAll();
  // Null for a handle that names no group.
  CAudioGroup* GetGroup(int32_t handle) const;
  const char* GetGroupName(int32_t handle) const;
  size_t GetCount() const { return m_groups.size(); }
  bool LoadGroup(int32_t handle, void* data);
  bool UnloadGroup(int32_t handle);
  bool IsGroupLoaded(int32_t handle) const;
  bool IsGroupLoading(int32_t handle) const;
  bool IsGroupUnloading(int32_t handle) const;
  bool IsGroupUnloaded(int32_t handle) const;
  int32_t GetLoadProgress(int32_t handle) const;
  // Game thread, once a tick: ramps gains, finishes loads and unloads.
  void Update();
  void JoinLoaders();

  void PushLoadQueue(int32_t handle) { m_loaded.push_back(handle); }
  int32_t PopLoadQueue();  // -1 when empty
  void PushUnloadQueue(void* data) { m_unloaded.push_back(data); }
  void* PopUnloadQueue();  // null when empty

  static inline const char* s_undefinedGroupName = "<undefined>";

 private:
  // Hands the image back and frees the mixer buffers it fed.
  void ReleaseData(CAudioGroup& group);

  int32_t m_groupHandleSrc = 0;
  std::unordered_map<int32_t, std::unique_ptr<CAudioGroup>> m_groups;
  std::deque<int32_t> m_loaded;
  std::deque<void*> m_unloaded;
};

extern CAudioGroupMan g_AudioGroups;

// True when no active voice plays a sound of the group.
bool Audio_AllGroupSoundsStopped(int32_t group);
