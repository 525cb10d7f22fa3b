// A listening socket with the connections it accepted: script servers and
// the debugger link's server. A stream server greets each connection and
// waits for its login block (a raw server counts it connected at once; a
// WebSocket server first takes the HTTP upgrade); a datagram server hands
// every datagram on. Everything runs on the main thread under "SocketMutex".
#pragma once

#include <cstdint>
#include <memory>

#include "Files/Networking/Sockets/CFD_Sets.h"
#include "Files/Networking/Sockets/qjSocket.h"

class qjServer {
 public:
  static constexpr int kDefaultMaxClients = 1014;
  static constexpr int kDatagramBufferSize = 65536;
  static constexpr int kPacketBufferSize = 131072;

  explicit qjServer(bool raw);
  ~qjServer();
  qjServer(const qjServer&) = delete;
  qjServer& operator=(const qjServer&) = delete;

  // Binds the IPv6 any-address (or loopback, m_bLoopbackOnly) at `port` (0: one the system picks, read back
  // into the listening socket's port) and listens; 0 or a negative result.
  int Init(int kind, int port, int maxClients, bool debugger);
  void SetSocketID(int id);
  // Out of the poll set and the count; whether it was there.
  bool DeleteSocket(qjSocket* connection);
  void Process();
  // Waits up to `milliseconds` for the listening socket or a connection to
  // have something to read, handling nothing (a paused debugger link sleeps
  // here instead of spinning).
  void Wait(int milliseconds);
  // One message of a connection (or of the listening socket for datagrams).
  void ProcessDataPacket(qjSocket* connection, const uint8_t* data, int length, int messageType);
  // The WebSocket upgrade request of an accepted connection, which may come
  // in pieces.
  void ProcessWSLogin(qjSocket* connection, const uint8_t* data, int length);
  // A bare 44-byte debugger header carrying the command.
  void SendCommand(qjSocket* connection, int command);

  int ClientCount() const { return m_ClientCount; }
  // A connection still waiting for its login (or WebSocket upgrade) after
  // this long is closed and frees its place: peers that never log in would
  // otherwise hold every place. Test-only: another time (0: the default).
  static constexpr int kLoginTimeoutMs = 10000;
  static void SetLoginTimeoutForTest(int milliseconds);
  int ConnectionCount() const { return m_pPollSet != nullptr ? m_pPollSet->count() - 1 : 0; }

  qjSocket* m_pListenSocket = nullptr;
  std::unique_ptr<CFD_Sets> m_pPollSet;
  std::unique_ptr<uint8_t[]> m_pDatagramBuffer;
  int32_t m_DatagramBufferSize = kDatagramBufferSize;
  int32_t m_PacketBufferSize = kPacketBufferSize;
  int32_t m_id = -1;
  bool m_bRaw = false;
  int32_t m_Kind = 0;
  int32_t m_MaxClients = kDefaultMaxClients;
  int32_t m_ClientCount = 0;
  // Init binds 127.0.0.1 instead of the any-address (the debugger link).
  bool m_bLoopbackOnly = false;

 private:
  void ProcessTCP();
  void CloseSilentConnections();
  void ProcessUDP();
  void AcceptConnection();
  void RefuseConnection(qjSocket* connection);
  void DropConnection(qjSocket* connection);
  // A connection that broke the protocol: out now, no disconnect event.
  void RejectConnection(qjSocket* connection);
  void DestroyListenSocket();
};
