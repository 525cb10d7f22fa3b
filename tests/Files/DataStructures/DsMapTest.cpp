#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Files/Base/MemoryInternal.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/QJMemory.h"
#include "Files/DataStructures/DsGCProxy.h"
#include "Files/Support/CRC32.h"
#include "tests/Files/Base/MemoryTestSupport.h"
#include "tests/Files/DataStructures/DsTestSupport.h"

namespace {

using MapTest = DsTest;

std::vector<std::string> KeyOrder(const CDS_Map& map) {
  std::vector<std::string> keys;
  map.ForEach([&](const MapStore& entry) { keys.push_back(Shown(entry.m_key)); });
  return keys;
}

void AddPair(CDS_Map& map, const QJRValue& key, double value) {
  const QJRValue v(value);
  map.Add(&key, &v);
}

TEST_F(MapTest, KeysFileIntoTheBucketsOfTheirHashes) {
  struct Case {
    QJRValue key;
    uint32_t bucket;
  };
  const std::vector<Case> cases = {
      {QJRValue("a"), 188}, {QJRValue("b"), 6},   {QJRValue(""), 255},   {QJRValue(1.0), 22},
      {QJRValue(5.0), 83},  {QJRValue(0.0), 150}, {QJRValue(-0.0), 182}, {QJRValue(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.key));
    EXPECT_EQ(DsMap_KeyHash(&c.key) & 255u, c.bucket);
  }
  const QJRValue a("a");
  EXPECT_EQ(DsMap_KeyHash(&a), 0x174841BCu);
}

TEST_F(MapTest, IterationFollowsBucketOrder) {
  CDS_Map map;
  AddPair(map, QJRValue("a"), 1);
  AddPair(map, QJRValue("b"), 2);
  EXPECT_EQ(KeyOrder(map), (std::vector<std::string>{"b", "a"}));
  // 0 and -0 are two keys.
  for (double n : {1.0, 5.0, 0.0, -0.0}) AddPair(map, QJRValue(n), n);
  EXPECT_EQ(KeyOrder(map), (std::vector<std::string>{"b", "1", "5", "0", "0", "a"}));  // 0, then -0
  EXPECT_EQ(map.Size(), 6);
}

TEST_F(MapTest, LargeMapsFindEveryKeyAfterDeletesAndKeepTheBucketOrder) {
  // Enough keys that look-ups go through the index of first nodes; a map of
  // one bucket puts every key in one chain, the default spreads them.
  for (const int buckets : {1, 256}) {
    SCOPED_TRACE(buckets);
    CDS_Map map(buckets);
    constexpr int kKeys = 3000;
    std::vector<std::pair<uint32_t, int>> expected;  // (bucket, key) in order of arrival
    for (int i = 0; i < kKeys; ++i) AddPair(map, QJRValue(static_cast<double>(i)), i);
    for (int i = 0; i < kKeys; i += 3) {
      const QJRValue key(static_cast<double>(i));
      map.Delete(&key);
    }
    for (int i = 0; i < kKeys; i += 6)
      AddPair(map, QJRValue(static_cast<double>(i)), -i);  // back at chain ends
    for (int i = 0; i < kKeys; ++i) {
      if (i % 3 != 0) expected.push_back({0, i});
    }
    for (int i = 0; i < kKeys; i += 6) expected.push_back({0, i});
    for (auto& [bucket, key] : expected) {
      const QJRValue k(static_cast<double>(key));
      bucket = DsMap_KeyHash(&k) & static_cast<uint32_t>(buckets - 1);
      const MapStore* entry = map.Find(&k);
      ASSERT_NE(entry, nullptr) << key;
      EXPECT_EQ(entry->m_value.val, key % 6 == 0 ? -key : key);
    }
    for (int i = 3; i < kKeys; i += 6) {
      const QJRValue gone(static_cast<double>(i));
      EXPECT_FALSE(map.Exists(&gone)) << i;
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> order;
    for (const auto& [bucket, key] : expected) order.push_back(Shown(QJRValue(static_cast<double>(key))));
    EXPECT_EQ(KeyOrder(map), order);
  }
}

// An entry shares its block with its chain node: however it leaves (deleted,
// overwritten in place, cleared, its map destroyed) its key and value give
// back their counts, the entries left keep theirs, and with the pools on or
// off nothing is freed twice or from a block's inside (the sanitizer build
// stops there).
TEST_F(MapTest, EntriesGiveBackTheirCountsHoweverTheyLeave) {
  enum class Leave { kDelete, kSetOver, kReplace, kClear, kDestroy };
  const struct {
    const char* name;
    Leave leave;
  } cases[] = {{"delete", Leave::kDelete},
               {"set over", Leave::kSetOver},
               {"replace", Leave::kReplace},
               {"clear", Leave::kClear},
               {"destroy", Leave::kDestroy}};
  for (bool pools : {false, true}) {
    BucketsOn on;
    if (!pools) MemoryManager::EnableBuckets(false);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (pools ? " pools" : " malloc"));
      // Enough keys for the index of first nodes in one map of 256 buckets.
      constexpr int kKeys = 600;
      std::vector<QJRValue> keys, values;
      for (int i = 0; i < kKeys; ++i) {
        keys.emplace_back(("key " + std::to_string(i)).c_str());
        values.emplace_back(("value " + std::to_string(i)).c_str());
      }
      auto map = std::make_unique<CDS_Map>();
      for (int i = 0; i < kKeys; ++i) ASSERT_TRUE(map->Add(&keys[i], &values[i]));
      for (int i = 0; i < kKeys; ++i) {
        EXPECT_EQ(keys[i].pRefString->m_refCount, 2);
        EXPECT_EQ(values[i].pRefString->m_refCount, 2);
      }
      const QJRValue other("other");
      for (int i = 0; i < kKeys; i += 2) {
        switch (c.leave) {
          case Leave::kDelete:
            map->Delete(&keys[i]);
            break;
          case Leave::kSetOver:
            map->Set(&keys[i], &other);
            break;
          case Leave::kReplace:
            EXPECT_TRUE(map->Replace(&keys[i], &other));
            break;
          case Leave::kClear:
            map->Clear();
            break;
          case Leave::kDestroy:
            map.reset();
            break;
        }
        if (c.leave == Leave::kClear || c.leave == Leave::kDestroy) break;
      }
      const bool allGone = c.leave == Leave::kClear || c.leave == Leave::kDestroy;
      for (int i = 0; i < kKeys; ++i) {
        const bool touched = allGone || i % 2 == 0;
        const bool keyKept = !allGone && (c.leave != Leave::kDelete || i % 2 == 1);
        EXPECT_EQ(values[i].pRefString->m_refCount, touched ? 1 : 2) << i;
        // Set writes the caller's key over the stored one: the same record.
        EXPECT_EQ(keys[i].pRefString->m_refCount, keyKept ? 2 : 1) << i;
        if (!allGone) {
          const MapStore* entry = map->Find(&keys[i]);
          ASSERT_EQ(entry != nullptr, keyKept) << i;
          if (entry != nullptr) {
            EXPECT_STREQ(RValue_StringText(&entry->m_value),
                         i % 2 == 0 ? "other" : RValue_StringText(&values[i]));
          }
        }
      }
      if (map != nullptr) {
        map->Clear();
        EXPECT_EQ(map->Size(), 0);
        for (int i = 0; i < kKeys; ++i) EXPECT_EQ(keys[i].pRefString->m_refCount, 1) << i;
      }
      EXPECT_EQ(other.pRefString->m_refCount, 1);
    }
  }
}

// A string key's hash is kept in its string record after the first look-up.
// However the string was made, the hash asked first and asked again is the
// CRC of its text, and a key made one way finds the entry made another way.
TEST_F(MapTest, StringKeysHashAsTheirTextHoweverTheyAreMade) {
  using Maker = QJRValue (*)(const std::string&);
  const struct Way {
    const char* name;
    Maker make;
  } ways[] = {
      {"copied", [](const std::string& t) { return QJRValue(t.c_str()); }},
      {"constant",
       [](const std::string& t) {
         // The record points at the text without copying it: keep it alive.
         static std::vector<std::unique_ptr<std::string>> kept;
         kept.push_back(std::make_unique<std::string>(t));
         RValue v;
         RValue_SetUndefined(&v);
         QJConstString(&v, kept.back()->c_str());
         QJRValue value(v);
         FREE_RValue(&v);
         return value;
       }},
      {"adopted",
       [](const std::string& t) {
         char* text = static_cast<char*>(QJAlloc(t.size() + 1));
         std::memcpy(text, t.c_str(), t.size() + 1);
         RValue v;
         RValue_SetString(&v, RefString::Adopt(text, static_cast<uint32_t>(t.size())));
         QJRValue value(v);
         FREE_RValue(&v);
         return value;
       }},
      {"joined",
       [](const std::string& t) {
         QJRValue left(t.substr(0, t.size() / 2).c_str());
         const QJRValue right(t.substr(t.size() / 2).c_str());
         QJKZL_AddString(&left, &right);
         return left;
       }},
      {"shared copy",
       [](const std::string& t) {
         const QJRValue original(t.c_str());
         DsMap_KeyHash(&original);  // the copy shares a record already hashed
         return QJRValue(original);
       }},
  };
  const std::string texts[] = {"", "a", "TXT_0042", "número", std::string(300, 'x') + "end"};
  for (const Way& stored : ways) {
    CDS_Map map;
    for (size_t i = 0; i < std::size(texts); ++i) AddPair(map, stored.make(texts[i]), double(i));
    for (const Way& asked : ways) {
      for (size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(std::string(stored.name) + " / " + asked.name + " / " + texts[i].substr(0, 10));
        const QJRValue key = asked.make(texts[i]);
        const uint32_t crc = CalcCRCBytes(reinterpret_cast<const unsigned char*>(texts[i].data()),
                                          texts[i].size(), 0xFFFFFFFFu);
        EXPECT_EQ(DsMap_KeyHash(&key), crc);
        EXPECT_EQ(DsMap_KeyHash(&key), crc) << "asked again";
        const MapStore* entry = map.Find(&key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->m_value.val, double(i));
      }
    }
  }
  // A record without a text is the empty key, as the comparison has it.
  CDS_Map map;
  AddPair(map, QJRValue(""), 7);
  RValue none;
  RValue_SetString(&none, RefString::CreateCopy(nullptr));
  EXPECT_EQ(DsMap_KeyHash(&none), DsMap_KeyHash(&map.FindFirst()->m_key));
  ASSERT_NE(map.Find(&none), nullptr);
  FREE_RValue(&none);
}

// Records are freed and their memory made into new ones all the time: a new
// record never carries the hash of the one that lay there before.
TEST_F(MapTest, ANewStringNeverKeepsAnOldRecordsHash) {
  BucketsOn pools;  // a freed record's block is the next record's
  for (int round = 0; round < 200; ++round) {
    const std::string text = "key " + std::to_string(round);
    const QJRValue key(text.c_str());
    SCOPED_TRACE(text);
    EXPECT_EQ(DsMap_KeyHash(&key),
              CalcCRCBytes(reinterpret_cast<const unsigned char*>(text.data()), text.size(), 0xFFFFFFFFu));
  }
}

// Keys hashed before they go in (their records keep the hash) file into the
// same buckets, so the map iterates as one whose keys were never hashed.
TEST_F(MapTest, KeysHashedBeforehandKeepTheIterationOrder) {
  std::vector<std::string> texts;
  for (int i = 0; i < 1200; ++i) texts.push_back("id_" + std::to_string(i * 7919 % 1000));
  CDS_Map fresh, hashed;
  for (size_t i = 0; i < texts.size(); ++i) {
    AddPair(fresh, QJRValue(texts[i].c_str()), double(i));
    const QJRValue key(texts[i].c_str());
    DsMap_KeyHash(&key);
    DsMap_KeyHash(&key);
    AddPair(hashed, key, double(i));
  }
  EXPECT_EQ(KeyOrder(hashed), KeyOrder(fresh));
  std::vector<double> freshValues, hashedValues;
  fresh.ForEach([&](const MapStore& e) { freshValues.push_back(e.m_value.val); });
  hashed.ForEach([&](const MapStore& e) { hashedValues.push_back(e.m_value.val); });
  EXPECT_EQ(hashedValues, freshValues);
}

TEST_F(MapTest, ABucketCountOfItsOwnOrdersDifferently) {
  CDS_Map standard;
  CDS_Map small(64);
  for (const char* key : {"a", "b", "c", "d", "e", "f"}) {
    AddPair(standard, QJRValue(key), 0);
    AddPair(small, QJRValue(key), 0);
  }
  EXPECT_EQ(small.BucketCount(), 64);
  EXPECT_NE(KeyOrder(standard), KeyOrder(small));
  CDS_Map copy(64);
  copy.Assign(&standard);  // hashed again for its own buckets
  EXPECT_EQ(KeyOrder(copy), KeyOrder(small));
  EXPECT_EQ(CDS_Map(0).BucketCount(), kDsMapDefaultBuckets);
  EXPECT_EQ(CDS_Map(-3).BucketCount(), kDsMapDefaultBuckets);
}

// Bucket arrays larger than this fail to allocate while installed.
class SmallSystemAllocator {
 public:
  static constexpr size_t kLargest = 1 << 16;
  SmallSystemAllocator() {
    static const SystemAllocator small{
        [](size_t bytes) -> void* { return bytes > kLargest ? nullptr : std::malloc(bytes); }, std::free};
    Memory_SetSystemAllocator(&small);
    MemoryManager::SetFailureHook([](const char*) {});
  }
  ~SmallSystemAllocator() {
    Memory_SetSystemAllocator(nullptr);
    MemoryManager::SetFailureHook(nullptr);
  }
};

TEST_F(MapTest, HugeBucketCountsAreCappedAndOnesThatCannotBeAllocatedGetTheDefault) {
  const QJRValue key("key");
  {
    CDS_Map huge(2147483647);
    EXPECT_EQ(huge.BucketCount(), kDsMapMaxBuckets);
    AddPair(huge, key, 1);
    EXPECT_TRUE(huge.Exists(&key));
  }
  SmallSystemAllocator allocator;
  CDS_Map refused(kDsMapMaxBuckets);
  EXPECT_EQ(refused.BucketCount(), kDsMapDefaultBuckets);
  AddPair(refused, key, 1);
  EXPECT_TRUE(refused.Exists(&key));
}

TEST_F(MapTest, NumbersBoolsAndIntegersAreOneKeyButTextIsAnother) {
  CDS_Map map;
  const QJRValue truth(true);
  const QJRValue one(1.0);
  const QJRValue text("1");
  const QJRValue first("first");
  const QJRValue second("second");
  EXPECT_TRUE(map.Add(&truth, &first));
  EXPECT_FALSE(map.Add(&one, &second));
  const RValue int32One = Int32Value(1);
  EXPECT_NE(map.Find(&int32One), nullptr);
  EXPECT_EQ(map.Find(&text), nullptr);
  map.Set(&one, &second);  // replaces the stored key true by the number 1
  ASSERT_EQ(map.Size(), 1);
  EXPECT_EQ(map.FindFirst()->m_key.Kind(), VALUE_REAL);
  EXPECT_EQ(Shown(map.FindFirst()->m_value), "second");
}

TEST_F(MapTest, SetAndReplaceOutcomes) {
  CDS_Map map;
  const QJRValue key("a");
  const QJRValue one(1.0);
  const QJRValue five(5.0);
  QJRValue out;
  map.Set(&key, &one, &out);
  EXPECT_EQ(out.val, 1.0);  // a new key: the new value
  map.Set(&key, &five, &out);
  EXPECT_EQ(out.val, 1.0);  // a present key: the old value
  const QJRValue b("b");
  EXPECT_FALSE(map.Replace(&b, &one));  // added although it answers false
  EXPECT_TRUE(map.Replace(&b, &five));
  EXPECT_EQ(map.Find(&b)->m_value.val, 5.0);
  const RValue null = Raw(VALUE_VEC3);
  EXPECT_EQ(ErrorOf([&] { map.Set(&null, &one); }), "Illegal key type for ds_map");
}

TEST_F(MapTest, FindNextAndFindPreviousKeepTheirAsymmetry) {
  CDS_Map map;
  AddPair(map, QJRValue("b"), 0);  // bucket 6
  AddPair(map, QJRValue(1.0), 0);  // bucket 22
  AddPair(map, QJRValue("a"), 0);  // bucket 188
  const QJRValue text1("1");
  const QJRValue number1(1.0);
  EXPECT_EQ(map.FindNext(&text1), nullptr);  // hashes differ
  ASSERT_NE(map.FindPrevious(&text1), nullptr);
  EXPECT_EQ(Shown(map.FindPrevious(&text1)->m_key), "b");
  EXPECT_EQ(Shown(map.FindNext(&number1)->m_key), "a");
  const QJRValue a("a");
  const QJRValue b("b");
  EXPECT_EQ(map.FindNext(&a), nullptr);
  EXPECT_EQ(map.FindPrevious(&b), nullptr);
  EXPECT_EQ(Shown(map.FindLast()->m_key), "a");
  CDS_Map empty;
  EXPECT_EQ(empty.FindFirst(), nullptr);
  EXPECT_EQ(empty.FindLast(), nullptr);
}

TEST_F(MapTest, NestedStructuresLiveUntilTheHolderIsCleared) {
  const int parent = NewMap();
  const int child = NewMap();
  const int list = NewList();
  const QJRValue childKey("child");
  const QJRValue listKey("list");
  const QJRValue selfKey("self");
  const RValue childMark = Marked(child, KIND_MARK_NESTED_MAP);
  const RValue listMark = Marked(list, KIND_MARK_NESTED_LIST);
  const RValue selfMark = Marked(parent, KIND_MARK_NESTED_MAP);
  CDS_Map* map = themaps.At(parent);
  map->Add(&childKey, &childMark);
  map->Add(&listKey, &listMark);
  map->Add(&selfKey, &selfMark);
  map->Delete(&childKey);  // deleting the key keeps the structure
  EXPECT_NE(themaps.At(child), nullptr);
  map->Add(&childKey, &childMark);
  themaps.Empty(parent);
  delete map;  // holds itself: destroyed once, no recursion
  EXPECT_EQ(themaps.At(child), nullptr);
  EXPECT_EQ(thelists.At(list), nullptr);
}

TEST_F(MapTest, CopyingAMapOntoItselfKeepsItsEntries) {
  CDS_Map map;
  AddPair(map, QJRValue("a"), 1);
  map.Assign(&map);
  EXPECT_EQ(map.Size(), 1);
}

TEST_F(MapTest, AStoredStructCreatesTheProxy) {
  CDS_Map map;
  AddPair(map, QJRValue("n"), 1);
  EXPECT_EQ(map.Proxy(), nullptr);
  const QJRValue key("s");
  const RValue object = ObjectValue(NewStruct());
  map.Add(&key, &object);
  ASSERT_NE(map.Proxy(), nullptr);
  EXPECT_EQ(map.Proxy()->m_dsKind, DS_KIND_MAP);
  map.Clear();
  EXPECT_EQ(map.Proxy(), nullptr);
}

}  // namespace
