#include "Files/Networking/SocketPool.h"

#include "Files/Base/Console.h"
#include "Files/Networking/Sockets/qjSocket.h"

SocketPoolSlot g_SocketPool[kMaxSockets];

Mutex& SocketMutex() {
  static Mutex s_mutex("SocketMutex");
  return s_mutex;
}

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
  // Servers and the connections they own arrive with the server module,
  // which frees them here before the socket half below.
  if (slot.socket != nullptr) {
    slot.socket->Close();
    slot.socket->m_State = 3;
    delete slot.socket;
  }
  slot = SocketPoolSlot{};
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
