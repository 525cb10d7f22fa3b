// Helpers of the networking tests: a scripted in-memory stream, injected
// random bytes, loopback listeners, a test certificate authority and the
// server side of the WebSocket upgrade.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Files/Networking/RawWebSocketClient.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "tests/Files/Networking/ScriptedStream.h"

namespace nettest {

// The name the test servers' good certificate carries; clients connect to
// 127.0.0.1 and check this name.
constexpr char kServerName[] = "ws.example.test";

// Random bytes 0, 1, 2, ... from the last reset on (installed while alive).
class SequentialRandom {
 public:
  SequentialRandom();
  ~SequentialRandom();
  SequentialRandom(const SequentialRandom&) = delete;
  SequentialRandom& operator=(const SequentialRandom&) = delete;
};

// A listening TCP socket on 127.0.0.1 at a port the system picks.
class Listener {
 public:
  explicit Listener(int backlog = 16);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  int Port() const { return m_port; }
  int Fd() const { return m_fd; }
  // The accepted connection, or -1 after `timeoutMs`.
  int Accept(int timeoutMs = 5000);

 private:
  int m_fd = -1;
  int m_port = 0;
};

// A TCP (kind 0, 6 or 7) socket connected to 127.0.0.1:port, or null.
std::unique_ptr<qjSocket> ConnectTo(int port, eSocketType kind = eSocketType_tcp);

// Reads until "\r\n\r\n" (bounded); the bytes read, or empty.
std::string ReadHeaderBlock(int fd, int timeoutMs = 5000);
// The 101 answer to an upgrade request (its accept value for the request's key).
std::string SwitchingProtocolsFor(const std::string& request);
bool SendAll(int fd, const std::string& bytes);
// Reads exactly `count` bytes (bounded wait); fewer when the peer ends.
std::string ReadExactly(int fd, size_t count, int timeoutMs = 5000);
// An unmasked server frame.
std::string ServerFrame(uint8_t byte0, const std::string& payload);
// The payload of one masked client frame at the front of `bytes` (removed).
bool TakeClientFrame(std::string& bytes, uint8_t& byte0, std::string& payload);

// Steps the client until a message arrives, it closes or the time ends.
bool WaitForMessage(RawWebSocketClient& client, std::string& message, bool& text, int timeoutMs = 10000);
// Steps the connection until it ends (1 or 2), or 0 after the time.
int WaitForConnection(RawWebSocketClient& client, int timeoutMs = 10000);

// A certificate authority and server certificates made for the test, in a
// folder that goes with the object. Another name makes an authority that
// clients trusting the usual one do not know.
class TestCertificates {
 public:
  explicit TestCertificates(const std::string& authorityName = "Networking Test CA");
  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;
  std::string CaPath() const;
  // Makes (once) a certificate for the DNS name, signed by the authority;
  // `stem` names its files: <stem>.pem (certificate) and <stem>.key.
  void Issue(const std::string& stem, const std::string& dnsName);
  std::string CertPath(const std::string& stem) const;
  std::string KeyPath(const std::string& stem) const;

 private:
  std::filesystem::path m_folder;
  void* m_caKey = nullptr;   // EVP_PKEY
  void* m_caCert = nullptr;  // X509
};

// A TLS front for a plain TCP server: takes one TLS connection on
// 127.0.0.1 with the certificate `stem` of `certificates`, opens a plain
// connection to 127.0.0.1:targetPort and carries bytes both ways until
// either side ends, on its own thread.
class TlsRelay {
 public:
  TlsRelay(const TestCertificates& certificates, const std::string& stem, int targetPort);
  ~TlsRelay();
  TlsRelay(const TlsRelay&) = delete;
  TlsRelay& operator=(const TlsRelay&) = delete;
  int Port() const { return m_listener.Port(); }

 private:
  void Serve();
  void Carry(void* ssl, int tlsFd, int plainFd);
  Listener m_listener;
  int m_targetPort;
  void* m_context = nullptr;  // SSL_CTX
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

}  // namespace nettest
