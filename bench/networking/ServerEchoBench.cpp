// A TCP server with 1000 logged-in clients echoing 64-byte framed messages:
// ours cuts them in the networking pass and echoes each from its Other 68
// event with network_send_packet; the baseline is a libuv (1.44) server in
// the same thread cutting the same frames and writing each back. The clients
// (plain sockets, the same code for both) send one message each and read
// every echo per iteration. Also reported: one pass over 1000 idle
// connections.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <uv.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Base/Console.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RValue.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Function/Networking/NetworkBuiltins.h"
#include "Files/Networking/KZSProtocol.h"
#include "Files/Networking/NetworkingPass.h"
#include "Files/Networking/SocketPool.h"
#include "Files/Networking/qjServer.h"

namespace {

constexpr int kClients = 1000;
constexpr int kPayload = 64;
constexpr int kFrame = kPayload + kFramedHeaderSize;

void Configure(benchmark::internal::Benchmark* b) {
  // The warm-up lets buffers and queues grow before the measured second begins; all three
  // benchmarks share these settings.
  b->MinWarmUpTime(0.3)->MinTime(1.0)->Unit(benchmark::kMicrosecond);
}

// The header holds three little-endian words: the magic at 0, the header's size at 4 and the
// payload's size, 64, at 8. The payload stays filled with 'm'. UvRead relies on the word at 8 to
// find the end of a frame.
std::string Frame() {
  std::string frame(kFrame, 'm');
  auto* out = reinterpret_cast<uint8_t*>(frame.data());
  WriteWordLE(out, kFramedPacketMagic);
  WriteWordLE(out + 4, kFramedHeaderSize);
  WriteWordLE(out + 8, kPayload);
  return frame;
}

int ConnectClient(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The kernel completes a loopback connect from the listen backlog, so this returns before the
  // server has accepted, which matters as both run on one thread.
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
  const int on = 1;
  // Without this, Nagle's algorithm could hold back small messages and the round trip would
  // measure that delay.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

// The clients' side of one iteration, shared by both servers: every client
// sends one message, then the server runs until every echo came back.
template <typename Serve>
void RoundTrip(const std::vector<int>& clients, const std::string& frame, Serve serve) {
  // All messages are sent before the server first runs, so it has work waiting on every
  // connection.
  for (const int fd : clients) {
    if (send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size()))
      std::abort();
  }
  // The bytes each client still waits for. An echo may arrive in pieces, so a client counts as
  // done only when its count reaches 0.
  std::vector<int> missing(clients.size(), kFrame);
  size_t done = 0;
  char scratch[4096];
  while (done < clients.size()) {
    serve();
    for (size_t i = 0; i < clients.size(); ++i) {
      if (missing[i] == 0) continue;
      // The server runs on this same thread, so a blocking read would wait for an echo nobody can
      // send. When nothing has arrived, the client is simply tried again after the next serve().
      const ssize_t got = recv(clients[i], scratch, sizeof scratch, MSG_DONTWAIT);
      if (got > 0) {
        missing[i] -= static_cast<int>(got);
        if (missing[i] == 0) ++done;
      }
    }
  }
}

// ---- ours

void EchoFromEvent(int subtype) {
  // The handler is given every delivered event; only subtype 68 with a type entry of 3 is echoed,
  // and the rest are dropped.
  if (subtype != 68) return;
  // g_HTTP_AsyncLoad is the id of the ds_map describing the event being delivered, so it is looked
  // up anew on each call.
  CDS_Map* map = GetDsMap(g_HTTP_AsyncLoad);
  const QJRValue typeKey("type");
  if (map->Find(&typeKey)->m_value.val != 3) return;
  const QJRValue idKey("id");
  const QJRValue bufferKey("buffer");
  const QJRValue sizeKey("size");
  // The order is what the builtin receives: the id, the buffer, then the size, all taken from the
  // event itself.
  RValue args[3];
  RValue_CopyFields(&args[0], &map->Find(&idKey)->m_value);
  RValue_CopyFields(&args[1], &map->Find(&bufferKey)->m_value);
  RValue_CopyFields(&args[2], &map->Find(&sizeKey)->m_value);
  RValue result;
  RValue_SetUndefined(&result);
  F_NETWORK_Send_Packet(result, nullptr, nullptr, 3, args);
}

struct OurServer {
  int id = -1;
  std::vector<int> clients;

  OurServer() {
    g_fInhibitDefaultOutput = true;
    HttpMutex_Create();
    // Set before Init, which makes the listening socket.
    qjSocket::SetLoopbackBindForTest(true);
    InitNetworkingFunctions();
    id = AllocSocket();
    auto* server = new qjServer(false);
    g_SocketPool[id].server = server;
    if (server->Init(0, 0, kClients + 1, false) != 0) std::abort();
    server->SetSocketID(id);
    // Read back after Init, since the clients must connect to the port that was really bound.
    const int port = server->m_pListenSocket->m_port;
    for (int i = 0; i < kClients; ++i) {
      clients.push_back(ConnectClient(port));
      ProcessNetworking();  // a pass accepts one connection; the backlog is 5
    }
    while (server->ClientCount() < kClients) ProcessNetworking();
    // A login is 16 bytes: the two login words, its own length at offset 8, and a last word left
    // at zero.
    std::string login(16, '\0');
    WriteWordLE(reinterpret_cast<uint8_t*>(login.data()), kKZSLoginWord1);
    WriteWordLE(reinterpret_cast<uint8_t*>(login.data()) + 4, kKZSLoginWord2);
    WriteWordLE(reinterpret_cast<uint8_t*>(login.data()) + 8, 16);
    char greeting[kKZSGreetingSize + kKZSReplySize];
    for (const int fd : clients) {
      // This read blocks while no pass can run, so it depends on the accepting passes above having
      // sent the greetings already.
      if (recv(fd, greeting, kKZSGreetingSize, MSG_WAITALL) != kKZSGreetingSize) std::abort();
      send(fd, login.data(), login.size(), MSG_NOSIGNAL);
    }
    // These rounds handle the logins and deliver the events they and the connections raised to an
    // empty handler, so none of them is left for the timed loop. The replies must be out before
    // the blocking reads below.
    for (int i = 0; i < 200; ++i) {
      ProcessNetworking();
      AsyncQueue_Deliver([](int) {});
    }
    for (const int fd : clients) {
      if (recv(fd, greeting, kKZSReplySize, MSG_WAITALL) != kKZSReplySize) std::abort();
    }
  }
  ~OurServer() {
    for (const int fd : clients) close(fd);
    QuitNetworkingFunctions();
    HttpRequests_Clear(true);
  }
};

void EchoOurs(benchmark::State& state) {
  OurServer server;
  const std::string frame = Frame();
  for (auto _ : state) {
    // One serving step: the pass cuts the received frames and queues an event for each, and the
    // delivery runs EchoFromEvent, which sends the echo.
    RoundTrip(server.clients, frame, [] {
      ProcessNetworking();
      AsyncQueue_Deliver(EchoFromEvent);
    });
  }
  // An item is one echoed message, 1000 per iteration.
  state.SetItemsProcessed(state.iterations() * kClients);
}

void IdlePass(benchmark::State& state) {
  OurServer server;
  // No client sends anything here, so this is the cost of looking at every connection and finding
  // nothing.
  for (auto _ : state) ProcessNetworking();
}

// ---- libuv

struct UvClient {
  // Must stay the first member: UvRead casts the stream pointer libuv gives it back to the
  // UvClient.
  uv_tcp_t handle;
  // Received bytes that do not yet make a whole frame.
  std::string pending;
};

void UvAlloc(uv_handle_t*, size_t suggested, uv_buf_t* buffer) {
  // One area can serve all connections because the loop runs on one thread and UvRead copies the
  // bytes out before the next read needs it.
  static char area[65536];
  *buffer = uv_buf_init(area, static_cast<unsigned>(std::min<size_t>(suggested, sizeof area)));
}

struct UvWrite {
  // First member, so that UvWritten can turn the request back into the UvWrite and delete it.
  uv_write_t request;
  // libuv does not copy the data it is given, so the bytes live here until UvWritten is called.
  std::string bytes;
};

void UvWritten(uv_write_t* request, int) { delete reinterpret_cast<UvWrite*>(request); }

void UvRead(uv_stream_t* stream, ssize_t count, const uv_buf_t* buffer) {
  if (count <= 0) return;
  auto* client = reinterpret_cast<UvClient*>(stream);
  client->pending.append(buffer->base, static_cast<size_t>(count));
  size_t at = 0;
  // Cuts every whole frame received so far. With one and a half frames pending, the first round
  // echoes one, the second stops at the size check, and the half stays for the next read.
  while (client->pending.size() - at >= static_cast<size_t>(kFramedHeaderSize)) {
    const auto* head = reinterpret_cast<const uint8_t*>(client->pending.data() + at);
    const size_t whole = kFramedHeaderSize + size_t{ReadWordLE(head + 8)};
    if (client->pending.size() - at < whole) break;
    auto* write = new UvWrite;
    write->bytes.assign(client->pending, at, whole);
    // The descriptor itself may be a local, as uv_write copies it; only the bytes it points to
    // must outlive the call.
    uv_buf_t out = uv_buf_init(write->bytes.data(), static_cast<unsigned>(whole));
    uv_write(&write->request, stream, &out, 1, UvWritten);
    at += whole;
  }
  // Removed once after the loop, so the remainder is moved only once per read.
  client->pending.erase(0, at);
}

struct UvServer {
  uv_loop_t loop;
  uv_tcp_t listener;
  // Held by pointer because libuv keeps the handles' addresses, which must not change when the
  // vector grows.
  std::vector<std::unique_ptr<UvClient>> accepted;
  std::vector<int> clients;

  static void OnConnection(uv_stream_t* listener, int status) {
    if (status != 0) return;
    auto* self = static_cast<UvServer*>(listener->data);
    auto client = std::make_unique<UvClient>();
    uv_tcp_init(&self->loop, &client->handle);
    if (uv_accept(listener, reinterpret_cast<uv_stream_t*>(&client->handle)) != 0) return;
    uv_tcp_nodelay(&client->handle, 1);
    uv_read_start(reinterpret_cast<uv_stream_t*>(&client->handle), UvAlloc, UvRead);
    self->accepted.push_back(std::move(client));
  }

  UvServer() {
    uv_loop_init(&loop);
    uv_tcp_init(&loop, &listener);
    // Lets the static OnConnection find this object, which therefore must not move while the loop
    // runs.
    listener.data = this;
    sockaddr_in address{};
    // Port 0 lets the system choose a free one; uv_tcp_getsockname reads it back for the clients.
    uv_ip4_addr("127.0.0.1", 0, &address);
    uv_tcp_bind(&listener, reinterpret_cast<const sockaddr*>(&address), 0);
    uv_listen(reinterpret_cast<uv_stream_t*>(&listener), 5, OnConnection);
    int length = sizeof address;
    uv_tcp_getsockname(&listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);
    for (int i = 0; i < kClients; ++i) {
      clients.push_back(ConnectClient(port));
      // Accepts after every fourth connect, so the waiting connections stay within the backlog of
      // 5.
      if (i % 4 == 3) uv_run(&loop, UV_RUN_NOWAIT);
    }
    while (accepted.size() < static_cast<size_t>(kClients)) uv_run(&loop, UV_RUN_NOWAIT);
  }
  ~UvServer() {
    for (const int fd : clients) close(fd);
    // uv_close only starts closing. The run below finishes it, the handles must stay allocated
    // until then, and uv_loop_close refuses a loop that still has open handles.
    for (auto& client : accepted) uv_close(reinterpret_cast<uv_handle_t*>(&client->handle), nullptr);
    uv_close(reinterpret_cast<uv_handle_t*>(&listener), nullptr);
    uv_run(&loop, UV_RUN_DEFAULT);
    uv_loop_close(&loop);
  }
};

void EchoLibuv(benchmark::State& state) {
  UvServer server;
  const std::string frame = Frame();
  for (auto _ : state) {
    // UV_RUN_NOWAIT polls once without blocking, so control returns to RoundTrip to read the
    // echoes, as it does after one pass of our server.
    RoundTrip(server.clients, frame, [&] { uv_run(&server.loop, UV_RUN_NOWAIT); });
  }
  state.SetItemsProcessed(state.iterations() * kClients);
}

}  // namespace

BENCHMARK(EchoLibuv)->Name("echo_1000_clients/baseline")->Apply(Configure);
BENCHMARK(EchoOurs)->Name("echo_1000_clients/network_pass_and_event")->Apply(Configure);
BENCHMARK(IdlePass)->Name("idle_pass_1000_connections/network_pass")->Apply(Configure);
