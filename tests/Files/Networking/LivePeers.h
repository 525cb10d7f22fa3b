// Real peers for the WebSocket client: Python's websockets server run as a
// child process, and a client wired the way a socket wires it (a TCP
// connect to 127.0.0.1, then a plain or TLS stream under the client).
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "Files/Networking/RawWebSocketClient.h"
#include "Files/Networking/Sockets/qjSocket.h"

namespace nettest {

class PythonWebSocketPeer {
 public:
  // With a certificate and key it serves wss://.
  explicit PythonWebSocketPeer(const std::string& certPath = "", const std::string& keyPath = "");
  ~PythonWebSocketPeer();
  PythonWebSocketPeer(const PythonWebSocketPeer&) = delete;
  PythonWebSocketPeer& operator=(const PythonWebSocketPeer&) = delete;
  int Port() const { return m_port; }  // 0 when it did not start

 private:
  pid_t m_pid = -1;
  int m_port = 0;
};

struct LiveClient {
  std::unique_ptr<qjSocket> socket;
  std::unique_ptr<RawWebSocketClient> client;

  // Connects to 127.0.0.1:port; with TLS the certificate must name `host`.
  // Answers the connection result (1 connected).
  int Open(int port, bool tls, const std::string& host = "127.0.0.1", const std::string& path = "/");
  bool Send(const std::string& message, bool text) {
    return client->SendWSPacket(message.data(), static_cast<int>(message.size()), text);
  }
  // Sends a message and answers the reply (empty, with a failure, when none).
  std::string Exchange(const std::string& message, bool text, bool& answerIsText);
  // An echoing peer returns text and binary messages of 0, 125, 126, 65536
  // and 1 MiB bytes whole, with their type.
  void ExpectEchoesOfEverySize();
};

}  // namespace nettest
