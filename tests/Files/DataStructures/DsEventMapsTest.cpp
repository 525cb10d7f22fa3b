// Event maps of a fixed key set: each must be what CreateDsMaps gives for the
// same entries (keys, values, buckets, iteration order, slots), whether built
// or reused; a map is only reused when it is still exactly as made.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Files/DataStructures/DsEventMaps.h"
#include "Files/DataStructures/DsService.h"
#include "tests/Files/DataStructures/DsTestSupport.h"

namespace {

using EventMapsTest = DsTest;

// "key=value" of every entry in iteration order.
std::vector<std::string> Dump(int index) {
  const CDS_Map* map = GetDsMap(index);
  // A missing map becomes one marker entry, so a comparison with a real dump fails with a readable
  // difference instead of a null dereference.
  if (map == nullptr) return {"<no map>"};
  std::vector<std::string> entries;
  map->ForEach(
      [&](const MapStore& entry) { entries.push_back(Shown(entry.m_key) + "=" + Shown(entry.m_value)); });
  return entries;
}

// The same map made the ordinary way (then destroyed again).
std::vector<std::string> Ordinary(const std::vector<const char*>& keys, const double* numbers) {
  // Reads keys.size() numbers from the pointer, so a caller holding numbers for several maps
  // passes the start of the one it wants.
  std::vector<DsMapEntry> entries;
  for (size_t i = 0; i < keys.size(); ++i) entries.push_back({keys[i], numbers[i], nullptr});
  int index = -1;
  CreateDsMaps(1, int(keys.size()), entries.data(), &index);
  // The dump has to be taken before the map goes, since it looks the map up by index. Destroying
  // it then frees the slot again, so calls in the middle of a test leave the slots as they were.
  std::vector<std::string> dump = Dump(index);
  DestroyDsMap(index);
  return dump;
}

// Numbers for count maps of keyCount keys, different in every round.
std::vector<double> Numbers(int round, int count, size_t keyCount) {
  // The result is flat: the numbers of map m start at m * keyCount. Round 1, map 2, key 1 gives
  // 1000 + 20 + 1 + 0.5 = 1021.5.
  std::vector<double> numbers;
  for (int m = 0; m < count; ++m)
    for (size_t k = 0; k < keyCount; ++k) numbers.push_back(round * 1000 + m * 10 + double(k) + 0.5);
  return numbers;
}

const std::vector<const char*> kEnded = {"sound_id", "asset_id", "was_stopped"};

TEST_F(EventMapsTest, BuiltOrReusedMapsAreTheOrdinaryMapsInTheirSlots) {
  std::vector<std::string> crowdedNames;
  // 600 distinct names over the 256 buckets checked below make about 2.3 a bucket; two a bucket
  // would be 512.
  for (int i = 0; i < 600; ++i) crowdedNames.push_back("k" + std::to_string(i * 7919));  // past two a bucket
  std::vector<const char*> crowded;
  // These pointers lead into the strings of crowdedNames, so they are taken only once that vector
  // has stopped growing, and it must outlive every use of the cases.
  for (const std::string& name : crowdedNames) crowded.push_back(name.c_str());
  const struct {
    const char* name;
    std::vector<const char*> keys;
  } cases[] = {
      {"ended voice", kEnded},
      {"queue return", {"queue_id", "buffer_id", "queue_shutdown"}},
      {"repeated key keeps its first value", {"id", "status", "id"}},
      {"one key", {"only"}},
      {"crowded, chain index built", crowded},
  };
  for (const auto& c : cases) {
    // One shape serves all three rounds: round 0 has to build its maps, while rounds 1 and 2 find
    // the three kept by the round before.
    DsEventMapShape shape(c.keys);
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(testing::Message() << c.name << ", round " << round);
      const std::vector<double> numbers = Numbers(round, 3, c.keys.size());
      // This map and the one made after the shape's bracket the slots: if this one gets 5, the
      // shape's must be 6, 7 and 8 and the last one 9. That shows reused maps take slots just as
      // new ones do.
      const int before = CreateDsMap(0);
      int indices[3] = {-1, -1, -1};
      shape.Create(3, numbers.data(), indices);
      const int after = CreateDsMap(0);
      EXPECT_EQ(shape.KeptMaps(), 0) << "every kept map taken first";
      for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(indices[m], before + 1 + m);
        ASSERT_NE(GetDsMap(indices[m]), nullptr);
        EXPECT_EQ(GetDsMap(indices[m])->BucketCount(), 256);
        // The expected dump comes from CreateDsMaps with the same numbers, so key order and the
        // handling of the repeated key need not be written out here.
        EXPECT_EQ(Dump(indices[m]), Ordinary(c.keys, numbers.data() + size_t(m) * c.keys.size()));
      }
      EXPECT_EQ(after, before + 4);
      // Destroying through the shape is what lets a map be kept. Its slot must read as empty all
      // the same, because a kept map is no longer visible to scripts.
      for (int index : indices) shape.Destroy(index);
      for (int index : indices) EXPECT_EQ(GetDsMap(index), nullptr);
      EXPECT_EQ(shape.KeptMaps(), 3);
      DestroyDsMap(before);
      DestroyDsMap(after);
    }
  }
}

// What a script may do to async_load during its event. Only a map still as
// made is kept; every other one is destroyed as DestroyDsMap destroys it.
TEST_F(EventMapsTest, AChangedMapIsDestroyedAndTheNextIsStillFresh) {
  // The changes below capture these values by reference, so they are declared before the table and
  // live until the loop ends.
  const QJRValue soundId("sound_id"), assetId("asset_id"), extra("extra");
  const QJRValue seven = Num(7), sevenText = Str("seven");
  const struct {
    const char* name;
    std::function<void(int index)> change;
    bool kept;
  } cases[] = {
      {"nothing", [](int) {}, true},
      {"a value replaced by another number", [&](int index) { GetDsMap(index)->Replace(&soundId, &seven); },
       true},
      {"a value set to another number (the key replaced too)",
       [&](int index) { GetDsMap(index)->Set(&soundId, &seven); }, false},
      {"a value replaced by a text", [&](int index) { GetDsMap(index)->Replace(&soundId, &sevenText); },
       false},
      {"a key deleted", [&](int index) { GetDsMap(index)->Delete(&soundId); }, false},
      {"a key added", [&](int index) { GetDsMap(index)->Set(&extra, &seven); }, false},
      {"a key set again (the key replaced by an equal text)",
       [&](int index) { GetDsMap(index)->Set(&assetId, &seven); }, false},
      {"the map destroyed and another made in its slot",
       [](int index) {
         // The new map has the same keys and the same index but was not made by the shape, so
         // neither of those may be enough to keep it. A failing ASSERT_EQ leaves only this lambda,
         // and the case then goes on.
         DestroyDsMap(index);
         ASSERT_EQ(
             CreateDsMap(3, "sound_id", 1.0, nullptr, "asset_id", 2.0, nullptr, "was_stopped", 3.0, nullptr),
             index);
       },
       false},
      {"the map destroyed", [](int index) { DestroyDsMap(index); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh shape for each case starts with nothing kept, so the count checked below depends on
    // this case's map alone.
    DsEventMapShape shape(kEnded);
    const std::vector<double> numbers = Numbers(1, 1, 3);
    int index = -1;
    shape.Create(1, numbers.data(), &index);
    c.change(index);
    // In the last case the slot is already empty here, and the call must neither fail nor keep
    // anything.
    shape.Destroy(index);
    EXPECT_EQ(GetDsMap(index), nullptr);
    EXPECT_EQ(shape.KeptMaps(), c.kept ? 1 : 0);
    // Round 2 numbers start at 2000.5, where the first map had 1000.5 and the changes wrote 7, so
    // a value left over in a reused map would show in the dump.
    const std::vector<double> next = Numbers(2, 1, 3);
    int again = -1;
    shape.Create(1, next.data(), &again);
    EXPECT_EQ(again, index);
    EXPECT_EQ(Dump(again), Ordinary(kEnded, next.data()));
    shape.Destroy(again);
  }
}

// Replace leaves the key record alone, so only the kind of the value tells this map from the one
// that is kept after a number is replaced by another. Keeping it would leave the nested list alive
// with no map to release it.
TEST_F(EventMapsTest, AValueNamingANestedListIsReleasedAsByDestroyDsMap) {
  DsEventMapShape shape(kEnded);
  const std::vector<double> numbers = Numbers(0, 1, 3);
  int index = -1;
  shape.Create(1, numbers.data(), &index);
  const int list = NewList();
  const RValue nested = Marked(list, KIND_MARK_NESTED_LIST);
  const QJRValue wasStopped("was_stopped");
  GetDsMap(index)->Replace(&wasStopped, &nested);  // the key record kept
  shape.Destroy(index);
  EXPECT_EQ(GetDsMap(index), nullptr);
  EXPECT_EQ(thelists.At(list), nullptr) << "the nested list goes with the map";
  EXPECT_EQ(shape.KeptMaps(), 0);
}

TEST_F(EventMapsTest, AtMostTheBoundIsKeptAndOtherSlotsAreLeftAlone) {
  DsEventMapShape shape(kEnded);
  // Four maps more than may be kept, so the bound is reached while maps are still being destroyed,
  // and the surplus must go for good.
  const int count = DsEventMapShape::kKeptMaps + 4;
  const std::vector<double> numbers = Numbers(0, count, 3);
  std::vector<int> indices(size_t(count), -1);
  shape.Create(count, numbers.data(), indices.data());
  // A map the shape did not make, which must survive everything below.
  const int other = CreateDsMap(1, "tag", 1.0, nullptr);
  for (int index : indices) shape.Destroy(index);
  EXPECT_EQ(shape.KeptMaps(), DsEventMapShape::kKeptMaps);
  for (int index : indices) EXPECT_EQ(GetDsMap(index), nullptr);
  // A negative index and one well past the maps made here must both be ignored.
  shape.Destroy(-1);
  shape.Destroy(other + 100);
  ASSERT_NE(GetDsMap(other), nullptr);
  // With a count of zero the null pointers must not be read, and no kept map may be used up.
  shape.Create(0, nullptr, nullptr);
  EXPECT_EQ(shape.KeptMaps(), DsEventMapShape::kKeptMaps);
}

// Key records are counted on the main thread only: another thread's maps are
// built the ordinary way, and are not taken for the shape's when destroyed.
TEST_F(EventMapsTest, AnotherThreadGetsOrdinaryMaps) {
  DsEventMapShape shape(kEnded);
  const std::vector<double> warm = Numbers(0, 1, 3);
  int first = -1;
  // This map stays in its slot until the end, so nothing is kept while the worker runs.
  shape.Create(1, warm.data(), &first);  // the shape's keys exist now
  const std::vector<double> numbers = Numbers(1, 2, 3);
  int indices[2] = {-1, -1};
  std::thread worker([&] { shape.Create(2, numbers.data(), indices); });
  // The worker writes to indices by reference, so the join must come before they are read.
  worker.join();
  for (int m = 0; m < 2; ++m) EXPECT_EQ(Dump(indices[m]), Ordinary(kEnded, numbers.data() + 3 * m));
  // Destroyed on the main thread, yet not kept: what counts is how the maps were built. The map
  // from the main thread, destroyed last, shows that the shape still keeps its own.
  for (int index : indices) shape.Destroy(index);
  EXPECT_EQ(shape.KeptMaps(), 0);
  shape.Destroy(first);
  EXPECT_EQ(shape.KeptMaps(), 1);
}

}  // namespace
