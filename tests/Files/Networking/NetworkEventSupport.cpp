/*
 * Drives the networking pass from tests and records what it delivers. PumpUntil is the engine:
 * each turn runs ProcessNetworking, then Deliver, which hands the async queue to Record; Record
 * copies the map and buffer of each networking event into a list shared by the whole process,
 * which the fixture exposes as m_events. SetUp and TearDown reset that list and the other global
 * networking state, so tests do not see each other's events. The remaining functions make raw
 * sockets and craft the bytes that clients send.
 */
#include "tests/Files/Networking/NetworkEventSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Networking/KZSProtocol.h"
#include "Files/Networking/NetworkEvents.h"
#include "Files/Networking/NetworkingPass.h"
#include "Files/Networking/ReliableUDP.h"
#include "Files/Networking/SocketPool.h"
#include "Files/Networking/WebSocketUtil.h"
#include "Files/Networking/qjServer.h"

namespace nettest {
namespace {

std::vector<NetEvent> s_events;
std::vector<int> s_buffers;  // buffers of the events delivered in this phase

// Copies everything out of the map and the buffer, because Deliver expects the buffer to be gone
// once delivery is over. Numbers are looked up only for the listed keys, while the kinds cover
// every entry, so an unexpected key still shows up in ExpectKeys.
void Record(int subtype) {
  if (subtype != kNetworkingEventSubtype) return;
  CDS_Map* map = GetDsMap(g_HTTP_AsyncLoad);
  ASSERT_NE(map, nullptr);
  NetEvent event;
  map->ForEach([&](const MapStore& entry) {
    const char* name = RValue_StringText(&entry.m_key);
    event.kinds[name != nullptr ? name : "(not a string)"] = static_cast<int>(entry.m_value.Kind());
  });
  for (const char* key :
       {"type", "id", "socket", "port", "other_port", "size", "server", "succeeded", "message_type"}) {
    const QJRValue name(key);
    if (const MapStore* entry = map->Find(&name)) event.numbers[key] = entry->m_value.val;
  }
  const QJRValue ipKey("ip");
  if (const MapStore* entry = map->Find(&ipKey)) {
    const char* text = RValue_StringText(&entry->m_value);
    event.ip = text != nullptr ? text : "";
  }
  const QJRValue bufferKey("buffer");
  if (const MapStore* entry = map->Find(&bufferKey)) {
    EXPECT_EQ(entry->m_value.Kind(), VALUE_REF);
    EXPECT_EQ(RefTypeOf(entry->m_value.v64), REFTYPE_BUFFER);
    const int index = RefIndexOf(entry->m_value.v64);
    if (IBuffer* buffer = GetIBuffer(index)) {
      event.bytes.assign(reinterpret_cast<const char*>(buffer->Data()),
                         static_cast<size_t>(buffer->UsedSize()));
      EXPECT_EQ(buffer->Size(), static_cast<int>(event["size"]));
    }
    s_buffers.push_back(index);
  }
  s_events.push_back(event);
  // The handler runs after the event is stored and gets the local copy, so it stays valid even if
  // the list grows.
  if (OnDelivery()) OnDelivery()(event);
}

// Whether a buffer was freed can only be judged after the queue has been delivered. The nth new
// event with a "size" is paired with the nth recorded buffer: after a connect and two data events,
// the buffers at 0 and 1 belong to the second and third event.
void Deliver() {
  const size_t first = s_events.size();
  s_buffers.clear();
  AsyncQueue_Deliver(Record);
  size_t buffered = 0;
  for (size_t i = first; i < s_events.size(); ++i) {
    if (!s_events[i].Has("size")) continue;
    s_events[i].bufferFreed = buffered < s_buffers.size() && GetIBuffer(s_buffers[buffered]) == nullptr;
    ++buffered;
  }
}

}  // namespace

std::function<void(const NetEvent&)>& OnDelivery() {
  static std::function<void(const NetEvent&)> s_handler;
  return s_handler;
}

void EchoDataAsWebSocketMessages() {
  OnDelivery() = [](const NetEvent& event) {
    if (event["type"] != 3) return;
    // Held across both the pool lookup and the send, so the entry cannot change in between under
    // the same lock.
    SOCKET_AutoMutex lock;
    g_SocketPool[static_cast<int>(event["id"])].socket->SendWSPacket(
        event.bytes.data(), static_cast<int>(event.bytes.size()), true, false);
  };
}

void ExpectKeys(const NetEvent& event, const std::set<std::string>& keys) {
  // Equal counts plus every key being found make the two sets the same; the count alone would miss
  // a swapped key.
  EXPECT_EQ(event.kinds.size(), keys.size());
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    ASSERT_EQ(event.kinds.count(key), 1u);
    const int expected = key == "ip" ? VALUE_STRING : key == "buffer" ? VALUE_REF : VALUE_REAL;
    EXPECT_EQ(event.kinds.at(key), expected);
  }
}

NetworkPassTest::NetworkPassTest() : m_events(s_events) {}

void NetworkPassTest::SetUp() {
  qjSocket::SetLoopbackBindForTest(true);
  HttpMutex_Create();
  InitNetworking();
  RelyReset();
  HttpRequests_Clear(true);
  s_events.clear();
  OnDelivery() = nullptr;
  g_network_connect_timeout = kDefaultNetworkConnectTimeoutMs;
  g_network_async_connect = false;
}

void NetworkPassTest::TearDown() {
  // Dropped first, as a handler may refer to locals of the test that has just ended.
  OnDelivery() = nullptr;
  QuitNetworking();
  HttpRequests_Clear(true);
  DataStructures_Reset();
  BufferTable_Reset();
  RelyReset();
  g_network_connect_timeout = kDefaultNetworkConnectTimeoutMs;
  g_network_async_connect = false;
  qjSocket::SetLoopbackBindForTest(false);
}

// Port 0 lets the system choose, so tests do not collide on a fixed port; PortOf reads the chosen
// one from the listening socket and therefore needs an Init that worked.
int NetworkPassTest::MakeServer(int kind, bool raw, int maxClients) {
  SOCKET_AutoMutex lock;
  const int id = AllocSocket();
  auto* server = new qjServer(raw);
  g_SocketPool[id].server = server;
  EXPECT_EQ(server->Init(kind, 0, maxClients, false), 0);
  server->SetSocketID(id);
  return id;
}

int NetworkPassTest::MakeClient(eSocketType kind) {
  SOCKET_AutoMutex lock;
  const int id = AllocSocket();
  auto* socket = new qjSocket(kind);
  socket->m_id = id;
  socket->AllocateBuffer(65536);
  g_SocketPool[id].socket = socket;
  return id;
}

int NetworkPassTest::PortOf(int serverId) const {
  return g_SocketPool[serverId].server->m_pListenSocket->m_port;
}

// The count is the total since SetUp, not the number of new events: after Pump(1), the next event
// is awaited with Pump(2). It also returns when the time runs out, so callers check the size.
const std::vector<NetEvent>& NetworkPassTest::Pump(size_t count, int timeoutMs) {
  PumpUntil([&] { return s_events.size() >= count; }, timeoutMs);
  return s_events;
}

// Runs at least one pass before looking at the condition, and looks at the condition before the
// clock, so a result that arrives in the last turn still counts.
bool NetworkPassTest::PumpUntil(const std::function<bool()>& until, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    ProcessNetworking();
    Deliver();
    if (until()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void NetworkPassTest::Settle(int milliseconds) {
  // A condition that never holds makes the loop use up its whole time.
  PumpUntil([] { return false; }, milliseconds);
}

int RawConnect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  // Makes a blocking read on this socket fail after five seconds instead of hanging the test.
  const timeval limit{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  return fd;
}

int RawUdpSocket(int* port) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  // The port was left at 0 for bind, so the one picked has to be read back.
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  *port = ntohs(address.sin_port);
  return fd;
}

// Three four-byte words, then the payload: "four" gives 16 bytes, the third word being 4.
std::string Framed(const std::string& payload) {
  std::string bytes(12, '\0');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  WriteWordLE(out, kFramedPacketMagic);
  WriteWordLE(out + 4, kFramedHeaderSize);
  WriteWordLE(out + 8, static_cast<uint32_t>(payload.size()));
  return bytes + payload;
}

std::string LoginBlock(uint32_t word1, uint32_t word2) {
  // The last four bytes keep the 0x7F filler; the third word holds 16, the size of the block
  // itself.
  std::string bytes(16, '\x7F');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  WriteWordLE(out, word1);
  WriteWordLE(out + 4, word2);
  WriteWordLE(out + 8, 16);
  return bytes;
}

std::string ClientFrame(uint8_t byte0, const std::string& payload, uint64_t claimedLength) {
  // The default, all bits set, means the real size. Any other value goes into the header as it is,
  // so 70000 with the payload "abc" writes the eight-byte length form followed by just three bytes
  // of data.
  const uint64_t length = claimedLength == ~uint64_t{0} ? payload.size() : claimedLength;
  std::string frame(1, static_cast<char>(byte0));
  if (length < 126) {
    frame += static_cast<char>(0x80 | length);
  } else if (length < 65536) {
    frame += static_cast<char>(0x80 | 126);
    frame += static_cast<char>(length >> 8);
    frame += static_cast<char>(length & 0xFF);
  } else {
    frame += static_cast<char>(0x80 | 127);
    for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((length >> shift) & 0xFF);
  }
  const uint8_t key[4] = {0x12, 0x34, 0x56, 0x78};
  frame.append(reinterpret_cast<const char*>(key), 4);
  std::string masked = payload;
  WebSocketUtil::ApplyMask(reinterpret_cast<uint8_t*>(masked.data()), masked.size(), key);
  return frame + masked;
}

// Reads and discards whatever still arrives, since the end of the stream is only seen behind it. A
// reset counts as closed too; short polls keep the time limit checked.
bool PeerClosed(int fd, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  char scratch[4096];
  while (std::chrono::steady_clock::now() < end) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, 20) <= 0) continue;
    const ssize_t got = recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
    if (got == 0) return true;
    if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return true;
  }
  return false;
}

}  // namespace nettest
