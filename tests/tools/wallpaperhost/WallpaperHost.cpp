/*
 * Plays the host's side of the link over loopback TCP without any thread: both sockets are
 * non-blocking, and connections and data are taken in only while a test runs Pump, directly or
 * through the Wait methods. Pump accepts, then Read collects bytes in m_pending and cuts complete
 * frames into m_received and m_frames. Sending bypasses Pump and writes to the client socket at
 * once. A descriptor of -1 means closed, and closing the client also drops its partial frame, so
 * bytes of two connections never mix.
 */
#include "tests/tools/wallpaperhost/WallpaperHost.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace wallpaper_host {

namespace {

constexpr int64_t kLargestPayload = int64_t{16} << 20;

// The steady clock keeps deadlines right when the system's time of day is changed during a test.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void NonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

}  // namespace

Host::Host(int port) : m_port(port) {}

Host::~Host() { Stop(); }

bool Host::Start() {
  if (m_listener >= 0) return true;
  m_listener = socket(AF_INET, SOCK_STREAM, 0);
  if (m_listener < 0) return false;
  const int on = 1;
  // Lets a restarted host bind its port again while connections of the previous one linger in
  // TIME_WAIT.
  setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(m_port));
  if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(m_listener, 4) != 0) {
    close(m_listener);
    m_listener = -1;
    return false;
  }
  // Reads back the port the system chose when m_port was 0. Since m_port keeps it, a Start after
  // Stop listens on the same port and the runner can reconnect.
  socklen_t length = sizeof address;
  getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
  m_port = ntohs(address.sin_port);
  NonBlocking(m_listener);
  return true;
}

void Host::Stop() {
  CloseConnection();
  if (m_listener >= 0) close(m_listener);
  m_listener = -1;
}

void Host::CloseConnection() {
  if (m_client >= 0) close(m_client);
  m_client = -1;
  m_pending.clear();
}

void Host::ResetConnection() {
  if (m_client >= 0) {
    // Lingering switched on with a time of 0 makes close drop unsent data and send a reset instead
    // of the normal shutdown.
    const linger abort{1, 0};
    setsockopt(m_client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  }
  CloseConnection();
}

void Host::Accept() {
  if (m_listener < 0) return;
  for (;;) {
    // The listener is non-blocking, so an empty queue gives -1 and ends the loop. With several
    // connections waiting, the last one accepted stays and each still counts in m_connections.
    const int client = accept(m_listener, nullptr, nullptr);
    if (client < 0) return;
    CloseConnection();
    NonBlocking(client);
    m_client = client;
    ++m_connections;
  }
}

void Host::Read() {
  if (m_client < 0) return;
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t got = recv(m_client, buffer, sizeof buffer, 0);
    if (got == 0) {
      CloseConnection();
      return;
    }
    if (got < 0) break;
    m_pending.insert(m_pending.end(), buffer, buffer + got);
  }
  size_t at = 0;
  // Cuts frames by moving `at` and erases once at the end. With 12 bytes pending and a prefix of
  // 5, one frame takes 9 bytes, and the 3 left over are too few for a prefix and wait for the next
  // Read.
  while (m_pending.size() - at >= 4) {
    const uint8_t* p = m_pending.data() + at;
    const int32_t length = static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                                                uint32_t{p[3]} << 24);
    // A first prefix byte order mix-up shows here: 5 sent big-endian reads as 83886080, above the
    // limit of 16777216. The stream can't be realigned after a bad length, so the connection is
    // dropped.
    if (length < 0 || length > kLargestPayload) {
      m_fault = "length " + std::to_string(length);
      CloseConnection();
      return;
    }
    if (m_pending.size() - at - 4 < static_cast<size_t>(length)) break;
    m_frames.emplace_back(p, p + 4 + length);
    m_received.emplace_back(reinterpret_cast<const char*>(p + 4), static_cast<size_t>(length));
    at += 4 + static_cast<size_t>(length);
  }
  m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(at));
}

void Host::Pump(int waitMs) {
  const int64_t end = NowMs() + waitMs;
  do {
    Accept();
    Read();
    // poll ignores negative descriptors, so a missing client or listener needs no special case.
    pollfd watched[2] = {{m_listener, POLLIN, 0}, {m_client, POLLIN, 0}};
    const int64_t left = end - NowMs();
    if (left <= 0) break;
    poll(watched, 2, static_cast<int>(left < 20 ? left : 20));
  } while (NowMs() < end);
  // A last pass picks up what arrived during the final poll; Pump(0) also ends here, having waited
  // for nothing.
  Accept();
  Read();
}

bool Host::WaitForMessages(size_t count, int waitMs) {
  const int64_t end = NowMs() + waitMs;
  while (m_received.size() < count && NowMs() < end) Pump(10);
  return m_received.size() >= count;
}

// The count runs over the host's whole life and Stop doesn't reset it: to await the first
// reconnection, pass 2.
bool Host::WaitForConnection(int connections, int waitMs) {
  const int64_t end = NowMs() + waitMs;
  while (m_connections < connections && NowMs() < end) Pump(10);
  return m_connections >= connections;
}

std::vector<std::string> Host::Take() {
  std::vector<std::string> taken;
  taken.swap(m_received);
  return taken;
}

std::vector<uint8_t> Host::Frame(const std::string& payload) {
  // Low byte first: a payload of 300 bytes gets the prefix 2C 01 00 00.
  const auto length = static_cast<uint32_t>(payload.size());
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                                static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

bool Host::SendRaw(const std::vector<uint8_t>& bytes) {
  if (m_client < 0) return false;
  size_t sent = 0;
  const int64_t end = NowMs() + 3000;
  while (sent < bytes.size() && NowMs() < end) {
    // One send may take just part of the bytes, and a full socket buffer gives EAGAIN, so the loop
    // goes on from `sent` for up to 3 seconds. MSG_NOSIGNAL turns a write to a closed peer into an
    // error instead of a SIGPIPE that would end the test.
    const ssize_t put = send(m_client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (put > 0) {
      sent += static_cast<size_t>(put);
    } else if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      return false;
    }
  }
  return sent == bytes.size();
}

bool Host::SendJoined(const std::vector<std::string>& payloads) {
  std::vector<uint8_t> joined;
  for (const std::string& payload : payloads) {
    const std::vector<uint8_t> framed = Frame(payload);
    joined.insert(joined.end(), framed.begin(), framed.end());
  }
  return SendRaw(joined);
}

}  // namespace wallpaper_host
