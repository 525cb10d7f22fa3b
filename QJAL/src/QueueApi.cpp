// Play queues: host buffers queued on one voice, each returned (and, when the
// queue asked for it, reported) once its source has played it.
#include "QJAL/src/QueueApi.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "QJAL/src/ApiErrors.h"
#include "QJAL/src/CheckAL.h"
#include "QJAL/src/Log.h"
#include "QJAL/src/Noise.h"
#include "QJAL/src/PlaybackProperties.h"
#include "QJAL/src/QJOpenAL/ALCodes.h"
#include "QJAL/src/QJOpenAL/Context.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/RuntimeSounds.h"
#include "QJAL/src/Sound.h"
#include "QJAL/src/SoundTables.h"

namespace {

constexpr float kQueuePriority = 10.0f;

// The one list shared by all queues, made on first use and read through QJAL_QueueGetNumEvents and
// QJAL_QueueGetEvents.
std::vector<QJAL_QueueEvent>& Events() {
  static std::vector<QJAL_QueueEvent> events;
  return events;
}

qjal_result_t NoQueue() {
  return qjal::error::set(QJAL_ERR_INVALID_INDEX, "Index did not map to an existing audio queue\n");
}

cAudio_Sound* FindQueue(int32_t id) {
  return RuntimeSounds_Find(Audio_SoundTables().queueSounds, QUEUE_SOUND_BASE, id);
}

// The queue's voice while it still plays this queue: voices are destroyed
// when the voice count changes and stolen by other sounds.
CNoise* QueueVoice(const cAudio_Sound* queue, int32_t id) {
  const std::vector<CNoise*>& voices = Audio_Voices();
  CNoise* voice = queue->m_queueVoice;
  // The remembered pointer may be stale, so it is only compared with the live voices here and not
  // followed until it is found among them.
  if (!voice || std::find(voices.begin(), voices.end(), voice) == voices.end()) return nullptr;
  // A voice taken over by another sound is still in the list but carries that sound's asset id.
  return voice->m_assetId == id ? voice : nullptr;
}

// The first voice of the queue in table order that is not stopping.
CNoise* FirstQueueVoice(int32_t id) {
  for (CNoise* voice : Audio_Voices()) {
    if (voice->m_assetId == id && !voice->m_stopping) return voice;
  }
  return nullptr;
}

// The host buffer of the buffer sound that owned a core buffer, which is
// freed; -1 when none did.
int32_t ReleaseOwner(uint32_t buffer) {
  const auto& table = Audio_SoundTables().bufferSounds;
  for (size_t slot = 0; slot < table.size(); ++slot) {
    if (!table[slot] || table[slot]->m_buffer != static_cast<int32_t>(buffer)) continue;
    int32_t host = -1;
    // Ids are the base plus the slot, so slot 3 is freed as 100003. The call also writes the host
    // buffer id, which stays -1 if it writes none.
    QJAL_BufferSoundFree(BUFFER_SOUND_BASE + static_cast<int32_t>(slot), &host);
    return host;
  }
  return -1;
}

}  // namespace

void Audio_Unqueue_Processed_Buffers(CNoise* voice, int32_t queue, bool shutdown) {
  if (!voice) return;
  // Whether to report is read from the asset the voice carries now, so the queue sound must still
  // exist when its last buffers are drained. The event itself names the queue passed in.
  const cAudio_Sound* asset = Audio_GetSound(voice->m_assetId);
  const bool report = asset && Audio_IsQueueId(voice->m_assetId) && asset->m_queueEvents;
  CurrentContextLock hold;
  if (!hold.context()) return;
  // A reference, so popping below empties the context's own list for this source. The context lock
  // is held throughout, including while ReleaseOwner frees each buffer sound.
  std::deque<uint32_t>& returned = hold.context()->returnedBuffers[voice->SourceName()];
  while (!returned.empty()) {
    const uint32_t buffer = returned.front();
    returned.pop_front();
    const int32_t host = ReleaseOwner(buffer);
    if (report) Events().push_back({queue, host, shutdown});
  }
}

void Audio_ReturnQueueBuffers() {
  const auto& table = Audio_SoundTables().queueSounds;
  for (size_t slot = 0; slot < table.size(); ++slot) {
    if (!table[slot]) continue;
    const int32_t id = QUEUE_SOUND_BASE + static_cast<int32_t>(slot);
    // The first voice that is not stopping is drained; a queue to which nothing was queued has no
    // voice and is passed over.
    if (CNoise* voice = FirstQueueVoice(id)) Audio_Unqueue_Processed_Buffers(voice, id, false);
  }
}

void Audio_ClearQueueEvents() { Events().clear(); }

qjal_result_t QJAL_QueueCreate(int32_t bytesPerSample, int32_t rate, int32_t channels, bool report,
                               int32_t* id) {
  if (!id) return qjal::fail::NullParameter();
  auto* sound = new cAudio_Sound;
  // A queue has no core buffer of its own. With -1 the destructor deletes nothing, and the channel
  // count of 1 is returned by GetNumChannels without asking a buffer for it.
  sound->m_buffer = -1;
  sound->m_sampleRate = rate;
  sound->m_channels = 1;
  sound->m_bytesPerSample = bytesPerSample;
  sound->m_channelLayout = channels;
  sound->m_isQueue = true;
  sound->m_queueEvents = report;
  *id = QUEUE_SOUND_BASE + RuntimeSounds_Insert(Audio_SoundTables().queueSounds, sound);
  qjal::log::print(QJAL_LOG_DEBUG, "create queue %d\n", *id);
  return QJAL_OK;
}

// The data is first wrapped in a buffer sound of the queue's format, then a voice is found or
// reserved, and last the core buffer is queued on that voice's source. The buffer sound stays
// alive until Audio_Unqueue_Processed_Buffers finds it by its core buffer and frees it.
qjal_result_t QJAL_QueueBuffer(int32_t queue, const void* data, int32_t bufferId, int32_t offset,
                               int32_t length, int32_t* voiceOut) {
  if (!voiceOut) return qjal::fail::NullParameter();
  cAudio_Sound* sound = FindQueue(queue);
  if (!sound) return NoQueue();
  int32_t piece = -1;
  QJAL_BufferSoundCreate(data, bufferId, sound->m_bytesPerSample, sound->m_sampleRate, offset, length,
                         sound->m_channelLayout, &piece);
  // Success is judged by looking the new sound up, not by the result of the call: piece stays -1
  // when no id was written.
  const cAudio_Sound* made = Audio_GetSound(piece);
  if (!made)
    return qjal::error::set(QJAL_ERR_FAILED, "Failed to create a buffer sound from a given buffer\n");

  CNoise* voice = QueueVoice(sound, queue);
  // A stopping voice is on its way out, so the queue moves to a newly reserved one. The same
  // happens when the old voice was destroyed or stolen.
  if (!voice || voice->m_stopping) {
    const AudioPlaybackProperties props(queue, kQueuePriority, false);
    voice = Audio_GetSoundSourceToPlay(queue, kQueuePriority);
    if (!voice) {
      int32_t unused = 0;
      QJAL_BufferSoundFree(piece, &unused);  // the queue is left as it was
      return qjal::error::set(QJAL_ERR_FAILED, "Failed to reserve a voice for an audio queue\n");
    }
    voice->LoadProps(props);
    // Remembered so that later buffers follow on the same source and QJAL_QueueFree can find it.
    sound->m_queueVoice = voice;
  }
  const uint32_t source = voice->SourceName();
  // A source that ran dry has lost its streaming type; a buffer queued on it
  // then would never count as played, nor come back when the queue is freed.
  int type = 0;
  qjalGetSourcei(source, AL_SOURCE_TYPE, &type);
  if (type != AL_STREAMING) {
    qjalSourcei(source, AL_SOURCE_TYPE, AL_STREAMING);
    QJAL_CHECK_AL("Setting source type");
    qjalSourcei(source, AL_REPORT_RETURNED_BUFFERS, 1);
    QJAL_CHECK_AL("Setting source buffer notifications");
  }
  const int buffer = made->m_buffer;
  qjalSourceQueueBuffers(source, 1, &buffer);
  QJAL_CHECK_AL("Queueing source buffer");
  // In OpenAL a looping source does not count its queued buffers as processed, so looping would
  // keep them from coming back.
  qjalSourcei(source, AL_LOOPING, 0);
  QJAL_CHECK_AL("Setting source loop state");
  *voiceOut = voice->m_handle;
  return QJAL_OK;
}

qjal_result_t QJAL_QueueGetNumBuffers(int32_t id, int32_t* count) {
  if (!count) return qjal::fail::NullParameter();
  // A queue that has no voice yet, or only stopping ones, succeeds with a count of 0.
  if (!Audio_GetSound(id)) return NoQueue();
  *count = 0;
  if (CNoise* voice = FirstQueueVoice(id)) {
    qjalGetSourcei(voice->SourceName(), AL_BUFFERS_QUEUED, count);
    QJAL_CHECK_AL("Getting source buffers queued");
  }
  return QJAL_OK;
}

qjal_result_t QJAL_QueueFree(int32_t id) {
  cAudio_Sound* sound = FindQueue(id);
  if (!sound) return NoQueue();
  // Without a live voice of its own the queue is just destroyed, and no shutdown events are
  // recorded.
  if (CNoise* voice = QueueVoice(sound, id)) {
    // Playing then stopping counts every buffer still queued as played.
    const uint32_t source = voice->SourceName();
    qjalSourcePlay(source);
    QJAL_CHECK_AL("Playing source");
    qjalSourceStop(source);
    QJAL_CHECK_AL("Stopping source");
    // This has to come before the voice is stopped and the queue destroyed, since it needs the
    // voice's source and the queue's m_queueEvents flag. The true marks these events as caused by
    // the shutdown.
    Audio_Unqueue_Processed_Buffers(voice, id, true);
    Audio_StopSoundNoise(voice, true);
  }
  RuntimeSounds_Destroy(Audio_SoundTables().queueSounds, QUEUE_SOUND_BASE, id);
  return QJAL_OK;
}

qjal_result_t QJAL_QueueGetNumEvents(int32_t* count) {
  if (!count) return qjal::fail::NullParameter();
  *count = static_cast<int32_t>(Events().size());
  return QJAL_OK;
}

// The entries are copied as raw structs, so the host must read them with the layout of
// QJAL_QueueEvent. Any event added after the host asked for the count is copied too, so the two
// calls belong together with no queue work in between.
qjal_result_t QJAL_QueueGetEvents(void* events) {
  if (!events) return qjal::fail::NullParameter();
  std::vector<QJAL_QueueEvent>& waiting = Events();
  if (!waiting.empty()) std::memcpy(events, waiting.data(), waiting.size() * sizeof(QJAL_QueueEvent));
  waiting.clear();
  return QJAL_OK;
}
