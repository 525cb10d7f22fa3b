// A one-thread HTTP server on the loopback interface for tests: every request
// gets the same answer (status and body), and the request paths are kept.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Binds, listens and starts its serving thread in the constructor, so a client can connect as soon
// as Port() is not 0. The thread takes one connection at a time: it reads the request head,
// records the path, sends the fixed answer and closes. Paths() can be called meanwhile, since the
// list is guarded by a lock, and the destructor stops the thread through an atomic flag.
class TinyHttpServer {
 public:
  TinyHttpServer(int status, std::string body) : m_status(status), m_body(std::move(body)) {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname reads it back below.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 8) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    m_port = ntohs(address.sin_port);
    // Started in the body, when the members declared after m_thread are constructed too.
    m_thread = std::thread([this] { Serve(); });
  }
  ~TinyHttpServer() {
    m_stop = true;
    // Joined before the close, because the thread uses the descriptor until it ends.
    if (m_thread.joinable()) m_thread.join();
    if (m_listener >= 0) close(m_listener);
  }
  TinyHttpServer(const TinyHttpServer&) = delete;
  TinyHttpServer& operator=(const TinyHttpServer&) = delete;

  // 0 when the server could not start.
  int Port() const { return m_port; }
  std::vector<std::string> Paths() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_paths;
  }

 private:
  void Serve() {
    while (!m_stop) {
      pollfd waiting{m_listener, POLLIN, 0};
      // The 50 ms limit lets an idle thread notice m_stop; a bare accept would block.
      if (poll(&waiting, 1, 50) <= 0) continue;
      const int client = accept(m_listener, nullptr, nullptr);
      if (client < 0) continue;
      Answer(client);
      close(client);
    }
  }
  void Answer(int client) {
    std::string request;
    char piece[1024];
    // Searching the whole text finds an end mark split over two reads. A request body is not
    // waited for.
    while (request.find("\r\n\r\n") == std::string::npos) {
      pollfd readable{client, POLLIN, 0};
      if (poll(&readable, 1, 2000) <= 0) return;
      const ssize_t got = read(client, piece, sizeof piece);
      if (got <= 0) return;
      request.append(piece, static_cast<size_t>(got));
    }
    {
      std::lock_guard<std::mutex> hold(m_lock);
      // For "GET /a HTTP/1.0" start is 4 and the next space is at 6, which gives "/a".
      const size_t start = request.find(' ') + 1;
      m_paths.push_back(request.substr(start, request.find(' ', start) - start));
    }
    const std::string answer = "HTTP/1.0 " + std::to_string(m_status) +
                               " X\r\nContent-Length: " + std::to_string(m_body.size()) +
                               "\r\nConnection: close\r\n\r\n" + m_body;
    size_t sent = 0;
    while (sent < answer.size()) {
      // Without MSG_NOSIGNAL a client that hung up would end the test process with SIGPIPE.
      const ssize_t wrote = send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
      if (wrote <= 0) return;
      sent += static_cast<size_t>(wrote);
    }
  }

  int m_status;
  std::string m_body;
  int m_listener = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  mutable std::mutex m_lock;
  std::vector<std::string> m_paths;
};
