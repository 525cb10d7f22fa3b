/*
 * Adds acknowledged delivery to UDP datagrams sent through the socket pool. An outgoing reliable
 * datagram gets an id, goes out at once and waits in a resend list until it is acknowledged, a
 * resend fails, or its socket is forgotten or everything is reset. Incoming datagrams pass through
 * RelyFilterIncomingPacket, which checks them, records their ids per sender and answers the
 * payload's offset, or -1 when there is nothing to hand on. RelyTick has to be called regularly,
 * since it sends the batched acknowledgements and repeats overdue datagrams. The lists, the id
 * counter and both intervals are shared by all sockets.
 */
#include "Files/Networking/ReliableUDP.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <list>

#include "Files/Base/Console.h"
#include "Files/Networking/KZSProtocol.h"
#include "Files/Networking/SocketPool.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "Files/Networking/qjServer.h"
#include "Files/Support/CRC32.h"
#include "Platform/Timing.h"

namespace {

constexpr double kDefaultResendTime = 3.0;
constexpr double kDefaultAckSendTime = 1.0;
constexpr double kMaxResendTime = 30.0;
constexpr double kMaxAckSendTime = 10.0;
constexpr int kRingSize = 255;

// One sent datagram awaiting its acknowledgement.
struct SRelyEntry {
  uint32_t id = 0;
  std::vector<uint8_t> datagram;
  std::string host;
  int port = 0;
  int socket = -1;
  int64_t sent = 0;
};

// What one sender sent to one socket: the ids still to acknowledge, and the
// ids seen lately (the ring keeps both: pending ones run from head to tail).
struct SRelyAck {
  std::string name;
  int port = 0;
  int socket = -1;
  uint32_t ids[kRingSize] = {};
  uint8_t head = 0;
  uint8_t tail = 0;
  int64_t lastAckTime = 0;
};

// Starts at 1 because unused ring slots hold 0, which would otherwise match a first id as already
// seen.
uint32_t s_nextId = 1;
double s_resendTime = kDefaultResendTime;
double s_ackSendTime = kDefaultAckSendTime;
// The order is by `sent`: new and resent entries both go to the back with a fresh time, so
// RelyTick need only look at the front.
std::list<SRelyEntry> s_resends;  // oldest first
std::list<SRelyAck> s_clients;

// Skips the first four bytes, where the checksum itself is stored. The length must be at least 4,
// or the subtraction wraps.
uint32_t Checksum(const uint8_t* datagram, size_t length) {
  return CalcCRC(reinterpret_cast<const char*>(datagram) + 4, static_cast<int>(length - 4));
}

// Adding the ring size keeps the difference positive after the tail wraps: head 250 and tail 4
// give (4 - 250 + 255) % 255 = 9. Equal indexes mean empty, so at most 254 ids can be pending.
int Pending(const SRelyAck& record) { return (record.tail - record.head + kRingSize) % kRingSize; }

// Times are in microseconds: a difference of 3,500,000 gives 3.5.
double SecondsSince(int64_t then, int64_t now) { return static_cast<double>(now - then) / 1e6; }

SRelyAck* FindClient(const char* sender, int port, int socketId) {
  for (SRelyAck& record : s_clients) {
    if (record.port == port && record.socket == socketId && record.name == sender) return &record;
  }
  return nullptr;
}

// New records are appended, so the first match is the one created earliest, however recently it
// was heard from. Its pending acknowledgements and seen ids go with it.
void EvictOldestClientOf(int socketId) {
  for (auto it = s_clients.begin(); it != s_clients.end(); ++it) {
    if (it->socket == socketId) {
      s_clients.erase(it);
      return;
    }
  }
}

// Sends a reliable or acknowledgement datagram and keeps it for resending.
int SendKept(RelyKind kind, int socketId, const char* host, int port, const uint8_t* payload, int length) {
  const uint32_t id = s_nextId++;
  SRelyEntry entry;
  entry.id = id;
  entry.datagram = RelyBuildDatagram(kind, id, payload, length);
  entry.host = host != nullptr ? host : "";
  entry.port = port;
  entry.socket = socketId;
  entry.sent = Timing_Time();
  const int sent =
      RelySendData(socketId, host, port, entry.datagram.data(), static_cast<int>(entry.datagram.size()));
  // Kept whatever the send returned, so a failed first send gets another try from RelyTick.
  s_resends.push_back(std::move(entry));
  return sent > kRelyHeadReliable ? sent - kRelyHeadReliable : -4;
}

void SendAcks(SRelyAck& record, int64_t now) {
  std::vector<uint32_t> ids;
  for (int at = record.head; at != record.tail; at = (at + 1) % kRingSize) ids.push_back(record.ids[at]);
  if (!ids.empty()) RelySendAckPacket(record.socket, record.name.c_str(), record.port, ids);
  // Only the pending range is emptied. The ids stay in their slots, where RelyAckAdd still finds
  // them as duplicates until they are overwritten.
  record.head = record.tail;
  record.lastAckTime = now;
}

void Malformed(const char* sender, int senderPort) {
  dbg_csol->Output("RELY: malformed packet from %s:%d (too short).  discarding!\n", sender, senderPort);
}

}  // namespace

std::vector<uint8_t> RelyBuildDatagram(RelyKind kind, uint32_t id, const uint8_t* payload, int length) {
  const int head = kind == kRelyUnreliable ? kRelyHeadUnreliable : kRelyHeadReliable;
  std::vector<uint8_t> datagram(static_cast<size_t>(head + std::max(length, 0)), 0);
  datagram[4] = kind;
  if (kind != kRelyUnreliable) WriteWordLE(datagram.data() + 8, id);
  if (length > 0) std::memcpy(datagram.data() + head, payload, static_cast<size_t>(length));
  // Written last, as it covers the kind, the id and the payload filled in above.
  WriteWordLE(datagram.data(), Checksum(datagram.data(), datagram.size()));
  return datagram;
}

int RelySendData(int socketId, const char* host, int port, const uint8_t* data, int length) {
  if (socketId < 0 || socketId >= kMaxSockets || !g_SocketPool[socketId].inUse) return -1;
  const SocketPoolSlot& slot = g_SocketPool[socketId];
  // A server slot has no peer socket of its own to send from here, so its datagrams leave through
  // the listening socket.
  qjSocket* socket = slot.server != nullptr ? slot.server->m_pListenSocket : slot.socket;
  if (socket == nullptr) return -1;
  return socket->SendUDPPacket(host, port, data, length, false);
}

int RelySendReliable(int socketId, const char* host, int port, const uint8_t* payload, int length) {
  SOCKET_AutoMutex lock;
  return SendKept(kRelyReliable, socketId, host, port, payload, length);
}

int RelySendUnreliable(int socketId, const char* host, int port, const uint8_t* payload, int length) {
  SOCKET_AutoMutex lock;
  const std::vector<uint8_t> datagram = RelyBuildDatagram(kRelyUnreliable, 0, payload, length);
  return RelySendData(socketId, host, port, datagram.data(), static_cast<int>(datagram.size()));
}

// The payload is the ids as four-byte little-endian words, so three ids take 12 bytes. The packet
// gets its own id and is resent like data until the peer acknowledges it.
int RelySendAckPacket(int socketId, const char* host, int port, const std::vector<uint32_t>& ids) {
  std::vector<uint8_t> payload(ids.size() * 4);
  for (size_t i = 0; i < ids.size(); ++i) WriteWordLE(payload.data() + i * 4, ids[i]);
  return SendKept(kRelyAck, socketId, host, port, payload.data(), static_cast<int>(payload.size()));
}

bool RelyAckAdd(int socketId, const char* sender, int senderPort, uint32_t id) {
  SRelyAck* record = FindClient(sender, senderPort, socketId);
  bool duplicate = false;
  if (record != nullptr) {
    // Searches the whole ring, not just the pending part, so a repeat is recognised even after its
    // acknowledgement went out.
    for (const uint32_t seen : record->ids) duplicate = duplicate || seen == id;
    if (duplicate)
      dbg_csol->Output("Already received packet %d from %s:%d\n", static_cast<int>(id), sender, senderPort);
  } else {
    if (RelyClientCount(socketId) >= kRelyMaxClientsPerSocket) EvictOldestClientOf(socketId);
    s_clients.emplace_back();
    record = &s_clients.back();
    record->name = sender;
    record->port = senderPort;
    record->socket = socketId;
    // Starting the clock now gives a new sender's first packets a full interval to gather into one
    // acknowledgement.
    record->lastAckTime = Timing_Time();
  }
  // A duplicate means the sender missed the acknowledgement: it is queued
  // for acknowledgement again (once, while it is still pending).
  bool pending = false;
  for (int at = record->head; at != record->tail; at = (at + 1) % kRingSize)
    pending = pending || record->ids[at] == id;
  if (!pending) {
    record->ids[record->tail] = id;
    record->tail = static_cast<uint8_t>((record->tail + 1) % kRingSize);
    // A full ring is acknowledged at once rather than wrapping.
    if (Pending(*record) >= kRingSize - 1) SendAcks(*record, Timing_Time());
  }
  return !duplicate;
}

int RelyFilterIncomingPacket(int socketId, const uint8_t* datagram, int length, const char* sender,
                             int senderPort) {
  if (length < kRelyHeadUnreliable) {
    Malformed(sender, senderPort);
    return -1;
  }
  // The length check above has to come first, because Checksum subtracts 4 from the length and
  // reads past the header's start.
  if (Checksum(datagram, static_cast<size_t>(length)) != ReadWordLE(datagram)) {
    dbg_csol->Output("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", sender,
                     senderPort);
    return -1;
  }
  const uint8_t kind = datagram[4];
  if (kind == kRelyUnreliable) return kRelyHeadUnreliable;
  if (kind != kRelyReliable && kind != kRelyAck) {
    dbg_csol->Output("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", sender, senderPort);
    return -1;
  }
  if (length < kRelyHeadReliable) {
    Malformed(sender, senderPort);
    return -1;
  }
  // Acknowledgements are recorded here too, so they are acknowledged in turn and a repeated one is
  // not processed twice.
  const bool fresh = RelyAckAdd(socketId, sender, senderPort, ReadWordLE(datagram + 8));
  if (kind == kRelyReliable) return fresh ? kRelyHeadReliable : -1;
  if (!fresh) return -1;
  // Takes whole words only: 10 payload bytes yield two ids and the last two bytes are ignored. Ids
  // no longer in the list are passed over.
  for (int at = kRelyHeadReliable; at + 4 <= length; at += 4) {
    const uint32_t acknowledged = ReadWordLE(datagram + at);
    for (auto it = s_resends.begin(); it != s_resends.end(); ++it) {
      if (it->id == acknowledged) {
        s_resends.erase(it);
        break;
      }
    }
  }
  return -1;
}

void RelyTick() {
  const int64_t now = Timing_Time();
  for (SRelyAck& record : s_clients) {
    // The interval runs from the last acknowledgement, not from the packet's arrival, so a packet
    // after a quiet spell is answered on the next tick.
    if (SecondsSince(record.lastAckTime, now) > s_ackSendTime && Pending(record) > 0) SendAcks(record, now);
  }
  while (!s_resends.empty() && SecondsSince(s_resends.front().sent, now) > s_resendTime) {
    SRelyEntry entry = std::move(s_resends.front());
    s_resends.pop_front();
    const int sent = RelySendData(entry.socket, entry.host.c_str(), entry.port, entry.datagram.data(),
                                  static_cast<int>(entry.datagram.size()));
    // A negative result drops the entry for good and moves on to the next overdue one.
    if (sent < 0) continue;
    entry.sent = now;
    s_resends.push_back(std::move(entry));
    // One successful resend ends the tick, which spreads a backlog over several calls instead of
    // sending it in a burst.
    break;
  }
}

void RelyConfig(const char* key, const char* value) {
  if (key == nullptr || value == nullptr) return;
  char* end = nullptr;
  const double seconds = std::strtod(value, &end);
  // Rejects text with no leading number, infinities, NaN and negatives. Trailing text is ignored,
  // so "2.5s" counts as 2.5. A value above its limit below leaves the current setting unchanged.
  if (end == value || !std::isfinite(seconds) || seconds < 0) return;
  if (strcasecmp(key, "resend_time") == 0) {
    if (seconds <= kMaxResendTime) s_resendTime = seconds;
  } else if (strcasecmp(key, "ack_send_time") == 0) {
    if (seconds <= kMaxAckSendTime) s_ackSendTime = seconds;
  }
}

// Records are matched by socket number, so without this a later socket given the same number would
// inherit the old one's seen ids and resends.
void RelyForgetSocket(int socketId) {
  s_clients.remove_if([socketId](const SRelyAck& record) { return record.socket == socketId; });
  s_resends.remove_if([socketId](const SRelyEntry& entry) { return entry.socket == socketId; });
}

void RelyReset() {
  s_nextId = 1;
  s_resendTime = kDefaultResendTime;
  s_ackSendTime = kDefaultAckSendTime;
  s_resends.clear();
  s_clients.clear();
}

double RelyResendTime() { return s_resendTime; }
double RelyAckSendTime() { return s_ackSendTime; }
int RelyPendingResends() { return static_cast<int>(s_resends.size()); }

int RelyClientCount(int socketId) {
  int count = 0;
  for (const SRelyAck& record : s_clients) count += record.socket == socketId ? 1 : 0;
  return count;
}
