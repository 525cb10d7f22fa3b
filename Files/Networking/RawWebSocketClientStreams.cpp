#include "Files/Networking/RawWebSocketClientStreams.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "Platform/Timing.h"

ssl_ctx_st* RawWebSocketClientSSLStream::m_ssl_ctx = nullptr;
int RawWebSocketClientSSLStream::m_ssl_count = 0;

namespace {

std::string s_trustedCertificates;

int LogSSLErrorText(const char* text, size_t length, void*) {
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) --length;
  dbg_csol->Output("%s\n", std::string(text, length).c_str());
  return 1;
}

// Moves bytes from the front of a fixed buffer, keeping the rest in order.
void DropFront(uint8_t* buffer, int& fill, int count) {
  fill -= count;
  if (fill > 0) std::memmove(buffer, buffer + count, static_cast<size_t>(fill));
}

}  // namespace

ssl_ctx_st* createSSLContext() {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  const bool paths = context != nullptr && (s_trustedCertificates.empty()
                                                ? SSL_CTX_set_default_verify_paths(context) == 1
                                                : SSL_CTX_load_verify_locations(
                                                      context, s_trustedCertificates.c_str(), nullptr) == 1);
  if (!paths) {
    dbg_csol->Output("Unable to create SSL_CTX.\n");
    ERR_print_errors_cb(LogSSLErrorText, nullptr);
    SSL_CTX_free(context);
    return nullptr;
  }
  // Writes may end part-way and be retried from a queue that has since
  // moved: the client keeps unsent bytes queued and appends to them.
  SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  return context;
}

int RawWebSocketClientPlaintextStream::Read(void* buffer, int size) {
  return m_socket->Read(buffer, size, 0);
}

// The pending-bytes query answers 0 for a closed peer as for an idle one, so
// a hang-up counts as waiting: the read then reports the end.
bool RawWebSocketClientPlaintextStream::ReadWaiting() { return m_socket->Peek() > 0 || m_socket->HungUp(); }

int RawWebSocketClientPlaintextStream::Write(const void* data, int size) {
  return m_socket->Write(data, size);
}

bool RawWebSocketClientSSLStream::initSSLContext() {
  if (m_ssl_ctx == nullptr) {
    assert(m_ssl_count == 0);
    m_ssl_ctx = createSSLContext();
    if (m_ssl_ctx == nullptr) return false;
  }
  ++m_ssl_count;
  return true;
}

void RawWebSocketClientSSLStream::releaseSSLContext() {
  assert(m_ssl_count > 0);
  if (--m_ssl_count > 0) return;
  SSL_CTX_free(m_ssl_ctx);
  m_ssl_ctx = nullptr;
}

void RawWebSocketClientSSLStream::SetTrustedCertificatesForTest(const std::string& pemPath) {
  s_trustedCertificates = pemPath;
}

RawWebSocketClientSSLStream::RawWebSocketClientSSLStream(qjSocket* socket, const std::string& host)
    : m_socket(socket), m_host(host) {
  m_counted = initSSLContext();
}

RawWebSocketClientSSLStream::~RawWebSocketClientSSLStream() {
  std::free(m_incoming);
  std::free(m_outgoing);
  BIO_free(m_networkBio);
  SSL_free(m_ssl);  // with its end of the pair
  if (m_counted) releaseSSLContext();
}

void RawWebSocketClientSSLStream::LogSSLErrors() const { ERR_print_errors_cb(LogSSLErrorText, nullptr); }

int RawWebSocketClientSSLStream::InitiateConnection() {
  const int id = m_socket->m_id;
  m_ssl = m_ssl_ctx == nullptr ? nullptr : SSL_new(m_ssl_ctx);
  if (m_ssl == nullptr) {
    dbg_csol->Output("Socket(%d): Unable to create SSL instance.\n", id);
    return kWSFailed;
  }
  const auto fail = [this](const char* message, int socketId) {
    SSL_free(m_ssl);
    m_ssl = nullptr;
    dbg_csol->Output(message, socketId);
    return kWSFailed;
  };
  if (SSL_set_tlsext_host_name(m_ssl, m_host.c_str()) != 1) {
    return fail("Socket(%d): Unable to set SSL connection hostname.\n", id);
  }
  SSL_set_verify(m_ssl, SSL_VERIFY_PEER, nullptr);
  X509_VERIFY_PARAM* parameters = SSL_get0_param(m_ssl);
  X509_VERIFY_PARAM_set_hostflags(parameters, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  if (X509_VERIFY_PARAM_set1_host(parameters, m_host.c_str(), 0) != 1) {
    return fail("Socket(%d): Unable to set X509 host for cerificate verification.\n", id);
  }
  BIO* internal = nullptr;
  if (BIO_new_bio_pair(&internal, kBufferBytes, &m_networkBio, kBufferBytes) != 1) {
    return fail("Socket(%d): Unable to create BIO pair for SSL connection.\n", id);
  }
  SSL_set_bio(m_ssl, internal, internal);
  m_incoming = static_cast<uint8_t*>(std::malloc(kBufferBytes));
  m_outgoing = static_cast<uint8_t*>(std::malloc(kBufferBytes));
  m_incomingFill = m_outgoingFill = 0;
  return kWSConnecting;
}

int RawWebSocketClientSSLStream::ProcessConnection() {
  if (m_ssl == nullptr) {
    m_handshakeStart = Timing_Time();
    return InitiateConnection();
  }
  const int64_t now = Timing_Time();
  if (now - m_handshakeStart >= int64_t{g_network_connect_timeout} * 1000) {
    dbg_csol->Output("Socket(%d): SSL handshake expired (start=%lld, now=%lld).\n", m_socket->m_id,
                     static_cast<long long>(m_handshakeStart), static_cast<long long>(now));
    return kWSFailed;
  }
  FlushSSLReads();
  ERR_clear_error();
  const int result = SSL_connect(m_ssl);
  if (result == 1) {
    FlushSSLWrites();  // the client's last handshake flight
    return kWSConnected;
  }
  const int error = SSL_get_error(m_ssl, result);
  if (result < 0 && (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)) {
    FlushSSLWrites();
    return kWSConnecting;
  }
  dbg_csol->Output("Socket(%d): SSL handshake failed.\n", m_socket->m_id);
  // OpenSSL's own queue says only "certificate verify failed": the check's
  // result says which (a wrong name, an issuer nobody trusts, an expired one).
  const long verified = SSL_get_verify_result(m_ssl);
  if (verified != X509_V_OK)
    dbg_csol->Output("Socket(%d): certificate not accepted: %s\n", m_socket->m_id,
                     X509_verify_cert_error_string(verified));
  LogSSLErrors();
  return kWSFailed;
}

void RawWebSocketClientSSLStream::FlushSSLReads() {
  bool moved = true;
  while (moved) {
    moved = false;
    if (m_incomingFill > 0) {
      const int taken = BIO_write(m_networkBio, m_incoming, m_incomingFill);
      if (taken > 0) {
        DropFront(m_incoming, m_incomingFill, taken);
        moved = true;
      }
    }
    if (m_incomingFill < kBufferBytes && m_socket->Peek() > 0) {
      const int read = m_socket->Read(m_incoming + m_incomingFill, kBufferBytes - m_incomingFill, 0);
      if (read > 0) {
        m_incomingFill += read;
        moved = true;
      }
    }
  }
  // The end of the socket becomes the end of the BIO once every byte before
  // it is in, so a record cut short reads as an error, not as a wait.
  if (!m_peerEnded && m_incomingFill == 0 && m_socket->Peek() == 0 && m_socket->HungUp()) {
    BIO_shutdown_wr(m_networkBio);
    m_peerEnded = true;
  }
}

void RawWebSocketClientSSLStream::FlushSSLWrites() {
  bool moved = true;
  while (moved) {
    moved = false;
    if (m_outgoingFill > 0) {
      const int written = m_socket->Write(m_outgoing, m_outgoingFill);
      if (written > 0) {
        DropFront(m_outgoing, m_outgoingFill, written);
        moved = true;
      }
    }
    if (m_outgoingFill < kBufferBytes) {
      const int taken = BIO_read(m_networkBio, m_outgoing + m_outgoingFill, kBufferBytes - m_outgoingFill);
      if (taken > 0) {
        m_outgoingFill += taken;
        moved = true;
      }
    }
  }
}

int RawWebSocketClientSSLStream::Read(void* buffer, int size) {
  if (m_ssl == nullptr) {
    dbg_csol->Output("RawWebSocketClientSSLStream::Read() called with null m_ssl - connection not ready?\n");
    return -1;
  }
  FlushSSLReads();
  // The queue is not cleared here: it may hold what ReadWaiting's peek met.
  const int result = SSL_read(m_ssl, buffer, size);
  if (result <= 0) {
    const int error = SSL_get_error(m_ssl, result);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE && error != SSL_ERROR_ZERO_RETURN) {
      dbg_csol->Output("Socket(%d): SSL read failed.\n", m_socket->m_id);
      LogSSLErrors();
    }
  }
  return result;
}

bool RawWebSocketClientSSLStream::ReadWaiting() {
  if (m_ssl == nullptr) return false;
  FlushSSLReads();
  if (SSL_pending(m_ssl) <= 0) {
    // Decrypts a buffered record, if any, so that SSL_pending sees it.
    uint32_t scratch = 0;
    ERR_clear_error();
    const int peeked = SSL_peek(m_ssl, &scratch, sizeof scratch);
    if (peeked <= 0) {
      const int error = SSL_get_error(m_ssl, peeked);
      // The end of the stream or a fault: the read reports it.
      if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return true;
    }
  }
  return SSL_pending(m_ssl) > 0 || m_peerEnded;
}

int RawWebSocketClientSSLStream::Write(const void* data, int size) {
  if (m_ssl == nullptr) return -1;
  FlushSSLWrites();
  const int result = SSL_write(m_ssl, data, size);
  if (result > 0) FlushSSLWrites();
  return result;
}
