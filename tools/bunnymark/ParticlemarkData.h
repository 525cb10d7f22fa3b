// Writes the particle benchmark's game data file: one room of kRoomWidth x
// kRoomHeight holding only the controller, which makes the particles in its
// Create event and times the frames.
#pragma once

#include <cstdint>
#include <vector>

namespace particlemark {

// The controller reads these from its placement in the room, as the
// bunnymark's does: x frames pass unmeasured, y are measured, a non-zero
// image_index asks for a screenshot of the last one; image_speed holds the
// number of particles.
struct ParticlemarkSettings {
  int particles = 100000;
  int skipped = 30;
  int measured = 300;
  bool screenshot = false;
};

std::vector<uint8_t> WriteParticlemark(const ParticlemarkSettings& settings);

// The shape texture the runner draws, as a PNG, for LÖVE's side.
std::vector<uint8_t> ShapePng();

}  // namespace particlemark
