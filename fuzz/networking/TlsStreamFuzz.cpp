// Runs the TLS stream over a socket pair against an OpenSSL server driven in
// the same thread, whose bytes on their way to the client are flipped or cut
// at fuzzed offsets. Whatever the damage, the handshake ends connected or
// failed within its steps, and reads end with bytes, nothing or an error.
//
// Input: byte 0 = what happens at the offset (even: the byte is XORed with
// byte 3 | 1; odd: the server's bytes stop there and it hangs up), bytes 1-2
// = the offset (little-endian) in the server's byte stream, then the
// application data the server sends once connected.
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Networking/RawWebSocketClientStreams.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "fuzz/FuzzScratch.h"

namespace {

constexpr char kHost[] = "fuzz.example.test";
constexpr int kSteps = 200;

struct ServerIdentity {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
};

// A self-signed certificate for kHost, trusted by the client through a file.
const ServerIdentity& Identity() {
  static const ServerIdentity identity = [] {
    ServerIdentity made;
    made.key = EVP_EC_gen("P-256");
    made.cert = X509_new();
    X509_set_version(made.cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(made.cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(made.cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(made.cert), 86400 * 365);
    X509_set_pubkey(made.cert, made.key);
    X509_NAME* name = X509_get_subject_name(made.cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(kHost), -1,
                               -1, 0);
    X509_set_issuer_name(made.cert, name);
    X509V3_CTX context;
    X509V3_set_ctx(&context, made.cert, made.cert, nullptr, nullptr, 0);
    X509_EXTENSION* names =
        X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "DNS:fuzz.example.test");
    X509_add_ext(made.cert, names, -1);
    X509_EXTENSION_free(names);
    X509_sign(made.cert, made.key, EVP_sha256());
    const std::string path = MakeFuzzScratchFolder("tls_stream") + "/server.pem";
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) std::abort();
    PEM_write_X509(file, made.cert);
    std::fclose(file);
    RawWebSocketClientSSLStream::SetTrustedCertificatesForTest(path);
    g_fInhibitDefaultOutput = true;
    return made;
  }();
  return identity;
}

// The server end: a TLS object over memory, its output damaged on the way.
class DamagingServer {
 public:
  DamagingServer(int fd, const uint8_t* data, size_t size) : m_fd(fd) {
    m_cut = (data[0] & 1) != 0;
    m_mask = static_cast<uint8_t>(data[3] | 1);
    m_offset = static_cast<size_t>(data[1]) | static_cast<size_t>(data[2]) << 8;
    m_payload.assign(reinterpret_cast<const char*>(data) + 4, size - 4);
    m_context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(m_context, Identity().cert);
    SSL_CTX_use_PrivateKey(m_context, Identity().key);
    m_ssl = SSL_new(m_context);
    SSL_set_bio(m_ssl, BIO_new(BIO_s_mem()), BIO_new(BIO_s_mem()));
    SSL_set_accept_state(m_ssl);
  }
  ~DamagingServer() {
    SSL_free(m_ssl);
    SSL_CTX_free(m_context);
  }
  // Moves the client's bytes in, advances, and sends what comes out.
  void Step() {
    if (m_hungUp) return;
    char bytes[16384];
    ssize_t got = 0;
    while ((got = recv(m_fd, bytes, sizeof bytes, MSG_DONTWAIT)) > 0) {
      BIO_write(SSL_get_rbio(m_ssl), bytes, static_cast<int>(got));
    }
    if (!SSL_is_init_finished(m_ssl)) {
      SSL_do_handshake(m_ssl);
    } else if (!m_payloadSent) {
      if (!m_payload.empty()) SSL_write(m_ssl, m_payload.data(), static_cast<int>(m_payload.size()));
      m_payloadSent = true;
    }
    int pending = 0;
    while ((pending = BIO_read(SSL_get_wbio(m_ssl), bytes, sizeof bytes)) > 0) Send(bytes, pending);
  }

 private:
  void Send(char* bytes, int count) {
    for (int i = 0; i < count && !m_hungUp; ++i, ++m_sent) {
      if (m_sent == m_offset) {
        if (m_cut) {
          shutdown(m_fd, SHUT_WR);
          m_hungUp = true;
          return;
        }
        bytes[i] = static_cast<char>(bytes[i] ^ m_mask);
      }
      if (send(m_fd, bytes + i, 1, MSG_NOSIGNAL) != 1) m_hungUp = true;
    }
  }

  int m_fd;
  bool m_cut = false;
  uint8_t m_mask = 1;
  size_t m_offset = 0;
  size_t m_sent = 0;
  bool m_hungUp = false;
  bool m_payloadSent = false;
  std::string m_payload;
  SSL_CTX* m_context = nullptr;
  SSL* m_ssl = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  Identity();
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair) != 0) std::abort();
  int result = kWSConnecting;
  {
    qjSocket socket(eSocketType_wss);
    socket.sock = pair[0];
    DamagingServer server(pair[1], data, size);
    RawWebSocketClientSSLStream stream(&socket, kHost);
    for (int step = 0; step < kSteps && result == kWSConnecting; ++step) {
      result = stream.ProcessConnection();
      server.Step();
    }
    for (int step = 0; step < kSteps && result == kWSConnected; ++step) {
      server.Step();
      char bytes[4096];
      if (stream.ReadWaiting() && stream.Read(bytes, sizeof bytes) <= 0) break;
    }
  }  // the socket closes pair[0]
  close(pair[1]);
  return 0;
}
