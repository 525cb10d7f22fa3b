// The WebSocket client (RFC 6455, version 13) of script sockets of the
// WebSocket kinds. It performs the HTTP upgrade and then sends and receives
// messages over a byte stream (plain or TLS, RawWebSocketClientStreams.h)
// and knows nothing of sockets. Each call does what the stream allows now
// and never blocks, except BlockUntilConnectionCompletes. Lengths a peer
// claims are bounded before anything is reserved for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Files/Networking/ByteQueue.h"

class WebSocketURL;

// Connection steps answer these.
enum WebSocketConnectResult : int { kWSConnecting = 0, kWSConnected = 1, kWSFailed = 2 };

class WebSocketClient {
 public:
  static const char* const DEFAULT_USER_AGENT;

  virtual ~WebSocketClient() = default;
  virtual int ProcessConnection() = 0;
  // Steps the connection every 50 ms until it ends or `timeoutMs` passes
  // (negative: no limit); 0 when the time ran out.
  virtual int BlockUntilConnectionCompletes(int timeoutMs) = 0;
  // Queues one masked final frame and writes what the stream takes; true.
  virtual bool SendWSPacket(const void* data, int length, bool text) = 0;
  // True with a whole message; `data` stays valid until the next call.
  virtual bool ReceiveMessage(const uint8_t** data, int* length, bool* text) = 0;
  virtual bool ConnectionClosed() = 0;
};

class RawWebSocketClient : public WebSocketClient {
 public:
  // A byte stream under the client; connection steps answer
  // WebSocketConnectResult, reads and writes the bytes moved or 0 or less.
  class Stream {
   public:
    virtual ~Stream() = default;
    virtual int ProcessConnection() = 0;
    virtual int Read(void* buffer, int size) = 0;
    // True when a read would deliver bytes now, or report the end of the
    // stream (a read then answers 0 or less).
    virtual bool ReadWaiting() = 0;
    virtual int Write(const void* data, int size) = 0;
  };

  // Limits on what a peer can make the client hold (RFC 6455 leaves them to
  // the endpoint): a message, whole or assembled from fragments, and the
  // header block of the upgrade response.
  static constexpr size_t kMaxMessageBytes = size_t{16} << 20;
  static constexpr size_t kMaxHeaderBlockBytes = size_t{16} << 10;
  // What may wait unsent (the sockets' own bound): a send past it is refused,
  // a ping whose answer would pass it closes the connection.
  static constexpr size_t kMaxUnsentBytes = size_t{64} << 20;

  // `subprotocol` (may be null: none) is copied: a script may change its
  // socket's setting while the upgrade is still waiting for the stream.
  RawWebSocketClient(int socketId, const WebSocketURL& url, std::unique_ptr<Stream> stream,
                     const char* subprotocol);
  ~RawWebSocketClient() override;

  int ProcessConnection() override;
  int BlockUntilConnectionCompletes(int timeoutMs) override;
  bool SendWSPacket(const void* data, int length, bool text) override;
  bool ReceiveMessage(const uint8_t** data, int* length, bool* text) override;
  bool ConnectionClosed() override { return m_closed; }

  // Test-only: the message limit (0: kMaxMessageBytes again).
  static void SetMessageLimitForTest(size_t bytes);

 private:
  enum class Unpacked { NeedMore, Message, Failed };

  std::string BuildUpgradeRequest() const;
  int ReadResponse();
  int FinishUpgrade(size_t headerEnd);
  int ReportRefusal(size_t headerEnd, bool readEmpty);
  int ReadIntoReceiveBuffer();
  Unpacked UnpackMessage();
  void QueueFrame(uint8_t opcode, const uint8_t* payload, size_t length);
  void FlushSendQueue();
  bool RoomToQueue(size_t payloadLength) const;
  void CloseWithCode(uint16_t code);
  void FailOverLimit(const char* what, uint64_t bytes);

  int m_socketId;
  std::string m_host;
  uint16_t m_port;
  std::string m_path;
  std::unique_ptr<Stream> m_stream;
  bool m_streamConnected = false;
  bool m_requestSent = false;
  bool m_handshakeCompleted = false;
  bool m_closed = false;
  std::string m_subprotocol;  // empty: none asked for
  std::string m_key;          // Base64 of the 16 random bytes of the request
  std::string m_request;
  size_t m_requestWritten = 0;
  ByteQueue m_receive;
  ByteQueue m_message;
  bool m_messageIsText = false;
  bool m_messageReturned = false;
  ByteQueue m_send;
};
