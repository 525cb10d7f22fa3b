// make_particlemark: writes the particle benchmark's game data file, and the
// shape texture the runner draws as a PNG for LÖVE's side.
//
//   make_particlemark <output game.ios> <output shape.png> <particles> [measured frames]
//       one room whose controller bursts that many particles; the game lets
//       30 frames pass, times the next (300 unless given), prints their
//       median and 90th percentile and ends.
#include <cstdio>
#include <cstdlib>

#include "tools/bunnymark/ParticlemarkData.h"
#include "tools/gamedata/GameDataWriter.h"

namespace {

constexpr long kMostParticles = 1000000;
constexpr long kMostFrames = 1000000;

// A whole decimal number in [low, high], or -1.
long Count(const char* text, long low, long high) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > high) return -1;
  return value;
}

int Usage() {
  std::fprintf(
      stderr,
      "usage: make_particlemark <output game.ios> <output shape.png> <particles> [measured frames]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) return Usage();
  particlemark::ParticlemarkSettings settings;
  const long particles = Count(argv[3], 1, kMostParticles);
  if (particles < 0) {
    std::fprintf(stderr, "make_particlemark: the number of particles must be 1 to %ld, not \"%s\"\n",
                 kMostParticles, argv[3]);
    return 2;
  }
  settings.particles = int(particles);
  if (argc == 5) {
    const long frames = Count(argv[4], 1, kMostFrames);
    if (frames < 0) {
      std::fprintf(stderr, "make_particlemark: the measured frames must be 1 to %ld, not \"%s\"\n",
                   kMostFrames, argv[4]);
      return 2;
    }
    settings.measured = int(frames);
  }
  if (!gamedata::WriteFile(argv[1], particlemark::WriteParticlemark(settings))) {
    std::fprintf(stderr, "make_particlemark: cannot write %s\n", argv[1]);
    return 1;
  }
  const std::vector<uint8_t> shape = particlemark::ShapePng();
  if (shape.empty() || !gamedata::WriteFile(argv[2], shape)) {
    std::fprintf(stderr, "make_particlemark: cannot write the shape %s\n", argv[2]);
    return 1;
  }
  return 0;
}
