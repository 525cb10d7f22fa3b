/*
 * Keeps a fixed table that maps small ids to sockets and servers, and the scoped lock that
 * serialises access to it. AllocSocket reserves a slot and leaves its pointers null for the caller
 * to fill; FreeSocket tears the objects down and clears the slot for reuse. The lock counts its
 * nesting per thread, so functions here can call one another while holding it.
 */
#include "Files/Networking/SocketPool.h"

#include "Files/Base/Console.h"
#include "Files/Networking/NetworkEvents.h"
#include "Files/Networking/ReliableUDP.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "Files/Networking/qjServer.h"

SocketPoolSlot g_SocketPool[kMaxSockets];

Mutex& SocketMutex() {
  static Mutex s_mutex("SocketMutex");
  return s_mutex;
}

namespace {
thread_local int t_socketLockDepth = 0;
}  // namespace

SOCKET_AutoMutex::SOCKET_AutoMutex() {
  SocketMutex().Lock();
  ++t_socketLockDepth;
}

// With two nested locks the inner release leaves the depth at 1 and posts nothing; the outer one
// reaches 0 and posts after the unlock.
SOCKET_AutoMutex::~SOCKET_AutoMutex() {
  --t_socketLockDepth;
  SocketMutex().Unlock();
  if (t_socketLockDepth == 0) PostQueuedNetworkEvents();
}

bool SOCKET_AutoMutex::HeldByThisThread() { return t_socketLockDepth > 0; }

int AllocSocket() {
  SOCKET_AutoMutex lock;
  for (int id = 0; id < kMaxSockets; ++id) {
    SocketPoolSlot& slot = g_SocketPool[id];
    if (slot.inUse) continue;
    slot = SocketPoolSlot{};
    slot.inUse = true;
    return id;
  }
  return -1;
}

void FreeSocket(int id) {
  if (id < 0 || id >= kMaxSockets) {
    dbg_csol->Output("FreeSocket: Specified socket %d invalid\n", id);
    return;
  }
  SOCKET_AutoMutex lock;
  SocketPoolSlot& slot = g_SocketPool[id];
  if (!slot.inUse) return;
  // A server takes the connections it accepted with it; a connection leaves
  // its server's poll set and count.
  if (slot.server != nullptr) delete slot.server;
  if (slot.socket != nullptr) {
    // Comes before the close and the delete: the owner is handed the object itself, and Close sets
    // its descriptor to -1.
    if (slot.socket->m_pOwner != nullptr) slot.socket->m_pOwner->DeleteSocket(slot.socket);
    slot.socket->Close();
    slot.socket->m_State = 3;
    delete slot.socket;
  }
  slot = SocketPoolSlot{};
  RelyForgetSocket(id);
}

int GetSocketIndex(const qjSocket* socket) {
  SOCKET_AutoMutex lock;
  for (int id = 0; id < kMaxSockets; ++id) {
    if (g_SocketPool[id].inUse && g_SocketPool[id].socket == socket) return id;
  }
  return -1;
}

int FreeSocket(qjSocket* socket) {
  SOCKET_AutoMutex lock;
  const int id = GetSocketIndex(socket);
  if (id >= 0) FreeSocket(id);
  return id;
}

void InitNetworking() {
  SOCKET_AutoMutex lock;
  for (SocketPoolSlot& slot : g_SocketPool) slot = SocketPoolSlot{};
}
