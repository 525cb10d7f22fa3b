/*
 * Writes emitter templates and the particle systems that refer to them, each kind in its own
 * chunk. Both writers make two passes over the same list: the first computes where every record
 * will start and writes the offsets, the second writes the records. This works only while the
 * computed sizes equal what is written and both passes skip the same empty entries.
 */
#include "tools/gamedata/ParticleWriter.h"

namespace gamedata {

namespace {

// The 59 words that WriteTemplate emits, 4 bytes each. Adding or removing a field there must
// change this too, or the offsets after the first record will be wrong.
constexpr uint32_t kTemplateBytes = 236;

void WriteTemplate(ChunkBuilder& chunk, const ParticleTemplateSpec& t) {
  chunk.OffsetToStringOrNull(t.name);
  chunk.U32(t.enabled).I32(t.mode).F32(t.number).U32(t.relative);
  chunk.F32(t.delayMin).F32(t.delayMax).I32(t.delayUnit);
  chunk.F32(t.intervalMin).F32(t.intervalMax).I32(t.intervalUnit);
  chunk.I32(t.distribution).I32(t.regionShape);
  chunk.F32(t.centreX).F32(t.centreY).F32(t.width).F32(t.height);
  chunk.U32(0);
  chunk.I32(t.sprite).I32(t.shape).F32(t.startFrame);
  chunk.U32(t.animate).U32(t.stretch).U32(t.randomFrame);
  for (uint32_t c : t.colour) chunk.U32(c);
  chunk.U32(t.additive).F32(t.lifeMin).F32(t.lifeMax).F32(t.xscale).F32(t.yscale);
  for (float v : t.size) chunk.F32(v);
  for (float v : t.sizeChange) chunk.F32(v);
  for (float v : t.speed) chunk.F32(v);
  chunk.F32(t.gravityAmount).F32(t.gravityDirection);
  for (float v : t.direction) chunk.F32(v);
  for (float v : t.angle) chunk.F32(v);
  chunk.U32(t.angleRelative);
  chunk.I32(t.deathType).I32(t.deathNumber).I32(t.stepType).I32(t.stepNumber);
}

}  // namespace

ChunkBuilder& WriteParticleTemplates(GameDataWriter& writer,
                                     const std::vector<ParticleTemplateSpec>& templates) {
  ChunkBuilder& chunk = writer.AddChunk("PSEM");
  const size_t chunkIndex = chunk.Here().chunk;
  chunk.U32(0).U32(uint32_t(templates.size()));
  // The first record comes right after the offset list. With three templates of which the second
  // is empty, the positions within the chunk are 20, none and 256.
  uint32_t recordAt = chunk.Size() + uint32_t(4 * templates.size());
  for (const ParticleTemplateSpec& t : templates) {
    if (t.empty) {
      chunk.NullOffset();
      continue;
    }
    // The label may lie past the data written so far, because it is resolved only in Finish.
    chunk.OffsetTo(Label{chunkIndex, recordAt});
    recordAt += kTemplateBytes;
  }
  for (const ParticleTemplateSpec& t : templates)
    if (!t.empty) WriteTemplate(chunk, t);
  return chunk;
}

ChunkBuilder& WriteParticleSystems(GameDataWriter& writer, const std::vector<ParticleSystemSpec>& systems) {
  ChunkBuilder& chunk = writer.AddChunk("PSYS");
  const size_t chunkIndex = chunk.Here().chunk;
  chunk.U32(0).U32(uint32_t(systems.size()));
  uint32_t recordAt = chunk.Size() + uint32_t(4 * systems.size());
  for (const ParticleSystemSpec& s : systems) {
    if (s.empty) {
      chunk.NullOffset();
      continue;
    }
    chunk.OffsetTo(Label{chunkIndex, recordAt});
    // Six fixed words, 0x18 bytes, plus one word per template index; a system with three templates
    // takes 36 bytes.
    recordAt += uint32_t(0x18 + 4 * s.templates.size());
  }
  for (const ParticleSystemSpec& s : systems) {
    if (s.empty) continue;
    chunk.OffsetToStringOrNull(s.name).I32(s.xorigin).I32(s.yorigin).I32(s.drawOrder).U32(s.globalSpace);
    chunk.I32(int32_t(s.templates.size()));
    for (int32_t t : s.templates) chunk.I32(t);
  }
  return chunk;
}

}  // namespace gamedata
