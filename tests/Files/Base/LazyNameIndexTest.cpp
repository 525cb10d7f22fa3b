// The name index and its filter answer exactly what a scan in offer order
// would, whatever the filter lets through: never a name it was not offered,
// never a miss for one it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Base/CHashMap.h"
#include "Files/Base/LazyNameIndex.h"
#include "Files/Base/NameFilter.h"
#include "Files/Base/NameKey.h"

namespace {

TEST(LazyNameIndexTest, AnswersLikeAScanInOfferOrder) {
  std::vector<std::string> names = {"ab", "abc", "", "ab", "b\xC3\xA9", "a"};
  LazyNameIndex index;
  int fills = 0;
  auto fill = [&](auto&& offer) {
    ++fills;
    offer(nullptr, 99);  // a slot without a name files nothing
    for (size_t i = 0; i < names.size(); ++i) offer(names[i].c_str(), int(i));
  };
  struct Case {
    const char* name;
    int expected;
  };
  const Case cases[] = {{"ab", 0}, {"abc", 1}, {"", 2}, {"b\xC3\xA9", 4}, {"a", 5}, {"abcd", -1}, {"b", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(index.Find(c.name, fill), c.expected);
    EXPECT_EQ(index.Find(NameKey(c.name), fill), c.expected);
  }
  EXPECT_EQ(index.Find(static_cast<const char*>(nullptr), fill), -1);
  EXPECT_EQ(fills, 1);

  // The keys are copies: the table's texts may change or go once filed.
  names.assign({"other"});
  EXPECT_EQ(index.Find("abc", fill), 1);
  index.Forget();
  EXPECT_EQ(index.Find("abc", fill), -1);
  EXPECT_EQ(index.Find("other", fill), 0);
  EXPECT_EQ(fills, 2);
}

TEST(LazyNameIndexTest, FindsEveryOneOfManyNamesAndNoneOfTheOthers) {
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) names.push_back("name_" + std::to_string(i));
  LazyNameIndex index;
  auto fill = [&](auto&& offer) {
    for (size_t i = 0; i < names.size(); ++i) offer(names[i].c_str(), int(i));
  };
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(index.Find(names[size_t(i)].c_str(), fill), i);
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(index.Find(("other_" + std::to_string(i)).c_str(), fill), -1);

  LazyNameIndex empty;
  EXPECT_EQ(empty.Find("name_0", [](auto&&) {}), -1);
}

TEST(NameFilterTest, NeverRejectsAFiledHash) {
  NameFilter filter;
  EXPECT_TRUE(filter.MayHold(12345));  // unbuilt: anything may be there
  filter.Start(100);
  std::vector<uint32_t> filed;
  int rejected = 0;
  for (uint32_t i = 0; i < 100; ++i) {
    filed.push_back(NameKey(("n" + std::to_string(i)).c_str()).hash);
    filter.Add(filed.back());
  }
  for (uint32_t hash : filed) ASSERT_TRUE(filter.MayHold(hash));
  for (uint32_t i = 0; i < 1000; ++i) {
    if (!filter.MayHold(NameKey(("x" + std::to_string(i)).c_str()).hash)) ++rejected;
  }
  EXPECT_GT(rejected, 900);  // the point of it: most absent names answered here

  // Past its size it forgets itself rather than fill up with set bits.
  for (uint32_t i = 0; i < 1000 && filter.Built(); ++i) filter.Add(i);
  EXPECT_FALSE(filter.Built());
  for (uint32_t hash : filed) EXPECT_TRUE(filter.MayHold(hash));
}

TEST(NameKeyTest, ATextKeyedCHashMapTakesTheHashWorkedOut) {
  CHashMap<const char*, int, 3> map;
  const char* names[] = {"alpha", "beta", "", "gamma_long_name_past_one_block"};
  for (int i = 0; i < 4; ++i) map.Insert(names[i], i);
  for (const char* name : {"alpha", "beta", "", "gamma_long_name_past_one_block", "delta", "alph"}) {
    SCOPED_TRACE(name);
    const NameKey key(name);
    const int* plain = map.Find(name);
    const int* hashed = map.FindHashed(key.text, key.hash);
    EXPECT_EQ(plain != nullptr ? *plain : -1, hashed != nullptr ? *hashed : -1);
  }
}

}  // namespace
