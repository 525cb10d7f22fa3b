#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/gamedata/AnimCurveWriter.h"
#include "tools/gamedata/GameDataWriter.h"

namespace gamedata {

// One channel record of a keyframe. Which fields are written depends on the
// track's kind (the loader's channel layouts); the rest are ignored.
struct SequenceKeySpec {
  int32_t channel = 0;
  // Sprite, object, particle system, sequence, sprite-frames image or sound
  // index.
  int32_t index = -1;
  int32_t emitter = -1, playbackMode = 0;      // audio
  float value = 0;                             // real, audio effect
  uint32_t colour = 0xFFFFFFFFu;               // colour
  int32_t boolWord = 0;                        // bool: the low byte is the value
  std::string text;                            // string, text (empty: offset 0)
  int32_t wrap = 0, alignment = 0, font = -1;  // text
  int32_t curveIndex = -1;                     // real, colour, audio effect
  std::optional<CurveSpec> embeddedCurve;
  std::vector<std::string> messages;    // message event key ("" gives offset 0)
  std::optional<std::string> function;  // moment key: count 1 and the name
};

struct SequenceKeyframeSpec {
  float key = 0;
  float length = 1;
  bool stretch = false;
  bool disabled = false;
  std::vector<SequenceKeySpec> channels;
};

struct SequenceTagSpec {
  int32_t kind = 0;  // 0 link, 1 invisible, 2 disabled, others dropped
  // A link: the target's name (the first track of the chunk with it, in load
  // order), or, when empty, the raw id.
  std::string linkTo;
  int32_t linkId = -1;
};

struct SequenceTrackSpec {
  // The kind name with its two-character prefix ("GMRealTrack").
  std::string kind;
  std::string name;
  int32_t builtin = 0, traits = 0;
  bool creationTrack = false;
  std::vector<SequenceTagSpec> tags;
  // Owned curves; a type other than "KZAnimCurve" writes only the entry.
  std::vector<std::pair<std::string, CurveSpec>> curves;
  std::vector<SequenceTrackSpec> subTracks;
  int32_t interpolation = 1;  // real, colour, audio effect
  std::vector<SequenceKeyframeSpec> keyframes;
};

struct SequenceEventSpec {
  int32_t event = 0;
  std::string function;
  bool nullName = false;  // the reference is 0
};

struct SequenceSpec {
  bool hasRecord = true;  // false: the entry's offset is 0
  std::string name;
  int32_t loopmode = 0;
  float playbackSpeed = 30.0f;
  int32_t playbackSpeedType = 0;
  float length = 60.0f;
  int32_t xorigin = 0, yorigin = 0;
  float volume = 1.0f;
  float extra[2] = {0, 0};
  std::vector<SequenceKeyframeSpec> messageKeyframes;
  std::vector<SequenceTrackSpec> tracks;
  std::vector<SequenceEventSpec> events;
  std::vector<SequenceKeyframeSpec> momentKeyframes;
};

// Track ids are handed out in load order across everything read: tracks
// before their sub-tracks, sequences in entry order. `firstTrackId` is the
// id the first track of the chunk gets (tracks made before it, such as
// sprites' sequences, count too).
struct TrackNumbering {
  int32_t next = 0;
  std::vector<std::pair<std::string, int32_t>> named;  // in load order
};
// Numbers the tracks of the sequences as the loader will.
TrackNumbering NumberTracks(const std::vector<SequenceSpec>& sequences, int32_t firstTrackId = 0);

// Adds the "SEQN" chunk: a zero word, the entry count, one offset per entry
// (0 for an entry without a record), then the records. Link tags by name
// are resolved with the numbering of these sequences from `firstTrackId`.
ChunkBuilder& WriteSequences(GameDataWriter& writer, const std::vector<SequenceSpec>& sequences,
                             int32_t firstTrackId = 0);
// Appends one sequence record where another chunk carries one (a sprite).
// Keyframe data is aligned to the chunk, which the file aligns to 4.
ChunkBuilder& AppendSequenceRecord(ChunkBuilder& chunk, const SequenceSpec& sequence,
                                   const TrackNumbering& numbering);

}  // namespace gamedata
