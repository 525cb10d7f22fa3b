/*
 * Drives several voices as one unit through the states stopped, playing, paused and stopping. Play
 * takes a voice per track and then starts all the sources in one call, while Pause, Resume and
 * Stop act on the voices that still belong to the group. Stop may leave the group in STOPPING
 * while tracks fade, and Tick brings it back to STOPPED once no voice plays its track. ForceStop,
 * the destructor and a Play during a fade skip the wait and go through Release.
 */
#include "QJAL/src/SyncGroup.h"

#include <algorithm>
#include <cfloat>

#include "QJAL/src/CheckAL.h"
#include "QJAL/src/DecodingTasks.h"
#include "QJAL/src/EndOfPlaybackManager.h"
#include "QJAL/src/Log.h"
#include "QJAL/src/Noise.h"
#include "QJAL/src/PlaybackProperties.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/ALCodes.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/Sound.h"
#include "QJAL/src/SoundTables.h"

namespace {

void Refuse(const char* message) { qjal::log::print(QJAL_LOG_ERROR, "%s", message); }

// The active flag alone is not enough: a voice that ended here may be active again for another
// sound, and then its handle differs from the one stored in the track.
bool StillPlays(const SyncGroup::TrackInfo& track) {
  return track.voice && track.voice->m_active && track.voice->m_handle == track.handle;
}

}  // namespace

SyncGroup::~SyncGroup() {
  if (m_state != STOPPED) ForceStop();
}

void SyncGroup::Add(int32_t asset) {
  if (m_state == PLAYING || m_state == PAUSED) {
    Refuse("Error: Cannot add assets to a sync group that isn't stopped\n");
    return;
  }
  m_tracks.emplace_back(asset);
  // Grows in step with m_tracks, because Stop indexes both with the same i.
  m_stoppedAtOnce.push_back(0);
}

bool SyncGroup::StartTrack(TrackInfo& track) {
  const AudioPlaybackProperties props(track.asset, FLT_MAX, m_loop);
  if (props.Invalid()) {
    Refuse("Error: Failed to play sync group - playback configuration was invalid\n");
    return false;
  }
  CNoise* voice = Audio_GetSoundSourceToPlay(track.asset, FLT_MAX);
  if (!voice) {
    Refuse("Error: Failed to play sync group - could not acquire voice for channel\n");
    return false;
  }
  // The source must be in the list before the sync call, which reads both back() and front() from
  // it.
  m_sources.push_back(voice->SourceName());
  // The first source anchored to itself stays free; every later one follows it.
  qjalSourcei(m_sources.back(), AL_SYNC_TO, static_cast<int>(m_sources.front()));
  QJAL_CHECK_AL("Setting source sync");
  cAudio_Sound* asset = props.asset;
  // Streamed and compressed assets are fed by a decoding task, which is started below ahead of the
  // group's play call; other assets already have their samples in m_buffer.
  voice->m_decoding = asset->m_streamed || asset->m_compressed;
  voice->LoadProps(props);
  voice->m_active = true;
  track.voice = voice;
  track.handle = voice->m_handle;
  if (voice->m_decoding) {
    DecodingTask_Start(asset, voice);
  } else {
    qjalBufferDebugName(static_cast<uint32_t>(asset->m_buffer), asset->m_name.c_str());
    QJAL_CHECK_AL("Setting source buffer name");
  }
  if (EndOfPlaybackManager* manager = g_EndOfPlaybackManager.load())
    manager->RegisterPlayback(voice->m_sourceSlot, voice->m_handle, track.asset);
  return true;
}

void SyncGroup::Play() {
  if (m_state == PLAYING || m_state == PAUSED) {
    Refuse("Error: Cannot play a sync group that isn't stopped\n");
    return;
  }
  // A group that is still fading is cut off first. This also empties m_sources, so the new sources
  // are not appended to the old ones.
  if (m_state == STOPPING) ForceStop();
  if (m_tracks.empty()) {
    Refuse("Error: Cannot play a sync group that contains no tracks\n");
    return;
  }
  for (TrackInfo& track : m_tracks) {
    // If the third of four tracks fails, Release stops and frees the voices of the first two. The
    // last two still hold a null voice and are skipped.
    if (StartTrack(track)) continue;
    // The voices already taken would otherwise stay busy with nothing to end them.
    ReportStoppages();
    Release();
    return;
  }
  qjalSourcePlayv(static_cast<int>(m_sources.size()), m_sources.data());
  QJAL_CHECK_AL("Playing sources");
  m_state = PLAYING;
}

void SyncGroup::Pause() {
  if (m_state != PLAYING) {
    Refuse("Error: Cannot pause a sync group that isn't playing\n");
    return;
  }
  const std::vector<uint32_t> own = OwnSources();
  qjalSourcePausev(static_cast<int>(own.size()), own.data());
  QJAL_CHECK_AL("Pausing sources");
  m_state = PAUSED;
}

void SyncGroup::Resume() {
  if (m_state != PAUSED) {
    Refuse("Error: Cannot resume a sync group that isn't paused\n");
    return;
  }
  const std::vector<uint32_t> own = OwnSources();
  qjalSourcePlayv(static_cast<int>(own.size()), own.data());
  QJAL_CHECK_AL("Playing sources");
  m_state = PLAYING;
}

void SyncGroup::Stop() {
  if (m_state != PLAYING && m_state != PAUSED) {
    Refuse("Error: Cannot stop a sync group that isn't playing\n");
    return;
  }
  // Reported while the voices still pass StillPlays; once the loop below has set a voice inactive,
  // its stoppage could be missed. ForceStop relies on this and does not report again for a fading
  // group.
  ReportStoppages();
  const std::vector<uint32_t> own = OwnSources();
  std::vector<uint8_t> stoppedNow(own.size(), 0);
  qjalSourceFadev(static_cast<int>(own.size()), own.data(), stoppedNow.data());
  QJAL_CHECK_AL("Fading sources");
  // A track whose voice has already ended counts as stopped at once.
  bool all = true;
  // k walks stoppedNow, which has entries only for voices still ours, in track order. With three
  // tracks of which the second has ended, the first takes entry 0, the second counts as 1 without
  // using an entry, and the third takes entry 1.
  size_t k = 0;
  for (size_t i = 0; i < m_tracks.size(); ++i) {
    const bool ours = StillPlays(m_tracks[i]);
    m_stoppedAtOnce[i] = ours ? stoppedNow[k++] : 1;
    if (ours && m_stoppedAtOnce[i]) Audio_SetNoiseInactive(m_tracks[i].voice);
    all = all && m_stoppedAtOnce[i];
  }
  if (all)
    Reset();
  else
    m_state = STOPPING;
}

void SyncGroup::ForceStop() {
  if (m_state == STOPPED) {
    Refuse("Error: Cannot force stop a sync group that is already stopped\n");
    return;
  }
  if (m_state != STOPPING) ReportStoppages();  // Stop has reported them
  Release();
}

void SyncGroup::Release() {
  // The list is taken before any voice is set inactive, because StillPlays requires the active
  // flag.
  const std::vector<uint32_t> own = OwnSources();
  qjalSourceStopv(static_cast<int>(own.size()), own.data());
  QJAL_CHECK_AL("Stopping sources");
  for (const TrackInfo& track : m_tracks) {
    if (StillPlays(track)) Audio_SetNoiseInactive(track.voice);
  }
  Reset();
}

// Only forgets the voices and does not stop them, so callers do that first or know that they have
// ended. The tracks stay, and the group can be played again.
void SyncGroup::Reset() {
  for (TrackInfo& track : m_tracks) {
    track.voice = nullptr;
    track.handle = -1;
  }
  std::fill(m_stoppedAtOnce.begin(), m_stoppedAtOnce.end(), 0);
  m_sources.clear();
  m_state = STOPPED;
}

void SyncGroup::Tick() {
  if (m_state == STOPPED) return;
  if (std::any_of(m_tracks.begin(), m_tracks.end(), StillPlays)) return;
  Reset();
}

float SyncGroup::GetPlaybackPosition() const {
  if ((m_state != PLAYING && m_state != PAUSED) || m_sources.empty()) return 0.0f;
  float seconds = 0.0f;
  qjalGetSourcef(m_sources.front(), AL_SEC_OFFSET, &seconds);
  QJAL_CHECK_AL("Getting source offset");
  return seconds;
}

std::vector<uint32_t> SyncGroup::OwnSources() const {
  std::vector<uint32_t> own;
  for (const TrackInfo& track : m_tracks) {
    if (StillPlays(track)) own.push_back(track.voice->SourceName());
  }
  return own;
}

void SyncGroup::ReportStoppages() const {
  EndOfPlaybackManager* manager = g_EndOfPlaybackManager.load();
  if (!manager) return;
  for (const TrackInfo& track : m_tracks) {
    if (StillPlays(track)) manager->RegisterStoppage(track.voice->m_sourceSlot);
  }
}
