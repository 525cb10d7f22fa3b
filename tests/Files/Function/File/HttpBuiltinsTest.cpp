// The http_* built-ins against the loopback server: what they start, what
// the server receives, and the subtype-62 maps the asynchronous phase
// delivers.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Function/File/HttpBuiltins.h"
#include "tests/Files/Function/File/FileTestSupport.h"
#include "tests/common/SanitizerBuild.h"
#include "tests/common/http/LoopbackHttpServer.h"

namespace {

namespace fs = std::filesystem;
using loopback::Reply;

// Every entry of a map as text (numbers in their shortest form).
std::map<std::string, std::string> MapTexts(int index) {
  // A missing map gives an empty table, so a test that then asks for an entry with map.at() fails
  // by the exception it throws, not by a null pointer here.
  std::map<std::string, std::string> texts;
  const CDS_Map* map = GetDsMap(index);
  if (map == nullptr) return texts;
  // The step to the next entry reads the current entry's key, so the map must stay unchanged
  // during the walk.
  for (MapStore* entry = map->FindFirst(); entry != nullptr; entry = map->FindNext(&entry->m_key)) {
    const RValue& value = entry->m_value;
    // Whatever is not a string is read through val and cut to a whole number: 201.0 becomes "201",
    // and a fraction such as 1.9 would become "1".
    texts[RValue_StringText(&entry->m_key)] =
        value.Kind() == VALUE_STRING ? RValue_StringText(&value) : std::to_string(int64_t(value.val));
  }
  return texts;
}

// A copy of one delivered event as text. It has to be a copy because the maps behind an event are
// gone once its delivery is over.
struct Event {
  int subtype;
  std::map<std::string, std::string> map;
  std::map<std::string, std::string> headers;  // read while the event runs
  // An absent key answers -99, which is none of the statuses the tests expect (-1, 0 and 1), so a
  // missing entry fails its comparison. An entry that is not a number makes std::stod throw.
  double Number(const char* key) const { return map.count(key) != 0 ? std::stod(map.at(key)) : -99; }
};

class HttpBuiltins : public FileBuiltins {
 protected:
  // Static because Record is a static function without a fixture to write to. The list therefore
  // outlives each test, and SetUp has to empty it.
  static inline std::vector<Event> s_events;

  // The delivery callback: it copies the map that g_HTTP_AsyncLoad names while the event runs. The
  // main map holds only the index of the header map, so the headers take a second lookup at the
  // same moment.
  static void Record(int subtype) {
    Event event{subtype, MapTexts(g_HTTP_AsyncLoad), {}};
    if (event.map.count("response_headers") != 0)
      event.headers = MapTexts(int(event.Number("response_headers")));
    s_events.push_back(event);
  }

  // Buffers, requests, maps and the event list live outside the fixture object, so what an earlier
  // test left in them is dropped before the new one starts.
  void SetUp() override {
    FileBuiltins::SetUp();
    BufferTable_Reset();
    HttpRequests_Clear(true);
    DataStructures_Reset();
    DataStructures_Init();
    s_events.clear();
  }
  // The order matters: the server stops first, then the requests, and the tables go last, because
  // a request under way still holds a reference on its buffer.
  void TearDown() override {
    server_.Stop();
    FileBuiltins::TearDown();  // stops the requests
    DataStructures_Reset();
    BufferTable_Reset();
  }
  // The finished events (progress maps are kept in s_events too) until
  // `count` arrived or a minute passed (a loaded machine is slow to answer).
  std::vector<Event> Finished(size_t count) {
    // The steady clock keeps the limit right even when the system time is changed during the run.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<Event> finished;
    while (std::chrono::steady_clock::now() < end) {
      AsyncQueue_Deliver(Record);
      // The result is built anew from the whole of s_events on each pass. A test that waits a
      // second time must clear s_events first, or the earlier event satisfies the count at once.
      finished.clear();
      for (const Event& event : s_events)
        if (event.Number("status") != 1) finished.push_back(event);
      // One delivery can bring more than was asked for, so the caller may get more than `count`
      // events, and after the time limit fewer; callers check the size themselves.
      if (finished.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return finished;
  }
  // Waits for a single finished event and fails the test when there are none or several. After a
  // timeout it returns a blank Event, whose numbers read -99, instead of indexing an empty vector.
  Event One() {
    std::vector<Event> finished = Finished(1);
    EXPECT_EQ(finished.size(), 1u);
    return finished.empty() ? Event{} : finished[0];
  }
  // The copy is unchecked, so `bytes` must not be longer than `size`. It also goes around the
  // buffer's own writing calls, which is why the used size is set by hand.
  int NewBuffer(int size, eBuffer_Format type, const std::string& bytes) {
    const int index = CreateBuffer(size, type, 1);
    IBuffer* buffer = GetIBuffer(index);
    std::copy(bytes.begin(), bytes.end(), buffer->Data());
    buffer->SetUsedSize(int(bytes.size()));
    return index;
  }

  QJRValue Url(const std::string& path) const { return V(server_.Url(path).c_str()); }

  // The framework builds a new fixture for every test, so each one has its own server and no route
  // carries over.
  loopback::HttpServer server_;
};

TEST_F(HttpBuiltins, OnlyLowerCaseHttpUrlsStartAndIdsFollowEachOther) {
  // Each address misses the accepted start in its own way: another scheme, upper case, mixed case,
  // no text at all, and a host without a scheme.
  for (const char* url : {"ftp://127.0.0.1/", "HTTP://127.0.0.1/", "Https://x", "", "127.0.0.1/"}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(Call("http_get", {V(url)}), -1);
    EXPECT_EQ(Call("http_post_string", {V(url), V("a")}), -1);
    EXPECT_EQ(Call("http_get_file", {V(url), V("x.txt")}), -1);
    EXPECT_EQ(Call("http_request", {V(url), V("GET"), V(-1.0), V("")}), -1);
  }
  // The twenty refused calls (five addresses, four built-ins) must not have left a request in the
  // list.
  EXPECT_EQ(g_pHttpHead, nullptr);
  const double first = Call("http_get", {Url("/a")});
  const double second = Call("http_get", {Url("/b")});
  // Only the distance between the ids is checked, since the first one depends on how many requests
  // the process made before.
  EXPECT_EQ(second, first + 1);
  // Neither path has a route. What counts is that both requests end in an event, whatever its
  // status.
  EXPECT_EQ(Finished(2).size(), 2u);
}

TEST_F(HttpBuiltins, ABodyNeitherTextNorBufferIsTheArgumentReadersError) {
  const std::string error = ErrorOf([&] {
    // A default-built value is neither text nor a number that could name a buffer. Arguments are
    // counted from 1 in the message, so the body after address, method and header map is number 4.
    CallBuiltin("http_request", {Url("/x"), V("GET"), V(-1.0), QJRValue()});
  });
  EXPECT_NE(error.find("http_request argument 4 incorrect type"), std::string::npos) << error;
  // The error comes before a request is put in the list, so nothing is left behind to clean up.
  EXPECT_EQ(g_pHttpHead, nullptr);
}

TEST_F(HttpBuiltins, TheConnectTimeoutIsClampedAndAnsweredAsA32BitInteger) {
  const QJRValue start = CallBuiltin("http_get_connect_timeout", {});
  EXPECT_EQ(start.Kind(), VALUE_INT32);
  EXPECT_EQ(start.v32, 60000);
  // Pairs of given and stored milliseconds. Values below 1 are raised to 1, values above 600000
  // are lowered to it, and a fraction is cut, not rounded: 1500.7 is stored as 1500.
  const std::pair<double, int32_t> cases[] = {{0, 1}, {-7, 1},           {1, 1},
                                              {2, 2}, {1000000, 600000}, {1500.7, 1500}};
  for (const auto& [given, stored] : cases) {
    SCOPED_TRACE(given);
    CallBuiltin("http_set_connect_timeout", {V(given)});
    EXPECT_EQ(CallBuiltin("http_get_connect_timeout", {}).v32, stored);
  }
  EXPECT_EQ(CallText("http_get_request_crossorigin", {}), "");
  // The setter is accepted but changes nothing that can be read back: the answer is the empty text
  // before and after it.
  CallBuiltin("http_set_request_crossorigin", {V("use-credentials")});
  EXPECT_EQ(CallText("http_get_request_crossorigin", {}), "");
}

TEST_F(HttpBuiltins, AGetDeliversTheWholeMapWithItsHeadersAndTheBodyCutAtAZero) {
  Reply reply;
  reply.status = 201;
  reply.headers = {{"X-Answer", "42"}};
  // The length is passed because the constructor would otherwise stop at the zero: 4 bytes, the
  // zero and 4 more make 9.
  reply.body = std::string("text\0rest", 9);
  server_.Route("/r", reply);
  const double id = Call("http_get", {Url("/r?q=1")});
  const Event event = One();
  EXPECT_EQ(event.subtype, 62);
  EXPECT_EQ(event.Number("id"), id);
  // The map reports the address as requested, with its query, although the route was registered
  // without one.
  EXPECT_EQ(event.map.at("url"), server_.Url("/r?q=1"));
  EXPECT_EQ(event.Number("http_status"), 201);
  EXPECT_EQ(event.Number("status"), 0);
  EXPECT_EQ(event.map.at("result"), "text");
  EXPECT_EQ(event.headers.at("X-Answer"), "42");
  // All nine bytes were announced, so the result is cut to "text" on the receiving side and not by
  // the server.
  EXPECT_EQ(event.headers.at("Content-Length"), "9");
  // The header map goes with the record after the event.
  EXPECT_EQ(GetDsMap(int(event.Number("response_headers"))), nullptr);
}

// Resident bytes of this process from /proc/self/status ("VmRSS" now,
// "VmHWM" the peak); -1 when unreadable.
int64_t ResidentBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // Searching backwards from position 0 can only match at the start of the line, which makes
    // this a "starts with" test. The number after the colon is in KiB, hence the factor 1024;
    // std::stoll skips the blanks before it and stops at the unit.
    if (line.rfind(std::string(field) + ":", 0) == 0)
      return std::stoll(line.substr(line.find(':') + 1)) * 1024;
  }
  return -1;
}

// The peak starts again from what is resident now (Linux's clear_refs 5).
bool ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  // The stream buffers the "5", so a refusal by the kernel shows only once it is flushed. Closing
  // before good() makes the answer cover the write itself.
  clear.close();
  return clear.good();
}

// A large body goes from the client's worker to the record without a copy
// and reaches the map's result text once: the peak grows by the record's
// block and the result, not by the three copies held before. Under ASan
// every block brings an eighth of its size in shadow memory; ThreadSanitizer's
// shadow is larger still, so it does not measure.
#ifdef RUNNER_UNDER_ASAN
constexpr int64_t kShadowEighths = 9;
#else
// Eight eighths leave the limit as it is; nine raise it by the shadow's share.
constexpr int64_t kShadowEighths = 8;
#endif

TEST_F(HttpBuiltins, ALargeGetIsHeldAtMostTwiceOnItsWay) {
#ifdef RUNNER_UNDER_TSAN
  GTEST_SKIP() << "ThreadSanitizer's shadow memory";
#endif
  constexpr int64_t kBody = int64_t(50) << 20;
  constexpr int64_t kSlack = int64_t(8) << 20;  // the allocator's and the client's own blocks
  Reply big;
  big.body.assign(size_t(kBody), 'x');
  // The body is moved into the route so that the test keeps no second copy. It exists before the
  // baseline is read and so does not count as growth.
  server_.Route("/big", std::move(big));
  if (!ResetPeakResident()) GTEST_SKIP() << "no /proc/self/clear_refs here";
  const int64_t before = ResidentBytes("VmRSS");
  Call("http_get", {Url("/big")});
  // Static so that the lambda below can write to it without a capture. It is set to -1 separately
  // because a static keeps its value when the test is repeated in one process.
  static int64_t s_resultLength;
  s_resultLength = -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (s_resultLength < 0 && std::chrono::steady_clock::now() < end) {
    // Record is not used here: it would copy the 50 MiB result into s_events and raise the very
    // peak that is measured. Only the length is taken.
    AsyncQueue_Deliver([](int) {
      const CDS_Map* map = GetDsMap(g_HTTP_AsyncLoad);
      const QJRValue key("result");
      const MapStore* result = map == nullptr ? nullptr : map->Find(&key);
      if (result != nullptr && result->m_value.Kind() == VALUE_STRING)
        s_resultLength = int64_t(std::strlen(RValue_StringText(&result->m_value)));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(s_resultLength, kBody);
  const int64_t grown = ResidentBytes("VmHWM") - before;
  // Without ASan the limit is 2 * 50 + 8 = 108 MiB, with it 112.5 + 8 = 120.5 MiB. A third copy of
  // the body would need 150 MiB and break both.
  EXPECT_LE(grown, 2 * kBody * kShadowEighths / 8 + kSlack) << grown / 1048576 << " MiB";
}

// A file download is written as it arrives: the client holds none of it.
TEST_F(HttpBuiltins, AFileDownloadIsNotHeldInMemory) {
#ifdef RUNNER_UNDER_TSAN
  GTEST_SKIP() << "ThreadSanitizer's shadow memory";
#endif
  constexpr int64_t kBody = int64_t(64) << 20;
  Reply big;
  big.body.assign(size_t(kBody), 'y');
  server_.Route("/big.bin", std::move(big));
  if (!ResetPeakResident()) GTEST_SKIP() << "no /proc/self/clear_refs here";
  const int64_t before = ResidentBytes("VmRSS");
  Call("http_get_file", {Url("/big.bin"), V("big.bin")});
  // Record may be used in this test, because the result of a file download is a path and not the
  // body.
  const Event event = One();
  const int64_t grown = ResidentBytes("VmHWM") - before;
  EXPECT_EQ(event.Number("status"), 0);
  EXPECT_EQ(int64_t(fs::file_size(Save() + "big.bin")), kBody);
  // The limit is a quarter of the 64 MiB body, so holding the whole of it would fail by a wide
  // margin.
  EXPECT_LT(grown, int64_t(16) << 20) << grown / 1048576 << " MiB";
}

TEST_F(HttpBuiltins, ABodyPastTheFirstBlockArrivesWholeAndARedirectReportsTheFinalUrl) {
  std::string big(200000, 'x');
  // A different last byte shows that the end of the body arrived and not just the right number of
  // bytes.
  big.back() = 'y';
  Reply reply;
  reply.body = big;
  server_.Route("/big", reply);
  Reply redirect;
  redirect.status = 301;
  redirect.headers = {{"Location", "/big"}};
  server_.Route("/old", redirect);
  Call("http_get", {Url("/old")});
  const Event event = One();
  EXPECT_EQ(event.map.at("url"), server_.Url("/big"));
  // Compared inside EXPECT_TRUE so that a mismatch prints the size received instead of two texts
  // of 200000 characters.
  EXPECT_TRUE(event.map.at("result") == big) << event.map.at("result").size();
}

TEST_F(HttpBuiltins, AFailedTransferReadingSuccessReports500AndTheErrorText) {
  Reply reset;
  reset.body = std::string(50000, 'z');
  // The connection is reset after 1000 of the 50000 bytes, when the client has already seen a good
  // answer. The event must then replace that HTTP status by 500 and carry the error text in place
  // of the partial body.
  reset.resetAfterBytes = 1000;
  server_.Route("/reset", reset);
  Call("http_post_string", {Url("/reset"), V("a=1")});
  const Event event = One();
  EXPECT_EQ(event.Number("status"), -1);
  EXPECT_EQ(event.Number("http_status"), 500);
  EXPECT_NE(event.map.at("result").find("reset"), std::string::npos) << event.map.at("result");
}

TEST_F(HttpBuiltins, AStalledServerEndsTheRequestWithinTheTimeOutAndASecond) {
  Reply stall;
  stall.stallMs = 6000;
  server_.Route("/stall", stall);
  // The limit is one millisecond and must be set before the request starts. The server stays
  // silent for six seconds, so an end within two can only come from the client giving up.
  CallBuiltin("http_set_connect_timeout", {V(1.0)});
  const auto start = std::chrono::steady_clock::now();
  Call("http_get", {Url("/stall")});
  const Event event = One();
  EXPECT_EQ(event.Number("status"), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(HttpBuiltins, AHeaderMapBecomesLinesAndContentLengthSettlesTheBody) {
  server_.Route("/put", Reply{});
  struct Case {
    const char* key;
    QJRValue length;
    bool bufferBody;
    const char* sentBody;
    const char* sentLength;
  };
  // The key is spelled differently in each case, so it must be recognised whatever its letter
  // case. A length that is not a number leaves the body at its own 10 bytes.
  const Case cases[] = {
      {"Content-Length", V(5.0), true, "01234", "5"},          // the map caps a 10-byte buffer
      {"content-length", V("20"), false, "0123456789", "10"},  // never more than the body holds
      {"CONTENT-LENGTH", V("junk"), false, "0123456789", "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Without this, One() would return the event of the case before.
    s_events.clear();
    const int map = CreateDsMap(0);
    AddToDsMap(map, "X-Game", "kz");
    AddToDsMap(map, "Cookie", "c=1");
    {
      const QJRValue key(c.key);
      GetDsMap(map)->Add(&key, &c.length);
    }
    const QJRValue body =
        c.bufferBody ? V(double(NewBuffer(10, eBuffer_Format_Fixed, "0123456789"))) : V("0123456789");
    Call("http_request", {Url("/put"), V("PUT"), V(double(map)), body});
    EXPECT_EQ(One().Number("status"), 0);
    const loopback::Request request = server_.Requests().back();
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.body, c.sentBody);
    // The map's entry must not be sent beside the client's own line: exactly one length may reach
    // the server.
    EXPECT_EQ(request.HeaderCount("Content-Length"), 1);
    EXPECT_EQ(request.Header("Content-Length"), c.sentLength);
    EXPECT_EQ(request.Header("X-Game"), "kz");
    EXPECT_EQ(request.Header("Cookie"), "c=1");
    DestroyDsMap(map);
  }
}

TEST_F(HttpBuiltins, AnEmptyBufferReceivesTheBodyAtItsSeekPosition) {
  Reply reply;
  // The zero byte inside needs the explicit length: 3 control bytes and 7 letters make 10.
  reply.body = std::string("\x01\x00\x02payload", 10);
  server_.Route("/bin", reply);
  const int grow = CreateBuffer(4, eBuffer_Format_Grow, 1);
  // Starting at 2, the ten bytes reach up to 12, so this buffer has to grow from its 4 bytes. The
  // fixed one starts at 0 and can take only the first 4.
  GetIBuffer(grow)->Seek(eBuffer_Start, 2);
  const int fixed = CreateBuffer(4, eBuffer_Format_Fixed, 1);
  Call("http_request", {Url("/bin"), V("GET"), V(-1.0), V(double(grow))});
  Call("http_request", {Url("/bin"), V("GET"), V(-1.0), V(double(fixed))});
  // The waiting request holds a reference on the buffer. It is checked before any delivery, since
  // the reference is given back by the time the event is over.
  EXPECT_EQ(GetIBuffer(grow)->m_RefCount, 1);
  std::vector<Event> events = Finished(2);
  ASSERT_EQ(events.size(), 2u);
  // The two requests may finish in either order. The result is the position after the last byte
  // written, so 2 + 10 = 12 marks the growing buffer and 4 the fixed one.
  if (events[0].Number("result") != 12) std::swap(events[0], events[1]);
  for (const Event& event : events) {
    EXPECT_EQ(event.Number("status"), 0);
    EXPECT_EQ(event.Number("contentLength"), 10);
    EXPECT_EQ(event.Number("sizeDownloaded"), 10);  // the received count, also when less fitted
  }
  EXPECT_EQ(events[0].Number("result"), 12);
  EXPECT_EQ(events[1].Number("result"), 4);
  IBuffer* grown = GetIBuffer(grow);
  EXPECT_EQ(grown->Position(), 12);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(grown->Data()) + 2, 10),
            std::string("\x01\x00\x02payload", 10));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(GetIBuffer(fixed)->Data()), 4),
            std::string("\x01\x00\x02p", 4));
  EXPECT_EQ(grown->m_RefCount, 0);
  EXPECT_EQ(GetIBuffer(fixed)->m_RefCount, 0);
}

TEST_F(HttpBuiltins, ASlowGetSendsProgressMapsBeforeItsResult) {
  Reply slow;
  slow.body = std::string(3000, 's');
  // Three pieces of 1000 bytes with pauses between them keep the transfer going long enough for a
  // progress map to be sent.
  slow.pieceBytes = 1000;
  slow.pauseMsBetweenPieces = 150;
  server_.Route("/slow", slow);
  const double id = Call("http_get", {Url("/slow")});
  // Progress maps have status 1, so One() passes over them, but they stay in s_events for the
  // checks below.
  EXPECT_EQ(One().map.at("result").size(), 3000u);
  ASSERT_GE(s_events.size(), 2u);
  const Event& progress = s_events.front();
  EXPECT_EQ(progress.Number("status"), 1);
  EXPECT_EQ(progress.Number("id"), id);
  EXPECT_EQ(progress.Number("contentLength"), 3000);
  // How much has arrived by the first progress map depends on timing, so only "more than nothing"
  // is certain.
  EXPECT_GT(progress.Number("sizeDownloaded"), 0);
  EXPECT_EQ(progress.map.at("url"), server_.Url("/slow"));
}

TEST_F(HttpBuiltins, AFileDownloadMakesItsFolderAtOnceAndWritesOnlyOnSuccess) {
  Reply stall;
  // The delay leaves time to look at the disk before the answer: the folder must be there as soon
  // as the call returns, the file not yet.
  stall.stallMs = 300;
  stall.body = "a,b\n1,2\n";
  server_.Route("/a.csv", stall);
  const double id = Call("http_get_file", {Url("/a.csv"), V("dl/a.csv")});
  EXPECT_TRUE(fs::is_directory(Save() + "dl"));
  EXPECT_FALSE(fs::exists(Save() + "dl/a.csv"));
  Event event = One();
  EXPECT_EQ(event.Number("id"), id);
  EXPECT_EQ(event.Number("status"), 0);
  EXPECT_EQ(event.map.at("result"), Save() + "dl/a.csv");
  EXPECT_EQ(LoadSaveFolders::Get(Save() + "dl/a.csv"), "a,b\n1,2\n");

  // A failed download leaves the earlier file as it was.
  s_events.clear();
  Reply reset;
  reset.body = std::string(20000, 'q');
  reset.resetAfterBytes = 100;
  // Routing the same path again replaces the reply, so every later download goes to the same
  // address and target.
  server_.Route("/a.csv", reset);
  Call("http_get_file", {Url("/a.csv"), V("dl/a.csv")});
  event = One();
  EXPECT_EQ(event.Number("status"), -1);
  EXPECT_EQ(LoadSaveFolders::Get(Save() + "dl/a.csv"), "a,b\n1,2\n");
  // The part written before the reset went with the failure.
  std::vector<std::string> left;
  // Any temporary file left beside the target would show up in this listing.
  for (const auto& entry : fs::directory_iterator(Save() + "dl")) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"a.csv"});

  // An error page is not the file: the old one stays and the status fails,
  // while any 2xx answer, an empty 204 included, replaces it whole. A part
  // (206) is never the whole file: nothing asked for a range.
  struct Case {
    int httpStatus;
    const char* body;
    double status;
    const char* file;
  };
  // The order matters: the failing answers come first, while the old text is still there to be
  // kept. Then 200 puts "new" in its place and 204 must empty it again.
  for (const Case& c :
       {Case{404, "not found", -1, "a,b\n1,2\n"}, Case{500, "oops", -1, "a,b\n1,2\n"},
        Case{206, "PART", -1, "a,b\n1,2\n"}, Case{200, "new", 0, "new"}, Case{204, "", 0, ""}}) {
    SCOPED_TRACE(c.httpStatus);
    s_events.clear();
    Reply page;
    page.status = c.httpStatus;
    page.body = c.body;
    if (c.httpStatus == 206) page.headers.push_back({"Content-Range", "bytes 0-3/100"});
    server_.Route("/a.csv", page);
    Call("http_get_file", {Url("/a.csv"), V("dl/a.csv")});
    event = One();
    EXPECT_EQ(event.Number("status"), c.status);
    EXPECT_EQ(event.Number("http_status"), c.httpStatus);
    EXPECT_EQ(LoadSaveFolders::Get(Save() + "dl/a.csv"), c.file);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(Save() + "dl"), fs::directory_iterator()), 1);

  // A link at the target stays a link: the file it names is replaced.
  LoadSaveFolders::Put(Save() + "dl/real.txt", "old real");
  // The link is relative and so leads to real.txt in the same folder.
  fs::create_symlink("real.txt", Save() + "dl/link.csv");
  s_events.clear();
  Reply fresh;
  fresh.body = "through the link";
  server_.Route("/a.csv", fresh);
  Call("http_get_file", {Url("/a.csv"), V("dl/link.csv")});
  EXPECT_EQ(One().Number("status"), 0);
  EXPECT_TRUE(fs::is_symlink(Save() + "dl/link.csv"));
  EXPECT_EQ(LoadSaveFolders::Get(Save() + "dl/real.txt"), "through the link");
  // The three are a.csv, real.txt and the link; a leftover part would make four.
  EXPECT_EQ(std::distance(fs::directory_iterator(Save() + "dl"), fs::directory_iterator()), 3);
}

TEST_F(HttpBuiltins, ShutdownForgetsPendingRequestsAndReleasesTheirBuffersAndPaths) {
  Reply stall;
  // Long enough that both requests are still waiting for their answer when the shutdown comes.
  stall.stallMs = 6000;
  server_.Route("/stall", stall);
  const int buffer = CreateBuffer(4, eBuffer_Format_Grow, 1);
  Call("http_request", {Url("/stall"), V("GET"), V(-1.0), V(double(buffer))});
  Call("http_get_file", {Url("/stall"), V("later.txt")});
  // Changed only to show below that the shutdown brings back the default of 60000.
  CallBuiltin("http_set_connect_timeout", {V(5.0)});
  FINALIZE_Function_File();
  EXPECT_EQ(g_pHttpHead, nullptr);
  EXPECT_EQ(GetIBuffer(buffer)->m_RefCount, 0);
  EXPECT_EQ(CallBuiltin("http_get_connect_timeout", {}).v32, 60000);
  // A delivery after the shutdown must find nothing, not even a failure event for the two dropped
  // requests.
  AsyncQueue_Deliver(Record);
  EXPECT_TRUE(s_events.empty());
  EXPECT_FALSE(fs::exists(Save() + "later.txt"));
}

}  // namespace
