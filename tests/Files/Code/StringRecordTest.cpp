// String records: a copied text lives in the record's own block, an adopted
// one in the block it came in, a constant one is never freed. Whichever way
// a record was made, its text, length and count read the same, and freeing
// it gives back exactly what it owns (the sanitizer build stops on a free of
// a block's inside or a double free; the pools' large blocks show a text
// that was not freed).
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Compare.h"
#include "tests/Files/Base/MemoryTestSupport.h"
#include "tests/Files/Code/ValueTestSupport.h"

namespace {

using StringRecords = ValueTest;

enum class Way { kCopied, kAdopted, kConstant };

RefString* Make(Way way, const std::string& text) {
  switch (way) {
    case Way::kCopied:
      return RefString::CreateCopy(text.c_str());
    case Way::kAdopted: {
      char* owned = static_cast<char*>(QJAlloc(text.size() + 1));
      std::memcpy(owned, text.c_str(), text.size() + 1);
      return RefString::Adopt(owned, static_cast<uint32_t>(text.size()));
    }
    case Way::kConstant:
      return RefString::CreateConstant(text.c_str());
  }
  return nullptr;
}

const char* NameOf(Way way) {
  return way == Way::kCopied ? "copied" : way == Way::kAdopted ? "adopted" : "constant";
}

TEST_F(StringRecords, EveryWayOfMakingOneReadsItsTextAndFreesWhatItOwns) {
  // 24 bytes is a record's own size: an adopted text of that size may be
  // served from the block right after a record's.
  const std::string texts[] = {"",
                               "a",
                               "TXT_0042",
                               "número",
                               std::string(23, 'y'),
                               std::string(24, 'z'),
                               std::string(5000, 'x') + "end"};
  for (bool pools : {false, true}) {
    BucketsOn on;
    if (!pools) MemoryManager::EnableBuckets(false);
    for (Way way : {Way::kCopied, Way::kAdopted, Way::kConstant}) {
      // Made in turn, so that records and texts of one size interleave in
      // the pools' blocks.
      std::vector<RefString*> records;
      for (int round = 0; round < 8; ++round)
        for (const std::string& text : texts) records.push_back(Make(way, text));
      for (size_t i = 0; i < records.size(); ++i) {
        const std::string& text = texts[i % std::size(texts)];
        SCOPED_TRACE(std::string(NameOf(way)) + (pools ? " pools " : " malloc ") + text.substr(0, 10));
        RefString* record = records[i];
        ASSERT_NE(record->get(), nullptr);
        EXPECT_EQ(std::string(record->get()), text);
        EXPECT_EQ(record->size(), text.size());
        EXPECT_EQ(record->isConstant(), way == Way::kConstant);
        EXPECT_EQ(record->m_refCount, 1);
        // A second count keeps it; the last one frees it.
        record->inc();
        record->dec();
        EXPECT_EQ(std::string(record->get()), text);
      }
      for (RefString* record : records) record->dec();
    }
  }
}

// A text too long for the pools is a large block of its own: an adopted one
// goes when its record does; a copied one is the record's block and goes
// with it.
TEST_F(StringRecords, AnAdoptedLargeTextIsFreedWithItsRecordAndACopiedOneIsTheRecordsBlock) {
  BucketsOn pools;
  const std::string text(100000, 'q');
  const int64_t before = MemoryManager::Stats().inUse;
  RefString* adopted = Make(Way::kAdopted, text);
  EXPECT_TRUE(MemoryManager::IsAllocated(adopted->get()));
  EXPECT_GE(MemoryManager::Stats().inUse - before, int64_t(text.size()));
  adopted->dec();
  EXPECT_EQ(MemoryManager::Stats().inUse, before);

  RefString* copied = RefString::CreateCopy(text.c_str());
  EXPECT_TRUE(MemoryManager::IsAllocated(copied));
  EXPECT_EQ(std::string(copied->get()), text);
  EXPECT_GE(MemoryManager::Stats().inUse - before, int64_t(text.size()));
  copied->dec();
  EXPECT_EQ(MemoryManager::Stats().inUse, before);
}

// Values holding records made each way compare, hash and join by their
// texts alone.
TEST_F(StringRecords, ValuesCompareByTextWhateverMadeTheirRecords) {
  const std::string texts[] = {"", "abc", "abd", "número"};
  for (Way left : {Way::kCopied, Way::kAdopted, Way::kConstant}) {
    for (Way right : {Way::kCopied, Way::kAdopted, Way::kConstant}) {
      for (const std::string& a : texts) {
        for (const std::string& b : texts) {
          SCOPED_TRACE(std::string(NameOf(left)) + "/" + NameOf(right) + " " + a + "/" + b);
          RValue l = Raw(VALUE_UNDEFINED), r = Raw(VALUE_UNDEFINED);
          RValue_SetString(&l, Make(left, a));
          RValue_SetString(&r, Make(right, b));
          const int expected = a == b ? 0 : (std::strcmp(a.c_str(), b.c_str()) < 0 ? -1 : 1);
          EXPECT_EQ(QJCompareVal(l, r, 0, false), expected);
          QJRValue joined(l);
          QJKZL_AddString(&joined, &r);
          EXPECT_EQ(std::string(RValue_StringText(&joined)), a + b);
          FREE_RValue(&l);
          FREE_RValue(&r);
        }
      }
    }
  }
}

}  // namespace
