/*
 * Serves the whole socket pool once per step under "SocketMutex". Connection state and multicast
 * scopes are checked before the lock is taken; then each used slot advances its own socket or lets
 * its server work, and the reliable datagrams tick last.
 */
#include "Files/Networking/NetworkingPass.h"

#include "Files/Networking/KZSProtocol.h"
#include "Files/Networking/ReliableUDP.h"
#include "Files/Networking/SocketPool.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "Files/Networking/qjServer.h"

void ProcessNetworking() {
  qjSocket::CheckNetworkConnectionState();
  const bool refreshed = qjSocket::CheckMulticastScopes();
  SOCKET_AutoMutex lock;
  for (int id = 0; id < kMaxSockets; ++id) {
    SocketPoolSlot& slot = g_SocketPool[id];
    if (!slot.inUse) continue;
    if (qjSocket* socket = slot.socket) {
      // What earlier sends left waiting goes before anything newer.
      if (socket->sock >= 0) socket->FlushUnsent();
      if (refreshed && socket->m_bMulticast) socket->UpdateMulticastGroups(qjSocket::GetMulticastScopes());
      socket->ProcessWrap();
    }
    if (qjServer* server = slot.server) {
      if (refreshed && server->m_pListenSocket != nullptr && server->m_pListenSocket->m_bMulticast) {
        server->m_pListenSocket->UpdateMulticastGroups(qjSocket::GetMulticastScopes());
      }
      server->Process();
      continue;
    }
    // Read from the slot again, so that a change made during ProcessWrap is seen.
    qjSocket* socket = g_SocketPool[id].socket;
    // A connection with an owner is read by that server's Process, so reading it here too would
    // take bytes from under it.
    if (socket == nullptr || socket->m_pReceiveBuffer == nullptr || slot.owner != nullptr || socket->sock < 0)
      continue;
    if (socket->m_bSocketConnecting || socket->m_bWSConnecting || socket->m_bHandshakePending) continue;
    if (IsDatagramKind(socket->m_Type)) {
      socket->ProcessUDP();
    } else {
      socket->ReadAndProcessDataStream(nullptr);
    }
    // The close waits until the read above has returned, so the socket isn't closed in the middle
    // of its own parsing.
    if (socket->m_bDropRequested) {  // the peer broke the framing
      socket->m_bDropRequested = false;
      socket->Close();
    }
  }
  RelyTick();
}

void PollServersOnly() {
  SOCKET_AutoMutex lock;
  for (SocketPoolSlot& slot : g_SocketPool) {
    if (slot.inUse && slot.server != nullptr) slot.server->Process();
  }
}

void QuitNetworking() {
  SOCKET_AutoMutex lock;
  // A server takes its connections with it, so later ids may name slots that are already free.
  for (int id = 0; id < kMaxSockets; ++id) FreeSocket(id);
}

void NetworkStartupOnce() {
  static bool s_started = false;
  if (s_started) return;
  s_started = true;
  qjSocket::Startup();
}
