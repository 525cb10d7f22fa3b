// A scripted HTTP/1.1 server on 127.0.0.1 for tests of network clients. It
// listens on a port the system picks, accepts on its own thread and serves
// each connection on a thread of its own, one request per connection
// ("Connection: close"). Every reply is scripted per path: any status,
// headers and body (zero bytes included), chunked or paced bodies, stalls
// and resets. Every request is recorded (method, target, headers, body).
// Waits are bounded and end early when the server stops. A TLS server
// speaks https with the test certificate of tests/data/http/ (for 127.0.0.1),
// which a client trusts only when told to (TestCertificatePath).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace loopback {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Reply {
  int status = 200;
  HeaderList headers;
  std::string body;
  // Sent in pieces of pieceBytes; chunked uses the chunked transfer coding
  // instead of a Content-Length.
  bool chunked = false;
  size_t pieceBytes = 65536;
  int pauseMsBetweenPieces = 0;
  // Nothing at all is sent for this long after the request (a stall).
  int stallMs = 0;
  // Each header line leaves on its own, this long after the one before.
  int pauseMsBetweenHeaderLines = 0;
  // Only this many body bytes leave, then the connection is reset (-1: all).
  int64_t resetAfterBytes = -1;
};

struct Request {
  std::string method;
  std::string target;
  HeaderList headers;
  std::string body;
  // The first header of the name, in any letter case; "<none>" when absent.
  std::string Header(const std::string& name) const;
  int HeaderCount(const std::string& name) const;
};

enum class Transport { Plain, Tls };

// The PEM file of the TLS server's certificate.
std::string TestCertificatePath();

class HttpServer {
 public:
  explicit HttpServer(Transport transport = Transport::Plain);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int Port() const { return m_port; }
  // "http://127.0.0.1:<port>" (https for TLS) followed by the path.
  std::string Url(const std::string& path) const;
  // The reply for a path (the target without its query); 404 for others.
  // A route for a whole target, query included, wins over its path's.
  void Route(const std::string& path, Reply reply);
  // The reply for the next request of this target only (path or whole
  // target, as Route); later requests get the route. Queued in order.
  void RouteOnce(const std::string& target, Reply reply);
  // The reply for a path (or whole target) made by a handler from the
  // request, on the connection's thread and outside the server's lock (it
  // may call Route). Queued once-replies still come first; a handler wins
  // over a route of the same key.
  using Handler = std::function<Reply(const Request&)>;
  void Handle(const std::string& path, Handler handler);
  std::vector<Request> Requests() const;
  // The target of every request, in arrival order.
  std::vector<std::string> Targets() const;
  // Ends every wait, closes the listener and joins every thread.
  void Stop();

 private:
  void AcceptLoop();
  void Serve(int connection);
  bool Wait(int milliseconds);  // false once stopping

  int m_listener = -1;
  void* m_tls = nullptr;  // the SSL_CTX of a TLS server
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::thread m_acceptor;
  mutable std::mutex m_lock;  // guards everything below
  std::condition_variable m_stopped;
  // Shared with the connections serving them: a large body is not copied
  // per request, so a test can measure what the client holds.
  std::map<std::string, std::shared_ptr<const Reply>> m_routes;
  std::map<std::string, std::deque<std::shared_ptr<const Reply>>> m_once;
  std::map<std::string, std::shared_ptr<const Handler>> m_handlers;
  std::vector<Request> m_requests;
  std::vector<std::thread> m_connections;
};

}  // namespace loopback
