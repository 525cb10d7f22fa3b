// Small clips made at test time by libavcodec's own encoders: MPEG-4 Part 2
// pictures whose pattern moves every frame (so each frame differs), with an
// AAC sine tone if asked, in a Matroska file. No media file is committed.
#pragma once

#include <string>

namespace video_test {

struct ClipSpec {
  int width = 96;
  int height = 64;
  int frames = 50;
  int framesPerSecond = 25;
  int keyFrameEvery = 12;
  bool picture = true;
  bool tone = false;       // 440 Hz, stereo, 44100 Hz, as long as the pictures
  double toneSeconds = 2;  // when there are no pictures
};

// False, with the reason, when the file cannot be made.
bool WriteClip(const ClipSpec& spec, const std::string& path, std::string& error);

// The colour of pixel (x, y) in frame i, as Y, U and V (4:2:0: U and V are
// given per 2 x 2 block).
int PatternY(int x, int y, int frame);
int PatternU(int x, int y, int frame);
int PatternV(int x, int y, int frame);

}  // namespace video_test
