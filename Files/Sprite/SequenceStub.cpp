// Replaced by the sequence module.
#include "Files/Sprite/SequenceStub.h"

CSequence* LoadSequence(uint8_t*, uint8_t*) { return nullptr; }

// Writes both outputs unconditionally, so neither pointer may be null.
void Sequence_Origin(const CSequence*, float* x, float* y) { *x = *y = 0; }

void Sequence_Free(CSequence*) {}

namespace {
// Borrowed, not copied: the struct must stay alive until another pointer or null is set.
const SequenceSpriteFramesDouble* g_spriteFrames = nullptr;
}  // namespace

void SequenceStub_SetSpriteFrames(const SequenceSpriteFramesDouble* frames) { g_spriteFrames = frames; }

// Without a double, `position` is left untouched and the answer is false.
bool Sequence_SpriteFramePosition(const CSequence* sequence, float imageIndex, float* position) {
  return g_spriteFrames != nullptr && g_spriteFrames->position(sequence, imageIndex, position);
}

int Sequence_SpriteFrameKeyframeCount(const CSequence* sequence) {
  return g_spriteFrames != nullptr ? g_spriteFrames->keyframeCount(sequence) : 0;
}

void Sequence_PlaybackSpeed(const CSequence*, float*, int*) {}

void Sequence_SetPlaybackSpeed(CSequence*, float, int) {}
