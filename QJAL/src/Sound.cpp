/*
 * Turns an asset record and its data block into something a voice can play. LoadFromChunk fills in
 * the description, the data block is attached later through m_data, and Prepare then builds a core
 * buffer or notes the compressed bytes, depending on the flags set from the record's kind. Sample
 * rate and channel count are fetched on first request and kept. The sound owns its core buffer but
 * not the data block, which must stay valid while m_memoryStream points into it.
 */
#include "QJAL/src/Sound.h"

#include <cstring>

#include "QJAL/src/CheckAL.h"
#include "QJAL/src/Log.h"
#include "QJAL/src/LoopPoints.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/SoundApi.h"
#include "QJAL/src/WavImage.h"

namespace {

constexpr int32_t kNewNumbering = 100;

// Copied byte by byte because the block need not be aligned for a 32-bit read.
uint32_t BlockSize(const uint8_t* block) {
  uint32_t size;
  std::memcpy(&size, block, sizeof size);
  return size;
}

}  // namespace

cAudio_Sound::~cAudio_Sound() { FreeALBuffer(); }

void cAudio_Sound::LoadFromChunk(const QJAL_Asset* record) {
  m_name = record->name ? record->name : "";
  if (record->filepath) m_filepath = record->filepath;
  m_gain.Set(record->gain, 0);
  m_pitch = 1.0f;
  m_dataIndex = record->data_index;
  m_data = nullptr;
  m_buffer = 0;
  m_duration = record->duration;
  m_startOffset = 0.0f;
  m_decodeOnLoad = false;
  m_groupId = record->group;
  const int32_t kind = record->kind;
  // Kinds below 100 are a plain flag: 0 is an uncompressed sound in memory, and anything above,
  // such as 1, is both streamed and compressed. A kind of 100 or more that matches no case below
  // sets no flag.
  if (kind < kNewNumbering) {
    m_streamed = m_compressed = kind > 0;
  } else if (kind == QJAL_ASSET_STREAMED) {
    m_streamed = m_compressed = true;
  } else if (kind == QJAL_ASSET_COMPRESSED) {
    m_compressed = true;
  } else if (kind == QJAL_ASSET_DECODE_ON_LOAD) {
    m_decodeOnLoad = true;
  }
  m_memoryStream = nullptr;
  m_memoryStreamSize = 0;
}

void cAudio_Sound::Prepare() {
  if (!m_data || m_streamed) return;
  const uint32_t size = BlockSize(m_data);
  const uint8_t* bytes = m_data + sizeof(uint32_t);
  if (!m_compressed || m_decodeOnLoad) FreeALBuffer();  // preparing again never leaks the old buffer
  if (m_decodeOnLoad) {
    // The stream fields have to be set before decoding, because DecodeMemoryStream reads its input
    // from them.
    m_memoryStream = bytes;
    m_memoryStreamSize = size;
    m_buffer = static_cast<int32_t>(DecodeMemoryStream());
    qjalBufferMarkNeedsFreed(static_cast<uint32_t>(m_buffer));
    return;
  }
  // The bytes stay compressed and no core buffer is made; only where they are is recorded.
  if (m_compressed) {
    m_memoryStream = bytes;
    m_memoryStreamSize = size;
    return;
  }
  // Sizes past the int range cannot be a WAV image the core can take.
  const int imageSize = size > 0x7FFFFFFFu ? 0 : static_cast<int>(size);
  m_buffer = static_cast<int32_t>(alutCreateBufferFromFileImage(bytes, imageSize));
  if (QJAL_CHECK_AL("Creating AL buffer from file image") != AL_NO_ERROR || m_buffer == 0) {
    qjal::log::print(QJAL_LOG_ERROR, "Error: Failed to create AL buffer from file image\n");
    m_buffer = 0;
  }
}

void cAudio_Sound::FreeALBuffer() {
  // Both 0 and -1 mean no buffer. Setting -1 afterwards makes a second call, such as the
  // destructor's, harmless.
  if (m_buffer > 0) {
    uint32_t id = static_cast<uint32_t>(m_buffer);
    qjalDeleteBuffers(1, &id);
  }
  m_buffer = -1;
}

int32_t cAudio_Sound::GetSampleRate() {
  // A rate above zero is taken as known, so the file or buffer is asked once. QJAL_QueueCreate
  // sets it up front, as a queue has neither to ask.
  if (m_sampleRate > 0) return m_sampleRate;
  if (m_streamed || m_compressed) {
    FetchMetadata();
  } else {
    qjalGetBufferi(static_cast<uint32_t>(m_buffer), AL_FREQUENCY, &m_sampleRate);
    QJAL_CHECK_AL("Getting buffer frequency");
  }
  return m_sampleRate;
}

int32_t cAudio_Sound::GetNumChannels() {
  if (m_channels > 0) return m_channels;
  if (m_streamed || m_compressed) {
    FetchMetadata();
  } else {
    qjalGetBufferi(static_cast<uint32_t>(m_buffer), AL_CHANNELS, &m_channels);
    QJAL_CHECK_AL("Getting buffer channels");
  }
  return m_channels;
}

double cAudio_Sound::GetTrueLoopEnd() const {
  if (m_duration < 0.0) return 0.0;
  return m_loopEnd > 0.0 ? m_loopEnd : m_duration;
}

void cAudio_Sound::SetLoopStart(double seconds) {
  // The start may go up to the loop end if one is set, else to the duration. With a duration of 10
  // and a loop end of 6 the limit is 6; with an unknown duration it is 0.
  const double limit = m_duration < 0.0 ? 0.0 : m_loopEnd > 0.0 ? m_loopEnd : m_duration;
  m_loopStart = ClipLoopStart(seconds, limit);
}

void cAudio_Sound::SetLoopEnd(double seconds) {
  if (m_duration < 0.0)
    qjal::log::print(QJAL_LOG_WARNING, "Warning: Asset duration is not currently known - using %f\n", 0.0);
  // The current loop start is the lower bound, so when both points move later the end has to be
  // set first, or the start is clipped to the old end.
  m_loopEnd = ClipLoopEnd(seconds, m_loopStart, m_duration < 0.0 ? 0.0 : m_duration);
}
