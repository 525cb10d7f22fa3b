/*
 * Turns the keyframes of real, colour and audio-effect tracks into lists of points (frame and
 * value), one list per channel, and reads values between those points. A read goes from evaluate
 * to the getValue of the track at the end of the link chain, then through getCachedChannelVal to
 * CurrentCache. CurrentCache compares change stamps and, where the keyframes have changed, has
 * UpdateCachedPoints empty and refill the lists with BuildChannel. One stamp covers all lists of a
 * track, so they are rebuilt together. calculateAnimDistance sums over a list as it stands and
 * builds nothing, so the channel has to be read beforehand.
 */
#include "Files/Sequence/ParameterTrack.h"

#include <algorithm>
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Code/CollectorMark.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Sequence/SequenceProperties.h"
#include "Files/Sound/AudioStructs.h"
#include "Files/Sound/Audio_Interface.h"

QJObjectBase* g_pSequenceRealTrackPrototype = nullptr;
QJObjectBase* g_pSequenceColourTrackPrototype = nullptr;
QJObjectBase* g_pSequenceAudioEffectTrackPrototype = nullptr;

namespace {

// Brings curve values of a colour track to the 0..1 range that key colours get from their division
// by 255; ColourByte multiplies by 255 again on output.
constexpr float kColourCurveScale = 0.003921568859368563f;  // 1/255

bool IsParameterType(int32_t type) {
  return type == TRACK_REAL || type == TRACK_COLOUR || type == TRACK_AUDIO_EFFECT;
}

// The byte of a key colour a channel reads: channel 0 the top byte, 1 the
// lowest, 2 and 3 the ones above it; channels above 3 read 0.
uint32_t ColourChannelByte(uint32_t colour, int channel) {
  // For 0x80402010 channel 0 reads 0x80, channel 1 0x10, channel 2 0x20 and channel 3 0x40.
  // CSequenceColorTrack::getValue packs in the same order, so the two must change together.
  switch (channel) {
    case 0:
      return colour >> 24;
    case 1:
      return colour & 0xFFu;
    case 2:
      return (colour >> 8) & 0xFFu;
    case 3:
      return (colour >> 16) & 0xFFu;
    default:
      return 0;
  }
}

// A channel value as a colour byte: times 255, truncated, within 0..255.
uint32_t ColourByte(float value) {
  const float scaled = value * 255.0f;
  // The negated test also sends NaN to 0. Both range tests have to come before the cast, which is
  // undefined for a float that does not fit; 0.5 gives 127.5 and so 127.
  if (!(scaled > 0)) return 0;
  if (scaled >= 255.0f) return 255;
  return uint32_t(scaled);
}

// The last point at or before the frame by halving [0, count), for a frame
// within the list's ends; 0 for a frame before the first point.
int PointAtOrBefore(const std::vector<CCachedPoint>& points, float frame) {
  // With points at 0, 10 and 20 and frame 12, mid 1 raises lo to 1, mid 2 lowers hi to 2, and the
  // next mid equals lo, which ends the loop with 1. Of several sorted points on one frame the last
  // is found, so a new keyframe's value wins on its own frame. An empty list also gives 0, so
  // callers test for that first.
  int lo = 0;
  int hi = int(points.size());
  for (int mid = (lo + hi) / 2; mid != lo; mid = (lo + hi) / 2) {
    if (points[size_t(mid)].x > frame) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return lo;
}

// The points one channel gets from the keyframes of a real, colour or
// audio-effect store. Colour keys count a constant's hold one frame shorter,
// take the first key of a keyframe without one for the channel even when it
// is a constant, and scale curve values to 0..1.
template <typename K>
void BuildChannel(std::vector<CCachedPoint>& out, CKeyFrameStore<K>* store, int channel, float length) {
  constexpr bool kColour = K::kKind == TrackKeyKind::Colour;
  if (store == nullptr) return;
  // A stretched last keyframe reaches one frame past the length.
  const float end = length + 1;
  const int count = store->getKeyframeCount();
  for (int j = 0; j < count; ++j) {
    Keyframe<K>* keyframe = store->Get(j);
    if (keyframe == nullptr) continue;
    K* key = keyframe->Find(channel);
    // A curve key stored under one channel can serve the others too, since the channel also picks
    // the curve's channel below. A real or audio-effect constant is not shared this way: the
    // keyframe then adds no points to this channel.
    if (key == nullptr) {
      key = keyframe->First();
      if (key == nullptr || (!kColour && !key->NamesCurve())) continue;
    }
    const bool last = j + 1 == count;
    const Keyframe<K>* following = last ? nullptr : store->Get(j + 1);
    const float nextKey = following != nullptr ? following->key : 0.0f;
    if (key->NamesCurve()) {
      // Curve points are placed at key + x * span. A keyframe at 10 with length 20 puts x 0.5 at
      // frame 20; stretched to a next key at 40 the span is 30 and the point lands on 25. When the
      // next key is not later, as in an unsorted store, the keyframe's own length stays in use.
      float span = std::trunc(keyframe->length);
      if (keyframe->stretch) {
        if (last) {
          if (!(end > 0)) continue;
          span = std::trunc(end - keyframe->key);
        } else if (nextKey > keyframe->key) {
          span = std::trunc(nextKey - keyframe->key);
        }
      }
      CAnimCurve* curve = key->Curve();
      if (curve == nullptr) {
        dbg_csol->Output("Could not find anim curve.\n");
        continue;
      }
      // Has to come before the next line, where size() - 1 would wrap around for an empty curve. A
      // channel past the curve's last one reads the last one.
      if (curve->channels.empty()) continue;
      CAnimCurveChannel* source = curve->channels[std::min(size_t(channel), curve->channels.size() - 1)];
      if (source == nullptr) continue;
      int pointCount = 0;
      const CCachedPoint* points = source->GetCachedPoints(&pointCount);
      const float scale = kColour ? kColourCurveScale : 1.0f;
      for (int i = 0; i < pointCount; ++i)
        out.push_back({keyframe->key + points[i].x * span, points[i].value * scale});
      continue;
    }
    float value = 0;
    // Decided at compile time, so a key class needs only the field its own branch reads.
    if constexpr (kColour) {
      value = float(ColourChannelByte(key->colour, channel)) / 255.0f;
    } else {
      value = key->value;
    }
    // A constant is held by two points of equal value, which stay flat under linear interpolation.
    // Stretched real keys at 10 and 20 give points at 10 and 20, and the value jumps at 20. Colour
    // keys give 10 and 19, so the colour blends during the last frame.
    const float shorter = kColour ? 1.0f : 0.0f;
    out.push_back({keyframe->key, value});
    if (keyframe->stretch) {
      if (last) {
        if (end - keyframe->key > 1) out.push_back({end, value});
      } else if (nextKey > keyframe->key + 1) {
        out.push_back({nextKey - shorter, value});
      }
    } else if (keyframe->length > 1) {
      out.push_back({keyframe->key + keyframe->length - shorter, value});
    }
  }
}

}  // namespace

bool CSequenceParameterTrack::evaluate(int channel, float frame, float length, void* out) {
  CSequenceBaseTrack* end = LinkChainEnd();
  // A link to a track of another kind gives nothing rather than misread it.
  if (end->type != type || !IsParameterType(end->type)) return false;
  // The cast rests on the type test above. What out must point to depends on the kind: a float for
  // real and audio-effect tracks, a 32-bit colour for colour tracks.
  return static_cast<CSequenceParameterTrack*>(end)->getValue(channel, frame, length, out);
}

bool CSequenceParameterTrack::AreKeyframesDirty(int64_t since) {
  IKeyframeStore* store = getKeyframes();
  return store != nullptr && store->IsDirty(since);
}

int64_t CSequenceParameterTrack::GetKeyframeChangeIndex() {
  IKeyframeStore* store = getKeyframes();
  return store != nullptr ? store->changeIndex : -1;
}

bool CSequenceParameterTrack::CanGiveValue() {
  if (!enabled()) return false;
  IKeyframeStore* store = getKeyframes();
  return store != nullptr && store->getKeyframeCount() > 0;
}

// Marks the channel as built even if no points follow, and empties its list. The channel must not
// be negative. Growing the cache can move the entries, so references to other channels' lists do
// not outlast this call.
std::vector<CCachedPoint>& CSequenceParameterTrack::RestartChannel(int channel) {
  if (int(cache.size()) <= channel) cache.resize(size_t(channel) + 1);
  ChannelCache& entry = cache[size_t(channel)];
  entry.built = true;
  entry.points.clear();
  return entry.points;
}

// Appends to the list without emptying it. The returned reference holds until the list or the
// cache grows again.
CCachedPoint& CSequenceParameterTrack::AllocNewCachedPoint(int channel) {
  if (int(cache.size()) <= channel) cache.resize(size_t(channel) + 1);
  ChannelCache& entry = cache[size_t(channel)];
  entry.built = true;
  entry.points.push_back({0, 0});
  return entry.points.back();
}

// The pointer is good until the channel is next rebuilt or extended. A channel that was built
// without points gives a count of 0 as well.
const CCachedPoint* CSequenceParameterTrack::CachedPoints(int channel, int* count) const {
  *count = 0;
  if (channel < 0 || channel >= int(cache.size()) || !cache[size_t(channel)].built) return nullptr;
  *count = int(cache[size_t(channel)].points.size());
  return cache[size_t(channel)].points.data();
}

const std::vector<CCachedPoint>* CSequenceParameterTrack::CurrentCache(int channel, float length) {
  if (channel < 0) return nullptr;
  const int size = int(cache.size());
  if (channel < size && cache[size_t(channel)].built && !cache[size_t(channel)].points.empty()) {
    // Nothing in any sequence object has changed since the last check, so the keyframes need not
    // be asked.
    if (lastCheckedIndex >= g_CurrSeqObjChangeIndex) return &cache[size_t(channel)].points;
    const bool dirty = AreKeyframesDirty(changeIndex);
    // Noted even when the keyframes are unchanged, so that later reads take the short way above
    // until something changes again.
    lastCheckedIndex = g_CurrSeqObjChangeIndex;
    if (!dirty) return &cache[size_t(channel)].points;
  }
  // Each built list is refilled, not just the one asked for: changeIndex is raised for the whole
  // track, and a list left out would pass as current afterwards. Channels past the old size are
  // built up to the one asked for, so asking a new track for channel 3 builds 0 to 3.
  const int channels = std::max(size, channel + 1);
  for (int c = 0; c < channels; ++c) {
    if (c < size && !cache[size_t(c)].built) continue;  // never asked for: left alone
    UpdateCachedPoints(c, length);
  }
  changeIndex = std::max(changeIndex, GetKeyframeChangeIndex());
  // Looked up only after the loop, since the rebuild may have resized the cache.
  return &cache[size_t(channel)].points;
}

bool CSequenceParameterTrack::getCachedChannelVal(int channel, float frame, float length, float* out) {
  if (out == nullptr) return false;
  const std::vector<CCachedPoint>* cached = CurrentCache(channel, length);
  if (cached == nullptr || cached->empty()) return false;
  const std::vector<CCachedPoint>& points = *cached;
  const size_t n = points.size();
  // Outside the list the nearest end point's value holds. Between points (10, 2) and (20, 4) frame
  // 15 gives 3, or 2 without interpolation.
  if (points[0].x > frame) {
    *out = points[0].value;
  } else if (frame > points[n - 1].x) {
    *out = points[n - 1].value;
  } else {
    const size_t lo = size_t(PointAtOrBefore(points, frame));
    if (interpolation == TRACK_INTERPOLATION_NONE || lo + 1 == n) {
      *out = points[lo].value;
    } else {
      const float width = points[lo + 1].x - points[lo].x;
      // Points that share a frame or run backwards in an unsorted store give weight 0, which
      // avoids a division by zero.
      const float w = width > 0 ? (frame - points[lo].x) / width : 0.0f;
      *out = (1 - w) * points[lo].value + w * points[lo + 1].value;
    }
  }
  return true;
}

// The area under the channel's value between two frames, with the end values held outside the list
// as in getCachedChannelVal. Gives false when the channel has no points yet.
bool CSequenceParameterTrack::calculateAnimDistance(int channel, float from, float to, float* out) {
  if (out == nullptr || !CanGiveValue()) return false;
  if (channel < 0 || channel >= int(cache.size()) || cache[size_t(channel)].points.empty()) return false;
  const std::vector<CCachedPoint>& points = cache[size_t(channel)].points;
  const size_t n = points.size();
  // Summed in double to keep small steps over long tracks; a negative sum is given as 0 at the
  // end.
  double total = 0;
  if (!(to - from > 0)) {
    *out = 0;
    return true;
  }
  if (n == 1) {
    total = double(to - from) * points[0].value;
  } else {
    const double head = double(std::min(points[0].x, to)) - from;
    if (head > 0) total = head * points[0].value;
    size_t reached = 0;
    for (size_t i = 0; i + 1 < n && points[i].x < to; ++i) {
      // Remembers the end point of the last segment entered, also when the segment lies before
      // from and is skipped, because the tail below starts from it.
      reached = i + 1;
      const CCachedPoint& a = points[i];
      const CCachedPoint& b = points[i + 1];
      if (b.x <= from) continue;
      const double start = std::max(double(a.x), double(from));
      const double stop = std::min(double(b.x), double(to));
      const double width = stop - start;
      if (!(width > 0)) continue;
      if (interpolation == TRACK_INTERPOLATION_LINEAR) {
        // The divisor is above 0 here, as the clipped width lies within the segment. Points (0, 1)
        // and (10, 3) from 0 to 5 have slope 0.2 and give 1 * 5 + 0.5 * 0.2 * 25 = 7.5.
        const double slope = (double(b.value) - a.value) / (double(b.x) - a.x);
        const double atStart = a.value + slope * (start - a.x);
        total += atStart * width + 0.5 * slope * width * width;
      } else {
        total += width * a.value;
      }
    }
    // Adds the part past the last point. If the loop stopped earlier, to does not exceed this
    // point and nothing is added. With the points above, 5 to 12 gives 12.5 from the segment and 2
    // * 3 from here.
    const CCachedPoint& end = points[reached];
    if (to > end.x) total += (double(to) - std::max(double(end.x), double(from))) * end.value;
  }
  *out = total > 0 ? float(total) : 0.0f;
  return true;
}

CSequenceRealTrack::CSequenceRealTrack() {
  CSequenceBaseTrack::SetupObject();
  type = TRACK_REAL;
  keyframeStore = new CKeyFrameStore<CRealTrackKey>();
  DeterminePotentialRoot(this, keyframeStore);
  SetupObject();
}

CSequenceRealTrack::~CSequenceRealTrack() {
  // With the collector on, the store is a collected object of its own, and deleting it here as
  // well would free it twice.
  if (!g_fGarbageCollection) delete keyframeStore;
}

void CSequenceRealTrack::SetupObject() {
  SequenceScript_Share(this, &g_pSequenceRealTrackPrototype, SEQ_CLASS_REAL_TRACK);
}

bool CSequenceRealTrack::getValue(int channel, float frame, float length, void* out) {
  if (!CanGiveValue()) return false;
  return getCachedChannelVal(channel, frame, length, static_cast<float*>(out));
}

void CSequenceRealTrack::UpdateCachedPoints(int channel, float length) {
  if (channel < 0) return;
  // The list is emptied before the store is looked at, so a missing store, or one holding another
  // key class, leaves no old points behind.
  std::vector<CCachedPoint>& points = RestartChannel(channel);
  IKeyframeStore* store = getKeyframes();
  BuildChannel(points, store != nullptr ? store->As<CRealTrackKey>() : nullptr, channel, length);
}

CSequenceColorTrack::CSequenceColorTrack() {
  CSequenceBaseTrack::SetupObject();
  type = TRACK_COLOUR;
  keyframeStore = new CKeyFrameStore<CColorTrackKey>();
  DeterminePotentialRoot(this, keyframeStore);
  SetupObject();
}

CSequenceColorTrack::~CSequenceColorTrack() {
  if (!g_fGarbageCollection) delete keyframeStore;
}

void CSequenceColorTrack::SetupObject() {
  SequenceScript_Share(this, &g_pSequenceColourTrackPrototype, SEQ_CLASS_COLOUR_TRACK);
}

// Ignores the channel and reads all four, each interpolated by itself so that no byte carries into
// its neighbour. The result is written only once all four are known; values 1, 0.5, 0 and 1 for
// channels 0 to 3 give 0xFFFF007F.
bool CSequenceColorTrack::getValue(int, float frame, float length, void* out) {
  if (out == nullptr || !CanGiveValue()) return false;
  float values[4] = {1, 1, 1, 1};
  for (int channel = 0; channel < 4; ++channel) {
    if (!getCachedChannelVal(channel, frame, length, &values[channel])) return false;
  }
  *static_cast<uint32_t*>(out) = ColourByte(values[0]) << 24 | ColourByte(values[3]) << 16 |
                                 ColourByte(values[2]) << 8 | ColourByte(values[1]);
  return true;
}

void CSequenceColorTrack::UpdateCachedPoints(int channel, float length) {
  if (channel < 0) return;
  std::vector<CCachedPoint>& points = RestartChannel(channel);
  IKeyframeStore* store = getKeyframes();
  BuildChannel(points, store != nullptr ? store->As<CColorTrackKey>() : nullptr, channel, length);
}

CSequenceAudioEffectTrack::CSequenceAudioEffectTrack() {
  CSequenceBaseTrack::SetupObject();
  type = TRACK_AUDIO_EFFECT;
  keyframeStore = new CKeyFrameStore<CAudioEffectTrackKey>();
  DeterminePotentialRoot(this, keyframeStore);
  SetupObject();
}

CSequenceAudioEffectTrack::~CSequenceAudioEffectTrack() {
  if (!g_fGarbageCollection) delete keyframeStore;
}

bool CSequenceAudioEffectTrack::Mark4GC(uint32_t* bitmap, int slotCount) {
  if (!CSequenceBaseTrack::Mark4GC(bitmap, slotCount)) return false;
  // The keyframes do not lead to the effect, so it has to be queued from here to survive a
  // collection.
  if (effect != nullptr) AddGCRefObj(effect, false, this);
  return true;
}

void CSequenceAudioEffectTrack::SetupObject() {
  SequenceScript_Share(this, &g_pSequenceAudioEffectTrackPrototype, SEQ_CLASS_AUDIO_EFFECT_TRACK);
}

bool CSequenceAudioEffectTrack::getValue(int channel, float frame, float length, void* out) {
  if (!CanGiveValue()) return false;
  return getCachedChannelVal(channel, frame, length, static_cast<float*>(out));
}

void CSequenceAudioEffectTrack::UpdateCachedPoints(int channel, float length) {
  if (channel < 0) return;
  std::vector<CCachedPoint>& points = RestartChannel(channel);
  IKeyframeStore* store = getKeyframes();
  BuildChannel(points, store != nullptr ? store->As<CAudioEffectTrackKey>() : nullptr, channel, length);
}

namespace {

// The descriptor row of parameter `channel` of what the track drives: the
// bus (role 34) or its effect; null when there is no such row, or no effect
// yet.
const AudioParamDescriptor* ParameterRow(const CSequenceAudioEffectTrack& track, int channel) {
  // The channel must not be negative; getCachedChannelVal gets here only after CurrentCache has
  // refused those. The bus has rows for channels 0 and 1.
  if (track.builtinName == BUILTIN_TRACK_AUDIO_BUS) {
    return channel < 2 ? &AudioBusStruct::GetParamDescriptors()[channel] : nullptr;
  }
  if (track.effect == nullptr || channel >= track.effect->ParamCount()) return nullptr;
  return &track.effect->GetParamDescriptors()[channel];
}

}  // namespace

// Differs from the common version before the first point: the value starts from the parameter's
// fallback at frame 0 instead of holding the first point's value. With fallback 0 and a first
// point (10, 1), frame 5 of channel 1 gives 0.5. Without interpolation, or with a single point,
// the fallback holds until that point.
bool CSequenceAudioEffectTrack::getCachedChannelVal(int channel, float frame, float length, float* out) {
  if (out == nullptr) return false;
  const std::vector<CCachedPoint>* cached = CurrentCache(channel, length);
  if (cached == nullptr || cached->empty()) return false;
  const std::vector<CCachedPoint>& points = *cached;
  const size_t n = points.size();
  if (frame > points[n - 1].x) {
    *out = points[n - 1].value;
    return true;
  }
  const size_t lo = size_t(PointAtOrBefore(points, frame));
  const AudioParamDescriptor* row = ParameterRow(*this, channel);
  const float fallback = row != nullptr ? float(row->fallback) : 0.0f;
  const bool beforeFirst = frame < points[0].x;
  if (interpolation == TRACK_INTERPOLATION_NONE || lo + 1 == n) {
    *out = beforeFirst ? fallback : points[lo].value;
    return true;
  }
  const CCachedPoint start = beforeFirst ? CCachedPoint{0, fallback} : points[lo];
  const CCachedPoint end = beforeFirst ? points[0] : points[lo + 1];
  // Channel 0 switches; two points on one frame hold the first one's value.
  if (channel == 0 || !(end.x != start.x)) {
    *out = start.value;
    return true;
  }
  const float w = (frame - start.x) / (end.x - start.x);
  float value = (1 - w) * start.value + w * end.value;
  // Rounded down after blending, so halfway from 2 to 5 gives 3.
  if (row != nullptr && row->integer) value = std::floor(value);
  *out = value;
  return true;
}

// Does nothing once an effect exists. If the name is not an effect or the creation fails, effect
// stays null and a later call tries again.
void CSequenceAudioEffectTrack::InstantiateEffect() {
  if (effect != nullptr) return;
  const int32_t kind = AudioEffectTypeFromTrackName(builtinName);
  if (kind < 0) return;
  effect = Audio_EffectStructCreate(kind, nullptr);
  if (effect == nullptr) return;
  DeterminePotentialRoot(this, effect);
  // Only an audio track has a bus to carry the effect.
  if (parent != nullptr && parent->type == TRACK_AUDIO)
    static_cast<CSequenceAudioTrack*>(parent)->PushEffectStruct(effect);
}

int32_t AudioEffectTypeFromTrackName(int32_t builtin) {
  // Bitcrusher, Compressor, Delay, Gain, HiShelf, HPF2, LoShelf, LPF2,
  // PeakEQ, Reverb1, Tremolo.
  static constexpr int32_t kTypes[] = {0, 11, 1, 2, 8, 3, 9, 4, 7, 5, 6};
  if (builtin < BUILTIN_TRACK_AUDIO_EFFECT_FIRST || builtin > BUILTIN_TRACK_AUDIO_EFFECT_LAST) {
    QJError("Unsupported audio effect track type");
    return -1;
  }
  // The range test above keeps the index within the table, provided the builtin range spans just
  // these eleven entries in this order. The fourth name, FIRST + 3, gives 2.
  return kTypes[builtin - BUILTIN_TRACK_AUDIO_EFFECT_FIRST];
}
