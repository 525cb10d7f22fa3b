// An Ogg Vorbis stream read from a file of its own, opened and read through
// the host's file hooks. The host may open the file later; the stream stays
// opening (1) until it does.
#pragma once

#include <string>

#include "QJAL/src/VorbisStream.h"

class VorbisFileStream : public VorbisStream {
 public:
  explicit VorbisFileStream(std::string path) : VorbisStream(nullptr, 0), m_path(std::move(path)) {}
  ~VorbisFileStream() override = default;

  void Open() override;

  // Metadata of a file; false (with a level-2 log) when it cannot be read.
  // Only a host open that calls back before returning can answer a peek.
  static bool PeekMetadata(const std::string& path, AssetMetadata* metadata);
  // The host's hooks as decoder callbacks; the decoder closes the file.
  static const ov_callbacks HOOK_CALLBACKS;

 private:
  static void OnLoad(void* file, void* stream);
  static void OnError(void* stream);

  std::string m_path;
};
