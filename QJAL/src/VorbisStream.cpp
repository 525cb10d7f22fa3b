/*
 * Decodes Ogg Vorbis data through vorbisfile into blocks of 16-bit samples, keeping m_position,
 * counted in frames, level with the decoder. Opened has to run first, because it fills the
 * metadata from which Read takes the channel count and sample rate. Read then fills one block per
 * call, and TimeSeek moves the decoder between calls. A vorbisfile error in either goes through
 * TranslateCode to CloseWithFailure, which clears an open m_file, so both return at once without
 * touching the decoder again.
 */
#include "QJAL/src/VorbisStream.h"

#include <algorithm>

#include "QJAL/src/DecodingBuffer.h"
#include "QJAL/src/Log.h"
#include "QJAL/src/QJAL.h"

namespace {

// The values of ov_read's bigendianp and sgned arguments: 0 asks for little-endian words, 1 for
// signed samples.
constexpr int kLittleEndian = 0;
constexpr int kSigned = 1;

}  // namespace

VorbisStream::~VorbisStream() {
  if (IsOpen()) ov_clear(&m_file);
}

void VorbisStream::Opened() {
  // The state changes before the metadata is read, so a failure there closes a stream already
  // marked open and its FAILED state is not overwritten.
  SetState(OPEN);
  ReadMetadata(&m_file, &m_metadata, this);
}

void VorbisStream::CloseWithSuccess() {
  if (IsOpen()) ov_clear(&m_file);
  SetState(CLOSED);
}

void VorbisStream::CloseWithFailure(const std::string& text) {
  if (IsOpen()) ov_clear(&m_file);
  m_error = text;
  SetState(FAILED);
}

bool VorbisStream::ReadMetadata(OggVorbis_File* file, AssetMetadata* metadata, VorbisStream* stream) {
  const char* failure = nullptr;
  // Collected locally and copied out only after the last check, so a failure leaves the caller's
  // metadata as it was.
  AssetMetadata found;
  const vorbis_info* info = ov_info(file, -1);
  ogg_int64_t encoded = 0, decoded = 0;
  if (!info) {
    failure = "Failed to retrieve vorbis info\n";
  } else if ((found.sampleRate = static_cast<int32_t>(info->rate)) <= 0) {
    failure = "Sample rate was invalid\n";
  } else if ((found.channels = info->channels) <= 0) {
    failure = "Number of channels was invalid\n";
  } else if ((encoded = ov_raw_total(file, -1)) == OV_EINVAL) {
    failure = "Failed to read the length of the encoded stream\n";
  } else if (encoded <= 0) {
    failure = "Encoded stream contained no data\n";
  } else if ((decoded = ov_pcm_total(file, -1)) == OV_EINVAL) {
    failure = "Failed to read the length of the decoded stream\n";
  } else if (decoded <= 0) {
    failure = "Decoded stream contained no data\n";
  }
  if (failure) {
    if (stream) {
      stream->CloseWithFailure(failure);
    } else {
      qjal::log::print(QJAL_LOG_ERROR, "%s", failure);
    }
    return false;
  }
  // Decoded length is in frames, not single samples: 96000 frames at 48000 Hz last 2 seconds,
  // whatever the channel count.
  found.duration = static_cast<double>(decoded) / found.sampleRate;
  *metadata = found;
  if (stream) {
    stream->m_encodedLength = encoded;
    stream->m_length = decoded;
    stream->m_loopEnd = decoded;
  }
  return true;
}

void VorbisStream::Read(DecodingBuffer* block) {
  const int channels = m_metadata.channels;
  block->SetAttributes(m_metadata.sampleRate, channels, BYTES_PER_SAMPLE);
  const int64_t frameBytes = int64_t{channels} * BYTES_PER_SAMPLE;
  // Ties a frame index in the block to a stream position. With 400 bytes already used in stereo (4
  // bytes a frame), the waypoint sits at frame 100.
  block->PushWaypoint(block->GetUsedSize() / frameBytes, m_position);
  // Room for a whole frame: a block whose size is not a multiple of the frame
  // (3, 5, 6 or 7 channels) must not ask the decoder for less than one.
  while (block->GetUnusedSize() >= frameBytes) {
    int64_t request = block->GetUnusedSize();
    // Cuts the request so that it ends on the loop end. With 1000 bytes free in stereo and 100
    // frames left to the loop end, min(250, 100) frames gives 400 bytes.
    if (m_loop && IsInLoopSection())
      request = frameBytes * std::min(block->GetUnusedSize() / frameBytes, m_loopEnd - m_position);
    int section = 0;
    // ov_read takes an int length, hence the cap. It may return fewer bytes than asked, so the
    // loop goes round until less than a frame fits.
    const long got = ov_read(&m_file, static_cast<char*>(block->GetWritePtr()),
                             static_cast<int>(std::min<int64_t>(request, 0x7FFFFFFF)), kLittleEndian,
                             BYTES_PER_SAMPLE, kSigned, &section);
    if (got == 0) {
      SetState(DRAINED);
      return;
    }
    if (got < 0) {
      CloseWithFailure(TranslateCode(static_cast<int>(got)));
      return;
    }
    const int64_t before = m_position;
    const int64_t loopEnd = m_loopEnd;
    block->WroteBytes(got);
    m_position = ov_pcm_tell(&m_file);
    // Wraps only when this read crossed the loop end; a position already past it plays on to the
    // end of the stream. If the loop end is the stream length, the seek comes before ov_read can
    // return 0 and drain the stream.
    if (m_loop && before < loopEnd && m_position >= loopEnd) {
      const int result = ov_pcm_seek(&m_file, m_loopStart);
      if (result != 0) {
        CloseWithFailure(TranslateCode(result));
        return;
      }
      m_position = ov_pcm_tell(&m_file);
      block->PushWaypoint(block->GetUsedSize() / frameBytes, m_position);
    }
  }
}

void VorbisStream::TimeSeek(double seconds) {
  const int64_t target = FramesOf(seconds);
  if (target == m_position) return;
  const int result = ov_pcm_seek(&m_file, target);
  if (result != 0) {
    CloseWithFailure(TranslateCode(result));
    return;
  }
  // Takes the position from the decoder rather than from target, so m_position matches what the
  // next read returns.
  m_position = ov_pcm_tell(&m_file);
  CheckState();
}

// Returns string literals, so the caller frees nothing. Codes not listed, 0 included, get the
// default text.
const char* VorbisStream::TranslateCode(int code) {
  switch (code) {
    case OV_FALSE:
      return "The call returned a 'false' status.\n";
    case OV_EOF:
      return "Reached end of file.\n";
    case OV_HOLE:
      return "There was an interruption in the data (one of: garbage between pages, loss of sync followed by "
             "recapture, or a corrupt page)\n";
    case OV_EREAD:
      return "A read from media returned an error.\n";
    case OV_EFAULT:
      return "Internal logic fault; indicates a bug or heap/stack corruption.\n";
    case OV_EIMPL:
      return "The bitstream makes use of a feature not implemented in this library version.\n";
    case OV_EINVAL:
      return "Invalid argument value.\n";
    case OV_ENOTVORBIS:
      return "Bitstream/page/packet is not Vorbis data.\n";
    case OV_EBADHEADER:
      return "Invalid Vorbis bitstream header.\n";
    case OV_EVERSION:
      return "Vorbis version mismatch.\n";
    case OV_ENOTAUDIO:
      return "Packet data submitted to vorbis_synthesis is not audio data.\n";
    case OV_EBADPACKET:
      return "Invalid packet submitted to vorbis_synthesis.\n";
    case OV_EBADLINK:
      return "Invalid stream section supplied to libvorbis/libvorbisfile, or the requested link is "
             "corrupt.\n";
    case OV_ENOSEEK:
      return "Bitstream is not seekable.\n";
    default:
      return "Unknown error code.\n";
  }
}
