// Registering, freeing and querying sound assets, and the loop points of
// assets and voices.
#include "QJAL/src/SoundApi.h"

#include "QJAL/src/ApiErrors.h"
#include "QJAL/src/AudioGroups.h"
#include "QJAL/src/Noise.h"
#include "QJAL/src/Sound.h"
#include "QJAL/src/SoundTables.h"
#include "QJAL/src/SoundTarget.h"

namespace {

// Frees a name for the next asset that still carries it, so freeing one of
// two assets of the same name keeps the other findable.
void ForgetName(SoundTables& t, int32_t id) {
  // A copy, because the entry it comes from is cleared on the next line.
  const std::string name = t.names[static_cast<size_t>(id)];
  t.names[static_cast<size_t>(id)].clear();
  auto it = t.nameMap.find(name);
  // The map may point to another asset of the same name, and then it stays as it is. If 3 and 7
  // are both called "step" and the map holds 3, freeing 7 changes nothing here, while freeing 3
  // hands the name to 7.
  if (it == t.nameMap.end() || it->second != id) return;
  t.nameMap.erase(it);
  ++t.namesVersion;
  // The entry was cleared above, so the scan cannot find the asset being freed. The lowest
  // remaining id wins.
  for (size_t i = 0; i < t.names.size(); ++i) {
    if (!name.empty() && t.names[i] == name) {
      t.nameMap.emplace(name, static_cast<int32_t>(i));
      return;
    }
  }
}

// The asset of a voice handle's live voice, or of an asset id, with the
// failure each case reports.
qjal_result_t ResolveAsset(int32_t sound, cAudio_Sound** asset) {
  // Voice handles and asset ids share one parameter, and IsVoiceHandle tells them apart. A handle
  // whose voice is gone and a live voice whose asset is gone fail with different errors.
  if (IsVoiceHandle(sound)) {
    CNoise* voice = Audio_GetNoise(sound);
    if (!voice) return qjal::fail::NoInstance();
    *asset = Audio_GetSound(voice->m_assetId);
    return *asset ? QJAL_OK : qjal::fail::InstanceWithoutAsset();
  }
  *asset = Audio_GetSound(sound);
  return *asset ? QJAL_OK : qjal::fail::NoAsset();
}

// The live voice of a handle for a loop change: 6 without one, 1 when its
// asset is gone, 5 for a play queue.
qjal_result_t LoopVoice(int32_t handle, CNoise** voice) {
  *voice = Audio_GetNoise(handle);
  if (!*voice) return qjal::fail::NoInstance();
  // The asset must exist before its kind matters, so this check comes ahead of the queue check.
  if (!Audio_GetSound((*voice)->m_assetId)) return qjal::fail::InstanceWithoutAsset();
  if (Audio_IsQueueId((*voice)->m_assetId)) return qjal::fail::QueueCannotLoop();
  return QJAL_OK;
}

// The asset of an id for a loop change: 5 without one or for a play queue, 1
// without a duration.
qjal_result_t LoopAsset(int32_t id, cAudio_Sound** asset) {
  *asset = Audio_GetSound(id);
  if (!*asset) return qjal::fail::NoAsset();
  if (Audio_IsQueueId(id)) return qjal::fail::QueueCannotLoop();
  // An unknown duration is stored as -1 and fails here too, since there would be no range to clip
  // a loop point into.
  if ((*asset)->m_duration <= 0.0)
    return qjal::error::set(QJAL_ERR_FAILED, "Audio asset did not have a valid duration\n");
  return QJAL_OK;
}

template <typename Apply>
void ForEachVoiceOf(int32_t asset, Apply apply) {
  for (CNoise* voice : Audio_Voices()) {
    if (voice->m_assetId == asset) apply(voice);
  }
}

}  // namespace

qjal_result_t QJAL_AudioCreate(const QJAL_Asset* record, int32_t* id) {
  if (!record || !id) return qjal::fail::NullParameter();
  auto* sound = new cAudio_Sound;
  sound->LoadFromChunk(record);
  SoundTables& t = Audio_SoundTables();
  int32_t index = -1;
  // The first empty slot is reused, so the id of a freed asset can return. The names table runs
  // parallel to the sounds table, one entry for each slot.
  for (size_t i = 0; i < t.sounds.size(); ++i) {
    if (t.sounds[i]) continue;
    // A slot with no sound must have no name either. If one is left over, the call fails, and the
    // new sound is deleted as no table owns it yet.
    if (!t.names[i].empty()) {
      delete sound;
      return qjal::error::set(QJAL_ERR_FAILED, "Audio index already contains asset data\n");
    }
    index = static_cast<int32_t>(i);
    t.sounds[i] = sound;
    t.names[i] = sound->m_name;
    break;
  }
  if (index < 0) {
    index = static_cast<int32_t>(t.sounds.size());
    t.sounds.push_back(sound);
    t.names.push_back(sound->m_name);
  }
  t.nameMap.emplace(sound->m_name, index);  // an existing entry keeps its id
  // Raised even when the map kept its older entry, so a change of version means that names may
  // have changed, not that a given lookup did.
  ++t.namesVersion;
  // Needs the group id, which LoadFromChunk has already set.
  Audio_GroupAddSound(sound);
  *id = index;
  return QJAL_OK;
}

// Voices are stopped first, then the asset leaves its group, is deleted, and finally gives up its
// name and slot. Clearing both lets QJAL_AudioCreate use the slot again.
qjal_result_t QJAL_AudioFree(int32_t id) {
  SoundTables& t = Audio_SoundTables();
  // Both tables are indexed by the same id below, so they must be of equal length.
  if (t.sounds.size() != t.names.size())
    return qjal::error::set(QJAL_ERR_FAILED, "Number of audio assets was not as expected\n");
  if (id < 0 || static_cast<size_t>(id) >= t.sounds.size() || !t.sounds[static_cast<size_t>(id)])
    return qjal::fail::NoAsset();
  ForEachVoiceOf(id, [](CNoise* voice) {
    if (voice->m_active) Audio_StopSoundNoise(voice, true);
  });
  cAudio_Sound* sound = t.sounds[static_cast<size_t>(id)];
  // This failure comes after the voices were stopped: the asset stays registered but is no longer
  // heard.
  if (!Audio_GroupExists(sound->m_groupId))
    return qjal::error::set(QJAL_ERR_FAILED, "Audio asset's audio group could not be found\n");
  // Must come before the delete, as the group is handed the sound itself.
  Audio_GroupRemoveSound(sound);
  delete sound;
  ForgetName(t, id);
  t.sounds[static_cast<size_t>(id)] = nullptr;
  return QJAL_OK;
}

// Attaches a data block to the first asset with this group and data index. The block is not
// copied, so it has to outlive its use by the asset, and nothing is playable from it until Prepare
// is called.
qjal_result_t QJAL_WADLoadAssetAudioData(int32_t group, int32_t dataIndex, void* block) {
  for (cAudio_Sound* sound : Audio_SoundTables().sounds) {
    if (!sound || sound->m_groupId != group || sound->m_dataIndex != dataIndex) continue;
    // A buffer made from an earlier block would no longer match the new data.
    if (sound->m_buffer > 0) sound->FreeALBuffer();
    sound->m_data = static_cast<const uint8_t*>(block);
    return QJAL_OK;
  }
  return qjal::error::set(
      QJAL_ERR_INVALID_INDEX,
      "An audio asset from the given audio group with the given index could not be found\n");
}

// Lets a caller that keeps name lookups see cheaply whether they may be out of date: an unchanged
// number means no name was added or remapped.
uint64_t QJAL_AudioNamesVersion() { return Audio_SoundTables().namesVersion; }

qjal_result_t QJAL_AudioGetIdFromName(const char* name, int32_t* id) {
  if (!id) return qjal::fail::NullParameter();
  const auto& map = Audio_SoundTables().nameMap;
  // A null name is looked up as the empty string.
  auto it = map.find(name ? name : "");
  if (it == map.end())
    return qjal::error::set(QJAL_ERR_INVALID_VALUE, "Name did not map to an existing audio asset\n");
  *id = it->second;
  return QJAL_OK;
}

namespace {

template <typename Visit>
void ForEachAssetId(Visit visit) {
  SoundTables& t = Audio_SoundTables();
  // The position in this array is the class number in the id, so the order must follow the id
  // ranges. Queues are third, k = 2, and their slot 5 is visited as 200005.
  const std::vector<cAudio_Sound*>* tables[] = {&t.sounds, &t.bufferSounds, &t.queueSounds, &t.mStreamSounds};
  for (int32_t k = 0; k < 4; ++k) {
    for (size_t slot = 0; slot < tables[k]->size(); ++slot) {
      if ((*tables[k])[slot]) visit(k * ASSET_CLASS_SIZE + static_cast<int32_t>(slot));
    }
  }
}

}  // namespace

qjal_result_t QJAL_AudioGetCount(int32_t* count) {
  if (!count) return qjal::fail::NullParameter();
  *count = 0;
  ForEachAssetId([count](int32_t) { ++*count; });
  return QJAL_OK;
}

// The array must hold as many entries as QJAL_AudioGetCount reports. Both use the same walk, so
// the numbers agree as long as no sound is made or freed in between.
qjal_result_t QJAL_AudioGetIds(int32_t* ids) {
  if (!ids) return qjal::fail::NullParameter();
  ForEachAssetId([&ids](int32_t id) { *ids++ = id; });
  return QJAL_OK;
}

qjal_result_t QJAL_AudioGetType(int32_t id, int32_t* streamed) {
  if (!streamed) return qjal::fail::NullParameter();
  cAudio_Sound* sound = Audio_GetSound(id);
  if (!sound) return qjal::fail::NoAsset();
  *streamed = sound->m_streamed ? 1 : 0;
  return QJAL_OK;
}

qjal_result_t QJAL_AudioGetName(int32_t id, const char** name) {
  if (!name) return qjal::fail::NullParameter();
  if (IsVoiceHandle(id)) {
    CNoise* voice = Audio_GetNoise(id);
    if (!voice) return qjal::fail::NoInstance();
    // From here a voice is treated as its asset.
    id = voice->m_assetId;
  }
  const auto& names = Audio_SoundTables().names;
  // An id outside the names table or one without a name is not an error: the call succeeds and
  // writes null. The pointer goes into the table's own string, so copy the text before assets are
  // created or freed.
  const bool listed =
      id >= 0 && static_cast<size_t>(id) < names.size() && !names[static_cast<size_t>(id)].empty();
  *name = listed ? names[static_cast<size_t>(id)].c_str() : nullptr;
  return QJAL_OK;
}

// The path belongs to the asset and is gone once the asset is freed. An asset without a path gives
// null and still succeeds.
qjal_result_t QJAL_AudioGetFilepath(int32_t id, const char** path) {
  if (!path) return qjal::fail::NullParameter();
  cAudio_Sound* sound = Audio_GetSound(id);
  if (!sound) return qjal::fail::NoAsset();
  *path = sound->m_filepath.empty() ? nullptr : sound->m_filepath.c_str();
  return QJAL_OK;
}

// Gives -1 for an asset whose duration is not known.
qjal_result_t QJAL_AudioGetDuration(int32_t sound, float* seconds) {
  if (!seconds) return qjal::fail::NullParameter();
  cAudio_Sound* asset = nullptr;
  if (qjal_result_t r = ResolveAsset(sound, &asset); r != QJAL_OK) return r;
  *seconds = static_cast<float>(asset->m_duration);
  return QJAL_OK;
}

qjal_result_t QJAL_AudioGetGroupId(int32_t sound, int32_t* group) {
  if (!group) return qjal::fail::NullParameter();
  cAudio_Sound* asset = nullptr;
  if (qjal_result_t r = ResolveAsset(sound, &asset); r != QJAL_OK) return r;
  *group = asset->m_groupId;
  return QJAL_OK;
}

namespace {

// A live voice's loop point (0 for one without a slot) or an asset's.
qjal_result_t GetLoopPoint(int32_t sound, double* seconds, double CNoise::*voicePoint,
                           double cAudio_Sound::*assetPoint) {
  if (!seconds) return qjal::fail::NullParameter();
  SoundTarget target;
  if (qjal_result_t r = FindSoundTarget(sound, &target); r != QJAL_OK) return r;
  // The member pointers choose which point is read, so one body serves both start and end. The
  // asset's raw value is returned: a loop end of 0 means the end of the sound, not its length in
  // seconds.
  if (target.voice)
    *seconds = target.voice->m_sourceSlot >= 0 ? target.voice->*voicePoint : 0.0;
  else
    *seconds = target.asset->*assetPoint;
  return QJAL_OK;
}

}  // namespace

qjal_result_t QJAL_LoopGetStart(int32_t sound, double* seconds) {
  return GetLoopPoint(sound, seconds, &CNoise::m_loopStart, &cAudio_Sound::m_loopStart);
}

qjal_result_t QJAL_LoopGetEnd(int32_t sound, double* seconds) {
  return GetLoopPoint(sound, seconds, &CNoise::m_loopEnd, &cAudio_Sound::m_loopEnd);
}

namespace {

// Clips and stores a loop point of a live voice, or of an asset and then of
// every voice of that asset.
qjal_result_t SetLoopPoint(int32_t sound, double seconds, void (CNoise::*setVoice)(double),
                           void (cAudio_Sound::*setAsset)(double), double cAudio_Sound::*stored) {
  // A voice handle changes that voice alone and leaves its asset as it was.
  if (IsVoiceHandle(sound)) {
    CNoise* voice = nullptr;
    if (qjal_result_t r = LoopVoice(sound, &voice); r != QJAL_OK) return r;
    (voice->*setVoice)(seconds);
    return QJAL_OK;
  }
  cAudio_Sound* asset = nullptr;
  if (qjal_result_t r = LoopAsset(sound, &asset); r != QJAL_OK) return r;
  (asset->*setAsset)(seconds);
  // Voices receive the value as the asset stored it, after clipping, not the one asked for. With a
  // duration of 10, a loop end of 12 is stored as 10, and 10 is what each voice's setter gets. Any
  // loop point set earlier on a single voice is replaced.
  ForEachVoiceOf(sound, [&](CNoise* voice) { (voice->*setVoice)(asset->*stored); });
  return QJAL_OK;
}

}  // namespace

// The two setters and the stored field must name the same loop point, or the voices would be given
// the wrong one.
qjal_result_t QJAL_LoopSetStart(int32_t sound, double seconds) {
  return SetLoopPoint(sound, seconds, &CNoise::SetLoopStart, &cAudio_Sound::SetLoopStart,
                      &cAudio_Sound::m_loopStart);
}

qjal_result_t QJAL_LoopSetEnd(int32_t sound, double seconds) {
  return SetLoopPoint(sound, seconds, &CNoise::SetLoopEnd, &cAudio_Sound::SetLoopEnd,
                      &cAudio_Sound::m_loopEnd);
}
