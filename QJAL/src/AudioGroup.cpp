/*
 * Tracks one group's sounds and load state, and prepares the sounds on a loader thread.
 * AsyncDecode copies the sound list and starts Load, which raises m_prepared when it has gone
 * through the copy. The manager's Update polls that flag and calls SetLoadState, which joins the
 * thread and queues the handle for the host.
 */
#include "QJAL/src/AudioGroup.h"

#include <algorithm>
#include <exception>

#include "QJAL/src/Log.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/Sound.h"

namespace {

const char* StateText(qjal_agrp_state_t state) {
  switch (state) {
    case QJAL_AGRP_UNLOADED:
      return "Unloaded";
    case QJAL_AGRP_LOADING:
      return "Loading...";
    case QJAL_AGRP_LOADED:
      return "Loaded";
    case QJAL_AGRP_UNLOADING:
      return "Unloading...";
    default:
      return "";
  }
}

}  // namespace

CAudioGroup::CAudioGroup(int32_t handle, const char* name) : m_handle(handle), m_name(name ? name : "") {}

CAudioGroup::~CAudioGroup() { JoinLoader(); }

void CAudioGroup::AddSound(cAudio_Sound* sound) {
  if (!sound) return;
  if (m_state == QJAL_AGRP_LOADING || m_state == QJAL_AGRP_LOADED) sound->Prepare();
  m_sounds.push_back(sound);
}

void CAudioGroup::RemoveSound(cAudio_Sound* sound) {
  if (m_state == QJAL_AGRP_LOADING) JoinLoader();
  auto it = std::find(m_sounds.begin(), m_sounds.end(), sound);
  if (it != m_sounds.end()) m_sounds.erase(it);
}

void CAudioGroup::FreeBuffers() {
  for (cAudio_Sound* sound : m_sounds) sound->FreeALBuffer();
}

void CAudioGroup::DetachData() {
  for (cAudio_Sound* sound : m_sounds) sound->m_data = nullptr;
}

void CAudioGroup::SetLoadState(qjal_agrp_state_t state) {
  // Also keeps a group that is already loaded from being queued a second time.
  if (state == m_state) return;
  m_state = state;
  qjal::log::print(QJAL_LOG_DEBUG, "Audio group %d -> %s\n", m_handle, StateText(state));
  if (state != QJAL_AGRP_LOADED) return;
  JoinLoader();
  g_AudioGroups.PushLoadQueue(m_handle);
}

int32_t CAudioGroup::GetLoadProgress() const {
  if (m_state == QJAL_AGRP_LOADED) return 100;
  return m_state == QJAL_AGRP_LOADING ? m_progress.load() : 0;
}

void CAudioGroup::Load(void* argument) {
  auto* group = static_cast<CAudioGroup*>(argument);
  // A sound that fails is logged by the asset code; the group still loads.
  for (cAudio_Sound* sound : group->m_loaderWork) {
    try {
      sound->Prepare();
    } catch (const std::exception& e) {
      qjal::log::print(QJAL_LOG_ERROR, "Error: Failed to prepare %s: %s\n", sound->m_name.c_str(), e.what());
    }
  }
  // Pairs with the acquire load in IsPrepared: a thread that reads true also sees what Prepare
  // wrote.
  group->m_prepared.store(true, std::memory_order_release);
}

void CAudioGroup::AsyncDecode() {
  m_threaded = false;
  m_prepared.store(false);
  // An earlier loader may still be walking m_loaderWork, so it has to end before the list is
  // replaced.
  JoinLoader();
  // Load walks this copy, so AddSound can grow m_sounds meanwhile without invalidating the
  // loader's iteration.
  m_loaderWork = m_sounds;
  m_loader.start(&CAudioGroup::Load, this);
  m_threaded = true;
}

void CAudioGroup::JoinLoader() {
  if (m_loader.joinable()) m_loader.join();
}

void CAudioGroup::SetGain(float gain, int milliseconds) {
  m_gain.Set(std::max(gain, 0.0f), std::max(milliseconds, 0));
}
