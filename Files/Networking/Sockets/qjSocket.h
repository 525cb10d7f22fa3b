// The runner's one socket object over a platform socket of the IPv6 family
// (dual stack, so IPv4 peers appear as ::ffff:a.b.c.d). It serves script
// sockets of every kind, the connections a server accepts, the debugger and
// wallpaper links and the WebSocket client's streams. Everything here runs on
// the main thread under the pool's mutex (SocketPool.h); failures are logged
// to the debug console and answered as negative results, never thrown.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Files/Networking/ByteQueue.h"

class qjServer;
class RawWebSocketClient;
class WebSocketURL;
struct tagIConsole;

enum eSocketType : int32_t {
  eSocketType_tcp = 0,
  eSocketType_udp = 1,
  eSocketType_bluetooth = 2,
  eSocketType_unnamed3 = 3,  // accepted by the pool; no platform socket can be made
  eSocketType_unnamed4 = 4,
  eSocketType_unnamed5 = 5,
  eSocketType_ws = 6,
  eSocketType_wss = 7,
};

// "-networkdebug": dump every framed write (installed by start-up).
extern bool g_DebugNetworkOutput;
// Limit of a blocking connect and of the TLS handshake, in milliseconds.
extern int32_t g_network_connect_timeout;
constexpr int32_t kDefaultNetworkConnectTimeoutMs = 50000;
// Connects return at once and finish in the networking pass.
extern bool g_network_async_connect;

// Results of Connect besides 0 and the resolver's codes.
constexpr int32_t kSocketConnectTimedOut = -5;
constexpr int32_t kSocketConnectPollFailed = -6;

// Header of a framed message: magic, header size, payload size (little-endian).
constexpr uint32_t kFramedPacketMagic = 0xDEADC0DE;
constexpr int32_t kFramedHeaderSize = 12;

// Bytes of an incomplete message kept between reads.
struct qjSocketAcc {
  uint8_t* m_pBuffer = nullptr;
  int32_t length = 0;
  int32_t m_maxSize = 0;

  qjSocketAcc() = default;
  qjSocketAcc(const qjSocketAcc&) = delete;
  qjSocketAcc& operator=(const qjSocketAcc&) = delete;
  ~qjSocketAcc();
  // Keeps `size` bytes at the start: moved when they already lie inside the
  // accumulator, else copied in (the accumulator grows to fit).
  void store(const uint8_t* data, int32_t size);
  // Adds `size` bytes after the kept ones; false (nothing added) when the
  // total would pass `limit`.
  bool append(const uint8_t* data, int32_t size, int64_t limit);
};

class qjSocket {
 public:
  explicit qjSocket(eSocketType type);
  // A connection accepted by a listener; `allocate` gives it a 4096-byte
  // receive buffer.
  qjSocket(int acceptedSocket, eSocketType type, bool allocate);
  ~qjSocket();
  qjSocket(const qjSocket&) = delete;
  qjSocket& operator=(const qjSocket&) = delete;

  static int Startup();
  void InitSocket(eSocketType type);
  void AllocateBuffer(int32_t size);

  // 0, the first failing option call's result, or -1 when no socket could be
  // made (kinds other than 0, 1, 6 and 7 never get one).
  int CreateSocket();
  int Bind(const sockaddr* address, socklen_t length);
  int Listen(int backlog);
  int Accept();  // the new platform socket or -1
  int Read(void* buffer, int size, int flags);
  // On a stream socket the bytes the system does not take now wait in the
  // socket's own queue, in order, sent before any newer bytes by later writes
  // and by each networking pass: the answer is the whole length once queued.
  // A write that would hold more than kMaxUnsentBytes waiting writes nothing
  // and answers -1, as does a connection that failed.
  int Write(const void* data, int length);
  // Sends what waits; false when the connection failed (what waited is gone).
  bool FlushUnsent();
  size_t UnsentBytes() const { return m_unsent.Size(); }
  static constexpr size_t kMaxUnsentBytes = size_t{64} << 20;
  int ReadFrom(void* buffer, int size, int flags, const char** senderText, int* senderPort);
  int Peek();  // bytes pending
  // True when the peer has closed its side or the socket failed; the
  // pending-bytes query answers 0 for such a socket as for an idle one.
  bool HungUp();
  void Close();
  // Time-outs in seconds (stored unchanged).
  int SetTimeout(int read, int write);
  int AvoidTimeWait();

  // A 28-byte IPv6 address (IPv4 hosts as mapped addresses), or null after
  // logging; the code is in m_LastError.
  std::unique_ptr<sockaddr_in6> Resolve(const char* host);
  std::unique_ptr<char[]> ResolveToString(const char* host);
  static bool SockaddrGetIP(const sockaddr* address, char* text, size_t size);
  void ResolveIP();

  // 0 connected (or started when connects are asynchronous), else a negative
  // code or the resolver's code.
  int Connect(const char* host, int port);
  // One framed message: answers the bytes written, header included.
  int SendPacket(const void* data, int length);
  int SendUDPPacket(const char* host, int port, const void* data, int length, bool framed);
  int SendTo(const char* host, int port, const void* data, int length);
  int Broadcast(int port, const void* data, int length);

  // Framing of received bytes (qjSocketStream.cpp): each call cuts the next
  // message out of [cursor, end) and advances cursor; bytes of an unfinished
  // message are carried in the framing accumulator (cursor and end may then
  // move into it). A peer that breaks the framing sets m_bDropRequested.
  bool UnpackKZS(const uint8_t*& cursor, const uint8_t*& end, const uint8_t*& message, int& length);
  // The same for WebSocket frames of a connection a server accepted (kind 6):
  // pings are answered, fragments assembled; `text` tells the message's kind.
  bool UnpackWS(const uint8_t*& cursor, const uint8_t*& end, const uint8_t*& message, int& length,
                bool& text);
  // Reads what is pending and hands every message on; false when nothing
  // could be read (the peer has gone).
  bool ReadAndProcessDataStream(qjServer* server);
  // Reads every pending byte into the receive buffer, each read taking at
  // most `limit` bytes; the bytes read.
  int ReadDataStream(int limit);
  // A message to the server's packet handler, or without one to the data event
  // (messageType: 1 binary, 2 text WebSocket message, 0 neither).
  void HandleMessage(qjServer* server, const uint8_t* data, int length, int messageType);
  // Reads every pending datagram of a client datagram socket.
  void ProcessUDP();
  void SendDataToEvent(int length, const uint8_t* data, int messageType);
  // An unmasked control frame (pong, close) of a server's connection.
  void SendControlFrame(uint8_t opcode, const uint8_t* payload, size_t size);
  // One WebSocket message (framed: the 12-byte header first); length or -1.
  int SendWSPacket(const void* data, int length, bool framed, bool text);

  // The client side of the greeting, login and reply (qjSocketHandshake.cpp):
  // 0 failed, 1 still running, 2 done.
  int ProcessKZSHandshake();
  int ProcessKZSHandshakeData1();
  int ProcessKZSHandshakeData2();
  int ReadKZSHandshakeData(uint8_t* target, int size);

  // Script connects (qjSocketConnectWrap.cpp): 0 connected or started.
  int ConnectWrap(const char* host, int port, bool handshake);
  bool StartWSConnection();
  void CloseWSConnection();
  int ProcessBackgroundConnect();  // 0 waiting, 1 connected, -1 failed
  void ProcessWrap();

  void SetMulticast(bool on);
  void UpdateMulticastGroups(const std::set<unsigned>& wanted);
  static bool CheckMulticastScopes();
  static const std::set<unsigned>& GetMulticastScopes();
  static std::set<unsigned> ProbeMulticastScopes();

  static int GetNetworkConnectionState();
  static int RequestNetworkConnection(bool flag);
  static int RequestNetworkConnectionSync();
  static void CheckNetworkConnectionState() {}

  // Test-only: where Broadcast sends its IPv4 datagram (null: the real
  // ::ffff:255.255.255.255) and its multicast copies (null: FF02::1).
  // The address servers and bound script sockets take: the IPv6 any-address
  // at the port, or (test-only switch) the IPv4 loopback address.
  static sockaddr_in6 BindAddress(int port);
  static void SetLoopbackBindForTest(bool on);
  // ::ffff:127.0.0.1 at the port: IPv4 loopback on the dual-stack socket.
  static sockaddr_in6 LoopbackAddress(int port);

  static void SetBroadcastDestinationForTest(const sockaddr_in6* ipv4, const in6_addr* multicast);

  int sock = -1;
  eSocketType m_Type = eSocketType_tcp;
  int m_CallFlags = 0;
  socklen_t m_PeerAddressLength = 0;
  sockaddr_storage m_PeerAddress{};
  int32_t m_State = 0;
  int64_t m_AcceptedAt = 0;  // microseconds on the runner's clock, for the login time-out
  bool m_bDebugger = false;
  bool m_bSocketConnecting = false;
  bool m_bWSConnecting = false;
  bool m_bHandshakeRequested = false;
  bool m_bHandshakeWanted = false;
  bool m_bHandshakePending = false;
  bool m_bReliable = false;
  bool m_bRaw = false;
  bool m_bMulticast = false;
  bool m_bBroadcastEnabled = false;
  int32_t m_HandshakeState = 0;
  int64_t m_HandshakeStartTime = 0;
  int64_t m_ConnectStartTime = 0;
  uint8_t* m_pReceiveBuffer = nullptr;
  int32_t m_ReceiveSize = 0;
  uint8_t* m_pSendBuffer = nullptr;
  int32_t m_SendBufferSize = 0;
  qjSocketAcc m_FramingAcc;
  qjSocketAcc m_WebSocketAcc;
  int32_t m_id = -1;
  char m_ip[64] = {};
  int32_t m_port = 0;
  int32_t m_otherPort = 0;
  int32_t m_ReadTimeout = 120;
  int32_t m_WriteTimeout = 120;
  std::string m_WebSocketProtocol;  // empty: none
  std::unique_ptr<WebSocketURL> m_wsURL;
  std::unique_ptr<RawWebSocketClient> m_wsClient;
  qjServer* m_pOwner = nullptr;
  std::set<unsigned> m_JoinedGroups;
  bool m_bDropRequested = false;     // broke the protocol: dropped by its reader
  std::string m_UpgradeRequest;      // an accepted WebSocket connection's request so far
  std::vector<uint8_t> m_WSMessage;  // fragments of the WebSocket message being assembled
  bool m_WSMessageText = false;
  bool m_WSMessageHandedOut = false;  // m_WSMessage was the last message: cleared first
  ByteQueue m_unsent;                 // stream bytes the system has not taken yet
  std::vector<uint8_t> m_DebugReply;  // a debugger connection's reply buffer

  static int32_t m_LastError;

 private:
  void CommonDestructor();
  int SendDatagram(const sockaddr_in6& to, const void* data, int length);
};

// Rows of 16 bytes: offset, hex bytes, a tab, the printable characters.
void debug_display_buffer(tagIConsole* console, const void* data, int length);
