// Replaced by the sequence module.
#include "Files/Sprite/SequenceStub.h"

CSequence* LoadSequence(uint8_t*, uint8_t*) { return nullptr; }

void Sequence_Origin(const CSequence*, float* x, float* y) { *x = *y = 0; }

void Sequence_Free(CSequence*) {}

bool Sequence_SpriteFramePosition(const CSequence*, float, float*) { return false; }

void Sequence_PlaybackSpeed(const CSequence*, float*, int*) {}

void Sequence_SetPlaybackSpeed(CSequence*, float, int) {}
