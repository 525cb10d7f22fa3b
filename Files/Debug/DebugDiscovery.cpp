// The discovery ping: until a debugger logs in, a framed "KZS:Ping" datagram
// goes to the discovery address at most every half second, so a debugger
// waiting there learns that a game runs.
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Debug/DebugLink.h"
#include "Files/Networking/SocketPool.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "Platform/Timing.h"

std::string g_pszDebuggerIP;
int32_t g_DebuggerIPPort = 0;

namespace {

// In microseconds, like the clock value it is compared with.
constexpr int64_t kPingIntervalUs = 500000;
constexpr char kPingText[] = "KZS:Ping";
constexpr int kPingSocketBufferSize = 65536;

int s_pingSocket = -1;
bool s_pingActive = false;
int64_t s_lastPing = 0;

}  // namespace

bool DebuggerPingActive() { return s_pingActive; }

void DebuggerCreateIPSocket() {
  if (g_pszDebuggerIP.empty()) return;
  rel_csol->Output("DebuggerCreateIPSocket\n");
  // Held until the socket is in its pool slot and its number is stored, so other users of the lock
  // do not meet a half-made entry.
  SOCKET_AutoMutex lock;
  const int id = AllocSocket();
  if (id < 0) return;
  auto* socket = new qjSocket(eSocketType_udp);
  socket->m_id = id;
  socket->AllocateBuffer(kPingSocketBufferSize);
  g_SocketPool[id].socket = socket;
  socket->CreateSocket();
  s_pingSocket = id;
  s_pingActive = true;
  s_lastPing = 0;
}

// May be called again or without a socket: the number goes back to -1 after the first call, and
// then only the active flag is cleared.
void DebuggerDestroyIPSocket() {
  if (s_pingSocket >= 0) {
    rel_csol->Output("DebuggerDestroyIPSocket %d\n", s_pingSocket);
    SOCKET_AutoMutex lock;
    FreeSocket(s_pingSocket);
    s_pingSocket = -1;
  }
  s_pingActive = false;
}

void DebuggerPingIP() {
  const int64_t now = Timing_Time();
  if (now - s_lastPing <= kPingIntervalUs) return;
  SOCKET_AutoMutex lock;
  // Stamped before the socket is checked, so a failed attempt waits its turn as well. After a ping
  // at 1000000 the next can go at 1500001, since a gap of exactly 500000 is still too short.
  s_lastPing = now;
  rel_csol->Output("PingIP %s Port:%d\n", g_pszDebuggerIP.c_str(), g_DebuggerIPPort);
  if (s_pingSocket < 0 || s_pingSocket >= kMaxSockets || !g_SocketPool[s_pingSocket].inUse ||
      g_SocketPool[s_pingSocket].socket == nullptr) {
    return;
  }
  const int sent = g_SocketPool[s_pingSocket].socket->SendUDPPacket(
      g_pszDebuggerIP.c_str(), g_DebuggerIPPort, kPingText, static_cast<int>(std::strlen(kPingText)), true);
  dbg_csol->Output("---sent= %d\n", sent);
}
