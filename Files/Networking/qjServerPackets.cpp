// What a server does with one message of a connection: the login block, the
// WebSocket upgrade request, debugger packets and script data.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Networking/DebuggerLinkHooks.h"
#include "Files/Networking/KZSProtocol.h"
#include "Files/Networking/NetworkEvents.h"
#include "Files/Networking/WebSocketHandshake.h"
#include "Files/Networking/qjServer.h"

namespace {

// Only text is lowered, so word must already be lower case: "keep-alive, Upgrade" contains
// "upgrade", but searching for "Upgrade" would find nothing.
bool ContainsNoCase(const std::string& text, const char* word) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find(word) != std::string::npos;
}

void LogUpgradeFailure(const qjSocket* connection, const char* why) {
  dbg_csol->Output("Socket(%d): WS handshake failed (%s).\n", connection->m_id, why);
}

// The request's bytes, printable ones as characters, for a request that is
// not HTTP at all.
void LogRequestBytes(const std::string& request) {
  std::string line = "Request data:";
  char item[8];
  for (const unsigned char c : request) {
    // The unsigned char keeps bytes above 127 positive, so 0xff prints as " ff", which fits the
    // eight-byte item with its terminator.
    std::snprintf(item, sizeof item, c >= 32 && c < 127 ? " %c" : " %02x", c);
    line += item;
  }
  dbg_csol->Output("%s\n", line.c_str());
}

// Why the request cannot be upgraded, or null when it can.
const char* CheckUpgradeRequest(const std::string& request, std::string& key) {
  std::string connection;
  std::string upgrade;
  const bool hasKey = HttpHeaderValue(request, "Sec-WebSocket-Key", key);
  const bool hasConnection = HttpHeaderValue(request, "Connection", connection);
  const bool hasUpgrade = HttpHeaderValue(request, "Upgrade", upgrade);
  // Wrong values are reported before absent headers: with "Connection: close" and no key, the log
  // names 'Connection'.
  if (hasConnection && !ContainsNoCase(connection, "upgrade"))
    return "'Connection' does not contain 'Upgrade'";
  // Only the first nine characters count, in either case, so "WebSocket/13" passes too.
  if (hasUpgrade && strncasecmp(upgrade.c_str(), "websocket", 9) != 0) return "'Upgrade' is not 'websocket'";
  if (!hasKey || key.empty()) return "'Sec-WebSocket-Key' was not sent";
  if (!hasConnection) return "'Connection' was not sent";
  if (!hasUpgrade) return "'Upgrade' was not sent";
  return nullptr;
}

}  // namespace

// m_State picks the path: 1 expects the login block, 4 the upgrade request, and 2 is connected,
// where messages go to the debugger link or to the script event. Login and upgrade messages end
// here and are not passed on as data.
void qjServer::ProcessDataPacket(qjSocket* connection, const uint8_t* data, int length, int messageType) {
  if (connection->m_State == 1) {
    // The length test comes first so that the three words are read only from a block long enough
    // to hold them. The login must arrive whole in one message; a shorter one fails at once.
    if (length < kKZSLoginSize || ReadWordLE(data) != kKZSLoginWord1 ||
        ReadWordLE(data + 4) != kKZSLoginWord2 ||
        ReadWordLE(data + 8) != static_cast<uint32_t>(kKZSLoginSize)) {
      dbg_csol->Output("ERROR: login failed\n");
      connection->m_State = 0;  // never connected: no disconnect event
      connection->m_bDropRequested = true;
      return;
    }
    uint8_t reply[kKZSReplySize];
    WriteWordLE(reply, kKZSReplyWord1);
    WriteWordLE(reply + 4, kKZSReplyWord2);
    WriteWordLE(reply + 8, kKZSReplySize);
    // On a WebSocket server the upgrade is already done by now, so the reply has to travel as a
    // frame; other kinds get the plain bytes.
    if (m_Kind == eSocketType_ws) {
      connection->SendWSPacket(reply, sizeof reply, false, false);
    } else {
      connection->Write(reply, sizeof reply);
    }
    connection->m_State = 2;
    // A debugger connection is announced through the link's hooks, either of which may be null,
    // and raises no connect event for scripts.
    if (connection->m_bDebugger) {
      const DebuggerLinkHooks& link = Networking_DebuggerLink();
      if (link.destroyIPSocket != nullptr) link.destroyIPSocket();
      if (link.setConnected != nullptr) link.setConnected(true);
    } else {
      ThrowConnectingSocketNetworkEvent(m_id, connection->m_id, connection->m_port, connection->m_otherPort,
                                        connection->m_ip, true);
    }
    return;
  }
  if (connection->m_State == 4) {
    ProcessWSLogin(connection, data, length);
    return;
  }
  const bool datagram = IsDatagramKind(m_Kind);
  // Datagrams arrive on the listening socket, which goes through no login, so their state is not
  // tested.
  if (connection->m_State != 2 && !datagram) return;
  if (connection->m_bDebugger && length >= kDebuggerPacketHead && ReadWordLE(data) == kDebuggerPacketMagic &&
      ReadWordLE(data + 4) == kDebuggerHeaderSizeWord) {
    const DebuggerLinkHooks& link = Networking_DebuggerLink();
    // The third header word must equal the whole message length. On a mismatch, or without a hook,
    // the packet is dropped and does not reach the script event.
    if (ReadWordLE(data + 8) == static_cast<uint32_t>(length) && link.processPacket != nullptr) {
      connection->m_DebugReply.clear();
      link.processPacket(connection, connection->m_DebugReply, data, length);
    }
    return;
  }
  if (datagram && length >= kFramedHeaderSize && ReadWordLE(data) == kFramedPacketMagic &&
      ReadWordLE(data + 4) == static_cast<uint32_t>(kFramedHeaderSize)) {
    // The sum is done in 64 bits so a huge size cannot wrap. With ten bytes after the header, a
    // size of 4 passes on just those 4 bytes, while a size of 11 fails the test and the message
    // goes on whole, header included.
    const int64_t payload = ReadWordLE(data + 8);
    if (kFramedHeaderSize + payload <= length) {
      data += kFramedHeaderSize;
      length = static_cast<int>(payload);
    }
  }
  connection->SendDataToEvent(length, data, messageType);
}

// Collects pieces in m_UpgradeRequest until the blank line that ends the headers; until then the
// state stays 4, so the next read comes back here.
void qjServer::ProcessWSLogin(qjSocket* connection, const uint8_t* data, int length) {
  std::string& request = connection->m_UpgradeRequest;
  request.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  const auto fail = [&](const char* why) {
    LogUpgradeFailure(connection, why);
    request.clear();
    connection->m_State = 0;  // never connected: no disconnect event
    connection->m_bDropRequested = true;
  };
  // Compares only as many bytes as have come, up to three: a lone "G" may still become "GET" and
  // waits, while "PO" fails right away.
  if (request.compare(0, std::min<size_t>(request.size(), 3), "GET", std::min<size_t>(request.size(), 3)) !=
      0) {
    fail("first packet isn't a HTTP request");
    LogRequestBytes(request.substr(0, 256));
    return;
  }
  const size_t end = request.find("\r\n\r\n");
  if (end == std::string::npos) {
    if (request.size() > kMaxUpgradeRequestBytes) fail("request headers longer than 16 KiB");
    return;  // the rest of the request comes with later reads
  }
  // Tested again because a single read can bring both the blank line and an oversized request. The
  // four bytes of the blank line count: with a limit of 16384, an end of 16380 just fits and 16381
  // fails.
  if (end + 4 > kMaxUpgradeRequestBytes) {
    fail("request headers longer than 16 KiB");
    return;
  }
  std::string key;
  // Cutting at end + 2 keeps the CR LF of the last header line, so it ends like the others.
  const char* why = CheckUpgradeRequest(request.substr(0, end + 2), key);
  if (why != nullptr) {
    fail(why);
    return;
  }
  // The key is already held in its own string. Bytes after the blank line go too; a client sends
  // no frames before it has the 101 reply.
  request.clear();
  const std::string reply =
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
      "Upgrade\r\nSec-WebSocket-Accept: " +
      WebSocketKey_Accept(key) + "\r\n\r\n";
  connection->Write(reply.data(), static_cast<int>(reply.size()));
  dbg_csol->Output("Socket(%d): WebSocket handshake completed, switching to WS protocol.\n",
                   connection->m_id);
  // A raw server has no login, so the connect event is raised here. Otherwise the greeting goes
  // out as the first frame and ProcessDataPacket raises the event once the login block is
  // accepted.
  if (m_bRaw) {
    connection->m_State = 2;
    ThrowConnectingSocketNetworkEvent(m_id, connection->m_id, connection->m_port, connection->m_otherPort,
                                      connection->m_ip, true);
  } else {
    connection->m_State = 1;
    connection->SendWSPacket(kKZSGreeting, kKZSGreetingSize, false, false);
  }
}
