// Keyframe stores as scripts can leave them (keys unsorted, NaN, infinities,
// negative lengths) under a real and a colour track, then every search over
// them with heads from the same bytes: the crossed-keyframe search, the
// lookups by frame, the cached values and the distance integral. Every index
// must lie in the store or be -1, and every call must end.
#include <cstdint>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Sequence/AnimCurveManager.h"
#include "Files/Sequence/ParameterTrack.h"
#include "Files/Sequence/SequenceManager.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

// Reads the input front to back; past its end every read gives 0.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  uint32_t Word() {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= uint32_t(Byte()) << (8 * i);
    return bits;
  }
  float Float() {
    const uint32_t bits = Word();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // A small whole number more often than raw bits, so keys meet each other.
  float Frame() {
    const uint8_t kind = Byte();
    return kind < 192 ? float(int(kind % 64) - 8) : Float();
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckIndex(int index, int count) { Check(index == -1 || (index >= 0 && index < count)); }

// Keyframes straight into the store, as a script assigns its array.
template <typename K, typename MakeKey>
void Fill(CKeyFrameStore<K>* store, Bytes& in, int count, MakeKey makeKey) {
  for (int i = 0; i < count; ++i) {
    auto* keyframe = new Keyframe<K>();
    keyframe->key = in.Frame();
    keyframe->length = in.Frame();
    const uint8_t flags = in.Byte();
    keyframe->stretch = (flags & 1) != 0;
    const int keys = (flags >> 1) % 3;
    for (int k = 0; k < keys; ++k) {
      K* key = makeKey(in);
      key->channel = int(in.Byte() % 5) - 1;
      keyframe->channels->Insert(key->channel, key);
    }
    store->keyframes.push_back(keyframe);
  }
}

void Search(IKeyframeStore* store, Bytes& in) {
  const int count = store->getKeyframeCount();
  int first[2];
  int last[2];
  store->GetKeyframeIndexRanges(int(in.Byte() % 4), in.Float(), in.Frame(), in.Frame(), in.Frame(),
                                in.Byte() % 2 ? 1.0f : -1.0f, first, last, (in.Byte() & 1) != 0,
                                (in.Byte() & 1) != 0);
  for (int v : {first[0], first[1], last[0], last[1]}) CheckIndex(v, count);
  int one = -7;
  int other = -7;
  if (store->GetKeyframeIndexRange(in.Frame(), in.Frame(), one, other, in.Float(), (in.Byte() & 1) != 0,
                                   in.Frame())) {
    CheckIndex(one, count);
    CheckIndex(other, count);
  }
  CheckIndex(store->GetKeyframeIndexAtFrame(in.Frame(), in.Frame()), count);
  CKeyframeBase* current = nullptr;
  CKeyframeBase* next = nullptr;
  store->GetKeyFramesAround(in.Frame(), current, next);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_fInhibitDefaultOutput = true;
  EnsureTestObjectContainer();
  Bytes in(data, size);
  // Curve 0 exists (two channels); keys may also name curves that do not.
  CAnimCurve* curve = g_AnimCurveManager.GetNewCurve();
  for (int c = 0; c < 2; ++c) {
    auto* channel = new CAnimCurveChannel();
    channel->type = in.Byte() % 3;
    for (int p = 0; p < 3; ++p) {
      auto* point = new CCurvePoint();
      point->x = in.Float();
      point->value = in.Float();
      channel->points.push_back(point);
    }
    curve->channels.push_back(channel);
  }

  auto* real = new CSequenceRealTrack();
  real->interpolation = in.Byte() % 3;
  Fill(real->keyframeStore, in, in.Byte() % 9, [](Bytes& bytes) {
    auto* key = new CRealTrackKey();
    key->value = bytes.Float();
    if (bytes.Byte() % 3 == 0) key->curveId = int(bytes.Byte() % 3) - 1;
    return key;
  });
  auto* colour = new CSequenceColorTrack();
  colour->interpolation = in.Byte() % 2;
  Fill(colour->keyframeStore, in, in.Byte() % 5, [](Bytes& bytes) {
    auto* key = new CColorTrackKey();
    key->colour = bytes.Word();
    if (bytes.Byte() % 3 == 0) key->curveId = int(bytes.Byte() % 3) - 1;
    return key;
  });
  auto* frames = new CSequenceSpriteFramesTrack();
  Fill(frames->keyframeStore, in, in.Byte() % 6, [](Bytes& bytes) {
    auto* key = new CSpriteFramesTrackKey();
    key->imageIndex = int(bytes.Byte());
    return key;
  });

  for (int round = 0; round < 4; ++round) {
    Search(real->keyframeStore, in);
    Search(frames->keyframeStore, in);
    const int channel = int(in.Byte() % 6) - 1;
    float value = 0;
    real->getValue(channel, in.Frame(), in.Frame(), &value);
    uint32_t packed = 0;
    colour->getValue(0, in.Frame(), in.Frame(), &packed);
    real->calculateAnimDistance(channel, in.Frame(), in.Frame(), &value);
    frames->getValue(in.Frame());
  }

  g_AnimCurveManager.Clear();
  SweepUnreachableForTest();
  g_SequenceManager.trackMap.Reset();
  return 0;
}
