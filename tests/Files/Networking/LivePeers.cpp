/*
 * Runs a Python WebSocket server as a child process and drives a RawWebSocketClient against it
 * over loopback. The peer learns its port from the first line the script prints. LiveClient::Open
 * connects a socket to such a port, puts a plain or TLS stream on it and waits for the handshake;
 * the sending methods use the client Open made, so Open must come first.
 */
#include "tests/Files/Networking/LivePeers.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "Files/Networking/RawWebSocketClientStreams.h"
#include "Files/Networking/WebSocketURL.h"
#include "tests/Files/Networking/NetworkTestSupport.h"

namespace nettest {

namespace {

constexpr char kPython[] = "/usr/bin/python3";  // Debian's, with python3-websockets

std::string PeerScript() { return std::string(RUNNER_TEST_DATA_DIR) + "/networking/websockets_peer.py"; }

}  // namespace

PythonWebSocketPeer::PythonWebSocketPeer(const std::string& certPath, const std::string& keyPath) {
  int output[2];
  if (pipe(output) != 0) return;
  const std::string script = PeerScript();
  m_pid = fork();
  if (m_pid == 0) {
    dup2(output[1], STDOUT_FILENO);
    close(output[0]);
    close(output[1]);
    if (certPath.empty()) {
      execl(kPython, kPython, script.c_str(), static_cast<char*>(nullptr));
    } else {
      execl(kPython, kPython, script.c_str(), certPath.c_str(), keyPath.c_str(), static_cast<char*>(nullptr));
    }
    // Reached only when execl failed; _exit leaves without running the exit handlers or flushing
    // the stdio buffers copied by fork.
    _exit(127);
  }
  // While the parent held this write end, the loop below could not see end of file from a child
  // that died silently.
  close(output[1]);
  std::string line;
  pollfd entry{output[0], POLLIN, 0};
  char byte = 0;
  while (line.find('\n') == std::string::npos && poll(&entry, 1, 10000) > 0 &&
         read(output[0], &byte, 1) == 1) {
    line += byte;
  }
  close(output[0]);
  m_port = std::atoi(line.c_str());
}

PythonWebSocketPeer::~PythonWebSocketPeer() {
  // The pid is still -1 after a failed pipe or fork, and kill(-1) would signal every process it
  // may reach.
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  int status = 0;
  waitpid(m_pid, &status, 0);
}

int LiveClient::Open(int port, bool tls, const std::string& host, const std::string& path) {
  socket = ConnectTo(port, tls ? eSocketType_wss : eSocketType_ws);
  if (socket == nullptr) return kWSFailed;
  const std::string text = (tls ? "wss://" : "ws://") + host + ":" + std::to_string(port) + path;
  const WebSocketURL url(text, WebSocketURL::WS);
  std::unique_ptr<RawWebSocketClient::Stream> stream;
  if (tls) {
    stream = std::make_unique<RawWebSocketClientSSLStream>(socket.get(), url.host);
  } else {
    stream = std::make_unique<RawWebSocketClientPlaintextStream>(socket.get());
  }
  client = std::make_unique<RawWebSocketClient>(socket->m_id, url, std::move(stream), nullptr);
  return WaitForConnection(*client);
}

std::string LiveClient::Exchange(const std::string& message, bool text, bool& answerIsText) {
  EXPECT_TRUE(Send(message, text));
  std::string answer;
  EXPECT_TRUE(WaitForMessage(*client, answer, answerIsText));
  return answer;
}

void LiveClient::ExpectEchoesOfEverySize() {
  // 125 is the largest length held in the frame's second byte, 126 the first to need two more
  // bytes, 65536 the first to need eight.
  for (const size_t size : {size_t{0}, size_t{125}, size_t{126}, size_t{65536}, size_t{1} << 20}) {
    for (const bool text : {true, false}) {
      SCOPED_TRACE(std::to_string(size) + (text ? " text" : " binary"));
      std::string message(size, 'x');
      for (size_t i = 0; i < size; ++i) message[i] = static_cast<char>('a' + i % 26);
      // Starts as the wrong answer, so a flag that is never written fails the check.
      bool answerIsText = !text;
      EXPECT_EQ(Exchange(message, text, answerIsText), message);
      EXPECT_EQ(answerIsText, text);
    }
  }
}

}  // namespace nettest
