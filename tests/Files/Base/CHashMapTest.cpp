#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Files/Base/CHashMap.h"
#include "tests/common/SanitizerBuild.h"

namespace {

// The int key whose hash is exactly `hash`: inverts key * 0x9E3779B1 + 1 (mod
// 2^32), so placement tests can choose home positions and collisions.
int KeyWithHash(uint32_t hash) {
  const uint32_t multiplier = 0x9E3779B1u;
  uint32_t inverse = multiplier;  // Newton's iteration for the inverse mod 2^32
  for (int i = 0; i < 5; ++i) inverse *= 2u - multiplier * inverse;
  return static_cast<int>((hash - 1u) * inverse);
}

using IntMap = CHashMap<int, int, 3>;

// Keys of the occupied elements in array order, with -1 for empty ones.
std::vector<uint32_t> HashesByPosition(IntMap& map) {
  std::vector<uint32_t> hashes;
  for (int i = 0; i < map.GetSize(); ++i) {
    hashes.push_back(IntMap::IsOccupied(map.ElementAt(i)) ? map.ElementAt(i).hash : 0u);
  }
  return hashes;
}

std::vector<uint32_t> HashesInIterationOrder(IntMap& map) {
  std::vector<uint32_t> hashes;
  for (auto& element : map) hashes.push_back(element.hash);
  return hashes;
}

TEST(CHashMapTest, KeyWithHashHelperInvertsTheIntegerHash) {
  for (uint32_t hash : {1u, 2u, 0x7FFFFFFFu, 0x80000000u, 0u}) {
    EXPECT_EQ(CHashMapCalculateHash(KeyWithHash(hash)), hash);
  }
}

TEST(CHashMapTest, GrowsBeforeTheInsertionThatFindsMoreThanTheThresholdUsed) {
  IntMap map;
  EXPECT_EQ(map.GetSize(), 8);
  EXPECT_EQ(map.GetGrowThreshold(), 4);
  for (int key = 1; key <= 5; ++key) map.Insert(key, key);
  EXPECT_EQ(map.GetSize(), 8);
  EXPECT_EQ(map.GetCount(), 5);

  map.Insert(6, 6);
  EXPECT_EQ(map.GetSize(), 16);
  EXPECT_EQ(map.GetGrowThreshold(), 9);
  EXPECT_EQ(map.GetCount(), 6);

  for (int key = 7; key <= 10; ++key) map.Insert(key, key);
  EXPECT_EQ(map.GetSize(), 16);
  map.Insert(11, 11);  // used 10 > 9
  EXPECT_EQ(map.GetSize(), 32);
  EXPECT_EQ(map.GetGrowThreshold(), 19);
  for (int key = 1; key <= 11; ++key) ASSERT_NE(map.Find(key), nullptr) << key;
}

TEST(CHashMapTest, RobinHoodPlacementAndBackShiftDeletion) {
  IntMap map;
  // Homes (hash & 7): A 2, B 2, C 3, D 2.
  const int a = KeyWithHash(2), b = KeyWithHash(10), c = KeyWithHash(3), d = KeyWithHash(18);
  map.Insert(a, 1);
  map.Insert(b, 2);
  map.Insert(c, 3);  // passes B (distance 1, not shorter than 0) to position 4
  map.Insert(d, 4);  // evicts C (distance 1 < 2) at position 4; C moves on to 5
  EXPECT_EQ(HashesByPosition(map), (std::vector<uint32_t>{0, 0, 2, 10, 18, 3, 0, 0}));
  EXPECT_EQ(HashesInIterationOrder(map), (std::vector<uint32_t>{2, 10, 18, 3}));

  // Removing B pulls D and C back one place each; C's probe path crossed B.
  EXPECT_TRUE(map.Delete(b));
  EXPECT_EQ(HashesByPosition(map), (std::vector<uint32_t>{0, 0, 2, 18, 3, 0, 0, 0}));
  ASSERT_NE(map.Find(c), nullptr);
  EXPECT_EQ(*map.Find(c), 3);
  EXPECT_EQ(*map.Find(d), 4);
  EXPECT_EQ(map.Find(b), nullptr);

  // The shift stops at an element that is at home.
  const int e = KeyWithHash(4);  // home 4, where C sits one from its home: e goes on to 5
  map.Insert(e, 5);
  EXPECT_EQ(HashesByPosition(map), (std::vector<uint32_t>{0, 0, 2, 18, 3, 4, 0, 0}));
  EXPECT_TRUE(map.Delete(a));
  // D (home 2) and C (home 3) move back; e is then at home distance 1 and moves too.
  EXPECT_EQ(HashesByPosition(map), (std::vector<uint32_t>{0, 0, 18, 3, 4, 0, 0, 0}));
  EXPECT_EQ(map.GetCount(), 3);
}

TEST(CHashMapTest, BackShiftStopsAtAnElementAtHome) {
  IntMap map;
  const int a = KeyWithHash(1), b = KeyWithHash(9), c = KeyWithHash(3);
  map.Insert(a, 1);  // position 1
  map.Insert(b, 2);  // position 2 (home 1)
  map.Insert(c, 3);  // position 3, at home
  EXPECT_TRUE(map.Delete(a));
  EXPECT_EQ(HashesByPosition(map), (std::vector<uint32_t>{0, 9, 0, 3, 0, 0, 0, 0}));
}

TEST(CHashMapTest, GrowthReinsertsInOldArrayOrderSoIterationIsNotInsertionOrder) {
  IntMap map;
  // Old array after five inserts: 1:h9 2:h1 3:h17 4:h2 5:h5.
  for (uint32_t hash : {9u, 1u, 17u, 2u, 5u}) map.Insert(KeyWithHash(hash), static_cast<int>(hash));
  EXPECT_EQ(HashesInIterationOrder(map), (std::vector<uint32_t>{9, 1, 17, 2, 5}));
  map.Insert(KeyWithHash(6), 6);
  // Re-inserted into 16 elements in that order: h9 -> 9, h1 -> 1, h17 -> 2,
  // h2 -> 3 (h17 there is further from home), h5 -> 5; then h6 -> 6.
  EXPECT_EQ(HashesInIterationOrder(map), (std::vector<uint32_t>{1, 17, 2, 5, 6, 9}));
}

TEST(CHashMapTest, InsertingAPresentKeyReplacesValueAndTellsTheCallback) {
  static std::vector<std::pair<const char*, int>> told;
  told.clear();
  CHashMap<const char*, int, 3> map;
  map.SetDeleteCallback([](const char** key, int* value) { told.emplace_back(*key, *value); });

  std::string first = "name", second = "name";  // equal texts, distinct pointers
  map.Insert(first.c_str(), 1);
  map.Insert(second.c_str(), 2);
  EXPECT_EQ(map.GetCount(), 1);
  ASSERT_NE(map.Find("name"), nullptr);
  EXPECT_EQ(*map.Find("name"), 2);
  // The owner learns of the old key, and the element now holds the new one.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].first, first.c_str());
  EXPECT_EQ(told[0].second, 1);
  EXPECT_EQ(map.FindElement("name")->key, second.c_str());

  EXPECT_TRUE(map.Delete("name"));
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[1].first, second.c_str());
  EXPECT_EQ(told[1].second, 2);
  EXPECT_FALSE(map.Delete("name"));
  EXPECT_EQ(told.size(), 2u);
}

TEST(CHashMapTest, KeyWhoseHashIsZeroStaysFindable) {
  IntMap map;
  const int zeroHash = KeyWithHash(0);              // full hash 0
  const int topBitOnly = KeyWithHash(0x80000000u);  // 31-bit hash 0
  const int hashOne = KeyWithHash(1);               // shares the remapped hash
  map.Insert(zeroHash, 10);
  map.Insert(topBitOnly, 20);
  map.Insert(hashOne, 30);
  EXPECT_EQ(map.GetCount(), 3);
  ASSERT_NE(map.Find(zeroHash), nullptr);
  EXPECT_EQ(*map.Find(zeroHash), 10);
  EXPECT_EQ(*map.Find(topBitOnly), 20);
  EXPECT_EQ(*map.Find(hashOne), 30);
  int visited = 0;
  for (auto& element : map) visited += element.hash != 0;
  EXPECT_EQ(visited, 3);

  EXPECT_TRUE(map.Delete(zeroHash));
  EXPECT_EQ(map.Find(zeroHash), nullptr);
  EXPECT_EQ(*map.Find(topBitOnly), 20);
  EXPECT_EQ(*map.Find(hashOne), 30);
}

TEST(CHashMapTest, DeleteComparesKeysNotOnlyHashes) {
  IntMap map;
  const int first = KeyWithHash(5), second = KeyWithHash(0x80000005u);  // same 31-bit hash
  const int absent = KeyWithHash(0x80000000u | 13u);
  map.Insert(first, 1);
  map.Insert(KeyWithHash(13), 7);

  EXPECT_FALSE(map.Delete(second));  // hash matches `first`, key does not
  EXPECT_FALSE(map.Delete(absent));
  EXPECT_EQ(map.GetCount(), 2);
  ASSERT_NE(map.Find(first), nullptr);

  map.Insert(second, 2);
  EXPECT_TRUE(map.Delete(second));
  ASSERT_NE(map.Find(first), nullptr);
  EXPECT_EQ(*map.Find(first), 1);
  EXPECT_EQ(map.Find(second), nullptr);
}

TEST(CHashMapTest, ShrinkRebuildsSmallerButNeverBelowTheInitialSize) {
  struct Case {
    int inserted, kept;
    int expectedSize;  // for CHashMap<int, int, 3>
  };
  const Case cases[] = {
      {100, 30, 64},  // 30 * 1.6666666 = 49.99 -> 64, from 256
      {100, 5, 8},    // 8.33 truncated to 8
      {100, 0, 8},    // empty: the initial size
      {60, 45, 128},  // 75 -> 128, which is the current size: unchanged
  };
  for (const Case& c : cases) {
    IntMap map;
    for (int key = 0; key < c.inserted; ++key) map.Insert(key, key);
    for (int key = c.kept; key < c.inserted; ++key) ASSERT_TRUE(map.Delete(key));
    map.Shrink();
    EXPECT_EQ(map.GetSize(), c.expectedSize) << c.inserted << "/" << c.kept;
    EXPECT_EQ(map.GetGrowThreshold(), static_cast<int>(static_cast<float>(c.expectedSize) * 0.6f));
    EXPECT_EQ(map.GetCount(), c.kept);
    for (int key = 0; key < c.kept; ++key) ASSERT_NE(map.Find(key), nullptr) << key;
  }

  CHashMap<QJObjectBase*, QJObjectBase*, 4> roots;  // a root set never drops below 16
  roots.Insert(reinterpret_cast<QJObjectBase*>(uintptr_t{64}), nullptr);
  roots.Shrink();
  EXPECT_EQ(roots.GetSize(), 16);
}

// ---------------------------------------------------------------------------
// Differential runs against std::unordered_map, one per key type.

// Texts live in two pools with equal contents so lookups use other pointers
// than insertions: text keys must compare by characters.
struct TextPools {
  std::deque<std::string> inserted, probed;
  const char* Get(std::deque<std::string>& pool, int id) {
    while (static_cast<int>(pool.size()) <= id) pool.push_back("key_" + std::to_string(pool.size() * 7919u));
    return pool[id].c_str();
  }
};

using TestFunction = void (*)();

struct IntKeys {
  using Key = int;
  static constexpr int kExponent = 3;
  // Includes 0, negative keys and a key hashing to 0.
  Key Insertable(int id) { return id == 1 ? KeyWithHash(0) : static_cast<int>(id * 2654435761u) - 7; }
  Key Probe(int id) { return Insertable(id); }
};
// One initial element (the keyframe channel maps): full before each growth.
struct OneElementIntKeys {
  using Key = int;
  static constexpr int kExponent = 0;
  Key Insertable(int id) { return id == 1 ? KeyWithHash(0) : static_cast<int>(id * 2654435761u) - 7; }
  Key Probe(int id) { return Insertable(id); }
};
struct Int64Keys {
  using Key = long long;
  static constexpr int kExponent = 3;
  Key Insertable(int id) { return (static_cast<long long>(id) << 33) - id; }
  Key Probe(int id) { return Insertable(id); }
};
struct UInt64Keys {
  using Key = unsigned long long;
  static constexpr int kExponent = 3;
  Key Insertable(int id) { return static_cast<unsigned long long>(id) * 0x100000001ull; }
  Key Probe(int id) { return Insertable(id); }
};
struct TextKeys {
  using Key = const char*;
  static constexpr int kExponent = 3;
  TextPools pools;
  Key Insertable(int id) { return pools.Get(pools.inserted, id); }
  Key Probe(int id) { return pools.Get(pools.probed, id); }
};
struct ObjectKeys {
  using Key = QJObjectBase*;
  static constexpr int kExponent = 4;
  Key Insertable(int id) { return reinterpret_cast<Key>(uintptr_t{0x10000} + uintptr_t(id) * 64); }
  Key Probe(int id) { return Insertable(id); }
};
struct PointerKeys {
  using Key = void*;
  static constexpr int kExponent = 3;
  // Sixteen-byte steps: runs of 16 keys share a hash, which stresses key comparison.
  Key Insertable(int id) { return reinterpret_cast<Key>(uintptr_t{0x20000} + uintptr_t(id) * 16); }
  Key Probe(int id) { return Insertable(id); }
};
struct BytePointerKeys {
  using Key = unsigned char*;
  static constexpr int kExponent = 3;
  Key Insertable(int id) { return reinterpret_cast<Key>(uintptr_t{0x30000} + uintptr_t(id)); }
  Key Probe(int id) { return Insertable(id); }
};
struct FunctionKeys {
  using Key = TestFunction;
  static constexpr int kExponent = 3;
  Key Insertable(int id) { return reinterpret_cast<Key>(uintptr_t{0x40000} + uintptr_t(id) * 40); }
  Key Probe(int id) { return Insertable(id); }
};

template <typename Keys>
class CHashMapDifferentialTest : public ::testing::Test {
 protected:
  using Key = typename Keys::Key;
  using Map = CHashMap<Key, int, Keys::kExponent>;

  // Every element sits after an unbroken run from its home, and probe
  // distances rise by at most one from one element to the next.
  void ExpectConsistent(Map& map, const std::unordered_map<int, int>& reference) {
    ASSERT_EQ(map.GetCount(), static_cast<int>(reference.size()));
    int occupied = 0;
    for (int i = 0; i < map.GetSize(); ++i) {
      if (!Map::IsOccupied(map.ElementAt(i))) continue;
      ++occupied;
      const int distance = map.ProbeDistance(i);
      if (distance > 0) {
        const int previous = (i + map.GetSize() - 1) % map.GetSize();
        ASSERT_TRUE(Map::IsOccupied(map.ElementAt(previous))) << i;
        ASSERT_GE(map.ProbeDistance(previous), distance - 1) << i;
      }
    }
    ASSERT_EQ(occupied, map.GetCount());
    for (const auto& [id, value] : reference) {
      const int* found = map.Find(keys.Probe(id));
      ASSERT_NE(found, nullptr) << "id " << id;
      ASSERT_EQ(*found, value) << "id " << id;
    }
  }

  Keys keys;
};

using KeyTypes = ::testing::Types<IntKeys, OneElementIntKeys, Int64Keys, UInt64Keys, TextKeys, ObjectKeys,
                                  PointerKeys, BytePointerKeys, FunctionKeys>;
TYPED_TEST_SUITE(CHashMapDifferentialTest, KeyTypes);

TYPED_TEST(CHashMapDifferentialTest, RandomInsertsFindsDeletesGrowthAndShrinkMatchUnorderedMap) {
#if defined(RUNNER_UNDER_TSAN)
  // One thread, the same operations every time: ThreadSanitizer has nothing
  // to find when its run repeats the suite (RUNNER_TSAN_REPEAT), which costs
  // seconds there, so each key type runs in the first repetition only. The
  // other builds run every time.
  static bool ranBefore = false;
  if (std::exchange(ranBefore, true)) return;
#endif
  typename TestFixture::Map map;
  std::unordered_map<int, int> reference;  // by key id
  std::mt19937 random(12345);

  // Phases: fill a small key range with churn, a large one to force growth,
  // then drain most of it and shrink.
  struct Phase {
    int operations, keyRange, insertPercent, deletePercent;
    bool shrinkAtEnd;
  };
  const Phase phases[] = {
      {3000, 40, 50, 30, false},
      {8000, 3000, 70, 10, false},
      {8000, 3000, 10, 80, true},
      {4000, 600, 45, 45, true},
  };
  for (const Phase& phase : phases) {
    for (int op = 0; op < phase.operations; ++op) {
      const int id = static_cast<int>(random() % static_cast<unsigned>(phase.keyRange));
      const int choice = static_cast<int>(random() % 100);
      if (choice < phase.insertPercent) {
        const int value = static_cast<int>(random());
        map.Insert(this->keys.Insertable(id), value);
        reference[id] = value;
      } else if (choice < phase.insertPercent + phase.deletePercent) {
        const bool removed = map.Delete(this->keys.Probe(id));
        ASSERT_EQ(removed, reference.erase(id) == 1) << "id " << id;
      } else {
        const int* found = map.Find(this->keys.Probe(id));
        auto it = reference.find(id);
        ASSERT_EQ(found != nullptr, it != reference.end()) << "id " << id;
        if (found) {
          ASSERT_EQ(*found, it->second);
        }
      }
      if (op % 500 == 0) {
        ASSERT_NO_FATAL_FAILURE(this->ExpectConsistent(map, reference));
      }
    }
    if (phase.shrinkAtEnd) {
      const int before = map.GetSize();
      map.Shrink();
      ASSERT_LE(map.GetSize(), before);
      ASSERT_GE(map.GetSize(), 1 << TypeParam::kExponent);
    }
    ASSERT_NO_FATAL_FAILURE(this->ExpectConsistent(map, reference));
  }
  EXPECT_GT(map.GetCount(), 0);
}

}  // namespace
