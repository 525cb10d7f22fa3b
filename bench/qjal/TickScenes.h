// The tick benchmark: 128 live voices (64 plain, 64 on their own emitters)
// with 128 gain ramps. Each tick moves every emitter, then sends every
// voice's ramped gain and every emitter voice's position and velocity to its
// source: once by QJAL_Tick, once as the same updates made directly on an
// OpenAL Soft context (loopback device, nothing rendered).
#pragma once

#include <memory>

class TickScene {
 public:
  virtual ~TickScene() = default;
  virtual void Tick() = 0;
};

std::unique_ptr<TickScene> MakeQjalTickScene();
// Null when OpenAL Soft offers no loopback device.
std::unique_ptr<TickScene> MakeOpenAlTickScene();
