/*
 * Supplies the loopback tools for the WebSocket tests: a listener, reads and writes with limits, a
 * frame builder and parser, and throwaway certificates. A test can play the server by accepting a
 * connection, reading the request with ReadHeaderBlock, answering with SwitchingProtocolsFor and
 * then trading frames. TestCertificates creates an authority whose key signs what Issue writes to
 * disk, and TlsRelay loads such a pair to put TLS in front of a plain port on its own thread. A
 * stem must be issued before a relay is built on it.
 */
#include "tests/Files/Networking/NetworkTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "Files/Networking/WebSocketHandshake.h"
#include "Files/Networking/WebSocketUtil.h"

namespace nettest {

namespace {

uint8_t s_nextRandom = 0;

// The counter carries on between calls and wraps after 255, so two four-byte requests give 0, 1,
// 2, 3 and then 4, 5, 6, 7.
void SequentialBytes(uint8_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i) out[i] = s_nextRandom++;
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool WaitReadable(int fd, int timeoutMs) {
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, timeoutMs) > 0;
}

}  // namespace

// Restarts the counter, so each instance yields the same bytes from the beginning. The source is
// global: the destructor takes it away for everyone.
SequentialRandom::SequentialRandom() {
  s_nextRandom = 0;
  WebSocketUtil::SetRandomSourceForTest(SequentialBytes);
}

SequentialRandom::~SequentialRandom() { WebSocketUtil::SetRandomSourceForTest(nullptr); }

Listener::Listener(int backlog) {
  m_fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_fd, backlog) != 0 ||
      getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot listen on loopback");
  }
  m_port = ntohs(address.sin_port);
}

Listener::~Listener() { close(m_fd); }

// Gives -1 when no client came in time; otherwise the caller owns the descriptor and closes it.
int Listener::Accept(int timeoutMs) {
  if (!WaitReadable(m_fd, timeoutMs)) return -1;
  return accept(m_fd, nullptr, nullptr);
}

std::unique_ptr<qjSocket> ConnectTo(int port, eSocketType kind) {
  auto socket = std::make_unique<qjSocket>(kind);
  if (socket->Connect("127.0.0.1", port) != 0) return nullptr;
  return socket;
}

std::string ReadHeaderBlock(int fd, int timeoutMs) {
  std::string bytes;
  const int64_t end = NowMs() + timeoutMs;
  while (bytes.find("\r\n\r\n") == std::string::npos && bytes.size() < 65536) {
    // The time left is worked out anew for each byte, so the limit covers the whole block and a
    // slow peer cannot stretch it.
    const int64_t left = end - NowMs();
    if (left <= 0 || !WaitReadable(fd, static_cast<int>(left))) return "";
    char byte;
    // One byte at a time, so nothing after the block is taken from the peer.
    if (recv(fd, &byte, 1, 0) != 1) return "";
    bytes += byte;
  }
  return bytes;
}

// The accept value is computed from the key in this very request, because a WebSocket client
// rejects an answer that does not match the key it sent.
std::string SwitchingProtocolsFor(const std::string& request) {
  std::string key;
  HttpHeaderValue(request, "Sec-WebSocket-Key", key);
  return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Accept: " +
         WebSocketKey_Accept(key) + "\r\n\r\n";
}

bool SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // peer into an error return rather than a SIGPIPE.
    const ssize_t count = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) return false;
    sent += static_cast<size_t>(count);
  }
  return true;
}

// A timeout, an error or a close ends the read early and returns what has arrived, so callers
// compare the size.
std::string ReadExactly(int fd, size_t count, int timeoutMs) {
  std::string bytes;
  const int64_t end = NowMs() + timeoutMs;
  char block[65536];
  while (bytes.size() < count) {
    const int64_t left = end - NowMs();
    if (left <= 0 || !WaitReadable(fd, static_cast<int>(left))) break;
    // Asks for no more than is still wanted, so bytes of a following message stay in the socket
    // for the next read.
    const ssize_t got = recv(fd, block, std::min(sizeof block, count - bytes.size()), 0);
    if (got <= 0) break;
    bytes.append(block, static_cast<size_t>(got));
  }
  return bytes;
}

// The length byte has its top bit clear, as server frames are not masked. A payload of 300 bytes
// is announced as 126, 0x01, 0x2C; one of 70000 as 127 and eight bytes ending in 0x01, 0x11, 0x70.
std::string ServerFrame(uint8_t byte0, const std::string& payload) {
  std::string frame(1, static_cast<char>(byte0));
  const size_t n = payload.size();
  if (n < 126) {
    frame += static_cast<char>(n);
  } else if (n < 65536) {
    frame += static_cast<char>(126);
    frame += static_cast<char>(n >> 8);
    frame += static_cast<char>(n);
  } else {
    frame += static_cast<char>(127);
    for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>(uint64_t{n} >> shift);
  }
  return frame + payload;
}

// Takes one whole frame off the front of bytes. False leaves all arguments as they were, so a
// caller can append more data and try again. A masked frame with a five-byte payload needs 2 + 4 +
// 5 = 11 bytes.
bool TakeClientFrame(std::string& bytes, uint8_t& byte0, std::string& payload) {
  if (bytes.size() < 2) return false;
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  if ((b[1] & 0x80) == 0) return false;  // a client frame is always masked
  uint64_t length = b[1] & 0x7F;
  size_t header = 2;
  if (length == 126) {
    if (bytes.size() < 4) return false;
    length = (uint64_t{b[2]} << 8) | b[3];
    header = 4;
  } else if (length == 127) {
    if (bytes.size() < 10) return false;
    length = 0;
    for (int i = 0; i < 8; ++i) length = (length << 8) | b[2 + i];
    header = 10;
  }
  if (bytes.size() < header + 4 + length) return false;
  byte0 = b[0];
  payload = bytes.substr(header + 4, length);
  // Unmasks the copy while the key is still in place: b points into bytes, which the erase below
  // shifts.
  WebSocketUtil::ApplyMask(reinterpret_cast<uint8_t*>(payload.data()), payload.size(), b + header);
  bytes.erase(0, header + 4 + length);
  return true;
}

bool WaitForMessage(RawWebSocketClient& client, std::string& message, bool& text, int timeoutMs) {
  const int64_t end = NowMs() + timeoutMs;
  // A closed connection ends the wait at once instead of using up the time.
  while (NowMs() < end && !client.ConnectionClosed()) {
    const uint8_t* data = nullptr;
    int length = 0;
    if (client.ReceiveMessage(&data, &length, &text)) {
      message.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Steps the connection until it leaves kWSConnecting. Getting kWSConnecting back thus means the
// time ran out, not that the connection was refused.
int WaitForConnection(RawWebSocketClient& client, int timeoutMs) {
  const int64_t end = NowMs() + timeoutMs;
  while (NowMs() < end) {
    const int result = client.ProcessConnection();
    if (result != kWSConnecting) return result;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return kWSConnecting;
}

namespace {

EVP_PKEY* NewKey() { return EVP_EC_gen("P-256"); }

// Without an issuer the certificate is self-signed: its own name stands as issuer and its own key
// signs it. The caller frees the result.
X509* NewCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer, EVP_PKEY* issuerKey,
                     const std::vector<std::pair<int, std::string>>& extensions, long serial) {
  X509* cert = X509_new();
  // The field counts from zero, so 2 means version 3, the one that allows extensions.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  // Valid from an hour ago until a day from now.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  X509_set_issuer_name(cert, issuer != nullptr ? X509_get_subject_name(issuer) : name);
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer != nullptr ? issuer : cert, cert, nullptr, nullptr, 0);
  for (const auto& [nid, value] : extensions) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    // Adds a copy, so the extension made here still has to be freed.
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
  }
  // Signing comes last because the signature covers all the fields set above.
  X509_sign(cert, issuerKey != nullptr ? issuerKey : key, EVP_sha256());
  return cert;
}

void WritePem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) throw std::runtime_error("cannot write " + path.string());
  if (cert != nullptr) PEM_write_X509(file, cert);
  if (key != nullptr) PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(file);
}

}  // namespace

TestCertificates::TestCertificates(const std::string& authorityName) {
  std::string pattern = "/tmp/networking_certs_XXXXXX";
  // mkdtemp replaces the X's inside the string itself, which then names the new folder.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
  m_folder = pattern;
  EVP_PKEY* key = NewKey();
  X509* cert = NewCertificate(
      key, authorityName, nullptr, nullptr,
      {{NID_basic_constraints, "critical,CA:TRUE"}, {NID_key_usage, "critical,keyCertSign"}}, 1);
  // Only the certificate goes to disk, for clients to trust; the authority's key stays in memory
  // for Issue.
  WritePem(m_folder / "ca.pem", cert, nullptr);
  m_caKey = key;
  m_caCert = cert;
}

TestCertificates::~TestCertificates() {
  EVP_PKEY_free(static_cast<EVP_PKEY*>(m_caKey));
  X509_free(static_cast<X509*>(m_caCert));
  std::error_code ignored;
  // The form with an error code does not throw, so a failed removal cannot escape the destructor.
  std::filesystem::remove_all(m_folder, ignored);
}

std::string TestCertificates::CaPath() const { return (m_folder / "ca.pem").string(); }
std::string TestCertificates::CertPath(const std::string& stem) const {
  return (m_folder / (stem + ".pem")).string();
}
std::string TestCertificates::KeyPath(const std::string& stem) const {
  return (m_folder / (stem + ".key")).string();
}

void TestCertificates::Issue(const std::string& stem, const std::string& dnsName) {
  // A stem is issued once per folder; a later call with another name keeps the first certificate.
  if (std::filesystem::exists(CertPath(stem))) return;
  // Shared by all instances and starting at 2, as each authority has serial 1.
  static long s_serial = 2;
  EVP_PKEY* key = NewKey();
  X509* cert = NewCertificate(key, dnsName, static_cast<X509*>(m_caCert), static_cast<EVP_PKEY*>(m_caKey),
                              {{NID_subject_alt_name, "DNS:" + dnsName}, {NID_ext_key_usage, "serverAuth"}},
                              s_serial++);
  WritePem(CertPath(stem), cert, nullptr);
  WritePem(KeyPath(stem), nullptr, key);
  X509_free(cert);
  EVP_PKEY_free(key);
}

TlsRelay::TlsRelay(const TestCertificates& certificates, const std::string& stem, int targetPort)
    : m_targetPort(targetPort) {
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate_chain_file(context, certificates.CertPath(stem).c_str());
  SSL_CTX_use_PrivateKey_file(context, certificates.KeyPath(stem).c_str(), SSL_FILETYPE_PEM);
  m_context = context;
  // Started last, since Serve uses the context and the target port right away.
  m_thread = std::thread([this] { Serve(); });
}

TlsRelay::~TlsRelay() {
  // Only Carry looks at this flag, so the join may first have to wait for the accept or the TLS
  // handshake to give up.
  m_stop = true;
  m_thread.join();
  SSL_CTX_free(static_cast<SSL_CTX*>(m_context));
}

void TlsRelay::Serve() {
  // A write to a client that already left fails with EPIPE on this thread
  // instead of ending the process.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  const int tlsFd = m_listener.Accept();
  if (tlsFd < 0) return;
  const timeval limit{5, 0};  // no read here waits longer
  setsockopt(tlsFd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(m_context));
  SSL_set_fd(ssl, tlsFd);
  const int plainFd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(static_cast<uint16_t>(m_targetPort));
  target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The plain connection is opened only after the TLS handshake succeeds, so the target never sees
  // a client that refused the certificate.
  if (SSL_accept(ssl) == 1 && connect(plainFd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0) {
    Carry(ssl, tlsFd, plainFd);
  }
  SSL_free(ssl);
  close(plainFd);
  close(tlsFd);
}

void TlsRelay::Carry(void* tls, int tlsFd, int plainFd) {
  SSL* ssl = static_cast<SSL*>(tls);
  char bytes[16384];
  while (!m_stop) {
    pollfd entries[2] = {{tlsFd, POLLIN, 0}, {plainFd, POLLIN, 0}};
    // Bytes that SSL has already decrypted do not make the descriptor readable, so they are asked
    // for first; polling alone could leave them waiting. The 20 ms limit lets m_stop be noticed.
    if (SSL_pending(ssl) == 0 && ::poll(entries, 2, 20) <= 0) continue;
    if (SSL_pending(ssl) > 0 || (entries[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const int got = SSL_read(ssl, bytes, sizeof bytes);
      if (got <= 0) return;
      if (!SendAll(plainFd, std::string(bytes, static_cast<size_t>(got)))) return;
    }
    // When pending bytes skipped the poll, revents is still 0 here and the plain side waits for
    // the next turn.
    if ((entries[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t got = recv(plainFd, bytes, sizeof bytes, 0);
      if (got <= 0) return;
      if (SSL_write(ssl, bytes, static_cast<int>(got)) != got) return;
    }
  }
}

}  // namespace nettest
