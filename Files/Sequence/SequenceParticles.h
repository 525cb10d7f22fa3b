// What sequence instances ask of particle systems. The particle module sits
// above the sequences and installs these hooks at start-up; until it has
// (or without it), nothing is made (a particle track's key finds no system
// and tries again at its next visit), placed, drawn or freed.
#pragma once

#include <cstdint>

struct SequenceParticleHooks {
  // A running system made from the particle system asset, updated and drawn
  // only by its track; -1 when none could be made.
  int32_t (*make)(int32_t asset) = nullptr;
  void (*destroy)(int32_t system) = nullptr;
  // Places the system by the track's world matrix (wrapped: the head wrapped
  // this step), then updates it once.
  void (*place)(int32_t system, const float matrix[16], bool wrapped) = nullptr;
  // Draws the system in the colour and alpha of the track's item.
  void (*draw)(int32_t system, uint32_t colour, float alpha) = nullptr;
};
SequenceParticleHooks& SequenceParticles_Hooks();

void SequenceParticles_Destroy(int32_t system);
int32_t SequenceParticles_Make(int32_t asset);
void SequenceParticles_Place(int32_t system, const float matrix[16], bool wrapped);
void SequenceParticles_Draw(int32_t system, uint32_t colour, float alpha);
