// The client's upgrade and framing over a scripted in-memory stream, so that
// every split of the peer's bytes can be placed exactly.
#include <gtest/gtest.h>

#include <string>

#include "Files/Networking/RawWebSocketClient.h"
#include "Files/Networking/WebSocketHandshake.h"
#include "Files/Networking/WebSocketURL.h"
#include "Files/Networking/WebSocketUtil.h"
#include "tests/Files/Networking/NetworkTestSupport.h"
#include "tests/common/ConsoleCapture.h"

namespace {

using nettest::ScriptedStream;
using nettest::ServerFrame;

// Base64 of the bytes 0 to 15, the key the sequential source gives first.
constexpr char kInjectedKey[] = "AAECAwQFBgcICQoLDA0ODw==";

// The lower-case header name and the two spaces before the value check that the client ignores
// case and leading blanks. The accept value answers kInjectedKey only, so a SequentialRandom must
// be in place before the client draws its key.
std::string SwitchingProtocols() {
  return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "sec-websocket-accept:  " +
         WebSocketKey_Accept(kInjectedKey) + "\r\n\r\n";
}

struct ClientOverScript {
  // The client owns the stream through the unique_ptr it is given; this pointer only lets a test
  // script it. It is declared before client because the constructor passes it on, and members are
  // initialized in the order of their declaration.
  ScriptedStream* stream = new ScriptedStream;
  RawWebSocketClient client;
  explicit ClientOverScript(const char* url = "ws://h/chat", const char* subprotocol = nullptr)
      : client(3, WebSocketURL(url, WebSocketURL::WS), std::unique_ptr<ScriptedStream>(stream), subprotocol) {
  }

  // Upgrades with the scripted 101 plus `after` in the same read.
  void Upgrade(const std::string& after = "") {
    stream->pieces.push_back(SwitchingProtocols() + after);
    ASSERT_EQ(client.ProcessConnection(), kWSConnected);
    // Drops the upgrade request, so that Sent() finds nothing but frames.
    stream->written.clear();
  }
  std::string Next() {
    const uint8_t* data = nullptr;
    int length = 0;
    bool text = false;
    if (!client.ReceiveMessage(&data, &length, &text)) return "<none>";
    return (text ? "T:" : "B:") +
           std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  }
  // The client's frames written since the last call, as opcode:payload.
  std::vector<std::string> Sent() {
    // Each frame taken is removed from the stream's written bytes. The first byte is shown in
    // decimal: 0x81 is 129 (text), 0x82 is 130 (binary), 0x88 is 136 (close) and 0x8A is 138
    // (pong).
    std::vector<std::string> frames;
    uint8_t byte0 = 0;
    std::string payload;
    while (nettest::TakeClientFrame(stream->written, byte0, payload)) {
      frames.push_back(std::to_string(byte0) + ":" + payload);
    }
    return frames;
  }
};

// A client already upgraded over a scripted stream.
class UpgradedClientTest : public ::testing::Test {
 protected:
  void SetUp() override { peer.Upgrade(); }
  // Declared before peer, so the sequential source is in place when the client draws its key and
  // is still there when peer is destroyed.
  nettest::SequentialRandom random;
  ClientOverScript peer;
};

TEST(WebSocketHandshakeTest, TheAcceptValueIsTheRfcExample) {
  // The key and answer are a known pair, so an error in either the SHA-1 step or the base64 step
  // shows.
  EXPECT_EQ(WebSocketKey_Accept("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST(WebSocketUpgradeTest, TheRequestIsByteForByteWithTheInjectedKey) {
  struct Case {
    const char* url;
    const char* subprotocol;
    const char* request;
  };
  // The two cases differ in what the URL leaves out: without a path the request asks for "/", and
  // the Host line names port 443 for wss but no port for ws. The subprotocol header appears only
  // if one was given.
  const Case cases[] = {
      {"ws://h/chat", nullptr,
       "GET /chat HTTP/1.1\r\nHost: h\r\nUser-Agent: Kazmer\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
       "Sec-WebSocket-Key: AAECAwQFBgcICQoLDA0ODw==\r\nSec-WebSocket-Version: 13\r\n\r\n"},
      {"wss://h", "chat.v2",
       "GET / HTTP/1.1\r\nHost: h:443\r\nUser-Agent: Kazmer\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
       "Sec-WebSocket-Key: AAECAwQFBgcICQoLDA0ODw==\r\nSec-WebSocket-Version: 13\r\n"
       "Sec-WebSocket-Protocol: chat.v2\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    nettest::SequentialRandom random;
    ClientOverScript peer(c.url, c.subprotocol);
    // No response is scripted, so the client has sent its request and goes on waiting.
    EXPECT_EQ(peer.client.ProcessConnection(), kWSConnecting);
    EXPECT_EQ(peer.stream->written, c.request);
  }
}

TEST(WebSocketUpgradeTest, ARequestTakenInPartIsFinishedAtLaterCalls) {
  nettest::SequentialRandom random;
  ClientOverScript peer;
  // The request is 164 bytes long, so at 50 bytes a write it needs at least four writes.
  peer.stream->writeLimit = 50;
  for (int call = 0; call < 10 && peer.stream->written.find("\r\n\r\n") == std::string::npos; ++call) {
    EXPECT_EQ(peer.client.ProcessConnection(), kWSConnecting);
  }
  EXPECT_EQ(peer.stream->written.substr(0, 20), "GET /chat HTTP/1.1\r\n");
  // The blank line must be the very end of what was written, which would fail if a later call sent
  // some part again.
  EXPECT_EQ(peer.stream->written.size(), peer.stream->written.find("\r\n\r\n") + 4);
}

TEST(WebSocketUpgradeTest, AResponseSplitOverReadsCompletesOnlyAtItsEnd) {
  nettest::SequentialRandom random;
  ClientOverScript peer;
  const std::string response = SwitchingProtocols();
  const size_t cut = response.size() - 2;  // "\r\n\r" arrives, the last "\n" later
  // The first piece, "HTTP/1.1 1", ends inside the status code, so the client must not judge the
  // status before it has more.
  peer.stream->pieces = {response.substr(0, 10), response.substr(10, cut - 10)};
  EXPECT_EQ(peer.client.ProcessConnection(), kWSConnecting);
  EXPECT_EQ(peer.client.ProcessConnection(), kWSConnecting);
  EXPECT_EQ(peer.client.ProcessConnection(), kWSConnecting);  // nothing waiting
  peer.stream->pieces = {response.substr(cut)};
  EXPECT_EQ(peer.client.ProcessConnection(), kWSConnected);
}

TEST(WebSocketUpgradeTest, FramesInTheSameReadAsThe101ComeFromTheNextReceive) {
  nettest::SequentialRandom random;
  ClientOverScript peer;
  // The pieces are used up by the upgrade, so both messages can only come from bytes the client
  // kept after the blank line.
  peer.Upgrade(ServerFrame(0x81, "early") + ServerFrame(0x82, "second"));
  EXPECT_EQ(peer.Next(), "T:early");
  EXPECT_EQ(peer.Next(), "B:second");
  EXPECT_EQ(peer.Next(), "<none>");
}

TEST(WebSocketUpgradeTest, AWrongOrMissingAcceptFailsTheUpgrade) {
  // The first value is well formed but answers another key, the one of the test above; the second
  // case leaves the header out. A status of 101 alone must not be enough.
  for (const char* accept : {"Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n", ""}) {
    SCOPED_TRACE(accept);
    nettest::SequentialRandom random;
    runner_test::ConsoleCapture console;
    ClientOverScript peer;
    peer.stream->pieces = {std::string("HTTP/1.1 101 Switching Protocols\r\n") + accept + "\r\n"};
    EXPECT_EQ(peer.client.ProcessConnection(), kWSFailed);
    EXPECT_TRUE(
        console.Has("Socket(3): WebSocket upgrade refused: Sec-WebSocket-Accept does not answer the key.\n"));
  }
}

TEST(WebSocketUpgradeTest, ARefusalIsLoggedWithItsBodyOnceComplete) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    bool ended;
  };
  // The first body ends by its length: "not here", a newline and "bye" are 12 bytes, split over
  // two reads. The second has no length, so only the end of the stream completes it.
  const Case cases[] = {
      {"content length, split",
       {"HTTP/1.1 403 Forbidden\r\nContent-Length: 12\r\n\r\nnot ", "here\nbye"},
       false},
      {"ended by close", {"HTTP/1.1 403 Forbidden\r\nServer: x\r\n\r\nnot here\n", "bye"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runner_test::ConsoleCapture console;
    ClientOverScript peer;
    peer.stream->pieces.assign(c.pieces.begin(), c.pieces.end());
    int result = kWSConnecting;
    for (int call = 0; call < 5 && result == kWSConnecting; ++call) {
      // The end is signalled only after the last piece was read. In the first case it never comes,
      // so the client has to finish from the length alone.
      if (peer.stream->pieces.empty()) peer.stream->ended = c.ended;
      result = peer.client.ProcessConnection();
    }
    EXPECT_EQ(result, kWSFailed);
    // The log shows the status line without the other headers, then each line of the body with its
    // own prefix.
    EXPECT_EQ(console.Text(), "Socket(3): HTTP/1.1 403 Forbidden\nSocket(3): not here\nSocket(3): bye\n");
  }
}

TEST(WebSocketUpgradeTest, AHeaderBlockThatNeverEndsFailsAtTheLimit) {
  runner_test::ConsoleCapture console;
  ClientOverScript peer;
  peer.stream->pieces = {"HTTP/1.1 101 Switching Protocols\r\n"};
  // The status line takes 34 bytes and each filler 22, so the limit of 16384 is passed at the
  // 744th filler. That is why fewer than 1000 calls must do, although 2000 fillers are scripted.
  for (int i = 0; i < 2000; ++i) peer.stream->pieces.push_back("X-Filler: 0123456789\r\n");
  int result = kWSConnecting;
  int calls = 0;
  while (result == kWSConnecting && calls < 3000) {
    result = peer.client.ProcessConnection();
    ++calls;
  }
  EXPECT_EQ(result, kWSFailed);
  EXPECT_LT(calls, 1000);
  EXPECT_TRUE(console.Has("WebSocket upgrade response headers pass the limit of 16384 bytes"));
}

TEST(WebSocketUpgradeTest, ReceivingBeforeTheHandshakeWarns) {
  runner_test::ConsoleCapture console;
  ClientOverScript peer;
  // Receiving does not drive the handshake; only ProcessConnection does, so the client just warns.
  EXPECT_EQ(peer.Next(), "<none>");
  EXPECT_EQ(console.Text(),
            "WARNING: RawWebSocketClient::ReceiveMessage() called before handshake completed\n");
}

TEST(WebSocketFrameTest, HeaderSizesFollowThePayloadLength) {
  struct Case {
    size_t length;
    size_t header;
    uint8_t byte1;
  };
  // The lengths lie on both sides of each step: up to 125 fits in the second byte, 126 there
  // announces a 16-bit length, and 127 a 64-bit one. For 65536 that makes 2 + 8 = 10 header bytes.
  const Case cases[] = {{0, 2, 0}, {125, 2, 125}, {126, 4, 126}, {65535, 4, 126}, {65536, 10, 127}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string payload(c.length, 'p');
    // The four spare bytes are for the masking key of the last call.
    std::string frame(c.header + c.length + 4, '\0');
    // The size goes in as the capacity and comes back as the bytes needed or written, so it must
    // be set again before each call. The last two arguments ask for masking and for a text frame.
    size_t size = 0;
    EXPECT_FALSE(WebSocketUtil::EncodeWSPacket(reinterpret_cast<uint8_t*>(frame.data()), size,
                                               reinterpret_cast<const uint8_t*>(payload.data()), c.length,
                                               false, true));
    EXPECT_EQ(size, c.header + c.length);  // capacity 0 asks for the size
    size = frame.size();
    ASSERT_TRUE(WebSocketUtil::EncodeWSPacket(reinterpret_cast<uint8_t*>(frame.data()), size,
                                              reinterpret_cast<const uint8_t*>(payload.data()), c.length,
                                              false, false));
    EXPECT_EQ(size, c.header + c.length);
    EXPECT_EQ(uint8_t(frame[0]), 0x82);
    EXPECT_EQ(uint8_t(frame[1]), c.byte1);
    EXPECT_EQ(frame.substr(c.header, c.length), payload);
    size = frame.size();
    ASSERT_TRUE(WebSocketUtil::EncodeWSPacket(reinterpret_cast<uint8_t*>(frame.data()), size,
                                              reinterpret_cast<const uint8_t*>(payload.data()), c.length,
                                              true, true));
    EXPECT_EQ(size, c.header + 4 + c.length);
    EXPECT_EQ(uint8_t(frame[0]), 0x81);
    // The top bit of the second byte says that a masking key follows, so 126 becomes 0xFE.
    EXPECT_EQ(uint8_t(frame[1]), c.byte1 | 0x80);
  }
  const std::string big(65536, 'b');
  // Ten bytes are too few for any of this frame, so the call fails and asks for 10 header bytes, 4
  // of key and the payload.
  uint8_t header[10];
  size_t size = sizeof header;
  EXPECT_FALSE(WebSocketUtil::EncodeWSPacket(header, size, reinterpret_cast<const uint8_t*>(big.data()),
                                             big.size(), true, false));
  EXPECT_EQ(size, 14u + 65536u);
}

TEST(WebSocketFrameTest, MasksComeFromTheRandomSourceAndUnmaskBack) {
  nettest::SequentialRandom random;
  const std::string payload = "masked payload";
  uint8_t frame[64];
  size_t size = sizeof frame;
  ASSERT_TRUE(WebSocketUtil::EncodeWSPacket(frame, size, reinterpret_cast<const uint8_t*>(payload.data()),
                                            payload.size(), true, true));
  // Fourteen bytes of payload need only the two-byte header, so the key starts at offset 2.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(frame + 2), 4), std::string("\x00\x01\x02\x03", 4));
  std::string bytes(reinterpret_cast<char*>(frame), size);
  uint8_t byte0 = 0;
  std::string unmasked;
  ASSERT_TRUE(nettest::TakeClientFrame(bytes, byte0, unmasked));
  EXPECT_EQ(unmasked, payload);
}

TEST_F(UpgradedClientTest, TextAndContinuationAreOneTextMessage) {
  // 0x01 opens a text message without the final bit, 0x00 continues it and 0x80 ends it.
  // Continuations carry no type of their own, so the first frame decides that it is text.
  peer.stream->pieces = {ServerFrame(0x01, "hel") + ServerFrame(0x00, "lo ") + ServerFrame(0x80, "world")};
  EXPECT_EQ(peer.Next(), "T:hello world");
  EXPECT_EQ(peer.Next(), "<none>");
}

TEST_F(UpgradedClientTest, APingBeforeAMessageIsAnsweredFirst) {
  peer.stream->pieces = {ServerFrame(0x89, "are you there") + ServerFrame(0x82, "data")};
  // The ping is handled inside the receive that goes on to deliver "data"; its payload must come
  // back unchanged in the pong.
  EXPECT_EQ(peer.Next(), "B:data");
  EXPECT_EQ(peer.Sent(), std::vector<std::string>{"138:are you there"});  // 0x8A pong
}

// Control frames carry at most 125 bytes: a longer ping, pong or close is
// never answered and fails the connection with a protocol error.
TEST(WebSocketControlFrameTest, AControlFrameOver125BytesFailsTheClientUnanswered) {
  struct Case {
    uint8_t byte0;
    size_t length;
    bool fails;
  };
  // 125 is the longest allowed length and still gets its pong, so the limit itself is covered as
  // well as the first length over it.
  for (const Case& c :
       {Case{0x89, 125, false}, Case{0x89, 126, true}, Case{0x8A, 126, true}, Case{0x88, 126, true}}) {
    SCOPED_TRACE(testing::Message() << int(c.byte0) << " " << c.length);
    runner_test::ConsoleCapture console;
    nettest::SequentialRandom random;
    ClientOverScript peer;
    peer.Upgrade();
    // The data frame behind the control frame shows whether the client went on reading: it is
    // delivered after the good ping and dropped after a failure.
    peer.stream->pieces = {ServerFrame(c.byte0, std::string(c.length, 'p')) + ServerFrame(0x82, "after")};
    if (!c.fails) {
      EXPECT_EQ(peer.Next(), "B:after");
      EXPECT_EQ(peer.Sent(), std::vector<std::string>{"138:" + std::string(125, 'p')});
      continue;
    }
    EXPECT_EQ(peer.Next(), "<none>");
    EXPECT_TRUE(peer.client.ConnectionClosed());
    EXPECT_EQ(peer.Sent(), std::vector<std::string>{std::string("136:\x03\xEA", 6)});  // close, 1002
    EXPECT_TRUE(console.Has("WebSocket control frame of 126 bytes (at most 125); closing."))
        << console.Text();
  }
}

TEST_F(UpgradedClientTest, ACloseIsLoggedAnsweredWithItsCodeAndEndsReceiving) {
  runner_test::ConsoleCapture console;
  // The code 1000 is 0x03E8, high byte first. The literals are kept apart because the "b" of "bye"
  // would be read as one more digit of the hex escape.
  peer.stream->pieces = {ServerFrame(0x88, std::string("\x03\xE8") + "bye") + ServerFrame(0x81, "late")};
  EXPECT_EQ(peer.Next(), "<none>");
  EXPECT_TRUE(peer.client.ConnectionClosed());
  EXPECT_EQ(console.Text(), "WebSocket connection closed, error code 1000.\n");
  // The answer repeats the code but not the reason text. The frame behind the close is never
  // delivered.
  EXPECT_EQ(peer.Sent(), std::vector<std::string>{std::string("136:\x03\xE8", 6)});
  EXPECT_EQ(peer.Next(), "<none>");
}

TEST_F(UpgradedClientTest, AnUnknownOpcodeIsLoggedAndDropped) {
  runner_test::ConsoleCapture console;
  // 0x83 is the final bit with opcode 3, which the protocol reserves. The frame's payload has to
  // be skipped whole, or the next header would be read from the wrong place.
  peer.stream->pieces = {ServerFrame(0x83, "odd") + ServerFrame(0x81, "fine")};
  EXPECT_EQ(peer.Next(), "T:fine");
  EXPECT_EQ(console.Text(), "Unknown WebSocket opcode 3 (header is 0x83, length is 3)\n");
}

TEST_F(UpgradedClientTest, MaskedServerFramesAndEveryLengthFormAreRead) {
  const std::string medium(300, 'm');
  const std::string large(70000, 'L');
  // 0x84 is the mask bit with length 4, and each byte is XORed with the key: 0x75 with 0x01 gives
  // 0x74, the "t".
  const std::string masked =
      "\x81\x84"
      "\x01\x02\x03\x04"
      "\x75\x67\x70\x70";  // "test"
  // The 300 bytes use the 16-bit length and the 70000 bytes the 64-bit one; the small masked frame
  // covers the 7-bit form.
  peer.stream->pieces = {masked + ServerFrame(0x82, medium), ServerFrame(0x82, large)};
  EXPECT_EQ(peer.Next(), "T:test");
  EXPECT_EQ(peer.Next(), "B:" + medium);
  EXPECT_EQ(peer.Next(), "B:" + large);
}

TEST_F(UpgradedClientTest, APeerThatEndsTheStreamClosesTheClient) {
  peer.stream->pieces = {ServerFrame(0x82, "last")};
  // The end is set while a frame still waits, so the client must deliver that frame before it
  // reports the close.
  peer.stream->ended = true;
  EXPECT_EQ(peer.Next(), "B:last");
  EXPECT_EQ(peer.Next(), "<none>");
  EXPECT_TRUE(peer.client.ConnectionClosed());
}

TEST_F(UpgradedClientTest, SendsQueueWhatTheStreamDoesNotTake) {
  peer.stream->writeLimit = 0;
  // The result is true although the stream took nothing, because the frame was queued.
  EXPECT_TRUE(peer.client.SendWSPacket("queued", 6, true));
  EXPECT_TRUE(peer.stream->written.empty());
  // Three bytes end inside the queued frame, so the client has to remember how far it got.
  peer.stream->writeLimit = 3;
  EXPECT_EQ(peer.Next(), "<none>");  // receiving writes what is queued
  peer.stream->writeLimit = INT_MAX;
  // The new frame must go behind the rest of the queued one; if it went first, the bytes would not
  // parse as two whole frames.
  EXPECT_TRUE(peer.client.SendWSPacket("", 0, false));
  EXPECT_EQ(peer.Sent(), (std::vector<std::string>{"129:queued", "130:"}));
}

// Lengths a peer announces are bounded before anything is reserved.
TEST(WebSocketFrameTest, OversizedFramesAndMessagesFailTheClientNamingTheLimit) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* line;
  };
  // Each fragment holds one byte and is far below the limit, so only the running total of the
  // message can stop it, at byte 65537.
  std::string storm = ServerFrame(0x01, "s");
  for (int i = 0; i < 70000; ++i) storm += ServerFrame(0x00, "s");
  // The two length cases carry a header and no payload, so the refusal must come from the
  // announced length alone. 2^63 would turn negative in a signed 64-bit number and slip past a
  // simple comparison.
  const Case cases[] = {
      {"2^63 bytes", std::string("\x82\x7F\x80\x00\x00\x00\x00\x00\x00\x00", 10),
       "WebSocket frame of 9223372036854775808 bytes passes the limit of 65536 bytes"},
      {"64-bit length over the limit", std::string("\x82\x7F\x00\x00\x00\x00\x00\x01\x00\x01", 10),
       "WebSocket frame of 65537 bytes passes the limit of 65536 bytes"},
      {"continuation storm", storm, "WebSocket message of 65537 bytes passes the limit of 65536 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nettest::SequentialRandom random;
    runner_test::ConsoleCapture console;
    // The limit is static and applies to every client, so it is reset after the loop of calls,
    // before the next case.
    RawWebSocketClient::SetMessageLimitForTest(65536);
    ClientOverScript peer;
    peer.Upgrade();
    peer.stream->pieces = {c.bytes};
    std::string result;
    // The client may need several receives to work through the storm, so it gets up to 50 calls to
    // close.
    for (int call = 0; call < 50 && !peer.client.ConnectionClosed(); ++call) result = peer.Next();
    RawWebSocketClient::SetMessageLimitForTest(0);
    EXPECT_EQ(result, "<none>");
    EXPECT_TRUE(peer.client.ConnectionClosed());
    EXPECT_TRUE(console.Has(std::string("Socket(3): ") + c.line + "; closing.\n")) << console.Text();
    EXPECT_EQ(peer.Sent(), std::vector<std::string>{std::string("136:\x03\xF1", 6)});  // 1009
  }
}

}  // namespace
