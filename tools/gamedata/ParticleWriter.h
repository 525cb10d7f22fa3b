#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"

namespace gamedata {

// One emitter template with its particle type (236 bytes in the file).
struct ParticleTemplateSpec {
  std::string name;  // empty: the offset 0
  bool enabled = true;
  int32_t mode = 0;  // 0 stream, 1 burst
  float number = 1;
  bool relative = false;
  float delayMin = 0, delayMax = 0;
  int32_t delayUnit = 1;  // 0 seconds, 1 frames
  float intervalMin = 0, intervalMax = 0;
  int32_t intervalUnit = 1;
  int32_t distribution = 0, regionShape = 0;
  float centreX = 0, centreY = 0, width = 0, height = 0;
  int32_t sprite = -1, shape = 0;
  float startFrame = 0;
  bool animate = true, stretch = false, randomFrame = false;
  uint32_t colour[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};  // alpha in the top byte
  bool additive = false;
  float lifeMin = 100, lifeMax = 100;
  float xscale = 1, yscale = 1;
  float size[4] = {1, 1, 1, 1};        // x min, x max, y min, y max
  float sizeChange[4] = {0, 0, 0, 0};  // x incr, y incr, x wiggle, y wiggle
  float speed[4] = {0, 0, 0, 0};       // min, max, incr, wiggle
  float gravityAmount = 0, gravityDirection = 270;
  float direction[4] = {0, 0, 0, 0};  // min, max, incr, wiggle
  float angle[4] = {0, 0, 0, 0};      // min, max, incr, wiggle
  bool angleRelative = false;
  int32_t deathType = 0, deathNumber = 0, stepType = 0, stepNumber = 0;
  bool empty = false;  // written as the offset 0
};

// One particle system: the templates it uses by their index in the PSEM list.
struct ParticleSystemSpec {
  std::string name;
  int32_t xorigin = 0, yorigin = 0;
  int32_t drawOrder = 0;  // 0 oldest first
  bool globalSpace = false;
  std::vector<int32_t> templates;
  bool empty = false;  // written as the offset 0
};

// "PSEM": a zero word, the count, one offset per template, the templates.
ChunkBuilder& WriteParticleTemplates(GameDataWriter& writer,
                                     const std::vector<ParticleTemplateSpec>& templates);
// "PSYS": a zero word, the count, one offset per system, the systems.
ChunkBuilder& WriteParticleSystems(GameDataWriter& writer, const std::vector<ParticleSystemSpec>& systems);

}  // namespace gamedata
