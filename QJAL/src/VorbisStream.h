// A compressed stream decoded by vorbisfile. Memory and file streams differ
// only in how they open; reading, seeking and closing live here.
#pragma once

#include <vorbis/vorbisfile.h>

#include <string>

#include "QJAL/src/CompressedAudioStream.h"

class VorbisStream : public CompressedAudioStream {
 public:
  // ov_read gives signed 16-bit samples.
  static constexpr int BYTES_PER_SAMPLE = 2;

  using CompressedAudioStream::CompressedAudioStream;
  // A stream still open (its task destroyed mid-decode) releases its decoder
  // state, and with it the file of a file stream.
  ~VorbisStream() override;

  void CloseWithSuccess() override;
  void CloseWithFailure(const std::string& text) override;
  // Interleaved signed 16-bit samples. A looping read stops at the loop end
  // and continues from the loop start, leaving a waypoint at the wrap.
  void Read(DecodingBuffer* block) override;
  // A seek to the current position does nothing at all.
  void TimeSeek(double seconds) override;

  // Fills metadata from an opened decoder. With a stream, also its size,
  // length and loop end, and a failure closes the stream with its text;
  // without one (the peeks) a failure is logged. False on failure.
  static bool ReadMetadata(OggVorbis_File* file, AssetMetadata* metadata, VorbisStream* stream);
  // The text for a vorbisfile result code.
  static const char* TranslateCode(int code);

 protected:
  // Called once the decoder has opened: the stream is open and reads its metadata.
  void Opened();

  OggVorbis_File m_file{};
};
