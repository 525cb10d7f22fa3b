// The client against a Boost.Beast server in process, over ws:// and wss://:
// a second implementation of the protocol beside Python's.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <memory>
#include <string>
#include <thread>

#include "Files/Networking/RawWebSocketClientStreams.h"
#include "tests/Files/Networking/LivePeers.h"
#include "tests/Files/Networking/NetworkTestSupport.h"
#include "tests/common/ConsoleCapture.h"

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Echoes each message with its type. "fragments" answers a text message in
// three frames; "ping" pings and answers "pinged"; "pong?" tells whether a
// pong has come back; "close:N" closes with code N.
template <class NextLayer>
void ServeMessages(websocket::stream<NextLayer>& ws) {
  // One flag for each connection. The callback refers to this local, which is fine as no read
  // follows the return.
  bool pongSeen = false;
  ws.control_callback([&pongSeen](websocket::frame_type kind, beast::string_view) {
    if (kind == websocket::frame_type::pong) pongSeen = true;
  });
  // 16 << 20 is 16777216 bytes; a longer message makes the read fail and ends the loop.
  ws.read_message_max(size_t{16} << 20);
  for (;;) {
    beast::flat_buffer buffer;
    beast::error_code error;
    // With an error code instead of an exception, the client's close or hang-up simply ends the
    // service.
    ws.read(buffer, error);
    if (error) return;
    const std::string message = beast::buffers_to_string(buffer.data());
    // Kept for the echo, since the next line sets the outgoing type to text for the commands. A
    // binary message that reads "ping" is no command and is echoed.
    const bool text = ws.got_text();
    ws.text(true);
    if (text && message == "fragments") {
      // Only the last piece ends the message: "frag" + "ment" + "ed" arrives as "fragmented".
      ws.write_some(false, asio::buffer("frag", 4));
      ws.write_some(false, asio::buffer("ment", 4));
      ws.write_some(true, asio::buffer("ed", 2));
    } else if (text && message == "ping") {
      // The ping goes out before "pinged", so the client meets it while waiting for that answer.
      // The pong is picked up by a later read, at the latest the one that fetches "pong?".
      ws.ping("are you there");
      ws.write(asio::buffer(std::string("pinged")));
    } else if (text && message == "pong?") {
      ws.write(asio::buffer(std::string(pongSeen ? "pong seen" : "no pong")));
    } else if (text && message.rfind("close:", 0) == 0) {
      // "close:1001" leaves "1001" after its six leading characters. Text that is no number throws
      // and ends the server's thread through its catch.
      ws.close(websocket::close_reason(static_cast<uint16_t>(std::stoi(message.substr(6)))), error);
      return;
    } else {
      // Gives the echo the type the message came with.
      ws.text(text);
      ws.write(buffer.data());
    }
  }
}

// Serves one connection on its own thread.
class BeastServer {
 public:
  // Port 0 lets the system choose a free port. The acceptor is listening before the thread starts,
  // so Port() is valid and a client may connect as soon as the constructor returns.
  BeastServer(bool tls, const nettest::TestCertificates& certificates)
      : m_acceptor(m_io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)),
        m_tls(asio::ssl::context::tls_server) {
    // Loaded for plain connections too, so the "server" certificate must have been issued before
    // any BeastServer is made.
    m_tls.use_certificate_chain_file(certificates.CertPath("server"));
    m_tls.use_private_key_file(certificates.KeyPath("server"), asio::ssl::context::pem);
    m_thread = std::thread([this, tls] {
      try {
        tcp::socket socket(m_io);
        m_acceptor.accept(socket);
        if (tls) {
          websocket::stream<beast::ssl_stream<tcp::socket>> ws(std::move(socket), m_tls);
          // The TLS handshake must be finished before the upgrade, which travels inside it.
          ws.next_layer().handshake(asio::ssl::stream_base::server);
          ws.accept();
          ServeMessages(ws);
        } else {
          websocket::stream<tcp::socket> ws(std::move(socket));
          ws.accept();
          ServeMessages(ws);
        }
      } catch (const std::exception&) {
        // The client went away; the test's own checks say what failed.
      }
    });
  }
  // Waits until a client has connected and gone; an accept or read still pending would hold it up.
  ~BeastServer() { m_thread.join(); }
  int Port() const { return m_acceptor.local_endpoint().port(); }

 private:
  // The acceptor is built on this context, and the thread uses all three members above it, so it
  // is declared last and starts when they are ready.
  asio::io_context m_io;
  tcp::acceptor m_acceptor;
  asio::ssl::context m_tls;
  std::thread m_thread;
};

// The parameter is true for wss and false for ws; server and client both get it, so they agree on
// the transport.
class BeastPeerTest : public ::testing::TestWithParam<bool> {
 protected:
  // The certificates are made once and shared by all tests of the suite.
  static void SetUpTestSuite() {
    s_certificates = std::make_unique<nettest::TestCertificates>();
    s_certificates->Issue("server", nettest::kServerName);
  }
  static void TearDownTestSuite() { s_certificates.reset(); }
  void SetUp() override {
    // The authority has to be known before Open, or the client could not accept the server's
    // certificate.
    RawWebSocketClientSSLStream::SetTrustedCertificatesForTest(s_certificates->CaPath());
    m_server = std::make_unique<BeastServer>(GetParam(), *s_certificates);
    ASSERT_EQ(m_live.Open(m_server->Port(), GetParam(), nettest::kServerName), kWSConnected);
  }
  void TearDown() override {
    // Must come before the server's reset, whose destructor joins a thread that may still sit in a
    // read. The null check covers a SetUp that failed before there was a socket.
    if (m_live.socket != nullptr) m_live.socket->Close();  // ends the server's read
    m_server.reset();
    m_live.client.reset();
    RawWebSocketClientSSLStream::SetTrustedCertificatesForTest("");
  }
  nettest::LiveClient m_live;
  std::unique_ptr<BeastServer> m_server;
  static inline std::unique_ptr<nettest::TestCertificates> s_certificates;
};

TEST_P(BeastPeerTest, EchoesTextAndBinaryOfEverySize) { m_live.ExpectEchoesOfEverySize(); }

// The order matters: "pong?" can be answered with "pong seen" only after the "ping" exchange has
// made the client send its pong ahead of it.
TEST_P(BeastPeerTest, FragmentsPingsAndCloses) {
  bool text = false;
  EXPECT_EQ(m_live.Exchange("fragments", true, text), "fragmented");
  EXPECT_TRUE(text);
  EXPECT_EQ(m_live.Exchange("ping", true, text), "pinged");
  EXPECT_EQ(m_live.Exchange("pong?", true, text), "pong seen");
  // Capturing starts here, so the text checked below holds nothing from the exchanges above.
  runner_test::ConsoleCapture console;
  ASSERT_TRUE(m_live.Send("close:1001", true));
  std::string answer;
  // No message follows the close frame, so the wait ends with false.
  EXPECT_FALSE(nettest::WaitForMessage(*m_live.client, answer, text));
  EXPECT_TRUE(m_live.client->ConnectionClosed());
  EXPECT_EQ(console.Text(), "WebSocket connection closed, error code 1001.\n");
}

// Runs each test twice, with the suffix "ws" or "wss" in place of an index.
INSTANTIATE_TEST_SUITE_P(BeastTransports, BeastPeerTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "wss" : "ws"; });

}  // namespace
