/*
 * Writes sequence records with their nested tracks, keyframes and events. NumberTracks first gives
 * ids to the tracks of the recorded sequences, then AppendSequenceRecord writes a record and
 * WriteTrack recurses through its tracks, using those ids to resolve tags that name another track.
 * Numbering has to finish before writing, since a tag may name a track that comes later. Records
 * vary in length, so WriteSequences patches each slot as its record begins.
 */
#include "tools/gamedata/SequenceWriter.h"

#include <cstring>

namespace gamedata {

namespace {

// What a key stores after its channel word; None means the track has no keyframe section at all.
enum class Layout { None, Index, Audio, Curve, Colour, Bool, String, Text };

struct KindLayout {
  const char* name;
  Layout layout;
};
constexpr KindLayout kKinds[] = {
    {"RealTrack", Layout::Curve},       {"GraphicTrack", Layout::Index},
    {"InstanceTrack", Layout::Index},   {"ParticleTrack", Layout::Index},
    {"ColourTrack", Layout::Colour},    {"SpriteFramesTrack", Layout::Index},
    {"SequenceTrack", Layout::Index},   {"AudioTrack", Layout::Audio},
    {"TextTrack", Layout::Text},        {"GroupTrack", Layout::None},
    {"ClipMaskTrack", Layout::None},    {"ClipMask_Mask", Layout::None},
    {"ClipMask_Subject", Layout::None}, {"StringTrack", Layout::String},
    {"BoolTrack", Layout::Bool},        {"AudioEffectTrack", Layout::Curve},
};

Layout LayoutOf(const std::string& kind) {
  // Names are compared from the third character on, whatever the first two are, so a shorter
  // string must not reach the pointer arithmetic. Unknown kinds also give None, which leaves their
  // keyframes unwritten.
  if (kind.size() < 2) return Layout::None;
  for (const KindLayout& k : kKinds) {
    if (std::strcmp(kind.c_str() + 2, k.name) == 0) return k.layout;
  }
  return Layout::None;
}

// The channel count ends the head, so the caller must follow it with exactly one entry per
// channel.
void WriteKeyframeHead(ChunkBuilder& chunk, const SequenceKeyframeSpec& keyframe) {
  chunk.F32(keyframe.key).F32(keyframe.length).I32(keyframe.stretch ? 1 : 0).I32(keyframe.disabled ? 1 : 0);
  chunk.U32(uint32_t(keyframe.channels.size()));
}

void WriteCurvePart(ChunkBuilder& chunk, const SequenceKeySpec& key) {
  // The index is written even when a curve is embedded; the flag tells whether curve data follows
  // it.
  chunk.I32(key.embeddedCurve ? 1 : 0).I32(key.curveIndex);
  if (key.embeddedCurve) AppendEmbeddedCurve(chunk, *key.embeddedCurve);
}

void WriteKey(ChunkBuilder& chunk, Layout layout, const SequenceKeySpec& key) {
  chunk.I32(key.channel);
  switch (layout) {
    case Layout::Index:
      chunk.I32(key.index);
      break;
    case Layout::Audio:
      chunk.I32(key.index).I32(key.emitter).I32(key.playbackMode);
      break;
    case Layout::Curve:
      chunk.F32(key.value);
      WriteCurvePart(chunk, key);
      break;
    case Layout::Colour:
      chunk.U32(key.colour);
      WriteCurvePart(chunk, key);
      break;
    case Layout::Bool:
      chunk.I32(key.boolWord);
      break;
    case Layout::String:
      chunk.OffsetToStringOrNull(key.text);
      break;
    case Layout::Text:
      chunk.OffsetToStringOrNull(key.text).I32(key.wrap).I32(key.alignment).I32(key.font);
      break;
    case Layout::None:
      break;
  }
}

void WriteMessageKeyframes(ChunkBuilder& chunk, const std::vector<SequenceKeyframeSpec>& keyframes) {
  chunk.U32(uint32_t(keyframes.size()));
  for (const SequenceKeyframeSpec& keyframe : keyframes) {
    WriteKeyframeHead(chunk, keyframe);
    for (const SequenceKeySpec& key : keyframe.channels) {
      chunk.I32(key.channel).U32(uint32_t(key.messages.size()));
      for (const std::string& message : key.messages) chunk.OffsetToStringOrNull(message);
    }
  }
}

void WriteMomentKeyframes(ChunkBuilder& chunk, const std::vector<SequenceKeyframeSpec>& keyframes) {
  chunk.U32(uint32_t(keyframes.size()));
  for (const SequenceKeyframeSpec& keyframe : keyframes) {
    WriteKeyframeHead(chunk, keyframe);
    for (const SequenceKeySpec& key : keyframe.channels) {
      chunk.I32(key.channel);
      // The flag word decides whether a string offset follows, so a key without a function is one
      // word shorter.
      if (key.function) {
        chunk.I32(1).OffsetToStringOrNull(*key.function);
      } else {
        chunk.I32(0);
      }
    }
  }
}

int32_t ResolveLink(const SequenceTagSpec& tag, const TrackNumbering& numbering) {
  if (tag.linkTo.empty()) return tag.linkId;
  // Names need not be unique: the search covers the tracks of every numbered sequence, and the
  // first match has the lowest id. A name not found falls back to linkId.
  for (const auto& [name, id] : numbering.named) {
    if (name == tag.linkTo) return id;
  }
  return tag.linkId;
}

void WriteTrack(ChunkBuilder& chunk, const SequenceTrackSpec& track, const TrackNumbering& numbering) {
  chunk.OffsetToStringOrNull(track.kind).OffsetToStringOrNull(track.name);
  chunk.I32(track.builtin).I32(track.traits).I32(track.creationTrack ? 1 : 0);
  // All three counts come before the first of the lists, and sub-tracks are written whole before
  // this track's own keyframes.
  chunk.U32(uint32_t(track.tags.size()))
      .U32(uint32_t(track.curves.size()))
      .U32(uint32_t(track.subTracks.size()));
  for (const SequenceTagSpec& tag : track.tags) {
    chunk.I32(tag.kind);
    if (tag.kind == 0) chunk.I32(ResolveLink(tag, numbering));
  }
  for (const auto& [type, curve] : track.curves) {
    chunk.OffsetToStringOrNull(type);
    // Any other type is stored as its name alone, though it still counts in the curve total.
    if (type == "KZAnimCurve") AppendEmbeddedCurve(chunk, curve);
  }
  for (const SequenceTrackSpec& sub : track.subTracks) WriteTrack(chunk, sub, numbering);
  const Layout layout = LayoutOf(track.kind);
  if (layout == Layout::None) return;
  chunk.Align4();
  if (layout == Layout::Curve || layout == Layout::Colour) chunk.I32(track.interpolation);
  chunk.U32(uint32_t(track.keyframes.size()));
  for (const SequenceKeyframeSpec& keyframe : track.keyframes) {
    WriteKeyframeHead(chunk, keyframe);
    for (const SequenceKeySpec& key : keyframe.channels) WriteKey(chunk, layout, key);
  }
}

// Parents are numbered before their children, the order in which WriteTrack writes them: with a
// first id of 10, track A with child B, then track C, get 10, 11 and 12.
void Number(const SequenceTrackSpec& track, TrackNumbering& numbering) {
  numbering.named.emplace_back(track.name, numbering.next++);
  for (const SequenceTrackSpec& sub : track.subTracks) Number(sub, numbering);
}

}  // namespace

TrackNumbering NumberTracks(const std::vector<SequenceSpec>& sequences, int32_t firstTrackId) {
  TrackNumbering numbering;
  numbering.next = firstTrackId;
  for (const SequenceSpec& sequence : sequences) {
    // Sequences without a record use up no ids; WriteSequences skips the same ones.
    if (!sequence.hasRecord) continue;
    for (const SequenceTrackSpec& track : sequence.tracks) Number(track, numbering);
  }
  return numbering;
}

// Appends at the chunk's current position and writes no offset to itself; pointing a slot at the
// record is up to the caller.
ChunkBuilder& AppendSequenceRecord(ChunkBuilder& chunk, const SequenceSpec& sequence,
                                   const TrackNumbering& numbering) {
  chunk.OffsetToStringOrNull(sequence.name).I32(sequence.loopmode).F32(sequence.playbackSpeed);
  chunk.I32(sequence.playbackSpeedType).F32(sequence.length).I32(sequence.xorigin).I32(sequence.yorigin);
  chunk.F32(sequence.volume).F32(sequence.extra[0]).F32(sequence.extra[1]);
  WriteMessageKeyframes(chunk, sequence.messageKeyframes);
  chunk.U32(uint32_t(sequence.tracks.size()));
  for (const SequenceTrackSpec& track : sequence.tracks) WriteTrack(chunk, track, numbering);
  chunk.U32(uint32_t(sequence.events.size()));
  for (const SequenceEventSpec& event : sequence.events) {
    chunk.I32(event.event);
    if (event.nullName) {
      chunk.NullOffset();
    } else {
      chunk.OffsetToString(event.function);
    }
  }
  WriteMomentKeyframes(chunk, sequence.momentKeyframes);
  return chunk;
}

ChunkBuilder& WriteSequences(GameDataWriter& writer, const std::vector<SequenceSpec>& sequences,
                             int32_t firstTrackId) {
  const TrackNumbering numbering = NumberTracks(sequences, firstTrackId);
  ChunkBuilder& chunk = writer.AddChunk("SEQN");
  const size_t chunkIndex = chunk.Here().chunk;
  // Two header words put the first slot at 8; with 3 sequences the first record starts at 20.
  chunk.U32(0).U32(uint32_t(sequences.size()));
  std::vector<uint32_t> slots;
  for (size_t i = 0; i < sequences.size(); ++i) {
    slots.push_back(chunk.Size());
    chunk.NullOffset();
  }
  for (size_t i = 0; i < sequences.size(); ++i) {
    // The slot keeps its null offset, so later sequences keep their index.
    if (!sequences[i].hasRecord) continue;
    chunk.PatchOffset(slots[i], Label{chunkIndex, chunk.Size()});
    AppendSequenceRecord(chunk, sequences[i], numbering);
  }
  return chunk;
}

}  // namespace gamedata
