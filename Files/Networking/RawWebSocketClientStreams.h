// The byte streams under the WebSocket client: a plain stream over a socket
// (ws://) and a TLS stream (wss://) that drives OpenSSL through a memory BIO
// pair, so every socket read and write stays non-blocking and the handshake
// advances a step per call. The TLS stream verifies the chain against the
// system's certificates and the host name (no partial-label wildcards).
// Neither owns its socket.
#pragma once

#include <cstdint>
#include <string>

#include "Files/Networking/RawWebSocketClient.h"

class qjSocket;
struct ssl_st;
struct ssl_ctx_st;
struct bio_st;

class RawWebSocketClientPlaintextStream : public RawWebSocketClient::Stream {
 public:
  explicit RawWebSocketClientPlaintextStream(qjSocket* socket) : m_socket(socket) {}
  int ProcessConnection() override { return kWSConnected; }
  int Read(void* buffer, int size) override;
  bool ReadWaiting() override;
  int Write(const void* data, int size) override;

 private:
  qjSocket* m_socket;
};

class RawWebSocketClientSSLStream : public RawWebSocketClient::Stream {
 public:
  static constexpr int kBufferBytes = 65536;

  // `host` is the name checked against the certificate and sent for SNI.
  RawWebSocketClientSSLStream(qjSocket* socket, const std::string& host);
  ~RawWebSocketClientSSLStream() override;

  int ProcessConnection() override;
  int Read(void* buffer, int size) override;
  bool ReadWaiting() override;
  int Write(const void* data, int size) override;

  // The shared client context, counted by the live TLS streams.
  static bool initSSLContext();
  static void releaseSSLContext();
  static ssl_ctx_st* SharedContext() { return m_ssl_ctx; }
  static int LiveStreams() { return m_ssl_count; }
  // Test-only: a PEM file of certificates trusted instead of the system's
  // (empty: the system's), for contexts made afterwards.
  static void SetTrustedCertificatesForTest(const std::string& pemPath);

 private:
  int InitiateConnection();
  void FlushSSLReads();
  void FlushSSLWrites();
  void LogSSLErrors() const;

  qjSocket* m_socket;
  std::string m_host;
  ssl_st* m_ssl = nullptr;
  bio_st* m_networkBio = nullptr;  // the stream's end of the pair
  uint8_t* m_incoming = nullptr;   // socket bytes not yet in the BIO
  int m_incomingFill = 0;
  uint8_t* m_outgoing = nullptr;  // TLS bytes not yet on the socket
  int m_outgoingFill = 0;
  int64_t m_handshakeStart = 0;
  bool m_peerEnded = false;  // the socket's end reached the BIO
  bool m_counted = false;

  static ssl_ctx_st* m_ssl_ctx;
  static int m_ssl_count;
};

// A TLS client context with the default verification paths; null after
// logging "Unable to create SSL_CTX." and OpenSSL's errors.
ssl_ctx_st* createSSLContext();
