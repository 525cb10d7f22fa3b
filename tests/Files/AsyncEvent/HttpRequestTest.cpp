// Request records: their start values, where they are linked, and the
// response-header map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/DataStructures/DsPools.h"
#include "tests/Files/AsyncEvent/AsyncTestSupport.h"
#include "tests/common/graphics/CapturedConsole.h"

namespace async_test {
namespace {

// The records sit in a global list that outlives each test, so it is cleared on both sides. The
// ids expected below count from 0, which relies on the clearing before the test restarting the
// numbering too.
class HttpRequestTest : public ::testing::Test {
 protected:
  void SetUp() override { HttpRequests_Clear(true); }
  void TearDown() override {
    HttpRequests_Clear(true);
    // Comes after the clearing, since destroying a record also destroys its header map.
    DataStructures_Reset();
  }
  // Ids follow creation order, so the listing shows where each record was linked.
  static std::vector<int> ListedIds() {
    std::vector<int> ids;
    for (HTTP_REQ_CONTEXT* r = g_pHttpHead; r != nullptr; r = r->m_pNext) ids.push_back(r->m_ID);
    return ids;
  }
};

int NoEvent(HTTP_REQ_CONTEXT*, void*, int*) { return 0; }

TEST_F(HttpRequestTest, ARecordStartsWaitingWithAFilledBlockAndAnEmptyHeaderMap) {
  auto* record = new HTTP_REQ_CONTEXT("http://example.invalid/a", 16, NoEvent, nullptr, nullptr, true);
  EXPECT_EQ(record->m_Capacity, 16);
  EXPECT_EQ(std::vector<uint8_t>(record->m_pData, record->m_pData + 16), std::vector<uint8_t>(16, 0xFF));
  EXPECT_STREQ(record->m_pURL, "http://example.invalid/a");
  EXPECT_EQ(record->m_State, HTTP_STATE_WAITING);
  EXPECT_TRUE(record->m_Active);
  EXPECT_EQ(record->m_HttpStatus, 200);
  EXPECT_EQ(record->m_ContentLength, -1);
  ASSERT_NE(GetDsMap(record->m_ResponseHeaders), nullptr);
  EXPECT_TRUE(GetDsMap(record->m_ResponseHeaders)->Empty());
  // A capacity of 0 and a null URL leave both pointers null instead of allocating empty blocks.
  auto* empty = new HTTP_REQ_CONTEXT(nullptr, 0, NoEvent, nullptr, nullptr, true);
  EXPECT_EQ(empty->m_pData, nullptr);
  EXPECT_EQ(empty->m_pURL, nullptr);
  // Destroying a record takes its header map with it.
  const int headers = record->m_ResponseHeaders;
  // Unlinking comes before the delete, or the list would still point at freed memory. The
  // predecessor is null because this record is the head.
  HttpRequests_Unlink(record, nullptr);
  delete record;
  EXPECT_EQ(GetDsMap(headers), nullptr);
}

// The constructor's last argument picks the end: true appends, false puts in front. The list grows
// as 0, then 0 1, then 2 0 1, then 2 0 1 3, then 4 2 0 1 3.
TEST_F(HttpRequestTest, AppendedRecordsKeepTheirOrderAndOthersGoInFront) {
  new HTTP_REQ_CONTEXT(nullptr, 0, NoEvent, nullptr, nullptr, false);  // 0: empty list, front
  new HTTP_REQ_CONTEXT(nullptr, 0, NoEvent, nullptr, nullptr, true);   // 1
  new HTTP_REQ_CONTEXT(nullptr, 0, NoEvent, nullptr, nullptr, false);  // 2: front
  CreateAsynEventWithDSMap(CreateDsMap(0), 70);                        // 3: tail
  CreateCompletedHTTPRequest(NoEvent, nullptr);                        // 4: front
  EXPECT_EQ(ListedIds(), (std::vector<int>{4, 2, 0, 1, 3}));
  // Taking the tail out leaves the one before it as the tail.
  HTTP_REQ_CONTEXT* before = g_pHttpHead->m_pNext->m_pNext->m_pNext;
  // Three hops from the head pass 4, 2 and 0 to reach id 1, so the tail is id 3.
  HTTP_REQ_CONTEXT* tail = before->m_pNext;
  HttpRequests_Unlink(tail, before);
  // The clean-up reads the record, so it has to run before the delete.
  tail->m_pCleanup(tail);
  delete tail;
  // The new record must hang on id 1, and it takes id 5 because the removed id 3 is not handed out
  // again.
  CreateAsynEventWithDSMap(CreateDsMap(0), 70);
  EXPECT_EQ(ListedIds(), (std::vector<int>{4, 2, 0, 1, 5}));
}

// Only a colon followed by a space separates, so "A:1" yields no entry, while "B: " yields an
// empty value.
TEST_F(HttpRequestTest, ResponseHeadersSplitAtTheFirstColonAndSpace) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::pair<std::string, std::string>> entries;
  };
  const Case cases[] = {
      {"three lines",
       "Content-Type: text/plain\r\nno colon here\r\nKey: one: two\r\n",
       {{"Content-Type", "text/plain"}, {"Key", "one: two"}}},
      {"runs of breaks, no final break", "\r\n\nA: 1\n\n\r\rB: 2", {{"A", "1"}, {"B", "2"}}},
      {"colon without a space", "A:1\r\nB: \r\n", {{"B", ""}}},
      {"a repeated key keeps the first value", "A: 1\r\nA: 2\r\n", {{"A", "1"}}},
      {"empty text", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HTTP_REQ_CONTEXT record(nullptr, 0, NoEvent, nullptr, nullptr, true);
    std::string text = c.text;
    record.SetResponseHeaders(text.data());
    // The loop below looks up expected keys only; the size catches an extra entry, such as one
    // made from "no colon here".
    EXPECT_EQ(GetDsMap(record.m_ResponseHeaders)->Size(), int(c.entries.size()));
    for (const auto& [key, value] : c.entries)
      EXPECT_EQ(MapText(record.m_ResponseHeaders, key.c_str()), value);
    // The record lives on the stack but linked itself when built, so it must leave the list before
    // its scope ends.
    HttpRequests_Unlink(&record, nullptr);
  }
}

TEST_F(HttpRequestTest, HeadersWithoutTheirMapAreReported) {
  HTTP_REQ_CONTEXT record(nullptr, 0, NoEvent, nullptr, nullptr, true);
  HttpRequests_Unlink(&record, nullptr);
  DestroyDsMap(record.m_ResponseHeaders);
  CapturedConsole console;
  std::string text = "A: 1\r\n";
  record.SetResponseHeaders(text.data());
  // Null text must add no second line to the console.
  record.SetResponseHeaders(nullptr);
  EXPECT_EQ(console.lines, std::vector<std::string>{"Unable to find ResponseHeaders map\n"});
}

}  // namespace
}  // namespace async_test
