/*
 * Runs a listening socket and the connections it accepts. After Init, the caller repeats Process,
 * which takes datagrams off the listener or makes one TCP pass: flush, close silent connections,
 * poll, then accept and read. Accepted connections are in the poll set and, except the debugger's,
 * also in the global socket pool, and that decides how they are freed. m_State is set on accept
 * and read again on teardown, where 2 or more means a disconnect event is posted.
 */
#include "Files/Networking/qjServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Networking/DebuggerLinkHooks.h"
#include "Files/Networking/KZSProtocol.h"
#include "Files/Networking/NetworkEvents.h"
#include "Files/Networking/NetworkingPass.h"
#include "Files/Networking/SocketPool.h"
#include "Platform/Timing.h"

namespace {

// Accepted sockets do not inherit the listener's non-blocking mode on Linux;
// the pass must never block on one.
void PrepareAcceptedSocket(int fd) {
  const int flags = fcntl(fd, F_GETFL, 0);
  // The old flags are kept; if they cannot be read, the mode is left as it is.
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const int on = 1;
  // Small packets go out at once instead of waiting to be merged with later ones.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Compares the pointer as well as the id, since a slot may be free or hold another socket. The
// debugger's connection has id -1 and fails the range test.
bool IsPoolConnection(const qjSocket* connection) {
  const int id = connection->m_id;
  return id >= 0 && id < kMaxSockets && g_SocketPool[id].inUse && g_SocketPool[id].socket == connection;
}

}  // namespace

qjServer::qjServer(bool raw) : m_pDatagramBuffer(new uint8_t[kDatagramBufferSize]), m_bRaw(raw) {
  NetworkStartupOnce();
}

qjServer::~qjServer() {
  SOCKET_AutoMutex lock;
  if (m_pPollSet != nullptr) {
    // Collected first, because removals reorder the poll set while it is being walked. The
    // listener is left out, as DestroyListenSocket deletes it.
    std::vector<qjSocket*> connections;
    for (int i = 0; i < m_pPollSet->count(); ++i) {
      qjSocket* entry = m_pPollSet->GetqjSocket(i);
      if (entry != m_pListenSocket) connections.push_back(entry);
    }
    for (qjSocket* connection : connections) {
      if (IsPoolConnection(connection)) {
        FreeSocket(connection->m_id);
      } else {
        DeleteSocket(connection);
        delete connection;
      }
    }
  }
  DestroyListenSocket();
}

void qjServer::DestroyListenSocket() {
  delete m_pListenSocket;
  m_pListenSocket = nullptr;
  m_pPollSet.reset();
}

// Returns 0, or a negative value on failure. The new listener becomes a member only after bind and
// listen have succeeded; until then each failing path deletes it, and m_pListenSocket stays null,
// so Process does nothing.
int qjServer::Init(int kind, int port, int maxClients, bool debugger) {
  m_MaxClients = maxClients;
  m_Kind = kind;
  if (kind > 7 || kind < 0 || kind == 2) return -1;
  DestroyListenSocket();
  auto* listener = new qjSocket(static_cast<eSocketType>(kind));
  listener->m_bDebugger = debugger;
  if (listener->CreateSocket() < 0 && listener->sock < 0) {
    dbg_csol->Output("Error: Can't open main server socket\n");
    delete listener;
    return -1;
  }
  const sockaddr_in6 address =
      m_bLoopbackOnly ? qjSocket::LoopbackAddress(port) : qjSocket::BindAddress(port);
  int result = listener->Bind(reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (result != 0) {
    dbg_csol->Output("cannot bind port ");
    delete listener;
    // Failures are reported as negative, so a positive result becomes -1.
    return result < 0 ? result : -1;
  }
  if (IsDatagramKind(kind)) {
    listener->AllocateBuffer(m_PacketBufferSize);
  } else {
    result = listener->Listen(5);
    if (result != 0) {
      dbg_csol->Output("cannot listen on selected port");
      delete listener;
      return result < 0 ? result : -1;
    }
  }
  // Port 0 asks the system for one; the listener reports the one it got.
  sockaddr_in6 bound{};
  socklen_t length = sizeof bound;
  if (port == 0 && getsockname(listener->sock, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
    port = ntohs(bound.sin6_port);
  }
  m_pListenSocket = listener;
  listener->m_port = port;
  listener->m_id = m_id;
  m_pPollSet = std::make_unique<CFD_Sets>();
  // The listener goes in first and so has index 0, which ProcessUDP relies on.
  m_pPollSet->add(listener, true, false, false);
  return 0;
}

// Works before or after Init, which copies m_id into the listener itself.
void qjServer::SetSocketID(int id) {
  m_id = id;
  if (m_pListenSocket != nullptr) m_pListenSocket->m_id = id;
}

// Takes the connection out of the poll set without freeing it. The count drops only if it was
// listed, so a second call does not lower it twice.
bool qjServer::DeleteSocket(qjSocket* connection) {
  if (m_pPollSet == nullptr || !m_pPollSet->remove(connection)) return false;
  --m_ClientCount;
  return true;
}

void qjServer::Process() {
  if (m_pListenSocket == nullptr) return;
  if (IsDatagramKind(m_Kind)) {
    ProcessUDP();
  } else {
    ProcessTCP();
  }
}

namespace {
int s_loginTimeoutMs = qjServer::kLoginTimeoutMs;
}  // namespace

void qjServer::SetLoginTimeoutForTest(int milliseconds) {
  s_loginTimeoutMs = milliseconds > 0 ? milliseconds : kLoginTimeoutMs;
}

// Closes connections still in state 1 or 4, the ones AcceptConnection gives to sockets that have
// yet to log in or upgrade. The debugger's connection is exempt.
void qjServer::CloseSilentConnections() {
  const int64_t now = Timing_Time();
  // Backwards: a removal moves the last entry into the freed index.
  for (int index = m_pPollSet->count() - 1; index >= 0; --index) {
    qjSocket* entry = m_pPollSet->GetqjSocket(index);
    if (entry == m_pListenSocket || entry->m_bDebugger || (entry->m_State != 1 && entry->m_State != 4))
      continue;
    // Timing_Time is compared in microseconds: a limit of 5000 ms becomes 5,000,000.
    if (now - entry->m_AcceptedAt < int64_t{s_loginTimeoutMs} * 1000) continue;
    dbg_csol->Output("Client(%d) closed: no login within %d ms: %s\n", entry->m_id, s_loginTimeoutMs,
                     entry->m_ip);
    RejectConnection(entry);
  }
}

void qjServer::Wait(int milliseconds) {
  if (m_pPollSet != nullptr) m_pPollSet->poll(milliseconds);
}

// One pass over all connections, under the socket lock and without waiting, since the poll has
// timeout 0. Callers that want to sleep until there is input use Wait.
void qjServer::ProcessTCP() {
  SOCKET_AutoMutex lock;
  // What earlier sends left waiting goes first (connections outside the
  // socket pool, the debugger's, are flushed only here).
  for (int index = 0; index < m_pPollSet->count(); ++index) {
    qjSocket* entry = m_pPollSet->GetqjSocket(index);
    if (entry != m_pListenSocket && entry->sock >= 0) entry->FlushUnsent();
  }
  CloseSilentConnections();
  if (m_pPollSet->poll(0) == 0) return;
  // A removal moves the last entry into the freed index; that entry waits
  // for the next pass.
  for (int index = 0; index < m_pPollSet->count(); ++index) {
    if (!m_pPollSet->FDIsSet_by_index(index, CFD_Sets::Read)) continue;
    qjSocket* entry = m_pPollSet->GetqjSocket(index);
    if (entry == m_pListenSocket) {
      AcceptConnection();
      continue;
    }
    // A connection that broke the protocol goes like one whose peer left;
    // one that never logged in posts no disconnect event.
    const bool read = entry->ReadAndProcessDataStream(this);
    // m_bDropRequested is set, for example, by UnpackWS after a close frame or an oversized
    // message. The entry must not be touched after this call, which frees it.
    if (!read || entry->m_bDropRequested) DropConnection(entry);
  }
}

// For connections that are in neither the poll set nor the client count, so it deletes them
// directly instead of going through DropConnection.
void qjServer::RefuseConnection(qjSocket* connection) {
  connection->ResolveIP();
  dbg_csol->Output("Client Refused: %s\n", connection->m_ip);
  if (connection->Write(kKZSRefusal, kKZSRefusalSize) < kKZSRefusalSize) dbg_csol->Output("send error");
  connection->Close();
  delete connection;
}

// Claims things in order: client limit, pool slot, poll set, count. A failure undoes what was
// claimed before it and refuses the connection. From the count onwards, teardown has to go through
// RejectConnection or DropConnection.
void qjServer::AcceptConnection() {
  const int fd = m_pListenSocket->Accept();
  if (fd < 0) return;  // nothing taken for a failed accept
  PrepareAcceptedSocket(fd);
  auto* connection = new qjSocket(fd, static_cast<eSocketType>(m_Kind), true);
  connection->m_pOwner = this;
  connection->m_bRaw = m_bRaw;
  // Taken from the listener, whose next accept may replace it.
  connection->m_PeerAddress = m_pListenSocket->m_PeerAddress;
  connection->m_PeerAddressLength = m_pListenSocket->m_PeerAddressLength;
  if (m_ClientCount >= m_MaxClients) {
    RefuseConnection(connection);
    return;
  }
  const bool debugger = m_pListenSocket->m_bDebugger;
  int id = -1;
  // The debugger gets no pool slot and keeps id -1.
  if (!debugger) {
    id = AllocSocket();
    if (id < 0) {
      RefuseConnection(connection);
      return;
    }
    g_SocketPool[id].socket = connection;
    g_SocketPool[id].owner = this;
  }
  connection->m_bDebugger = debugger;
  connection->m_id = id;
  if (debugger) connection->m_DebugReply.reserve(static_cast<size_t>(m_PacketBufferSize));
  if (!m_pPollSet->add(connection, true, false, false)) {
    // The slot gives up its pointer before it is freed, because RefuseConnection still writes to
    // the connection and then deletes it.
    if (id >= 0) g_SocketPool[id].socket = nullptr;
    if (id >= 0) FreeSocket(id);
    RefuseConnection(connection);
    return;
  }
  // Matched by the decrement in DeleteSocket.
  ++m_ClientCount;
  connection->m_AcceptedAt = Timing_Time();
  connection->ResolveIP();
  dbg_csol->Output("Client(%d) Connected: %s\n", id, connection->m_ip);
  connection->m_port = m_pListenSocket->m_port;
  // Only these connections are greeted. They wait in state 1 for the peer's login.
  if (!m_bRaw && m_Kind != eSocketType_ws) {
    connection->m_State = 1;
    if (connection->Write(kKZSGreeting, kKZSGreetingSize) < kKZSGreetingSize) {
      dbg_csol->Output("send error");
      RejectConnection(connection);
      return;
    }
  }
  // Tested before raw, so a WebSocket connection starts in state 4 even on a raw server. Other raw
  // connections have no login, so their connect event is posted at once.
  if (m_Kind == eSocketType_ws) {
    connection->m_State = 4;
  } else if (m_bRaw) {
    connection->m_State = 2;
    ThrowConnectingSocketNetworkEvent(m_id, id, connection->m_port, connection->m_otherPort, connection->m_ip,
                                      true);
  }
}

// Frees the connection, so what the log line and event need is copied out first. A debugger
// connection also clears breakpoints and link state through hooks that may be null, and posts no
// event. Others are freed through the pool if it holds them, else directly.
void qjServer::DropConnection(qjSocket* connection) {
  dbg_csol->Output("Client(%d) Disconnected: %s\n", connection->m_id, connection->m_ip);
  const int port = connection->m_port;
  const int otherPort = connection->m_otherPort;
  char ip[64];
  std::strncpy(ip, connection->m_ip, sizeof ip - 1);
  // strncpy adds no terminator when the source fills the space.
  ip[sizeof ip - 1] = '\0';
  if (connection->m_bDebugger) {
    const DebuggerLinkHooks& link = Networking_DebuggerLink();
    if (link.deleteAllBreakpoints != nullptr) link.deleteAllBreakpoints();
    if (link.startStopTarget != nullptr) link.startStopTarget(false);
    if (link.setConnected != nullptr) link.setConnected(false);
    DeleteSocket(connection);
    connection->Close();
    connection->m_State = 3;
    delete connection;
    return;
  }
  const int state = connection->m_State;
  const int id = connection->m_id;
  if (IsPoolConnection(connection)) {
    FreeSocket(id);
  } else {
    DeleteSocket(connection);
    delete connection;
  }
  if (state >= 2) ThrowConnectingSocketNetworkEvent(m_id, id, port, otherPort, ip, false);
}

// State 0 fails the state >= 2 test in DropConnection, so no disconnect event is posted.
void qjServer::RejectConnection(qjSocket* connection) {
  connection->m_State = 0;
  DropConnection(connection);
}

void qjServer::ProcessUDP() {
  if (m_pPollSet->poll(0) <= 0) return;
  if (!m_pPollSet->FDIsSet_by_index(0, CFD_Sets::Read)) return;
  qjSocket* listener = m_pListenSocket;
  // Reading goes on until the socket would block: an empty datagram reports
  // no pending bytes yet must still be taken off the queue.
  for (;;) {
    const int pending = listener->Peek();
    if (pending > m_DatagramBufferSize) {
      // Grown beyond the need, so slightly larger datagrams do not allocate again: 70000 pending
      // bytes give 102768. The old contents are not kept, as the previous datagram has been
      // processed.
      const int grown = pending + 32768;
      m_pDatagramBuffer.reset(new uint8_t[static_cast<size_t>(grown)]);
      m_DatagramBufferSize = grown;
    }
    const char* sender = nullptr;
    int senderPort = 0;
    const int received =
        listener->ReadFrom(m_pDatagramBuffer.get(), m_DatagramBufferSize, MSG_DONTWAIT, &sender, &senderPort);
    // Negative ends the pass, whether the queue is empty or the read failed.
    if (received < 0) break;
    if (received == 0) continue;
    // Cut to fit m_ip with its terminator.
    const size_t senderLength = std::min(std::strlen(sender), sizeof listener->m_ip - 1);
    std::memcpy(listener->m_ip, sender, senderLength);
    listener->m_ip[senderLength] = '\0';
    listener->m_port = senderPort;
    listener->m_otherPort = senderPort;
    // The listener stands in as the connection for every sender, so its address fields must be set
    // before this call and hold only until the next datagram.
    ProcessDataPacket(listener, m_pDatagramBuffer.get(), received, 0);
  }
}

// Sends a header with no payload. The word at offset 8 stays zero, and the command goes at offset
// 12.
void qjServer::SendCommand(qjSocket* connection, int command) {
  uint8_t header[kDebuggerHeaderSizeWord] = {};
  WriteWordLE(header, kDebuggerPacketMagic);
  WriteWordLE(header + 4, kDebuggerHeaderSizeWord);
  WriteWordLE(header + 12, static_cast<uint32_t>(command));
  connection->Write(header, sizeof header);
}
