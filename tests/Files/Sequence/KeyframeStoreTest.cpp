// Keyframe stores: sorted insertion, the channel map's first key, change
// propagation, the crossed-keyframe search and the lookups by frame.
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "tests/Files/Sequence/TrackTestSupport.h"

namespace {

using GraphicStore = CKeyFrameStore<CGraphicTrackKey>;

// Lists the keys in stored order, so one comparison checks both which keyframes exist and how they
// are sorted.
std::vector<float> Keys(const IKeyframeStore& store) {
  std::vector<float> keys;
  for (const CKeyframeBase* keyframe : store.keyframes) keys.push_back(keyframe->key);
  return keys;
}

// A store of message-like keyframes (length 0 unless given) at the keys.
GraphicStore* StoreAt(const std::vector<float>& keys, float length = 0, bool stretch = false) {
  auto* store = new GraphicStore();
  // Each keyframe gets a new channel map of its own, which passes to the store when the keyframe
  // is accepted. The keys may come in any order, as the store sorts them on insertion.
  for (float key : keys)
    store->AddKeyframeCommon(key, length, stretch, false, new ChannelMap<CGraphicTrackKey>());
  return store;
}

// A key may occur once in a store. The return value of AddKeyframeCommon also settles ownership:
// on true the store has taken the channel map, on false the caller still has it and must delete
// it.
TEST_F(TrackTest, KeyframesAreKeptSortedAndAnExistingKeyIsRefused) {
  GraphicStore* store = StoreAt({10, 5, 7});
  EXPECT_EQ(Keys(*store), (std::vector<float>{5, 7, 10}));
  auto* map = new ChannelMap<CGraphicTrackKey>();
  EXPECT_FALSE(store->AddKeyframeCommon(7, 3, false, false, map));
  EXPECT_EQ(store->getKeyframeCount(), 3);
  delete map;  // refused: still the caller's
  // The new keyframe goes between 7 and 10, so it is found at index 2. The fourth argument sets
  // its disabled flag.
  EXPECT_TRUE(store->AddKeyframeCommon(8, 0, false, true, new ChannelMap<CGraphicTrackKey>()));
  EXPECT_TRUE(store->keyframes[2]->disabled);
  EXPECT_EQ(store->keyframes[2]->key, 8);
}

// Which key comes first depends on the map's layout: channel c hashes to
// c + 1 in a map of one element that doubles as keys arrive.
TEST_F(TrackTest, TheFirstKeyIsTheOneInTheFirstOccupiedElement) {
  // With two keys in two elements, channel 1 has hash 2 and falls in element 0, channel 0 has hash
  // 1 and falls in element 1, so channel 1 comes first for either insertion order. A third key
  // makes four elements, hashes 1, 2 and 3 sit at their own numbers, and channel 0 comes first.
  // Channel -1 hashes to 0, which reads as empty, so {-1, 0} gives 0.
  struct Case {
    std::vector<int> channels;  // in insertion order
    int first;
  };
  const Case cases[] = {{{0, 1}, 1}, {{1, 0}, 1}, {{0, 1, 2}, 0}, {{5}, 5}, {{-1, 0}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.channels));
    auto* map = new ChannelMap<CGraphicTrackKey>();
    for (int channel : c.channels) {
      auto* key = new CGraphicTrackKey();
      // The key's own channel and the number it is filed under have to agree, since the checks
      // below find a key by one and compare the other.
      key->channel = channel;
      map->Insert(channel, key);
    }
    GraphicStore* store = new GraphicStore();
    ASSERT_TRUE(store->AddKeyframeCommon(0, 1, false, false, map));
    CTrackKeyBase* first = store->keyframes[0]->FirstKey();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->channel, c.first);
    // Lookup by channel does not depend on the layout: each key is found, the one on channel -1
    // included, although the first-key search skips it.
    for (int channel : c.channels) EXPECT_EQ(store->Get(0)->Find(channel)->channel, channel);
  }
}

// Objects carry change stamps, and a user remembers the stamp it last built from. IsDirty compares
// that remembered stamp with the newest one below the object, so a change in a key is seen by its
// keyframe and by the store.
TEST_F(TrackTest, AChangedKeyMakesItsKeyframeAndStoreDirty) {
  auto* key = new CGraphicTrackKey();
  GraphicStore* store = new GraphicStore();
  ASSERT_TRUE(store->AddKeyframeCommon(0, 1, false, false, Channels<CGraphicTrackKey>({{0, key}})));
  ASSERT_TRUE(store->AddKeyframeCommon(5, 1, false, false, new ChannelMap<CGraphicTrackKey>()));
  // Both stamps are saved before anything changes; they play the part of a cache built at this
  // moment.
  const int64_t built = store->changeIndex;
  const int64_t keyframeBuilt = store->keyframes[0]->changeIndex;
  EXPECT_FALSE(store->IsDirty(built));
  // A key that is in no keyframe of this store may change without making the store dirty.
  auto* unrelated = new CGraphicTrackKey();
  unrelated->SignalChange();
  EXPECT_FALSE(store->IsDirty(built));
  key->SignalChange();
  EXPECT_TRUE(store->keyframes[0]->IsDirty(keyframeBuilt));
  // The second keyframe holds no keys, so the change next to it must not reach it.
  EXPECT_FALSE(store->keyframes[1]->IsDirty(store->keyframes[1]->changeIndex));
  EXPECT_TRUE(store->IsDirty(built));
  // Once checked, the store carries the very stamp of the changed key, so saving it now would
  // count that change as seen.
  EXPECT_EQ(store->changeIndex, key->changeIndex);
}

// Real keyframes follow the table curve their keys name, not the keys.
TEST_F(TrackTest, AChangedCurveNamedByIdMakesARealKeyframeDirty) {
  // Two curves of equal shape, of which just the first is named by the key. Its partner shows that
  // a change in some other curve of the table is not enough.
  CAnimCurve* named = TableCurve({{{0, 0}, {1, 1}}});
  CAnimCurve* other = TableCurve({{{0, 0}, {1, 1}}});
  auto* track = new CSequenceRealTrack();
  ASSERT_TRUE(track->keyframeStore->AddKeyframe(0, 10, false, false,
                                                Channels<CRealTrackKey>({{0, CurveKey(named->id)}})));
  IKeyframeStore* store = track->keyframeStore;
  const int64_t built = store->changeIndex;
  EXPECT_FALSE(store->IsDirty(built));
  other->SignalChange();
  EXPECT_FALSE(store->IsDirty(built));
  // The change is made two levels down, at a point of a channel, and still has to reach the store
  // through the curve that the key names by id.
  named->channels[0]->points[1]->SignalChange();
  EXPECT_TRUE(store->IsDirty(built));
  // Read after the point's change was noticed, so the checks below can succeed only through the
  // curve's own change.
  const int64_t again = store->changeIndex;
  named->SignalChange();
  EXPECT_TRUE(store->keyframes[0]->IsDirty(again));
  EXPECT_TRUE(store->IsDirty(again));
}

// One row per crossing: loop -1 is the single-span search.
struct RangeCase {
  const char* name;
  std::vector<float> keys;
  // 0 plays once, 1 loops, 2 goes back and forth; the table also tries 3, for which no span is
  // reported.
  int loop;
  float from, to, direction;
  // Says whether a key lying exactly on the sequence's end counts as crossed when the head arrives
  // there: from 29 to 30 with a key at 30 it is found with this set and missed without it.
  bool boundary;
  float length;
  float invSpeed;
  // Tells the search that the head went round the end although its two positions do not show it.
  // Moving from 2 to 3 with this set means 2 to 30 and then 0 to 3, which crosses 29 and then 1.
  bool wrapped;
  bool found;
  // Indices of the first and last keyframe crossed, in order of travel: the second pair is for the
  // part after a wrap or a bounce. A value of -1 means that the part crossed none.
  int first0, last0, first1, last1;
};

// A step includes the frame it leaves and excludes the one it arrives at, in both directions: 9 to
// 10 misses a key at 10, and 10 to 11 finds it. Steps that follow one another therefore neither
// skip nor repeat a keyframe.
TEST_F(TrackTest, KeyframesCrossedInOneStep) {
  // Differs from -1 and from each index the rows expect, so it shows which outputs a search left
  // untouched.
  constexpr int kUnwritten = 99;
  // In ping-pong mode a short net move is read as a bounce. From 3 to 3.5 forward, the head ran
  // back from 3 to 0, crossing key 2, then from 0 to 3.5, crossing keys 0 and 2: spans 1..1 and
  // 0..1. From 1 to 4 is one plain span. Going backward, a span is reported from high to low, so
  // 25 to 5 over keys 10 and 20 gives first 2 and last 1.
  const RangeCase cases[] = {
      {"once forward onto a key", {0, 10, 20}, 0, 9, 10, 1, true, 30, 1, false, false, -1, -1, -1, -1},
      {"once forward off a key", {0, 10, 20}, 0, 10, 11, 1, true, 30, 1, false, true, 1, 1, -1, -1},
      {"once forward over all with boundary",
       {0, 10, 20},
       0,
       0,
       30,
       1,
       true,
       30,
       1,
       false,
       true,
       0,
       2,
       -1,
       -1},
      {"key at the end, boundary", {0, 10, 20, 30}, 0, 29, 30, 1, true, 30, 1, false, true, 3, 3, -1, -1},
      {"key at the end, no boundary",
       {0, 10, 20, 30},
       0,
       29,
       30,
       1,
       false,
       30,
       1,
       false,
       false,
       -1,
       -1,
       -1,
       -1},
      {"backward over a key", {0, 10, 20}, 0, 11, 9, -1, true, 30, 1, false, true, 1, 1, -1, -1},
      {"backward off a key (high end inclusive)",
       {0, 10, 20},
       0,
       10,
       9,
       -1,
       true,
       30,
       1,
       false,
       true,
       1,
       1,
       -1,
       -1},
      {"backward onto a key (low end exclusive)",
       {0, 10, 20},
       0,
       11,
       10,
       -1,
       true,
       30,
       1,
       false,
       false,
       -1,
       -1,
       -1,
       -1},
      {"backward span comes out reversed", {0, 10, 20}, 0, 25, 5, -1, true, 30, 1, false, true, 2, 1, -1, -1},
      {"loop forward wraps", {1, 29}, 1, 28, 2, 1, true, 30, 1, false, true, 1, 1, 0, 0},
      {"loop forward, wrapped flag", {1, 29}, 1, 2, 3, 1, true, 30, 1, true, true, 1, 1, 0, 0},
      {"loop backward wraps", {1, 29}, 1, 2, 28, -1, true, 30, 1, false, true, 0, 0, 1, 1},
      {"ping-pong short move bounces at the start",
       {0, 2, 5},
       2,
       3.0f,
       3.5f,
       1,
       true,
       30,
       1,
       false,
       true,
       1,
       1,
       0,
       1},
      {"ping-pong full move is one span", {0, 2, 5}, 2, 1, 4, 1, true, 30, 1, false, true, 1, 1, -1, -1},
      {"ping-pong short move backward bounces at the end",
       {25, 28},
       2,
       27.5f,
       27,
       -1,
       true,
       30,
       1,
       false,
       true,
       1,
       1,
       1,
       1},
      {"other loop mode", {0, 10, 20}, 3, 0, 30, 1, true, 30, 1, false, false, -1, -1, -1, -1},
      {"single span before the first key",
       {10, 20},
       -1,
       0,
       5,
       1,
       true,
       30,
       1,
       false,
       false,
       kUnwritten,
       kUnwritten,
       kUnwritten,
       kUnwritten},
      {"single span over both",
       {10, 20},
       -1,
       0,
       25,
       1,
       true,
       30,
       1,
       false,
       true,
       0,
       1,
       kUnwritten,
       kUnwritten},
      {"empty store", {}, 0, 0, 30, 1, true, 30, 1, false, false, -1, -1, -1, -1},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    GraphicStore* store = StoreAt(c.keys);
    int first[2] = {kUnwritten, kUnwritten};
    int last[2] = {kUnwritten, kUnwritten};
    bool found = false;
    // The single-span search takes one pair of outputs and knows nothing of wrapping, so the
    // second pair keeps its starting value. It also leaves the first pair alone when it finds
    // nothing, whereas the full search writes -1.
    if (c.loop < 0) {
      found =
          store->GetKeyframeIndexRange(c.from, c.to, first[0], last[0], c.direction, c.boundary, c.length);
    } else {
      found = store->GetKeyframeIndexRanges(c.loop, c.invSpeed, c.length, c.from, c.to, c.direction, first,
                                            last, c.boundary, c.wrapped);
    }
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(first[0], c.first0);
    EXPECT_EQ(last[0], c.last0);
    EXPECT_EQ(first[1], c.first1);
    EXPECT_EQ(last[1], c.last1);
  }
}

// Stores with any keys (unsorted, NaN, infinities, negative lengths) and
// heads anywhere: every reported index lies in the store.
TEST_F(TrackTest, SearchesStayInsideTheStoreWhateverTheKeys) {
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            0,
                            -1,
                            30};
  // The fixed seed makes the sequence of random numbers the same in each run.
  std::mt19937 random(7);
  // About one draw in five is a special value. The others lie between -3 and 6.99 times the scale:
  // 1234 with scale 10 gives (234 - 300) * 10 / 100, which is -6.6.
  auto pick = [&](float scale) {
    const uint32_t r = random();
    return r % 5 == 0 ? specials[r / 5 % 6] : float(int(r % 1000) - 300) * scale / 100.0f;
  };
  for (int round = 0; round < 2000; ++round) {
    auto* store = new GraphicStore();
    // From 0 to 5 keyframes, so empty stores are searched too.
    const int count = int(random() % 6);
    for (int i = 0; i < count; ++i) {
      // Put into the list directly, which bypasses the sorting and the refusal of equal keys in
      // AddKeyframeCommon.
      auto* keyframe = new Keyframe<CGraphicTrackKey>();
      keyframe->key = pick(10);
      keyframe->length = pick(3);
      keyframe->stretch = random() % 2 == 0;
      store->keyframes.push_back(keyframe);  // as a script assigns them: unsorted
    }
    // Left without starting values on purpose of the check below: the search has to write all
    // four, even when it finds nothing.
    int first[2];
    int last[2];
    // C++ does not fix the order in which these arguments draw their numbers, so the tried cases
    // may differ between compilers. The checks hold for any combination and do not depend on it.
    store->GetKeyframeIndexRanges(int(random() % 4), pick(1), pick(10), pick(10), pick(10), pick(1), first,
                                  last, random() % 2 == 0, random() % 2 == 0);
    for (int v : {first[0], first[1], last[0], last[1]}) {
      EXPECT_GE(v, -1);
      EXPECT_LT(v, count);
    }
    // For an empty store the two bounds leave -1 as the single valid answer.
    const int at = store->GetKeyframeIndexAtFrame(pick(10), pick(10));
    EXPECT_GE(at, -1);
    EXPECT_LT(at, count);
    // There is no index to compare here; the call just has to come back for any frame and any
    // keys.
    CKeyframeBase* current = nullptr;
    CKeyframeBase* next = nullptr;
    store->GetKeyFramesAround(pick(10), current, next);
  }
}

// Without stretch a keyframe covers its own length: at key 0 with length 10, frame 15 belongs to
// none. With stretch the length is ignored and the keyframe runs to the next key, or on without an
// end if it is the last.
TEST_F(TrackTest, TheKeyframeAtAFrame) {
  struct Case {
    const char* name;
    std::vector<float> keys;
    float length;
    bool stretch;
    float frame, sequenceLength;
    int expected;
  };
  // In the third row the last keyframe ends at 50 + 10, exactly at the sequence's length of 60,
  // and frame 60 still belongs to it, so the final frame of a sequence is not left without a
  // keyframe.
  const Case cases[] = {
      {"stretched: the last one has no end", {0, 10, 20, 30}, 1, true, 35, 60, 3},
      {"stretched: reaches the next key", {0, 10, 20, 30}, 1, true, 15, 60, 1},
      {"the end of the sequence belongs to the last", {0, 50}, 10, false, 60, 60, 1},
      {"past a keyframe's length", {0, 50}, 10, false, 15, 60, -1},
      {"before the first", {10, 20}, 5, false, 5, 60, -1},
      {"the key itself", {10, 20}, 5, false, 20, 60, 1},
      {"empty", {}, 5, false, 5, 60, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StoreAt(c.keys, c.length, c.stretch)->GetKeyframeIndexAtFrame(c.frame, c.sequenceLength),
              c.expected);
  }
}

// The expected values change as keyframes are added, because the rise depends on what follows.
// Alone, a keyframe rises by one image over its length; with a following key it runs towards that
// key's image.
TEST_F(TrackTest, SpriteFramesRiseOverAKeyframeAndRunBetweenKeyframes) {
  auto* track = new CSequenceSpriteFramesTrack();
  EXPECT_EQ(track->getValue(3), -1);
  auto frames = [](int image) {
    auto* key = new CSpriteFramesTrackKey();
    key->imageIndex = image;
    return Channels<CSpriteFramesTrackKey>({{0, key}});
  };
  ASSERT_TRUE(track->keyframeStore->AddKeyframeCommon(10, 4, false, false, frames(3)));
  // Two frames into a length of 4 is half of the way, and so half an image above 3.
  EXPECT_FLOAT_EQ(track->getValue(12), 3.5f);
  EXPECT_FLOAT_EQ(track->getValue(5), 3);  // before it: the next one's index
  // Past the end of the last keyframe there is no next index to lend, so the answer is -1, as for
  // a track without keyframes.
  EXPECT_EQ(track->getValue(20), -1);
  ASSERT_TRUE(track->keyframeStore->AddKeyframeCommon(20, 10, false, false, frames(13)));
  // This keyframe has an empty channel map, so the one at 20 finds no image to run towards. It
  // rises by one over its own length instead: 5 of 10 frames give 13.5.
  ASSERT_TRUE(
      track->keyframeStore->AddKeyframeCommon(40, 10, false, false, new ChannelMap<CSpriteFramesTrackKey>()));
  EXPECT_FLOAT_EQ(track->getValue(12), 5);      // a fifth of the way from 3 at 10 to 13 at 20
  EXPECT_FLOAT_EQ(track->getValue(16), 13);     // between keyframes: the next one's index
  EXPECT_FLOAT_EQ(track->getValue(25), 13.5f);  // the next keyframe holds no key
}

}  // namespace
