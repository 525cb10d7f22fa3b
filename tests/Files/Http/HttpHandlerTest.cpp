// Requests through the handler's worker against the loopback server: what
// the server receives, and what the pending records hold when they finish.
#include <chrono>
#include <string>

#include "tests/Files/Http/HttpTestSupport.h"

namespace http_test {
namespace {

using loopback::Reply;
using Clock = std::chrono::steady_clock;

std::string Bytes(size_t count) {
  std::string bytes(count, '\0');
  // The repeating alphabet makes lost or swapped pieces visible: 1000 is not a multiple of 26, so
  // a missing piece of 1000 bytes shifts the letters after it by 12.
  for (size_t i = 0; i < count; ++i) bytes[i] = char('a' + i % 26);
  return bytes;
}

TEST_F(HttpHandlerTest, AGetFinishesWithStatusHeadersBodyAndItsId) {
  Reply reply;
  reply.status = 404;
  reply.headers = {{"X-Test", "yes"}, {"X-Test", "again"}};
  // The length is given because of the zero byte inside. A body handled as a C string would end
  // after "ab".
  reply.body = std::string("ab\0cd", 5);
  server_.Route("/missing", reply);
  const int32_t first = LoadSave::HTTP_Get(server_.Url("/missing").c_str(), Capture, nullptr, nullptr, 5000);
  const Finished& done = Only();
  EXPECT_EQ(done.id, first);
  EXPECT_EQ(done.success, 1);  // an answer is a finished transfer, whatever its status
  EXPECT_EQ(done.httpStatus, 404);
  EXPECT_EQ(done.data, std::string("ab\0cd", 5));
  // Repeated response headers are joined with a comma and a space in the order they arrived, as a
  // map holds one value for a name.
  EXPECT_EQ(done.headers.at("X-Test"), "yes, again");
  EXPECT_EQ(done.headers.at("Content-Length"), "5");
  EXPECT_EQ(done.url, server_.Url("/missing"));
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(server_.Requests()[0].method, "GET");
}

TEST_F(HttpHandlerTest, APostCarriesTheFormContentTypeAndItsText) {
  server_.Route("/post", Reply{});
  LoadSave::HTTP_Post(server_.Url("/post").c_str(), "a=1&b=%20", Capture, nullptr, nullptr, 5000);
  EXPECT_EQ(Only().httpStatus, 200);
  const loopback::Request request = server_.Requests().at(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
  // The text goes out exactly as given: "%20" is neither decoded nor escaped again.
  EXPECT_EQ(request.body, "a=1&b=%20");
}

TEST_F(HttpHandlerTest, ARequestSendsItsMethodTheSplitHeadersAndTheGivenBodyLength) {
  server_.Route("/put", Reply{});
  // The last argument, 5, sets how much of these ten digits is sent, not the terminator. It agrees
  // with the Content-Length in the header text, and that header must reach the server once, not
  // doubled by the client's own.
  const char body[] = "0123456789";
  LoadSave::HTTP_Request(server_.Url("/put").c_str(), "PUT",
                         "X-One: 1\r\nno separator\r\nA: b: c\r\nContent-Length: 5", body, Capture, nullptr,
                         nullptr, 5000, 5);
  EXPECT_EQ(Only().success, 1);
  const loopback::Request request = server_.Requests().at(0);
  EXPECT_EQ(request.method, "PUT");
  EXPECT_EQ(request.Header("X-One"), "1");
  // "A: b: c" holds two separators, so the whole line is dropped rather than split at the first
  // one.
  EXPECT_EQ(request.Header("A"), "<none>");
  EXPECT_EQ(request.Header("no separator"), "<none>");
  EXPECT_EQ(request.HeaderCount("Content-Length"), 1);
  EXPECT_EQ(request.body, "01234");
}

TEST_F(HttpHandlerTest, ARequestWithoutBodyOrHeadersAndAHeadRequestFinish) {
  Reply reply;
  reply.body = "body";
  server_.Route("/plain", reply);
  LoadSave::HTTP_Request(server_.Url("/plain").c_str(), "DELETE", nullptr, nullptr, Capture, nullptr, nullptr,
                         5000, 0);
  // By the HTTP standard a reply to HEAD carries no body, so the transfer must finish without
  // waiting for one.
  LoadSave::HTTP_Request(server_.Url("/plain").c_str(), "HEAD", nullptr, nullptr, Capture, nullptr, nullptr,
                         5000, 0);
  RunUntil(2);
  ASSERT_EQ(s_finished.size(), 2u);
  for (const Finished& done : s_finished) EXPECT_EQ(done.success, 1);
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The two transfers may reach the server in either order, so the test checks that the methods
  // differ, not which came first.
  EXPECT_NE(requests[0].method, requests[1].method);
}

TEST_F(HttpHandlerTest, AMethodThatIsNoTokenFailsAtOnceWithoutSending) {
  server_.Route("/x", Reply{});
  // A method with spaces and line breaks would end the request line early and add lines of its
  // own. It has to be rejected before anything is sent, yet the caller still gets its callback.
  LoadSave::HTTP_Request(server_.Url("/x").c_str(), "GET /y HTTP/1.1\r\nX:", nullptr, nullptr, Capture,
                         nullptr, nullptr, 5000, 0);
  const Finished& done = Only();
  EXPECT_EQ(done.success, 0);
  // Error texts are delivered with their terminating zero counted in the size, unlike response
  // bodies.
  EXPECT_EQ(done.data, std::string("Invalid HTTP method") + '\0');
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(HttpHandlerTest, ARedirectEndsWithTheFinalUrlAndOnlyTheFinalHeaders) {
  Reply redirect;
  redirect.status = 302;
  // The location is a bare path, so it must be resolved against the first URL. X-First belongs to
  // the redirect and must not show up among the final headers.
  redirect.headers = {{"Location", "/final"}, {"X-First", "1"}};
  server_.Route("/start", redirect);
  Reply final;
  final.body = "done";
  final.headers = {{"X-Final", "2"}};
  server_.Route("/final", final);
  LoadSave::HTTP_Get(server_.Url("/start").c_str(), Capture, nullptr, nullptr, 5000);
  const Finished& done = Only();
  EXPECT_EQ(done.url, server_.Url("/final"));
  EXPECT_EQ(done.data, "done");
  EXPECT_EQ(done.headers.count("X-First"), 0u);
  EXPECT_EQ(done.headers.at("X-Final"), "2");
}

TEST_F(HttpHandlerTest, ARedirectLoopEndsAsAFailure) {
  Reply loop;
  loop.status = 302;
  loop.headers = {{"Location", "/loop"}};
  server_.Route("/loop", loop);
  LoadSave::HTTP_Get(server_.Url("/loop").c_str(), Capture, nullptr, nullptr, 5000);
  EXPECT_EQ(Only().success, 0);
  // The first request plus one for each redirect followed: the limit counts redirects, not
  // requests.
  EXPECT_EQ(server_.Requests().size(), size_t(kMaxRedirects) + 1);
}

TEST_F(HttpHandlerTest, BigChunkedAndPacedBodiesArriveWhole) {
  const std::string big = Bytes(300000);
  Reply whole;
  whole.body = big;
  server_.Route("/big", whole);
  Reply chunked = whole;
  chunked.chunked = true;
  // 300000 bytes in pieces of 7777 make 38 full pieces and a last one of 4474, so the end of the
  // body doesn't fall on a piece boundary.
  chunked.pieceBytes = 7777;
  server_.Route("/chunked", chunked);
  LoadSave::HTTP_Get(server_.Url("/big").c_str(), Capture, nullptr, nullptr, 5000);
  LoadSave::HTTP_Get(server_.Url("/chunked").c_str(), Capture, nullptr, nullptr, 5000);
  RunUntil(2);
  ASSERT_EQ(s_finished.size(), 2u);
  // Both replies have the same body, so the order in which they finish doesn't matter.
  for (const Finished& done : s_finished) {
    EXPECT_EQ(done.success, 1);
    // Compared inside EXPECT_TRUE so that a failure prints the size and not 300000 letters twice.
    EXPECT_TRUE(done.data == big) << done.data.size();
  }
}

TEST_F(HttpHandlerTest, ASlowGetReportsProgressBeforeItFinishes) {
  Reply slow;
  slow.body = Bytes(4000);
  slow.pieceBytes = 1000;
  // Four pieces with three pauses take about 450 ms, long enough for a report to arrive while the
  // body is still incomplete.
  slow.pauseMsBetweenPieces = 150;
  server_.Route("/slow", slow);
  const int32_t id = LoadSave::HTTP_Get(server_.Url("/slow").c_str(), Capture, nullptr, nullptr, 5000);
  EXPECT_EQ(Only().data.size(), 4000u);
  ASSERT_FALSE(s_progress.empty());
  for (const Progress& report : s_progress) {
    EXPECT_EQ(report.id, id);
    EXPECT_EQ(report.contentLength, 4000);
    EXPECT_GT(report.received, 0);
    EXPECT_LE(report.received, 4000);
  }
  // The first report must come from the middle of the transfer. Reports sent just at the end would
  // satisfy the loop above but not this.
  EXPECT_LT(s_progress.front().received, 4000);
}

TEST_F(HttpHandlerTest, AStalledServerFailsTheRequestWithinTheTimeOutPlusASecond) {
  Reply stall;
  stall.stallMs = 8000;
  server_.Route("/stall", stall);
  const auto start = Clock::now();
  // The time-out is in milliseconds and is rounded up to whole seconds, so 1 means one second.
  // That is why the request may not fail before about 900 ms.
  LoadSave::HTTP_Get(server_.Url("/stall").c_str(), Capture, nullptr, nullptr, 1);
  RunUntil(1, std::chrono::seconds(5));
  const auto took = Clock::now() - start;
  ASSERT_EQ(s_finished.size(), 1u);
  EXPECT_EQ(s_finished[0].success, 0);
  // A size of 1 would be a lone terminator, that is, an empty error text.
  EXPECT_GT(s_finished[0].data.size(), 1u);  // the worker's watch or curl's own, whichever sees it first
  EXPECT_LT(took, std::chrono::milliseconds(1900));
  EXPECT_GE(took, std::chrono::milliseconds(900));
}

// A server that drips a byte every half second never stalls a 1 s time-out;
// the whole transfer still ends at ten time-outs, naming the limit.
TEST_F(HttpHandlerTest, ADrippingServerFailsAtTenTimeOuts) {
  Reply drip;
  // 100 bytes at two a second would take about 50 seconds, so the transfer can't complete before
  // the limit of 10 * 1 s.
  drip.body = Bytes(100);
  drip.pieceBytes = 1;
  drip.pauseMsBetweenPieces = 500;
  server_.Route("/drip", drip);
  const auto start = Clock::now();
  LoadSave::HTTP_Get(server_.Url("/drip").c_str(), Capture, nullptr, nullptr, 1000);
  // The wait is longer than the 12 seconds allowed below, so a late failure is still recorded and
  // reported as late.
  RunUntil(1, std::chrono::seconds(14));
  const auto took = Clock::now() - start;
  ASSERT_EQ(s_finished.size(), 1u);
  EXPECT_EQ(s_finished[0].success, 0);
  EXPECT_NE(s_finished[0].data.find("longer than 10 s"), std::string::npos) << s_finished[0].data;
  EXPECT_GE(took, std::chrono::seconds(10));
  EXPECT_LT(took, std::chrono::seconds(12));
}

// Header lines that keep coming are activity: only the worker's watch
// judges a stall, and it counts them.
TEST_F(HttpHandlerTest, SlowHeaderLinesWithinTheTimeOutComplete) {
  Reply slow;
  slow.headers = {{"X-One", "1"}, {"X-Two", "2"}, {"X-Three", "3"}, {"X-Four", "4"}};
  slow.body = "done";
  // Each gap is half the time-out, but together the gaps exceed one second. A time-out on the
  // whole header phase would therefore fail this request.
  slow.pauseMsBetweenHeaderLines = 500;
  server_.Route("/headers", slow);
  LoadSave::HTTP_Get(server_.Url("/headers").c_str(), Capture, nullptr, nullptr, 1000);
  const Finished& done = Only();
  EXPECT_EQ(done.success, 1) << done.data;
  EXPECT_EQ(done.data, "done");
  // Looks before reading, because at() throws on a missing name; this way the check fails with a
  // readable value.
  EXPECT_EQ(done.headers.count("X-Four") == 1 ? done.headers.at("X-Four") : "<none>", "4");
}

TEST_F(HttpHandlerTest, AResetMidBodyFailsAndASuccessStatusReadsAs500) {
  Reply reset;
  reset.body = Bytes(100000);
  reset.pieceBytes = 1000;
  // The connection breaks after 5000 of 100000 bytes, when the success status has already arrived.
  // Reporting 500 instead lets a caller that looks at nothing but the status see the failure.
  reset.resetAfterBytes = 5000;
  server_.Route("/reset", reset);
  LoadSave::HTTP_Get(server_.Url("/reset").c_str(), Capture, nullptr, nullptr, 5000);
  const Finished& done = Only();
  EXPECT_EQ(done.success, 0);
  EXPECT_EQ(done.httpStatus, 500);
  ASSERT_FALSE(done.data.empty());
  EXPECT_EQ(done.data.back(), '\0');  // the error text with its terminator
  EXPECT_GT(done.data.size(), 1u);
}

TEST_F(HttpHandlerTest, AClosedPortFailsWithStatusZero) {
  // The URL is taken while the server still runs; after the stop nothing listens on its port. No
  // response line arrives, so the status stays 0 and is not turned into 500.
  const std::string url = server_.Url("/");
  server_.Stop();
  LoadSave::HTTP_Get(url.c_str(), Capture, nullptr, nullptr, 5000);
  const Finished& done = Only();
  EXPECT_EQ(done.success, 0);
  EXPECT_EQ(done.httpStatus, 0);
}

TEST_F(HttpHandlerTest, ABodyPastTheLimitFailsWithAnErrorText) {
  // Set before the request starts, since the worker measures the body as it arrives. The error
  // text replaces the part already received.
  HTTPRequestHandler::SetMaxBodyBytes(1000);
  Reply big;
  big.body = Bytes(5000);
  server_.Route("/big", big);
  LoadSave::HTTP_Get(server_.Url("/big").c_str(), Capture, nullptr, nullptr, 5000);
  const Finished& done = Only();
  EXPECT_EQ(done.success, 0);
  EXPECT_EQ(done.data, std::string("Response body larger than 1000 bytes") + '\0');
}

TEST_F(HttpHandlerTest, OtherSchemesAreRefusedByTheClient) {
  // The transfer library can read local files through such URLs, so the scheme has to be refused
  // explicitly. The refusal still arrives as an ordinary failed request.
  LoadSave::HTTP_Get("file:///etc/passwd", Capture, nullptr, nullptr, 5000);
  EXPECT_EQ(Only().success, 0);
}

TEST_F(HttpHandlerTest, ShutdownAbortsRunningTransfersAndForgetsTheRecords) {
  Reply stall;
  stall.stallMs = 8000;
  server_.Route("/stall", stall);
  // With a time-out of 60 seconds and a stall of 8, none of these can end by itself within the 5
  // seconds allowed, so a quick return proves that the shutdown aborted them.
  for (int i = 0; i < 3; ++i)
    LoadSave::HTTP_Get(server_.Url("/stall").c_str(), Capture, nullptr, nullptr, 60000);
  // A record of another kind (a dialog, a buffer load) is its owner's.
  auto* other = new HTTP_REQ_CONTEXT(nullptr, 0, Capture, nullptr, nullptr, true);
  const auto start = Clock::now();
  // Waits until the server has seen all three requests; otherwise the shutdown might meet requests
  // that are queued but not yet running.
  while (server_.Requests().size() < 3 && Clock::now() - start < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  LoadSave::HTTP_Shutdown();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  // The list is shared by several kinds of record. Shutdown must take out its own three and leave
  // this one linked, with nothing behind it.
  EXPECT_EQ(g_pHttpHead, other);
  EXPECT_EQ(other->m_pNext, nullptr);
  // Unlinked before the delete, so the list head doesn't go on pointing at freed memory.
  HttpRequests_Unlink(other, nullptr);
  delete other;
  // Delivers whatever the aborted transfers may have left in the queue. Their records are gone, so
  // no finish callback may run.
  AsyncQueue_Deliver(RecordProgress);
  EXPECT_TRUE(s_finished.empty());
  // A new request after the shutdown starts a new worker.
  server_.Route("/ok", Reply{});
  LoadSave::HTTP_Get(server_.Url("/ok").c_str(), Capture, nullptr, nullptr, 5000);
  EXPECT_EQ(Only().httpStatus, 200);
}

}  // namespace
}  // namespace http_test

namespace http_test {
namespace {

// Adds a TLS server beside the plain one of the base fixture, so the same capture helpers serve
// both transports.
class HttpsTest : public HttpHandlerTest {
 protected:
  void TearDown() override {
    // The extra certificates are a setting of the handler class, not of this fixture, so they
    // would outlive the test if not set again here. The base teardown comes last, after the TLS
    // server has stopped.
    HTTPRequestHandler::SetExtraCertificates("");
    tls_.Stop();
    HttpHandlerTest::TearDown();
  }
  loopback::HttpServer tls_{loopback::Transport::Tls};
};

TEST_F(HttpsTest, ATrustedPeerAnswersAndAnUntrustedOneFails) {
  loopback::Reply reply;
  reply.body = "secret";
  tls_.Route("/s", reply);
  // A search limited to position 0 is a prefix check: it makes sure that the requests below really
  // go over TLS.
  ASSERT_EQ(tls_.Url("/s").rfind("https://", 0), 0u);
  // The test certificate is no system one: the peer is refused.
  LoadSave::HTTP_Get(tls_.Url("/s").c_str(), Capture, nullptr, nullptr, 5000);
  // Kept as a copy, because the list of finished requests is cleared before the second request.
  const Finished refused = Only();
  EXPECT_EQ(refused.success, 0);
  // The refusal happens during the handshake, before any HTTP text is sent, so the server has
  // recorded nothing.
  EXPECT_TRUE(tls_.Requests().empty());

  s_finished.clear();
  // Takes effect for requests started afterwards, with no restart of the handler in between.
  HTTPRequestHandler::SetExtraCertificates(loopback::TestCertificatePath());
  LoadSave::HTTP_Post(tls_.Url("/s").c_str(), "x=1", Capture, nullptr, nullptr, 5000);
  const Finished& done = Only();
  EXPECT_EQ(done.success, 1);
  EXPECT_EQ(done.data, "secret");
  ASSERT_EQ(tls_.Requests().size(), 1u);
  EXPECT_EQ(tls_.Requests()[0].body, "x=1");
}

}  // namespace
}  // namespace http_test
