#pragma once

#include <cstdint>
#include <string>

namespace gamebuild {

// A still placeholder clip: one colour for the given time, no sound.
struct VideoSpec {
  int width = 320;
  int height = 180;
  int seconds = 1;
  uint32_t colour = 0x000000;
};

// Encodes the clip as MPEG-4 video in an MP4 file with libavformat, in
// bit-exact mode, so the same spec always gives the same bytes. False, with
// a message, when encoding or writing fails.
bool WritePlaceholderVideo(const VideoSpec& spec, const std::string& path, std::string& error);

}  // namespace gamebuild
