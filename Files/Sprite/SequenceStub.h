// What sprites use of sequences: reading a sprite's embedded sequence and
// the image position its sprite-frames track gives. Replaced by the
// sequence module, which reads them; this stand-in reads none.
#pragma once

#include <cstdint>

class CSequence;
class CSprite;

// The sequence record at `record`; null when none could be read.
CSequence* LoadSequence(uint8_t* record, uint8_t* chunkBase);
// Origin of a sequence (the sprite's origin is overridden by it).
void Sequence_Origin(const CSequence* sequence, float* x, float* y);
// The image position the sequence's sprite-frames track gives for an image
// index; false when it has no such track with keyframes.
bool Sequence_SpriteFramePosition(const CSequence* sequence, float imageIndex, float* position);
// The number of keyframes of the sequence's sprite-frames track; 0 when it
// has no such track.
int Sequence_SpriteFrameKeyframeCount(const CSequence* sequence);
// Releases a sequence that LoadSequence made.
void Sequence_Free(CSequence* sequence);
// The playback speed and its type of a sprite's embedded sequence (both
// left as given while no sequence is read), and setting them.
void Sequence_PlaybackSpeed(const CSequence* sequence, float* speed, int* type);
void Sequence_SetPlaybackSpeed(CSequence* sequence, float speed, int type);

// Until the sequence module reads real tracks, a test may stand in for the
// two sprite-frames answers above; null restores "no track".
struct SequenceSpriteFramesDouble {
  int (*keyframeCount)(const CSequence* sequence);
  bool (*position)(const CSequence* sequence, float imageIndex, float* position);
};
void SequenceStub_SetSpriteFrames(const SequenceSpriteFramesDouble* frames);
