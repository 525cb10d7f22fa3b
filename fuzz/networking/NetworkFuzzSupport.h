// What the server-side fuzz targets share: quiet output, the event queue
// emptied after every input, and a connection over a socket pair whose far
// end takes whatever the connection writes (greetings, replies, pongs).
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Base/Console.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Networking/Sockets/qjSocket.h"

namespace netfuzz {

inline void QuietOnce() {
  static const bool once = [] {
    g_fInhibitDefaultOutput = true;
    HttpMutex_Create();
    return true;
  }();
  (void)once;
}

// Drops the events an input posted.
inline void ForgetEvents() {
  HttpRequests_Clear(true);
  DataStructures_Reset();
  BufferTable_Reset();
}

// A socket of the kind over one end of a socket pair; the other end is
// drained so writes never block.
class PairedSocket {
 public:
  explicit PairedSocket(eSocketType kind) : socket(kind) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, m_ends) != 0) std::abort();
    socket.sock = m_ends[0];
    socket.AllocateBuffer(4096);
  }
  ~PairedSocket() {
    socket.sock = -1;
    close(m_ends[0]);
    close(m_ends[1]);
  }
  PairedSocket(const PairedSocket&) = delete;
  PairedSocket& operator=(const PairedSocket&) = delete;
  int Far() const { return m_ends[1]; }
  void Drain() {
    char scratch[4096];
    while (read(m_ends[1], scratch, sizeof scratch) > 0) {
    }
  }

  qjSocket socket;

 private:
  int m_ends[2] = {-1, -1};
};

}  // namespace netfuzz
