// A debugger as the runner's link expects one, written from the wire format
// alone: it connects to 127.0.0.1, checks the greeting, logs in with the
// 16-byte block, sends requests with the 16-byte head and reads replies by
// their 12-byte head. In-process tests hand it a pump that lets the server
// run while the client waits; a test against a runner process needs none.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace runner_test {

constexpr uint32_t kDbgMagic = 0xBE11C0DE;
constexpr uint32_t kDbgHeadWord = 44;
// The login and reply signature words every client and server of the system shares.
constexpr uint32_t kDbgLoginWord1 = 0x4C5A4B51;
constexpr uint32_t kDbgLoginWord2 = 0x00C0FFEE;
constexpr uint32_t kDbgReplyWord1 = 0x525A4B51;
constexpr uint32_t kDbgReplyWord2 = 0x0B0BCAFE;

// A request payload or an expected byte string, built little-endian.
class DbgBytes {
 public:
  DbgBytes& U8(uint8_t v) { return Raw(&v, 1); }
  DbgBytes& U16(uint16_t v) { return Raw(&v, 2); }
  DbgBytes& U32(uint32_t v) { return Raw(&v, 4); }
  DbgBytes& S32(int32_t v) { return Raw(&v, 4); }
  DbgBytes& U64(uint64_t v) { return Raw(&v, 8); }
  DbgBytes& F32(float v) { return Raw(&v, 4); }
  DbgBytes& F64(double v) { return Raw(&v, 8); }
  // The link's string form: u32 length + 1, the text, a zero byte.
  DbgBytes& Str(const std::string& text) {
    U32(static_cast<uint32_t>(text.size() + 1));
    Raw(text.data(), text.size());
    return U8(0);
  }
  DbgBytes& Raw(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

// Reads a reply payload; a read past the end marks it failed and answers 0.
class DbgParse {
 public:
  explicit DbgParse(const std::vector<uint8_t>& bytes, size_t at = 0) : m_bytes(bytes), m_at(at) {}
  uint32_t U32() { return Get<uint32_t>(); }
  int32_t S32() { return Get<int32_t>(); }
  uint16_t U16() { return Get<uint16_t>(); }
  uint64_t U64() { return Get<uint64_t>(); }
  float F32() { return Get<float>(); }
  double F64() { return Get<double>(); }
  std::string Str() {
    const uint32_t length = U32();
    if (length == 0 || m_at + length > m_bytes.size()) {
      failed = true;
      return {};
    }
    std::string text(reinterpret_cast<const char*>(m_bytes.data() + m_at), length - 1);
    m_at += length;
    return text;
  }
  std::vector<uint8_t> Bytes(size_t count) {
    if (m_at + count > m_bytes.size()) {
      failed = true;
      return {};
    }
    std::vector<uint8_t> out(m_bytes.begin() + long(m_at), m_bytes.begin() + long(m_at + count));
    m_at += count;
    return out;
  }
  size_t Left() const { return m_at <= m_bytes.size() ? m_bytes.size() - m_at : 0; }
  size_t at() const { return m_at; }
  bool failed = false;

 private:
  template <typename T>
  T Get() {
    T value{};
    if (m_at + sizeof(T) > m_bytes.size()) {
      failed = true;
      return value;
    }
    std::memcpy(&value, m_bytes.data() + m_at, sizeof(T));
    m_at += sizeof(T);
    return value;
  }
  const std::vector<uint8_t>& m_bytes;
  size_t m_at;
};

struct DbgReply {
  uint32_t magic = 0;
  uint32_t total = 0;
  uint32_t command = 0;
  std::vector<uint8_t> whole;  // head included
  DbgParse Payload() const { return DbgParse(whole, 12); }
};

class DebuggerClient {
 public:
  using Pump = std::function<void()>;
  explicit DebuggerClient(Pump pump = nullptr) : m_pump(std::move(pump)) {}
  ~DebuggerClient() { Close(); }
  DebuggerClient(const DebuggerClient&) = delete;
  DebuggerClient& operator=(const DebuggerClient&) = delete;

  // The pump waits run from now on (null: none).
  void SetPump(Pump pump) { m_pump = std::move(pump); }

  bool Connect(int port) {
    Close();
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0) return false;
    const int on = 1;
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }

  // Greeting, login block, reply; true when all three were right.
  bool LogIn(int timeoutMs = 5000) {
    std::vector<uint8_t> greeting;
    if (!ReadExactly(greeting, 18, timeoutMs)) return false;
    if (std::memcmp(greeting.data(), "KZ:Bravon-Connect", 18) != 0) return false;
    DbgBytes login;
    login.U32(kDbgLoginWord1).U32(kDbgLoginWord2).U32(16).U32(0);
    if (!SendRaw(login.bytes())) return false;
    std::vector<uint8_t> reply;
    if (!ReadExactly(reply, 12, timeoutMs)) return false;
    DbgParse parse(reply);
    return parse.U32() == kDbgReplyWord1 && parse.U32() == kDbgReplyWord2 && parse.U32() == 12;
  }

  bool Send(int command, const DbgBytes& payload = DbgBytes()) {
    DbgBytes packet;
    packet.U32(kDbgMagic).U32(kDbgHeadWord).U32(static_cast<uint32_t>(16 + payload.bytes().size()));
    packet.S32(command).Raw(payload.bytes().data(), payload.bytes().size());
    return SendRaw(packet.bytes());
  }

  bool SendRaw(const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t wrote = send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (wrote <= 0) return false;
      sent += size_t(wrote);
    }
    return true;
  }

  // One reply by its head: magic, total length, then total - 8 more bytes.
  bool Receive(DbgReply& reply, int timeoutMs = 5000) {
    std::vector<uint8_t> head;
    if (!ReadExactly(head, 8, timeoutMs)) return false;
    DbgParse parse(head);
    reply.magic = parse.U32();
    reply.total = parse.U32();
    if (reply.magic != kDbgMagic || reply.total < 8 || reply.total > (64u << 20)) return false;
    std::vector<uint8_t> rest;
    if (!ReadExactly(rest, reply.total - 8, timeoutMs)) return false;
    reply.whole = head;
    reply.whole.insert(reply.whole.end(), rest.begin(), rest.end());
    DbgParse command(reply.whole, 8);
    reply.command = reply.total >= 12 ? command.U32() : 0;
    return true;
  }

  // True when nothing arrives within the time (the server pumped meanwhile).
  bool NothingArrives(int milliseconds) {
    std::vector<uint8_t> any;
    return !ReadExactly(any, 1, milliseconds);
  }

  void Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
  }

  int fd() const { return m_fd; }

  // Reads exactly count bytes (a reply without the usual head, such as the
  // debug-information file's); false on a time-out or a closed connection.
  bool ReadExactly(std::vector<uint8_t>& out, size_t count, int timeoutMs) {
    out.clear();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < count) {
      if (m_pump) m_pump();
      pollfd entry{m_fd, POLLIN, 0};
      if (poll(&entry, 1, m_pump ? 2 : 50) > 0) {
        uint8_t buffer[65536];
        const size_t want = std::min(sizeof buffer, count - out.size());
        const ssize_t got = recv(m_fd, buffer, want, 0);
        if (got <= 0) return false;
        out.insert(out.end(), buffer, buffer + got);
        continue;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
    }
    return true;
  }

 private:
  Pump m_pump;
  int m_fd = -1;
};

}  // namespace runner_test
