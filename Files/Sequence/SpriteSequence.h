// The sequence a sprite may carry instead of plain frame timing: read from
// the sprite's record outside the sequence table, kept alive by the sprite.
// Its first track, when it is a sprite-frames track, gives the frame shown
// at each position; its message lane gives the sprite's message events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSequence;
class CSequenceSpriteFramesTrack;

// Reads the record at `record`; null, with a message, when it is malformed.
CSequence* SpriteSequence_Load(uint8_t* record);
// Releases a sequence SpriteSequence_Load made (null: nothing).
void SpriteSequence_Free(CSequence* sequence);
// The sequence's origin (zero for null).
void SpriteSequence_Origin(const CSequence* sequence, float* x, float* y);
// The playback speed and its type; both left as given for null.
void SpriteSequence_PlaybackSpeed(const CSequence* sequence, float* speed, int* type);
void SpriteSequence_SetPlaybackSpeed(CSequence* sequence, float speed, int type);
// The first track when it is a sprite-frames track, else null.
CSequenceSpriteFramesTrack* SpriteSequence_FramesTrack(const CSequence* sequence);
// The keyframes of that track (through its link); 0 without one.
int SpriteSequence_KeyframeCount(const CSequence* sequence);
// The head position of an image index counted in keyframes: keyframe
// ⌊index⌋'s key plus the fraction of its length. False without keyframes.
bool SpriteSequence_FramePosition(const CSequence* sequence, float imageIndex, float* position);

struct SpriteSequenceFrame {
  float frame = 0;     // the keyframe's key
  float duration = 0;  // its length
  int32_t imageIndex = 0;
};
struct SpriteSequenceMessage {
  float frame = 0;
  std::string message;
};
// One entry per keyframe of the sprite-frames track; false without one.
bool SpriteSequence_FrameInfo(const CSequence* sequence, std::vector<SpriteSequenceFrame>& frames);
// One entry per message of every message key, keyframes in order.
void SpriteSequence_Messages(const CSequence* sequence, std::vector<SpriteSequenceMessage>& messages);
