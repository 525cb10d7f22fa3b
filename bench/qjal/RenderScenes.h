// The benchmark scene: 128 looping voices (64 mono positioned at 44.1 kHz,
// 64 stereo at 48 kHz) over 2 buses, rendered 512 frames at a time into
// 48 kHz float stereo, once by this library's offline device and once by
// OpenAL Soft's loopback device.
#pragma once

#include <memory>

constexpr int kSceneFrames = 512;

class RenderScene {
 public:
  virtual ~RenderScene() = default;
  virtual void RenderBlock() = 0;
};

std::unique_ptr<RenderScene> MakeQjalScene();
// Null when OpenAL Soft offers no loopback device.
std::unique_ptr<RenderScene> MakeOpenAlScene();
