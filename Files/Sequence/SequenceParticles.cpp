/*
 * Forwards particle calls to whatever hooks are installed: with a null hook a call does nothing,
 * or yields -1 when making, and the id -1 is not passed on.
 */
#include "Files/Sequence/SequenceParticles.h"

// One static table, handed out by reference so that installing a hook affects later calls.
SequenceParticleHooks& SequenceParticles_Hooks() {
  static SequenceParticleHooks hooks;
  return hooks;
}

void SequenceParticles_Destroy(int32_t system) {
  if (SequenceParticles_Hooks().destroy != nullptr && system != -1) SequenceParticles_Hooks().destroy(system);
}

int32_t SequenceParticles_Make(int32_t asset) {
  return SequenceParticles_Hooks().make != nullptr ? SequenceParticles_Hooks().make(asset) : -1;
}

void SequenceParticles_Place(int32_t system, const float matrix[16], bool wrapped) {
  if (SequenceParticles_Hooks().place != nullptr && system != -1)
    SequenceParticles_Hooks().place(system, matrix, wrapped);
}

void SequenceParticles_Draw(int32_t system, uint32_t colour, float alpha) {
  if (SequenceParticles_Hooks().draw != nullptr && system != -1)
    SequenceParticles_Hooks().draw(system, colour, alpha);
}
