/*
 * Runs a small HTTP or HTTPS server inside the test process, whose replies are scripted in
 * advance. The constructor binds the socket and starts AcceptLoop, which hands each accepted
 * connection to a thread running Serve; that reads one request, records it, picks a reply and
 * sends it with the scripted delays or reset. The scripting calls, the request log and the
 * connection threads meet under m_lock, while replies and handlers are shared pointers, so they
 * can be used after the lock is released. Blocking steps poll in short slices or sleep in Wait,
 * which lets Stop end them early and join the threads.
 */
#include "tests/common/http/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/common/TestDataDir.h"

namespace loopback {
namespace {

// Also the longest a single poll runs before m_stopping is looked at again, in AcceptLoop as well
// as in ReadUntil.
constexpr int kPollStepMs = 50;
constexpr int kRequestWaitMs = 10000;
constexpr size_t kLargestRequest = 64 * 1024 * 1024;

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// One accepted connection, plain or TLS.
struct Link {
  // The descriptor is borrowed: AcceptLoop's thread closes it after Serve has returned. Only the
  // SSL object is owned here, so it is freed while the socket is still open.
  int socket = -1;
  SSL* tls = nullptr;
  ~Link() {
    if (tls != nullptr) SSL_free(tls);
  }
  ssize_t Receive(char* bytes, size_t length) {
    return tls != nullptr ? SSL_read(tls, bytes, int(length)) : recv(socket, bytes, length, 0);
  }
  // MSG_NOSIGNAL turns a write to a closed peer into an error return. SSL_write takes no such
  // flag, which is why the constructor ignores SIGPIPE for a TLS server.
  ssize_t Send(const char* bytes, size_t length) {
    return tls != nullptr ? SSL_write(tls, bytes, int(length)) : send(socket, bytes, length, MSG_NOSIGNAL);
  }
  // Bytes that OpenSSL has already taken off the socket no longer wake poll, so ReadUntil asks
  // here first; otherwise it could wait for data it already holds.
  bool Pending() const { return tls != nullptr && SSL_pending(tls) > 0; }
};

// Reads into `data` until `done` holds or the peer, the wait or the server ends it.
template <typename Done>
bool ReadUntil(Link& link, std::string& data, const std::atomic<bool>& stopping, Done done) {
  char block[65536];
  int waited = 0;
  while (!done()) {
    // The wait is a total for the call and is not reset when data arrives. Only polls without data
    // add to it, 50 ms each, so the 201st such poll brings it to 10050 and ends the read.
    if (stopping.load() || waited > kRequestWaitMs || data.size() > kLargestRequest) return false;
    pollfd ready{link.socket, POLLIN, 0};
    if (!link.Pending() && poll(&ready, 1, kPollStepMs) <= 0) {
      waited += kPollStepMs;
      continue;
    }
    const ssize_t got = link.Receive(block, sizeof block);
    if (got <= 0) return false;
    data.append(block, size_t(got));
  }
  return true;
}

// A send may take only part of the bytes, so the rest is offered again until nothing is left.
// False means the connection is of no further use and Serve gives up on it.
bool SendAll(Link& link, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t sent = link.Send(bytes, length);
    if (sent <= 0) return false;
    bytes += sent;
    length -= size_t(sent);
  }
  return true;
}

SSL_CTX* NewTlsContext() {
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  const std::string folder = std::string(RUNNER_TEST_DATA_DIR) + "/http/";
  if (context == nullptr ||
      SSL_CTX_use_certificate_chain_file(context, (folder + "loopback-cert.pem").c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(context, (folder + "loopback-key.pem").c_str(), SSL_FILETYPE_PEM) != 1) {
    throw std::runtime_error("loopback server: cannot load the test certificate from " + folder);
  }
  return context;
}

// Splits "GET /a?b=1 HTTP/1.1" at its first two spaces (3 and 10) into the method "GET" and the
// six-character target "/a?b=1". Fewer than two spaces fail the request; the protocol version is
// not checked.
bool ParseHead(const std::string& head, Request& request) {
  size_t lineEnd = head.find("\r\n");
  const std::string first = head.substr(0, lineEnd);
  const size_t space = first.find(' ');
  const size_t second = first.find(' ', space + 1);
  if (space == std::string::npos || second == std::string::npos) return false;
  request.method = first.substr(0, space);
  request.target = first.substr(space + 1, second - space - 1);
  // `head` ends with the line break of its last line, so the loop stops once nothing follows a
  // break. Lines without a colon are skipped, and repeated headers are kept in order for
  // HeaderCount.
  while (lineEnd != std::string::npos && lineEnd + 2 < head.size()) {
    const size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string line = head.substr(start, lineEnd - start);
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    size_t valueStart = colon + 1;
    while (valueStart < line.size() && line[valueStart] == ' ') ++valueStart;
    request.headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
  }
  return true;
}

// Chunk sizes go on the wire in hexadecimal: 65536 becomes "10000".
std::string Hex(size_t number) {
  char text[32];
  std::snprintf(text, sizeof text, "%zx", number);
  return text;
}

}  // namespace

std::string TestCertificatePath() { return std::string(RUNNER_TEST_DATA_DIR) + "/http/loopback-cert.pem"; }

std::string Request::Header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  return "<none>";
}

int Request::HeaderCount(const std::string& name) const {
  return int(std::count_if(headers.begin(), headers.end(), [&](const auto& header) {
    return strcasecmp(header.first.c_str(), name.c_str()) == 0;
  }));
}

HttpServer::HttpServer(Transport transport) {
  if (transport == Transport::Tls) {
    // A client that hangs up mid-reply must not end the test program.
    signal(SIGPIPE, SIG_IGN);
    m_tls = NewTlsContext();
  }
  m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname below reads the choice back for m_port,
  // so servers in parallel tests do not collide.
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(m_listener, 256) != 0 ||
      getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("loopback server: cannot listen on 127.0.0.1");
  }
  m_port = ntohs(address.sin_port);
  // Started last, because the thread reads m_listener and its connections read m_tls without
  // taking the lock.
  m_acceptor = std::thread([this] { AcceptLoop(); });
}

HttpServer::~HttpServer() { Stop(); }

std::string HttpServer::Url(const std::string& path) const {
  return (m_tls != nullptr ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_port) + path;
}

void HttpServer::Route(const std::string& path, Reply reply) {
  // Replacing a reply does not disturb a connection that is still sending the old one, as that
  // connection holds its own shared pointer.
  std::lock_guard lock(m_lock);
  m_routes[path] = std::make_shared<const Reply>(std::move(reply));
}

void HttpServer::RouteOnce(const std::string& target, Reply reply) {
  std::lock_guard lock(m_lock);
  m_once[target].push_back(std::make_shared<const Reply>(std::move(reply)));
}

void HttpServer::Handle(const std::string& path, Handler handler) {
  std::lock_guard lock(m_lock);
  m_handlers[path] = std::make_shared<const Handler>(std::move(handler));
}

std::vector<Request> HttpServer::Requests() const {
  std::lock_guard lock(m_lock);
  return m_requests;
}

std::vector<std::string> HttpServer::Targets() const {
  std::lock_guard lock(m_lock);
  std::vector<std::string> targets;
  for (const Request& request : m_requests) targets.push_back(request.target);
  return targets;
}

void HttpServer::Stop() {
  {
    std::lock_guard lock(m_lock);
    // The flag is set under the lock so that it cannot change between Wait's check and its going
    // to sleep, which would lose the notification. A second call, such as the destructor's after
    // an explicit Stop, returns here.
    if (m_stopping.exchange(true)) return;
  }
  m_stopped.notify_all();
  // The acceptor goes first: once it has ended, no new thread can be added to m_connections.
  if (m_acceptor.joinable()) m_acceptor.join();
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(m_lock);
    // The threads are moved out and joined without the lock, since Serve needs m_lock to finish.
    connections.swap(m_connections);
  }
  for (std::thread& connection : connections) connection.join();
  if (m_listener >= 0) close(m_listener);
  m_listener = -1;
  // Freed only after the joins, because Serve creates its SSL objects from this context.
  SSL_CTX_free(static_cast<SSL_CTX*>(m_tls));
  m_tls = nullptr;
}

bool HttpServer::Wait(int milliseconds) {
  std::unique_lock lock(m_lock);
  // True means the full time has passed; false means the server is stopping and the caller must
  // drop its connection.
  return !m_stopped.wait_for(lock, std::chrono::milliseconds(milliseconds),
                             [this] { return m_stopping.load(); });
}

void HttpServer::AcceptLoop() {
  while (!m_stopping.load()) {
    pollfd ready{m_listener, POLLIN, 0};
    if (poll(&ready, 1, kPollStepMs) <= 0) continue;
    const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    std::lock_guard lock(m_lock);
    m_connections.emplace_back([this, connection] {
      Serve(connection);
      close(connection);
    });
  }
}

void HttpServer::Serve(int socket) {
  // Declared first so that every early return below frees the SSL object; the thread in AcceptLoop
  // then closes the socket.
  Link connection;
  connection.socket = socket;
  if (m_tls != nullptr) {
    // The handshake blocks: a receive time-out keeps a silent client from
    // holding the thread past the server's stop.
    timeval limit{kRequestWaitMs / 1000, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    connection.tls = SSL_new(static_cast<SSL_CTX*>(m_tls));
    SSL_set_fd(connection.tls, socket);
    if (SSL_accept(connection.tls) != 1) return;
  }
  std::string data;
  size_t headEnd = std::string::npos;
  if (!ReadUntil(connection, data, m_stopping,
                 [&] { return (headEnd = data.find("\r\n\r\n")) != std::string::npos; }))
    return;
  Request request;
  if (!ParseHead(data.substr(0, headEnd + 2), request)) return;
  const std::string length = request.Header("Content-Length");
  // Without a Content-Length the request counts as having no body.
  const size_t bodyLength = length == "<none>" ? 0 : std::strtoull(length.c_str(), nullptr, 10);
  const size_t bodyStart = headEnd + 4;
  // Part or all of the body may have come in with the head, so the target is a total size of
  // `data`, not a number of bytes still to read.
  if (!ReadUntil(connection, data, m_stopping, [&] { return data.size() >= bodyStart + bodyLength; })) return;
  request.body = data.substr(bodyStart, bodyLength);

  static const auto kNotFound = [] {
    Reply notFound;
    notFound.status = 404;
    return std::make_shared<const Reply>(notFound);
  }();
  std::shared_ptr<const Reply> route = kNotFound;
  std::shared_ptr<const Handler> handler;
  {
    std::lock_guard lock(m_lock);
    // Recorded before any reply byte leaves, so a client that has its answer also finds its
    // request in Requests().
    m_requests.push_back(request);
    const std::string path = request.target.substr(0, request.target.find('?'));
    bool once = false;
    // The whole target is tried before the path. For a target without a query both keys are equal,
    // and `once` keeps the second round from using up another queued reply.
    for (const std::string& key : {request.target, path}) {
      const auto queued = m_once.find(key);
      if (once || queued == m_once.end() || queued->second.empty()) continue;
      route = queued->second.front();
      queued->second.pop_front();
      once = true;
    }
    // Handlers are looked up by both keys before any route, so a handler for "/a" also wins over a
    // route for "/a?b=1".
    for (const std::string& key : {request.target, path}) {
      const auto found = m_handlers.find(key);
      if (once || handler != nullptr || found == m_handlers.end()) continue;
      handler = found->second;
    }
    if (!once && handler == nullptr) {
      auto found = m_routes.find(request.target);
      if (found == m_routes.end()) found = m_routes.find(path);
      if (found != m_routes.end()) route = found->second;
    }
  }
  // Runs after the lock is released, so the handler can call Route or Requests without a deadlock.
  if (handler != nullptr) route = std::make_shared<const Reply>((*handler)(request));
  const Reply& reply = *route;
  if (reply.stallMs > 0 && !Wait(reply.stallMs)) return;

  std::vector<std::string> head = {"HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) +
                                   "\r\n"};
  for (const auto& [name, value] : reply.headers) head.push_back(name + ": " + value + "\r\n");
  // The length announced is that of the full body even when resetAfterBytes cuts it short, so the
  // client can tell that bytes are missing.
  head.push_back(reply.chunked ? "Transfer-Encoding: chunked\r\n"
                               : "Content-Length: " + std::to_string(reply.body.size()) + "\r\n");
  head.push_back("Connection: close\r\n\r\n");
  // Without a pause the lines are joined into one string and sent together; otherwise each is sent
  // separately, the last one carrying the blank line that ends the head.
  if (reply.pauseMsBetweenHeaderLines <= 0) head = {std::accumulate(head.begin(), head.end(), std::string())};
  for (size_t line = 0; line < head.size(); ++line) {
    if (line > 0 && !Wait(reply.pauseMsBetweenHeaderLines)) return;
    if (!SendAll(connection, head[line].data(), head[line].size())) return;
  }

  // -1 sends the whole body, 0 resets right after the head, and a value beyond the body's size is
  // cut to that size with the reset still following.
  const size_t limit = reply.resetAfterBytes < 0 ? reply.body.size()
                                                 : std::min(reply.body.size(), size_t(reply.resetAfterBytes));
  // A piece size of 0 is raised to 1, as the loop would otherwise never advance.
  const size_t piece = std::max<size_t>(reply.pieceBytes, 1);
  for (size_t at = 0; at < limit; at += piece) {
    if (at > 0 && reply.pauseMsBetweenPieces > 0 && !Wait(reply.pauseMsBetweenPieces)) return;
    // A body of 150000 bytes in pieces of 65536 leaves as 65536, 65536 and 18928. When chunked,
    // each piece is one chunk: its size in hex, the bytes, then a line break.
    const size_t count = std::min(piece, limit - at);
    if (reply.chunked) {
      const std::string size = Hex(count) + "\r\n";
      if (!SendAll(connection, size.data(), size.size())) return;
    }
    if (!SendAll(connection, reply.body.data() + at, count)) return;
    if (reply.chunked && !SendAll(connection, "\r\n", 2)) return;
  }
  if (reply.resetAfterBytes >= 0) {
    // A zero linger time makes close send a reset instead of an orderly end.
    linger abort{1, 0};
    setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    return;
  }
  // The zero-size chunk marks the end of a chunked body; an empty body consists of this alone.
  if (reply.chunked) SendAll(connection, "0\r\n\r\n", 5);
  if (connection.tls != nullptr) SSL_shutdown(connection.tls);
  shutdown(socket, SHUT_WR);
  // Lets the client read everything before the socket goes.
  std::string rest;
  // The condition never holds, so this reads until the client closes, the wait runs out or the
  // server stops. Closing with unread input could reset the connection and cost the client the end
  // of the reply.
  ReadUntil(connection, rest, m_stopping, [] { return false; });
}

}  // namespace loopback
