// An Ogg Vorbis stream over compressed bytes in memory (an entry of the game
// data or of an audio-group file), read through callbacks of its own. Also
// the whole-stream decode of assets decoded on load and the metadata peek.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QJAL/src/VorbisStream.h"

class VorbisMemoryStream : public VorbisStream {
 public:
  // The data is not owned and must outlive the stream.
  VorbisMemoryStream(const void* data, int64_t size) : VorbisStream(data, size) {}
  ~VorbisMemoryStream() override = default;

  // Opens at once: open (2) with its metadata, or failed (4).
  void Open() override;

  // The memory callbacks. Seeking outside [0, size] clamps and returns -1;
  // an unknown whence returns -1 and changes nothing.
  static size_t ReadCallback(void* destination, size_t size, size_t count, void* stream);
  static int SeekCallback(void* stream, ogg_int64_t offset, int whence);
  static int CloseCallback(void* stream);
  static long TellCallback(void* stream);
  static const ov_callbacks CALLBACKS;

  int64_t GetCursor() const { return m_cursor; }

  // Metadata of compressed data; false (with a level-2 log) when it cannot be read.
  static bool PeekMetadata(const void* data, unsigned size, AssetMetadata* metadata);
  // The whole stream decoded into one new block (id -1) whose memory comes
  // from the library's allocator; the caller frees both. Null, with a level-2
  // log, when the data does not decode or would decode to more than
  // MAX_DECODED_BYTES.
  static DecodingBuffer* DecodeStream(const void* data, unsigned size);
  // The header's length is the data's own claim: a forged one must not make
  // the loader allocate gigabytes. 256 MiB holds 23 minutes of 48 kHz stereo.
  static constexpr int64_t MAX_DECODED_BYTES = int64_t{256} << 20;
};
