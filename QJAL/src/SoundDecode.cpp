// The Ogg Vorbis side of sound assets: decoding a whole memory stream on load
// and reading the metadata of compressed and streamed assets.
#include "QJAL/src/CheckAL.h"
#include "QJAL/src/DecodingBuffer.h"
#include "QJAL/src/Log.h"
#include "QJAL/src/Memory.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/Sound.h"
#include "QJAL/src/VorbisFileStream.h"
#include "QJAL/src/VorbisMemoryStream.h"

uint32_t cAudio_Sound::DecodeMemoryStream() {
  qjal::log::print(QJAL_LOG_NOTE, "Decoding %s...\n", m_name.c_str());
  uint32_t id = 0;
  qjalGenBuffers(1, &id);
  QJAL_CHECK_AL("Generating buffer");
  DecodingBuffer* block = VorbisMemoryStream::DecodeStream(m_memoryStream, m_memoryStreamSize);
  if (!block) {
    qjalDeleteBuffers(1, &id);
    QJAL_CHECK_AL("Deleting buffer");
    return 0;
  }
  // The buffer keeps the samples; the caller marks them for the buffer to free.
  void* samples = block->GetData();
  qjalBufferData(id, block->GetFormat(), samples, static_cast<int>(block->GetUsedSize()),
                 block->GetSampleRate());
  const int error = QJAL_CHECK_AL("Buffering decoded data");
  delete block;
  if (error != AL_NO_ERROR) {  // a channel count the renderer has no format for
    qjal::free(samples);
    qjalDeleteBuffers(1, &id);
    QJAL_CHECK_AL("Deleting buffer");
    return 0;
  }
  return id;
}

void cAudio_Sound::FetchMetadata() {
  AssetMetadata metadata;
  metadata.duration = m_duration;
  metadata.sampleRate = m_sampleRate;
  metadata.channels = m_channels;
  if (m_streamed) {
    VorbisFileStream::PeekMetadata(m_filepath, &metadata);
  } else {
    VorbisMemoryStream::PeekMetadata(m_memoryStream, m_memoryStreamSize, &metadata);
  }
  m_duration = metadata.duration;
  m_sampleRate = metadata.sampleRate;
  m_channels = metadata.channels;
}
