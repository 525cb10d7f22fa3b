/*
 * Builds sequences out of binary records by walking one Reader forward through the image, so the
 * order of the reads is the file format. Sequence_Load takes the offset list and goes through
 * LoadEntry and LoadSequence to ReadSequence, which reads the head, message keyframes, tracks,
 * event functions and moment keyframes in that order. Tracks recurse through ReadTrack and
 * ReadTrackBody. Each finished piece is attached to its owner at once, so that after a failure
 * ResetSequence and DiscardTrack can reach what was built. Functions become methods later, in
 * Sequence_Prepare, once the scripts are known.
 */
#include "Files/Sequence/SequenceLoad.h"

#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/AssetLookup.h"
#include "Files/Code/Collector.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/MethodValues.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/AnimCurveLoad.h"
#include "Files/Sequence/AnimCurveManager.h"
#include "Files/Sequence/ParameterTrack.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceFactory.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceTrackKinds.h"

namespace {

// Eleven words of 4 bytes: the ten fields at the top of ReadSequence and the message keyframe
// count that follows them.
constexpr size_t kSequenceHead = 44;
// Eight words, the fixed part ReadTrack takes before the tags. Used as the least size of a track
// when a track count is checked.
constexpr size_t kTrackHead = 32;
// Five words, as read by ReadKeyframeHead.
constexpr size_t kKeyframeHead = 20;

// A read position inside the image. Every read checks its bytes first; the
// first failure leaves a message and makes every later read fail too.
class Reader {
 public:
  explicit Reader(uint8_t* at) : m_at(at) {}

  bool ok() const { return m_ok; }
  uint8_t* at() const { return m_at; }
  // The new position is not checked here; the next read does that.
  void MoveTo(uint8_t* at) { m_at = at; }

  // Returns false so that callers can fail and return in one statement. Just the first message is
  // printed, since later failures follow from it.
  bool Fail(const char* format, const char* what) {
    if (m_ok) rel_csol->Output(format, what);
    m_ok = false;
    return false;
  }

  // On failure out keeps its old value and the position stays where it was.
  bool Word(uint32_t& out, const char* what) {
    if (!m_ok) return false;
    if (!Wad_InImage(m_at, 4)) return Fail("sequence record: %s lies outside the file\n", what);
    out = ReadU32LE(m_at);
    m_at += 4;
    return true;
  }
  bool Int(int32_t& out, const char* what) {
    uint32_t word = 0;
    if (!Word(word, what)) return false;
    out = int32_t(word);
    return true;
  }
  bool Float(float& out, const char* what) {
    uint32_t word = 0;
    if (!Word(word, what)) return false;
    // Copies the bits instead of converting the number: the word 0x3F800000 becomes 1.0, not
    // 1065353216.
    std::memcpy(&out, &word, sizeof out);
    return true;
  }
  // A text reference: null for 0; a text that leaves the image fails.
  bool Text(const char*& out, const char* what) {
    uint32_t offset = 0;
    if (!Word(offset, what)) return false;
    if (!Wad_Text(offset, out)) return Fail("sequence record: the text of %s lies outside the file\n", what);
    return true;
  }
  // A count that must be non-negative, with at least `each` bytes per item
  // still in the image.
  bool Count(int32_t& out, size_t each, const char* what) {
    if (!Int(out, what)) return false;
    if (out < 0) return Fail("sequence record: %s is negative\n", what);
    // Stops an absurd count before anything loops over it or reserves memory for it. With 20 bytes
    // each, a count of 3 needs 60 bytes left. The size is a minimum, so items of varying length
    // are still checked word by word as they are read.
    if (each > 0 && out > 0 && !Wad_InImage(m_at, size_t(out) * each))
      return Fail("sequence record: %s runs past the file\n", what);
    return true;
  }
  // Rounds up to a multiple of 4 counted from the start of the file.
  bool Align(const char* what) {
    if (!m_ok) return false;
    const uintptr_t offset = uintptr_t(m_at - g_pWADBaseAddress);
    // Offset 13 gives (4 - 1) % 4 = 3 and moves to 16. The outer % 4 turns the 4 that an aligned
    // offset would give into 0.
    const size_t pad = (4 - offset % 4) % 4;
    if (pad > 0 && !Wad_InImage(m_at, pad)) return Fail("sequence record: %s lies outside the file\n", what);
    m_at += pad;
    return true;
  }

 private:
  uint8_t* m_at;
  bool m_ok = true;
};

// Frees the channel map a store refused, and the keys' embedded curves
// when nothing collects them.
template <typename K>
void DropChannels(ChannelMap<K>* channels) {
  // Keys are collected objects and are left to the collector when it runs. The map itself is plain
  // memory and is deleted in both modes. ReadChannels also comes here with a map it could not
  // finish.
  if (!g_fGarbageCollection) {
    for (auto& element : *channels) delete element.value;
  }
  delete channels;
}

// The head shared by event and track keyframes.
struct KeyframeHead {
  float key = 0;
  float length = 0;
  bool stretch = false;
  bool disabled = false;
  int32_t channels = 0;
};

// May leave head partly filled when it fails, so callers must drop it then. A channel takes at
// least 8 bytes: its number and the first word of its key, which each key kind has.
bool ReadKeyframeHead(Reader& in, KeyframeHead& head) {
  int32_t stretch = 0, disabled = 0;
  if (!in.Float(head.key, "a keyframe's key") || !in.Float(head.length, "a keyframe's length") ||
      !in.Int(stretch, "a keyframe's stretch flag") || !in.Int(disabled, "a keyframe's disabled flag") ||
      !in.Count(head.channels, 8, "a keyframe's channel count"))
    return false;
  head.stretch = stretch != 0;
  head.disabled = disabled != 0;
  return true;
}

// Event keys at the very end of the sequence are read as lying on it (the
// editor stores them a hair before).
float SnapEventKey(float key, float length) {
  // For a length of 60 the limit is 59.9998: a key at 59.9999 becomes 60, while 59.5 stays. Keys
  // at or past the length are also left alone.
  const float from = length + -2e-4f;
  return key > from && key < length ? length : key;
}

// Constructing a std::string from a null pointer is undefined, so an absent text becomes an empty
// one here.
std::string Copy(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// --- Keys of each kind -------------------------------------------------------------------------

bool ReadKey(Reader& in, CMessageEventKey* key) {
  int32_t count = 0;
  if (!in.Count(count, 4, "a message key's event count")) return false;
  // Count has already bounded the number by the bytes left in the image, which also bounds this
  // reservation. An absent text still adds an empty entry, so the list keeps as many entries as
  // the record states.
  key->events.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    const char* text = nullptr;
    if (!in.Text(text, "a message")) return false;
    key->events.push_back(Copy(text));
  }
  return true;
}

bool ReadKey(Reader& in, CMomentEventKey* key) {
  int32_t count = 0;
  if (!in.Int(count, "a moment key's count")) return false;
  // No name follows such a count. functionName stays as it was constructed, and BindMoments passes
  // over keys whose name is empty.
  if (count <= 0) return true;
  const char* name = nullptr;
  if (!in.Text(name, "a moment's function name")) return false;
  key->functionName = Copy(name);
  return true;
}

bool ReadKey(Reader& in, CGraphicTrackKey* key) { return in.Int(key->spriteIndex, "a sprite index"); }
bool ReadKey(Reader& in, CInstanceTrackKey* key) { return in.Int(key->objectIndex, "an object index"); }
bool ReadKey(Reader& in, CParticleTrackKey* key) {
  return in.Int(key->particleSystemIndex, "a particle system index");
}
bool ReadKey(Reader& in, CSequenceTrackKey* key) { return in.Int(key->sequenceIndex, "a sequence index"); }
bool ReadKey(Reader& in, CSpriteFramesTrackKey* key) { return in.Int(key->imageIndex, "an image index"); }

// The && chain fixes the order of the words in the file and stops at the first failed read;
// swapping two terms would swap the fields.
bool ReadKey(Reader& in, CAudioTrackKey* key) {
  return in.Int(key->soundIndex, "a sound index") && in.Int(key->emitterIndex, "an emitter index") &&
         in.Int(key->playbackMode, "a playback mode");
}

bool ReadKey(Reader& in, CTextTrackKey* key) {
  const char* text = nullptr;
  int32_t wrap = 0;
  if (!in.Text(text, "a text key's text") || !in.Int(wrap, "a text key's wrap") ||
      !in.Int(key->alignment, "a text key's alignment") || !in.Int(key->fontIndex, "a font index"))
    return false;
  key->text = Copy(text);
  // Just the value 1 turns wrapping on, unlike the keyframe flags, where any non-zero word counts
  // as set.
  key->wrap = wrap == 1;
  return true;
}

bool ReadKey(Reader& in, CBoolTrackKey* key) {
  uint32_t word = 0;
  if (!in.Word(word, "a bool key")) return false;
  // The low byte alone decides: 0x100 reads as false, 0x101 as true.
  key->value = (word & 0xFFu) != 0;
  return true;
}

bool ReadKey(Reader& in, CStringTrackKey* key) {
  const char* text = nullptr;
  if (!in.Text(text, "a string key")) return false;
  key->value = Copy(text);
  return true;
}

// Flag and curve index, then the embedded curve when the flag is set.
bool ReadCurvePart(Reader& in, CCurveTrackKey* key) {
  int32_t embedded = 0;
  if (!in.Int(embedded, "a key's curve flag") || !in.Int(key->curveId, "a key's curve index")) return false;
  // Without the flag nothing more belongs to the key, and curveId is all it knows of its curve.
  if (embedded == 0) return true;
  uint8_t* at = in.at();
  // The curve loader works on its own copy of the position. The Reader takes that position over
  // after success, so that the next field is read from behind the curve.
  CAnimCurve* curve = SequenceRealCurve_Load(&at, g_pWADBaseAddress, false);
  if (curve == nullptr) return in.Fail("sequence record: %s is malformed\n", "a key's embedded curve");
  in.MoveTo(at);
  key->embedded = true;
  key->embeddedCurve = curve;
  DeterminePotentialRoot(key, curve);
  return true;
}

bool ReadKey(Reader& in, CRealTrackKey* key) {
  return in.Float(key->value, "a real key") && ReadCurvePart(in, key);
}
bool ReadKey(Reader& in, CAudioEffectTrackKey* key) {
  return in.Float(key->value, "an audio-effect key") && ReadCurvePart(in, key);
}
bool ReadKey(Reader& in, CColorTrackKey* key) {
  return in.Word(key->colour, "a colour key") && ReadCurvePart(in, key);
}

// One keyframe's channel records into a new map; null on a malformed one.
template <typename K>
ChannelMap<K>* ReadChannels(Reader& in, int32_t count) {
  // Both breaks in the loop lead to the in.ok() test, which decides whether the map is handed
  // over. A ReadKey overload that returned false without failing the Reader would let a half-read
  // map through.
  auto* channels = new ChannelMap<K>();
  for (int32_t c = 0; c < count; ++c) {
    int32_t number = 0;
    if (!in.Int(number, "a channel number")) break;
    auto* key = new K();
    key->channel = number;
    // A channel given twice keeps the later key.
    channels->Insert(number, key);
    // The key is already in the map here, so DropChannels also finds the one whose data broke off.
    if (!ReadKey(in, key)) break;
  }
  if (in.ok()) return channels;
  DropChannels(channels);
  return nullptr;
}

// The event keyframes of a sequence lane: keys snapped to the end, length 0.
template <typename K>
bool ReadEventKeyframes(Reader& in, CKeyFrameStore<K>* store, float sequenceLength, const char* what) {
  // sequenceLength must be final by now, as it sets the end that keys snap to; ReadSequence reads
  // it in the head, before either event lane.
  int32_t count = 0;
  if (!in.Count(count, kKeyframeHead, what)) return false;
  for (int32_t k = 0; k < count; ++k) {
    KeyframeHead head;
    if (!ReadKeyframeHead(in, head)) return false;
    ChannelMap<K>* channels = ReadChannels<K>(in, head.channels);
    if (channels == nullptr) return false;
    // The stored length is read but replaced by 0. A keyframe the store refuses is dropped without
    // failing the load, and its map is then still ours to free.
    if (!store->AddKeyframeCommon(SnapEventKey(head.key, sequenceLength), 0, head.stretch, head.disabled,
                                  channels))
      DropChannels(channels);
  }
  return true;
}

// A track kind's keyframes, into the store of the last track of its link
// chain (its own store when that one holds other keys).
template <typename K>
bool ReadTrackKeyframes(Reader& in, CSequenceBaseTrack* track) {
  // Tags are read before keys, so a link tag is already set when getKeyframes is asked. The
  // track's own store is used without a null test, hence K must be the key class of the track's
  // kind; ReadKindData keeps that pairing.
  IKeyframeStore* target = track->getKeyframes();
  CKeyFrameStore<K>* store = target != nullptr ? target->template As<K>() : nullptr;
  if (store == nullptr) store = track->getKeyframeStore()->template As<K>();
  int32_t count = 0;
  if (!in.Count(count, kKeyframeHead, "a track's keyframe count")) return false;
  for (int32_t k = 0; k < count; ++k) {
    KeyframeHead head;
    if (!ReadKeyframeHead(in, head)) return false;
    ChannelMap<K>* channels = ReadChannels<K>(in, head.channels);
    if (channels == nullptr) return false;
    // The store takes over the channel map when it accepts the keyframe. After a refusal it must
    // be freed here, and reading goes on with the next keyframe.
    if (!store->AddKeyframe(head.key, head.length, head.stretch, head.disabled, channels))
      DropChannels(channels);
  }
  return true;
}

// The cast is unchecked, so call this just for kinds whose track class derives from
// CSequenceParameterTrack.
bool ReadInterpolation(Reader& in, CSequenceBaseTrack* track) {
  return in.Int(static_cast<CSequenceParameterTrack*>(track)->interpolation, "a track's interpolation");
}

// --- Tracks ----------------------------------------------------------------------------------

struct KindEntry {
  // The kind's name without its two-character prefix.
  const char* name;
  int32_t type;
};
// In the order the names are tried.
constexpr KindEntry kKinds[] = {
    {"RealTrack", TRACK_REAL},
    {"GraphicTrack", TRACK_GRAPHIC},
    {"InstanceTrack", TRACK_INSTANCE},
    {"ParticleTrack", TRACK_PARTICLE},
    {"ColourTrack", TRACK_COLOUR},
    {"SpriteFramesTrack", TRACK_SPRITE_FRAMES},
    {"SequenceTrack", TRACK_SEQUENCE},
    {"AudioTrack", TRACK_AUDIO},
    {"TextTrack", TRACK_TEXT},
    {"GroupTrack", TRACK_GROUP},
    {"ClipMaskTrack", TRACK_CLIPMASK},
    {"ClipMask_Mask", TRACK_CLIPMASK_MASK},
    {"ClipMask_Subject", TRACK_CLIPMASK_SUBJECT},
    {"StringTrack", TRACK_STRING},
    {"BoolTrack", TRACK_BOOL},
    {"AudioEffectTrack", TRACK_AUDIO_EFFECT},
};

// Alignment comes first because the words of the key data start at a multiple of 4 in the file.
// Curve-based kinds have an interpolation word before the keyframe count; leaving it out would
// make that word be taken as the count. Kinds without keys do not move the position at all.
bool ReadKindData(Reader& in, CSequenceBaseTrack* track) {
  switch (track->type) {
    case TRACK_GRAPHIC:
      return in.Align("a track's keys") && ReadTrackKeyframes<CGraphicTrackKey>(in, track);
    case TRACK_AUDIO:
      return in.Align("a track's keys") && ReadTrackKeyframes<CAudioTrackKey>(in, track);
    case TRACK_REAL:
      return in.Align("a track's keys") && ReadInterpolation(in, track) &&
             ReadTrackKeyframes<CRealTrackKey>(in, track);
    case TRACK_COLOUR:
      return in.Align("a track's keys") && ReadInterpolation(in, track) &&
             ReadTrackKeyframes<CColorTrackKey>(in, track);
    case TRACK_AUDIO_EFFECT:
      return in.Align("a track's keys") && ReadInterpolation(in, track) &&
             ReadTrackKeyframes<CAudioEffectTrackKey>(in, track);
    case TRACK_BOOL:
      return in.Align("a track's keys") && ReadTrackKeyframes<CBoolTrackKey>(in, track);
    case TRACK_STRING:
      return in.Align("a track's keys") && ReadTrackKeyframes<CStringTrackKey>(in, track);
    case TRACK_SEQUENCE:
      return in.Align("a track's keys") && ReadTrackKeyframes<CSequenceTrackKey>(in, track);
    case TRACK_SPRITE_FRAMES:
      return in.Align("a track's keys") && ReadTrackKeyframes<CSpriteFramesTrackKey>(in, track);
    case TRACK_INSTANCE:
      return in.Align("a track's keys") && ReadTrackKeyframes<CInstanceTrackKey>(in, track);
    case TRACK_TEXT:
      return in.Align("a track's keys") && ReadTrackKeyframes<CTextTrackKey>(in, track);
    case TRACK_PARTICLE:
      return in.Align("a track's keys") && ReadTrackKeyframes<CParticleTrackKey>(in, track);
    default:
      return true;  // groups and the clip mask's tracks carry no keys
  }
}

// Takes a track that will not be kept out of the curve table and the track
// map at once (the collector frees the objects later; without it they are
// deleted here).
void DiscardTrack(CSequenceBaseTrack* track) {
  // An explicit list replaces recursion: each track taken off it gives up its curves and map
  // entry, then puts its direct sub-tracks on the list.
  std::vector<CSequenceBaseTrack*> pending{track};
  while (!pending.empty()) {
    CSequenceBaseTrack* t = pending.back();
    pending.pop_back();
    for (CAnimCurve* curve : t->curves) {
      // Curves the manager no longer lists are left alone, so one that is already gone from the
      // table is not released again.
      if (g_AnimCurveManager.IsLiveCurve(curve)) {
        g_AnimCurveManager.FreeCurve(curve);
        if (!g_fGarbageCollection) delete curve;
      }
    }
    t->curves.clear();
    // The entry is removed just when it still leads to this very track; another track may have
    // been registered under the same id.
    if (g_SequenceManager.FindTrack(t->id) == t) g_SequenceManager.trackMap.Delete(t->id);
    for (CSequenceBaseTrack* sub = t->firstSubTrack; sub != nullptr; sub = sub->next) pending.push_back(sub);
  }
  // Deleting waits until the walk is over, because the loop follows the firstSubTrack and next
  // links.
  if (!g_fGarbageCollection) delete track;
}

CSequenceBaseTrack* ReadTrack(Reader& in, int depth);

bool ReadTrackBody(Reader& in, CSequenceBaseTrack* track, int depth, int32_t tagCount, int32_t curveCount,
                   int32_t subCount) {
  // A tag is one word, or two for a link. Other kinds are passed over as a single word, so a new
  // kind that carries data must read that data here to keep the position right.
  for (int32_t g = 0; g < tagCount; ++g) {
    int32_t kind = 0;
    if (!in.Int(kind, "a tag's kind")) return false;
    if (kind == TRACK_TAG_LINK) {
      int32_t target = 0;
      if (!in.Int(target, "a link tag's track")) return false;
      track->SetTag(new TagLink(target));
    } else if (kind == TRACK_TAG_INVISIBLE) {
      track->SetTag(new TagInvisible());
    } else if (kind == TRACK_TAG_DISABLE) {
      track->SetTag(new TagDisable());
    }
  }
  for (int32_t u = 0; u < curveCount; ++u) {
    const char* typeName = nullptr;
    if (!in.Text(typeName, "a curve entry's type")) return false;
    // An entry of another type takes up just its type word; the next entry follows directly.
    if (typeName == nullptr || std::strcmp(typeName, "KZAnimCurve") != 0) continue;
    uint8_t* at = in.at();
    CAnimCurve* curve = SequenceRealCurve_Load(&at, g_pWADBaseAddress, true);
    if (curve == nullptr) return in.Fail("sequence record: %s is malformed\n", "a track's curve");
    in.MoveTo(at);
    // Attached straight away, so that DiscardTrack finds the curve if a later part of this track
    // fails.
    track->AddCurve(curve);
  }
  for (int32_t s = 0; s < subCount; ++s) {
    CSequenceBaseTrack* sub = ReadTrack(in, depth + 1);
    // The failed sub-track has already discarded itself. Its earlier siblings hang on this track
    // and go when the caller discards it.
    if (sub == nullptr) return false;
    track->AddTrack(sub);
  }
  return ReadKindData(in, track);
}

// One track record with its sub-tracks; null (with a message) when the
// record is malformed.
CSequenceBaseTrack* ReadTrack(Reader& in, int depth) {
  // Top-level tracks have depth 0, so depths 0 to 31 are accepted and 32 is refused. The limit
  // bounds the recursion through ReadTrackBody, whose depth the file would otherwise decide.
  if (depth >= kMaxTrackDepth) {
    in.Fail("sequence record: %s\n", "tracks nest too deeply");
    return nullptr;
  }
  const char* kindName = nullptr;
  const char* name = nullptr;
  int32_t builtin = 0, traits = 0, creation = 0, tagCount = 0, curveCount = 0, subCount = 0;
  if (!in.Text(kindName, "a track's kind") || !in.Text(name, "a track's name") ||
      !in.Int(builtin, "a track's role") || !in.Int(traits, "a track's traits") ||
      !in.Int(creation, "a track's creation flag") || !in.Count(tagCount, 4, "a track's tag count") ||
      !in.Count(curveCount, 4, "a track's curve count") ||
      !in.Count(subCount, kTrackHead, "a sub-track count"))
    return nullptr;
  int32_t type = 0;
  // The first two characters are a prefix that does not take part.
  if (kindName != nullptr && std::strlen(kindName) >= 2) {
    for (const KindEntry& kind : kKinds) {
      if (std::strcmp(kindName + 2, kind.name) == 0) {
        type = kind.type;
        break;
      }
    }
  }
  // 0 stands for no match, which works because track kinds start at 1.
  if (type == 0) {
    in.Fail("sequence record: unknown track kind \"%s\"\n", kindName != nullptr ? kindName : "");
    return nullptr;
  }
  // Nothing has been allocated before this point, so the earlier returns have nothing to release.
  // From here on a failure must go through DiscardTrack.
  CSequenceBaseTrack* track = Sequence_NewTrack(type);
  track->name = Copy(name);
  track->builtinName = builtin;
  track->traits = traits;
  track->creationTrack = creation != 0;
  if (!ReadTrackBody(in, track, depth, tagCount, curveCount, subCount)) {
    DiscardTrack(track);
    return nullptr;
  }
  return track;
}

// Empties a sequence that could not be read: its tracks leave the curve
// table and the track map; its event lanes start again.
void ResetSequence(CSequence* sequence) {
  for (CSequenceBaseTrack* track = sequence->lastTrack; track != nullptr;) {
    // The neighbour is saved before the links are cleared. Each track is cut off from its siblings
    // first, so that it is discarded alone.
    CSequenceBaseTrack* before = track->prev;
    track->prev = track->next = nullptr;
    DiscardTrack(track);
    track = before;
  }
  sequence->firstTrack = sequence->lastTrack = nullptr;
  if (!g_fGarbageCollection) {
    delete sequence->messageEventKeyframes;
    delete sequence->momentKeyframes;
  }
  // New lanes are made in both modes, because the readers and BindMoments use these pointers
  // without a null test.
  sequence->messageEventKeyframes = new CKeyFrameStore<CMessageEventKey>();
  sequence->momentKeyframes = new CKeyFrameStore<CMomentEventKey>();
  DeterminePotentialRoot(sequence, sequence->messageEventKeyframes);
  DeterminePotentialRoot(sequence, sequence->momentKeyframes);
  sequence->eventToFunction.Reset();
  sequence->numEventFunctions = 0;
  sequence->name.clear();
}

bool ReadSequence(Reader& in, CSequence* sequence) {
  const char* name = nullptr;
  int32_t xorigin = 0, yorigin = 0;
  // These ten reads follow the file order and write most fields straight into the sequence, so a
  // failure can leave some of them changed. The origins are whole numbers in the file and floats
  // in the sequence.
  if (!in.Text(name, "the sequence's name") || !in.Int(sequence->loopmode, "the loop mode") ||
      !in.Float(sequence->playbackSpeed, "the playback speed") ||
      !in.Int(sequence->playbackSpeedType, "the speed type") || !in.Float(sequence->length, "the length") ||
      !in.Int(xorigin, "the x origin") || !in.Int(yorigin, "the y origin") ||
      !in.Float(sequence->volume, "the volume") || !in.Float(sequence->extra[0], "a further real") ||
      !in.Float(sequence->extra[1], "a further real"))
    return false;
  sequence->name = Copy(name);
  sequence->xorigin = float(xorigin);
  sequence->yorigin = float(yorigin);
  if (!ReadEventKeyframes(in, sequence->messageEventKeyframes, sequence->length,
                          "the message keyframe count"))
    return false;
  int32_t trackCount = 0;
  if (!in.Count(trackCount, kTrackHead, "the track count")) return false;
  for (int32_t t = 0; t < trackCount; ++t) {
    CSequenceBaseTrack* track = ReadTrack(in, 0);
    if (track == nullptr) return false;
    // Linking each track at once lets ResetSequence release it should a later track or function be
    // malformed.
    sequence->AddTrack(track);
  }
  int32_t functionCount = 0;
  // Each entry has two words, the event id and the reference to the function's name.
  if (!in.Count(functionCount, 8, "the event function count")) return false;
  sequence->numEventFunctions = 0;
  for (int32_t f = 0; f < functionCount; ++f) {
    int32_t event = 0;
    const char* function = nullptr;
    if (!in.Int(event, "an event id") || !in.Text(function, "an event's function")) return false;
    // An absent name makes the record malformed, while an empty one merely skips its entry and is
    // not counted: three entries, one of them empty, leave numEventFunctions at 2.
    if (function == nullptr) return in.Fail("sequence record: %s\n", "an event function without a name");
    if (function[0] == '\0') continue;
    ++sequence->numEventFunctions;
    sequence->AddEventToFunctionPair(event, function);
  }
  return ReadEventKeyframes(in, sequence->momentKeyframes, sequence->length, "the moment keyframe count");
}

bool LoadEntry(uint32_t offset, int index) {
  // Sequence_Load empties the table first and calls this once per entry in order, so the first
  // free slot is the entry's own index.
  CSequence* sequence = g_SequenceManager.GetNewSequence();
  sequence->id = int32_t(index);
  sequence->fromDataFile = true;
  // An entry without a record still takes its slot, which keeps the indices of the entries after
  // it in step with the file.
  if (offset == 0) return true;
  uint8_t* record = nullptr;
  if (!Wad_Pointer(offset, kSequenceHead, record)) {
    rel_csol->Output("SEQN chunk: sequence record %d lies outside the file\n", index);
    return false;
  }
  if (!LoadSequence(sequence, record)) {
    rel_csol->Output("SEQN chunk: sequence %d is malformed\n", index);
    return false;
  }
  return true;
}

void BindMoments(CSequence* sequence) {
  for (CKeyframeBase* keyframe : sequence->momentKeyframes->keyframes) {
    // Just the first key of each moment keyframe is bound; keys on further channels are not looked
    // at.
    auto* key = static_cast<Keyframe<CMomentEventKey>*>(keyframe)->First();
    if (key == nullptr || key->functionName.empty()) continue;
    int function = -1;
    if (Code_Function_Find(key->functionName.c_str(), &function)) {
      // F_Method is called as a script would call method(undefined, function), giving a method
      // bound to no particular instance.
      RValue arguments[2]{};
      RValue_SetUndefined(&arguments[0]);
      arguments[1].kind = VALUE_REAL;
      arguments[1].val = function;
      RValue method{};
      F_Method(method, nullptr, nullptr, 2, arguments);
      if (IsMethodValue(method)) {
        key->Add("event", method, MEMBER_DEFAULT);
        DeterminePotentialRoot(key, method.pObj);
      }
      FREE_RValue(&method);
    }
    // The name is dropped whether or not a function was found, so a second Sequence_Prepare passes
    // over this key.
    key->functionName.clear();
    key->functionName.shrink_to_fit();
  }
}

// The map already holds function numbers, so no name lookup is needed as in BindMoments. The
// method goes on the sequence under the event's member name, where HandleInstanceEvent looks it up
// at run time.
void BindEvents(CSequence* sequence) {
  for (auto& element : sequence->eventToFunction) {
    const char* member = Sequence_EventMemberName(element.key);
    if (member == nullptr) continue;  // no method name for other ids
    RValue arguments[2]{};
    RValue_SetUndefined(&arguments[0]);
    arguments[1].kind = VALUE_REAL;
    arguments[1].val = element.value;
    RValue method{};
    F_Method(method, nullptr, nullptr, 2, arguments);
    if (IsMethodValue(method)) {
      sequence->Add(member, method, MEMBER_DEFAULT);
      DeterminePotentialRoot(sequence, method.pObj);
    }
    FREE_RValue(&method);
  }
}

}  // namespace

// Null arguments give false without a message and leave the sequence untouched; a malformed record
// also resets it.
bool LoadSequence(CSequence* sequence, uint8_t* record) {
  if (sequence == nullptr || record == nullptr) return false;
  Reader in(record);
  if (ReadSequence(in, sequence)) return true;
  ResetSequence(sequence);
  return false;
}

bool Sequence_Load(uint8_t* chunk, uint32_t length, uint8_t*) {
  g_SequenceManager.Clean();
  g_CurrSequenceID = 0;
  uint32_t count = 0;
  // Without this test length - 4 would wrap round for a shorter chunk: a length of 2 would become
  // 4294967294.
  if (length < 4) {
    rel_csol->Output("SEQN chunk: %u bytes hold no sequence count\n", length);
    return false;
  }
  if (!Chunk_CountedList(chunk + 4, length - 4, "SEQN sequence", count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    // The offsets begin 8 bytes into the chunk, behind its first word and the count, so entry 2 is
    // at chunk + 16.
    if (!LoadEntry(ReadU32LE(chunk + 8 + size_t(i) * 4), int(i))) {
      // Clean does not empty the track map itself, so every sequence read so far is reset first to
      // take its tracks and curves out of their tables.
      for (CSequence* sequence : g_SequenceManager.sequences) {
        if (sequence != nullptr) ResetSequence(sequence);
      }
      g_SequenceManager.Clean();
      return false;
    }
  }
  g_CurrSequenceID = int(count);
  return true;
}

// Must run after the code's functions are registered, since BindMoments finds them by name and
// then clears a name even if the search failed.
bool Sequence_Prepare() {
  for (CSequence* sequence : g_SequenceManager.sequences) {
    if (sequence == nullptr) continue;
    BindEvents(sequence);
    BindMoments(sequence);
  }
  return true;
}

// Call this before the game data is read, so that the SEQN chunk finds its loader.
void Sequence_InitTable() {
  g_SequenceManager.Clean();
  g_CurrSequenceID = 0;
  RegisterChunkLoader(ChunkTag("SEQN"), MalformedUnlessLoaded<Sequence_Load>);
  AssetLookup_Install(ASSET_SEQUENCE,
                      {Sequence_Find, Sequence_Name, Sequence_Exists, Sequence_List, nullptr});
}
