// The client against Python's websockets server, over ws:// and wss://.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Files/Networking/RawWebSocketClientStreams.h"
#include "tests/Files/Networking/LivePeers.h"
#include "tests/Files/Networking/NetworkTestSupport.h"
#include "tests/common/ConsoleCapture.h"

namespace {

// Runs every test twice, once over a plain socket and once over TLS, against two Python peers that
// are started once and shared by the suite. Each test opens its own client in SetUp, which first
// points the TLS stream at the test authority so that the handshake can verify the peer. The
// authority and its certificate have to exist before the TLS peer starts, because that peer is
// given their file paths.
class PythonPeerTest : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() {
    s_certificates = std::make_unique<nettest::TestCertificates>();
    s_certificates->Issue("server", nettest::kServerName);
    s_plain = std::make_unique<nettest::PythonWebSocketPeer>();
    s_tls = std::make_unique<nettest::PythonWebSocketPeer>(s_certificates->CertPath("server"),
                                                           s_certificates->KeyPath("server"));
  }
  static void TearDownTestSuite() {
    s_plain.reset();
    s_tls.reset();
    s_certificates.reset();
  }
  void SetUp() override {
    RawWebSocketClientSSLStream::SetTrustedCertificatesForTest(s_certificates->CaPath());
    const int port = (GetParam() ? s_tls : s_plain)->Port();
    // A fatal failure here or on the next line makes gtest skip the test body, while TearDown
    // still runs.
    ASSERT_NE(port, 0) << "the Python peer did not start";
    ASSERT_EQ(m_live.Open(port, GetParam(), nettest::kServerName), kWSConnected);
  }
  void TearDown() override {
    m_live.client.reset();
    RawWebSocketClientSSLStream::SetTrustedCertificatesForTest("");
  }
  nettest::LiveClient m_live;
  static inline std::unique_ptr<nettest::TestCertificates> s_certificates;
  static inline std::unique_ptr<nettest::PythonWebSocketPeer> s_plain;
  static inline std::unique_ptr<nettest::PythonWebSocketPeer> s_tls;
};

TEST_P(PythonPeerTest, EchoesTextAndBinaryOfEverySize) { m_live.ExpectEchoesOfEverySize(); }

TEST_P(PythonPeerTest, AFragmentedMessageArrivesWhole) {
  bool text = false;
  EXPECT_EQ(m_live.Exchange("fragments", true, text), "fragmented");
  EXPECT_TRUE(text);
}

TEST_P(PythonPeerTest, APingIsAnsweredWithAPong) {
  bool text = false;
  EXPECT_EQ(m_live.Exchange("ping", true, text), "pinged");  // sent once the pong is back
}

TEST_P(PythonPeerTest, ACloseIsLoggedWithItsCodeAndEndsTheClient) {
  runner_test::ConsoleCapture console;
  ASSERT_TRUE(m_live.Send("close:4000", true));
  std::string answer;
  bool text = false;
  // False means either a close or a time-out, so the ConnectionClosed check that follows tells the
  // two apart.
  EXPECT_FALSE(nettest::WaitForMessage(*m_live.client, answer, text));
  EXPECT_TRUE(m_live.client->ConnectionClosed());
  EXPECT_TRUE(console.Has("WebSocket connection closed, error code 4000.\n")) << console.Text();
}

// The parameter picks the peer and the transport: false gives the "ws" run, true the "wss" run.
INSTANTIATE_TEST_SUITE_P(Transports, PythonPeerTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "wss" : "ws"; });

}  // namespace
