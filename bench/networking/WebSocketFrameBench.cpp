// WebSocket framing against wslay (libwslay 1.1.1), a C client library, on
// the same bytes: a client's masked 125 B and 64 KiB frames encoded into
// memory (EncodeWSPacket; wslay queues the message and sends it through a
// callback that copies it out), and a server's unmasked frames of those
// sizes decoded from memory into whole messages (RawWebSocketClient's
// ReceiveMessage over an in-memory stream; wslay's receive loop with its
// message callback). Both draw mask keys from the same source. The baseline
// of each group is wslay.
#include <benchmark/benchmark.h>
#include <wslay/wslay.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Networking/RawWebSocketClient.h"
#include "Files/Networking/WebSocketHandshake.h"
#include "Files/Networking/WebSocketURL.h"
#include "Files/Networking/WebSocketUtil.h"

namespace {

void Configure(benchmark::internal::Benchmark* b) { b->MinWarmUpTime(0.2)->MinTime(0.5); }

// Fills a fixed pattern, so both sides of a group work on equal bytes. The cast keeps the low
// byte: index 36 gives 255, and index 37 gives 262, stored as 6.
std::vector<uint8_t> Payload(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

// An unmasked server frame carrying `size` bytes.
std::vector<uint8_t> ServerFrame(size_t size) {
  const std::vector<uint8_t> payload = Payload(size);
  // Sized exactly, so a decoder finds nothing after the payload. By the WebSocket standard an
  // unmasked header takes 2 bytes for a 125 B payload and 10 for 64 KiB.
  std::vector<uint8_t> frame(WebSocketUtil::FrameHeaderSize(size, false) + size);
  size_t length = frame.size();
  WebSocketUtil::EncodeWSPacket(frame.data(), length, payload.data(), size, false, false);
  return frame;
}

// ---- encoding

struct OutBuffer {
  std::vector<uint8_t> bytes;
  size_t used = 0;
};

// Appends at `used`, because wslay may hand over one frame in several calls. `bytes` must already
// have room for the whole frame. Returning the full length tells wslay that nothing is left to
// resend.
ssize_t WslayCopyOut(wslay_event_context_ptr, const uint8_t* data, size_t length, int, void* user) {
  auto* out = static_cast<OutBuffer*>(user);
  std::memcpy(out->bytes.data() + out->used, data, length);
  out->used += length;
  return static_cast<ssize_t>(length);
}

int WslayMask(wslay_event_context_ptr, uint8_t* key, size_t length, void*) {
  WebSocketUtil::RandomBytes(key, length);
  return 0;
}

// WSLAY_ERR_WOULDBLOCK together with -1 means "no data for now", which wslay does not treat as a
// failed connection.
ssize_t WslayNothingToRead(wslay_event_context_ptr context, uint8_t*, size_t, int, void*) {
  wslay_event_set_error(context, WSLAY_ERR_WOULDBLOCK);
  return -1;
}

void WslayMessage(wslay_event_context_ptr, const wslay_event_on_msg_recv_arg* message, void*) {
  benchmark::DoNotOptimize(message->msg);
}

// A client context reading through `receive`. Sends copy into `user` as an
// OutBuffer: the decoding runs, whose binary frames need no answer, never send.
wslay_event_context_ptr WslayClient(wslay_event_recv_callback receive, void* user) {
  // Zeroed first, so the callbacks left unset are null. wslay copies this table but keeps only the
  // pointer to `user`, which must therefore outlive the context.
  wslay_event_callbacks callbacks{};
  callbacks.recv_callback = receive;
  callbacks.send_callback = WslayCopyOut;
  callbacks.genmask_callback = WslayMask;
  callbacks.on_msg_recv_callback = WslayMessage;
  wslay_event_context_ptr context = nullptr;
  wslay_event_context_client_init(&context, &callbacks, user);
  return context;
}

void EncodeWslay(benchmark::State& state) {
  const std::vector<uint8_t> payload = Payload(static_cast<size_t>(state.range(0)));
  OutBuffer out;
  // 14 bytes is the largest masked header: 2 fixed, 8 of extended length and 4 of mask key. The 64
  // KiB frame needs all of it, the 125 B one only 6.
  out.bytes.resize(payload.size() + 14);
  wslay_event_context_ptr context = WslayClient(WslayNothingToRead, &out);
  for (auto _ : state) {
    // Without this rewind the next frame would be appended behind the last one and run past the
    // end of `bytes`.
    out.used = 0;
    const wslay_event_msg message{WSLAY_BINARY_FRAME, payload.data(), payload.size()};
    wslay_event_queue_msg(context, &message);
    wslay_event_send(context);
    benchmark::DoNotOptimize(out.bytes.data());
  }
  wslay_event_context_free(context);
}

void EncodeOurs(benchmark::State& state) {
  const std::vector<uint8_t> payload = Payload(static_cast<size_t>(state.range(0)));
  std::vector<uint8_t> out(payload.size() + 14);
  for (auto _ : state) {
    // Set anew in each iteration, so the encoder is given the full capacity every time.
    size_t size = out.size();
    WebSocketUtil::EncodeWSPacket(out.data(), size, payload.data(), payload.size(), true, false);
    benchmark::DoNotOptimize(out.data());
  }
}

// ---- decoding

// The same frame, again and again.
struct RepeatingFrame {
  std::vector<uint8_t> frame;
  size_t at = 0;
  // Hands out the next bytes, at most what is left, and 0 once the frame is used up. A 127-byte
  // frame read 100 bytes at a time gives 100, 27, then 0. Setting `at` back to 0 replays the
  // frame.
  size_t Take(uint8_t* out, size_t size) {
    const size_t count = std::min(size, frame.size() - at);
    std::memcpy(out, frame.data() + at, count);
    at += count;
    return count;
  }
};

ssize_t WslayReadFrame(wslay_event_context_ptr context, uint8_t* buffer, size_t length, int, void* user) {
  auto* source = static_cast<RepeatingFrame*>(user);
  const size_t count = source->Take(buffer, length);
  if (count == 0) {
    // This ends the iteration: wslay_event_recv keeps reading until the callback would block, so a
    // single call takes in the whole frame however many reads it needs.
    wslay_event_set_error(context, WSLAY_ERR_WOULDBLOCK);
    return -1;
  }
  return static_cast<ssize_t>(count);
}

void DecodeWslay(benchmark::State& state) {
  RepeatingFrame source{ServerFrame(static_cast<size_t>(state.range(0)))};
  wslay_event_context_ptr context = WslayClient(WslayReadFrame, &source);
  for (auto _ : state) {
    source.at = 0;
    wslay_event_recv(context);
  }
  wslay_event_context_free(context);
}

// Feeds the client from memory: first the handshake answer, then whatever `source` has left. It
// reports itself connected at once and drops what is written while claiming to have taken it all.
class MemoryStream : public RawWebSocketClient::Stream {
 public:
  explicit MemoryStream(RepeatingFrame* source) : m_source(source) {}
  int ProcessConnection() override { return kWSConnected; }
  int Read(void* buffer, int size) override {
    if (!m_handshake.empty()) {
      const int count = static_cast<int>(m_handshake.size());
      std::memcpy(buffer, m_handshake.data(), m_handshake.size());
      m_handshake.clear();
      return count;
    }
    return static_cast<int>(m_source->Take(static_cast<uint8_t*>(buffer), static_cast<size_t>(size)));
  }
  bool ReadWaiting() override { return !m_handshake.empty() || m_source->at < m_source->frame.size(); }
  int Write(const void*, int size) override { return size; }

  std::string m_handshake;

 private:
  // Not owned. DecodeOurs declares the frame before the client, so the frame is destroyed after
  // it.
  RepeatingFrame* m_source;
};

void ZeroKey(uint8_t* out, size_t count) { std::memset(out, 0, count); }

void DecodeOurs(benchmark::State& state) {
  // Static, because dbg_csol still points to it after this function returns.
  static DummyConsole silent;
  dbg_csol = &silent;
  RepeatingFrame source{ServerFrame(static_cast<size_t>(state.range(0)))};
  // Starts at the end of the frame, so during the upgrade the stream offers the handshake answer
  // and no frame bytes. The timed loop rewinds it.
  source.at = source.frame.size();
  auto stream = std::make_unique<MemoryStream>(&source);
  const uint8_t key[16] = {};
  stream->m_handshake = "HTTP/1.1 101 Switching Protocols\r\nSec-WebSocket-Accept: " +
                        WebSocketKey_Accept(WebSocketKey_Encode(key, sizeof key)) + "\r\n\r\n";
  WebSocketUtil::SetRandomSourceForTest(ZeroKey);  // the key the answer above expects
  RawWebSocketClient client(0, WebSocketURL("ws://bench/", WebSocketURL::WS), std::move(stream), nullptr);
  // After SkipWithError the loop below runs no iterations, so a failed upgrade is reported and not
  // timed.
  if (client.ProcessConnection() != kWSConnected) state.SkipWithError("no upgrade");
  WebSocketUtil::SetRandomSourceForTest(nullptr);
  for (auto _ : state) {
    source.at = 0;
    const uint8_t* data = nullptr;
    int length = 0;
    bool text = false;
    if (!client.ReceiveMessage(&data, &length, &text) || length != state.range(0)) {
      state.SkipWithError("no message");
      // SkipWithError does not leave the loop by itself.
      break;
    }
    benchmark::DoNotOptimize(data);
  }
}

}  // namespace

// 125 is the longest payload whose length fits the 7-bit field, and 65536 the shortest that needs
// the 64-bit one, so the sizes cover the shortest and longest headers.
BENCHMARK(EncodeWslay)->Name("encode_masked/baseline")->Arg(125)->Arg(65536)->Apply(Configure);
BENCHMARK(EncodeOurs)->Name("encode_masked/encode_ws_packet")->Arg(125)->Arg(65536)->Apply(Configure);
BENCHMARK(DecodeWslay)->Name("decode_unmasked/baseline")->Arg(125)->Arg(65536)->Apply(Configure);
BENCHMARK(DecodeOurs)->Name("decode_unmasked/receive_message")->Arg(125)->Arg(65536)->Apply(Configure);
