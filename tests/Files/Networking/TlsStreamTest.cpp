// The TLS stream against an OpenSSL server in the test: certificate and name
// checks, handshake expiry, the shared context, and servers that misbehave.
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "Files/Base/Setting.h"
#include "Files/Networking/RawWebSocketClientStreams.h"
#include "Files/Networking/WebSocketURL.h"
#include "tests/Files/Networking/LivePeers.h"
#include "tests/Files/Networking/NetworkTestSupport.h"
#include "tests/common/ConsoleCapture.h"

namespace {

enum class ServerMode {
  Echo,            // handshake, then echo bytes until the client leaves
  Silent,          // accept and say nothing
  Garbage,         // answer the client hello with bytes that are not TLS
  UpgradeThenCut,  // handshake, WebSocket upgrade, half a record, close
};

// One connection served on its own thread.
class TlsServer {
 public:
  TlsServer(const nettest::TestCertificates& certificates, const std::string& stem, ServerMode mode)
      : m_mode(mode) {
    m_context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_chain_file(m_context, certificates.CertPath(stem).c_str());
    SSL_CTX_use_PrivateKey_file(m_context, certificates.KeyPath(stem).c_str(), SSL_FILETYPE_PEM);
    // The thread starts last because Serve uses the listener, the mode and the context at once.
    m_thread = std::thread([this] { Serve(); });
  }
  ~TlsServer() {
    // The thread must end before the context is freed, since its SSL object is made from it. This
    // waits until the client leaves or a read on the connection runs into its limit, so a test
    // that keeps its client open is held up here.
    m_thread.join();
    SSL_CTX_free(m_context);
  }
  int Port() const { return m_listener.Port(); }

 private:
  void Serve() {
    const int fd = m_listener.Accept();
    if (fd < 0) return;
    // SSL_read and SSL_accept work on this same descriptor, so the five seconds bound the TLS
    // modes as well as the plain recv calls.
    timeval limit{5, 0};  // nothing here waits longer
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (m_mode == ServerMode::Silent) {
      char byte;
      // The client hello is read and dropped, so the client sees an open connection that never
      // answers. The loop ends when the client closes or the receive limit passes.
      while (recv(fd, &byte, 1, 0) > 0) {
      }
    } else if (m_mode == ServerMode::Garbage) {
      char hello[512];
      // Waits for the client to speak first, so the text arrives where a server hello is due.
      // "HTTP" is no valid start of a TLS record, so the client can fail on it without waiting for
      // more.
      recv(fd, hello, sizeof hello, 0);
      nettest::SendAll(fd, "HTTP/1.1 400 Bad Request\r\n\r\nthis is no server hello at all");
    } else {
      ServeTls(fd);
    }
    close(fd);
  }
  void ServeTls(int fd) {
    SSL* ssl = SSL_new(m_context);
    SSL_set_fd(ssl, fd);
    // A client that rejects the certificate breaks off here, and the connection is then simply
    // closed.
    if (SSL_accept(ssl) == 1) {
      if (m_mode == ServerMode::Echo) {
        char bytes[4096];
        int got = 0;
        while ((got = SSL_read(ssl, bytes, sizeof bytes)) > 0) SSL_write(ssl, bytes, got);
      } else {
        CutARecordAfterTheUpgrade(ssl, fd);
      }
    }
    SSL_free(ssl);
  }
  void CutARecordAfterTheUpgrade(SSL* ssl, int fd) {
    std::string request;
    // Reading one byte at a time stops exactly at the blank line that ends the request. The whole
    // request is kept because the answer is computed from it.
    char byte;
    while (request.find("\r\n\r\n") == std::string::npos && SSL_read(ssl, &byte, 1) == 1) request += byte;
    const std::string answer = nettest::SwitchingProtocolsFor(request);
    SSL_write(ssl, answer.data(), static_cast<int>(answer.size()));
    // The next record is written to memory and only its first half sent.
    BIO* memory = BIO_new(BIO_s_mem());
    // From here on the SSL object writes into memory while it still reads from the socket. It
    // takes ownership of the memory BIO, so SSL_free releases it, and the record pointer below is
    // good until then.
    SSL_set0_wbio(ssl, memory);
    // A 1000-byte payload takes a 4-byte frame header, so 1004 bytes go into the record before
    // encryption.
    const std::string frame = nettest::ServerFrame(0x82, std::string(1000, 'c'));
    SSL_write(ssl, frame.data(), static_cast<int>(frame.size()));
    char* record = nullptr;
    const long size = BIO_get_mem_data(memory, &record);
    // A record can be decrypted only when it is complete, so with half of it the client has no
    // byte of the frame to deliver.
    nettest::SendAll(fd, std::string(record, static_cast<size_t>(size / 2)));
    // Ends the sending side right after the half record and without a TLS close alert, so the
    // client meets the end of the stream in the middle of a record.
    shutdown(fd, SHUT_WR);
  }

  ServerMode m_mode;
  nettest::Listener m_listener;
  SSL_CTX* m_context = nullptr;
  std::thread m_thread;
};

class TlsStreamTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_certificates = std::make_unique<nettest::TestCertificates>();
    s_certificates->Issue("right", nettest::kServerName);
    s_certificates->Issue("wrong", "other.example.test");
    // The wildcard stands for only part of a label. The client is expected to refuse it with the
    // same "hostname mismatch" as a wholly different name.
    s_certificates->Issue("partial", "w*.example.test");
  }
  static void TearDownTestSuite() { s_certificates.reset(); }
  void SetUp() override {
    // The context is shared by the live streams and goes with the last one. With none left over,
    // the next stream makes a new context and so uses the authority set below.
    ASSERT_EQ(RawWebSocketClientSSLStream::LiveStreams(), 0);
    RawWebSocketClientSSLStream::SetTrustedCertificatesForTest(s_certificates->CaPath());
  }
  // The path is static and would otherwise carry over into later tests.
  void TearDown() override { RawWebSocketClientSSLStream::SetTrustedCertificatesForTest(""); }

  // Steps the stream's handshake until it ends (bounded).
  static int Handshake(RawWebSocketClientSSLStream& stream) {
    int result = kWSConnecting;
    for (int step = 0; step < 5000 && result == kWSConnecting; ++step) {
      result = stream.ProcessConnection();
      if (result == kWSConnecting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return result;
  }

  static inline std::unique_ptr<nettest::TestCertificates> s_certificates;
};

TEST_F(TlsStreamTest, AGoodCertificateConnectsAndCarriesBytes) {
  // The server is declared first and so destroyed last: its join comes after the stream and the
  // socket are gone.
  TlsServer server(*s_certificates, "right", ServerMode::Echo);
  const std::unique_ptr<qjSocket> socket = nettest::ConnectTo(server.Port(), eSocketType_wss);
  ASSERT_NE(socket, nullptr);
  RawWebSocketClientSSLStream stream(socket.get(), nettest::kServerName);
  ASSERT_EQ(Handshake(stream), kWSConnected);
  ASSERT_EQ(stream.Write("hello", 5), 5);
  std::string echoed;
  // The echo may arrive in pieces, so bytes are collected until all five are there. Read is called
  // only after ReadWaiting says there is something, which is why a result of 0 or less counts as a
  // failure.
  for (int step = 0; step < 5000 && echoed.size() < 5; ++step) {
    char bytes[16];
    if (stream.ReadWaiting()) {
      const int got = stream.Read(bytes, sizeof bytes);
      ASSERT_GT(got, 0);
      echoed.append(bytes, static_cast<size_t>(got));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  EXPECT_EQ(echoed, "hello");
}

// The failed check says why: a name the certificate does not carry, or an
// issuer the client does not trust (a second authority of the test's own).
TEST_F(TlsStreamTest, AWrongNameAPartialLabelWildcardOrAStrangeIssuerFailsTheHandshakeSayingWhy) {
  // This authority issues a certificate for the right name, so only the check of the issuer can
  // fail.
  nettest::TestCertificates stranger("Stranger Test CA");
  stranger.Issue("stranger", nettest::kServerName);
  struct Case {
    const nettest::TestCertificates* certificates;
    const char* stem;
    const char* why;
  };
  for (const Case& c : {Case{s_certificates.get(), "wrong", "hostname mismatch"},
                        Case{s_certificates.get(), "partial", "hostname mismatch"},
                        Case{&stranger, "stranger", "unable to get local issuer certificate"}}) {
    SCOPED_TRACE(c.stem);
    runner_test::ConsoleCapture console;
    TlsServer server(*c.certificates, c.stem, ServerMode::Echo);
    const std::unique_ptr<qjSocket> socket = nettest::ConnectTo(server.Port(), eSocketType_wss);
    ASSERT_NE(socket, nullptr);
    socket->m_id = 5;
    RawWebSocketClientSSLStream stream(socket.get(), nettest::kServerName);
    EXPECT_EQ(Handshake(stream), kWSFailed);
    // Both lines are searched as one string, so the reason must follow directly after the failure
    // line, each with the socket's id 5 in front.
    EXPECT_TRUE(
        console.Has(std::string("Socket(5): SSL handshake failed.\nSocket(5): certificate not accepted: ") +
                    c.why + "\n"))
        << console.Text();
    // This text comes from OpenSSL's own error and is logged besides the reason.
    EXPECT_TRUE(console.Has("certificate verify failed")) << console.Text();
    socket->Close();  // lets the server's thread end
  }
}

TEST_F(TlsStreamTest, ASilentServerExpiresAfterTheConnectTimeOut) {
  runner_test::ConsoleCapture console;
  Setting<int32_t> timeout(g_network_connect_timeout, 300);
  TlsServer server(*s_certificates, "right", ServerMode::Silent);
  const std::unique_ptr<qjSocket> socket = nettest::ConnectTo(server.Port(), eSocketType_wss);
  ASSERT_NE(socket, nullptr);
  RawWebSocketClientSSLStream stream(socket.get(), nettest::kServerName);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Handshake(stream), kWSFailed);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(290));
  // Three seconds is below the server's five-second receive limit, so the client's own 300 ms
  // expiry must have ended the handshake, not the server closing the connection.
  EXPECT_LT(waited, std::chrono::milliseconds(3000));
  EXPECT_TRUE(console.Has("SSL handshake expired (start=")) << console.Text();
  socket->Close();
}

TEST_F(TlsStreamTest, TheSharedContextLivesAsLongAsItsStreams) {
  // The socket is never connected: making a stream is enough to create the shared context, so no
  // server is needed.
  qjSocket socket(eSocketType_wss);
  auto first = std::make_unique<RawWebSocketClientSSLStream>(&socket, nettest::kServerName);
  auto second = std::make_unique<RawWebSocketClientSSLStream>(&socket, nettest::kServerName);
  ssl_ctx_st* shared = RawWebSocketClientSSLStream::SharedContext();
  EXPECT_NE(shared, nullptr);
  EXPECT_EQ(RawWebSocketClientSSLStream::LiveStreams(), 2);
  first.reset();
  // The pointer is compared with the first one to show that the context was kept, not freed and
  // made again.
  EXPECT_EQ(RawWebSocketClientSSLStream::SharedContext(), shared);
  second.reset();
  EXPECT_EQ(RawWebSocketClientSSLStream::SharedContext(), nullptr);
  EXPECT_EQ(RawWebSocketClientSSLStream::LiveStreams(), 0);
  // Once the count has dropped to zero, a new stream has to build a context again.
  RawWebSocketClientSSLStream third(&socket, nettest::kServerName);
  EXPECT_NE(RawWebSocketClientSSLStream::SharedContext(), nullptr);
  EXPECT_EQ(RawWebSocketClientSSLStream::LiveStreams(), 1);
}

TEST_F(TlsStreamTest, AContextThatCannotBeMadeFailsTheStream) {
  // Replaces the path that SetUp put in place, so loading the authorities fails when the stream
  // makes the context.
  RawWebSocketClientSSLStream::SetTrustedCertificatesForTest("/nonexistent/ca.pem");
  runner_test::ConsoleCapture console;
  qjSocket socket(eSocketType_wss);
  socket.m_id = 2;
  RawWebSocketClientSSLStream stream(&socket, nettest::kServerName);
  EXPECT_EQ(RawWebSocketClientSSLStream::SharedContext(), nullptr);
  // The stream object still exists without a context; its user learns of the failure from this
  // result.
  EXPECT_EQ(stream.ProcessConnection(), kWSFailed);
  EXPECT_TRUE(console.Has("Unable to create SSL_CTX.\n")) << console.Text();
  EXPECT_TRUE(console.Has("Socket(2): Unable to create SSL instance.\n"));
}

TEST_F(TlsStreamTest, GarbageForAServerHelloFailsTheHandshake) {
  runner_test::ConsoleCapture console;
  TlsServer server(*s_certificates, "right", ServerMode::Garbage);
  const std::unique_ptr<qjSocket> socket = nettest::ConnectTo(server.Port(), eSocketType_wss);
  ASSERT_NE(socket, nullptr);
  RawWebSocketClientSSLStream stream(socket.get(), nettest::kServerName);
  EXPECT_EQ(Handshake(stream), kWSFailed);
  EXPECT_TRUE(console.Has("SSL handshake failed.\n")) << console.Text();
  // OpenSSL's formatted error strings begin with this prefix, so its queued error was logged too.
  EXPECT_TRUE(console.Has("error:")) << console.Text();
}

TEST_F(TlsStreamTest, ARecordCutMidwayThenACloseEndsTheClient) {
  runner_test::ConsoleCapture console;
  TlsServer server(*s_certificates, "right", ServerMode::UpgradeThenCut);
  nettest::LiveClient live;
  // The handshake and the upgrade both succeed; the cut record comes only after them.
  ASSERT_EQ(live.Open(server.Port(), true, nettest::kServerName), kWSConnected);
  std::string message;
  bool text = false;
  // The missing half never arrives, so the client must close instead of waiting for it, and it
  // must not hand out a partial message.
  EXPECT_FALSE(nettest::WaitForMessage(*live.client, message, text, 5000));
  EXPECT_TRUE(live.client->ConnectionClosed());
  EXPECT_TRUE(console.Has("SSL read failed.\n")) << console.Text();
}

}  // namespace
