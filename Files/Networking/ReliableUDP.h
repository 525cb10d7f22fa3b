// Reliable datagrams for pool sockets switched to reliable mode: each
// datagram carries a checksum (over bytes 4 on), a kind (0 unreliable,
// 1 reliable, 2 acknowledgement) and for kinds 1 and 2 a packet id. The
// receiver acknowledges reliable and acknowledgement datagrams once per
// acknowledgement time and drops duplicates and damaged ones; the sender
// resends what stays unacknowledged. Main thread, under "SocketMutex".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kRelyHeadUnreliable = 8;
constexpr int kRelyHeadReliable = 12;
// Senders remembered per receiving socket; the oldest goes first.
constexpr int kRelyMaxClientsPerSocket = 4096;

enum RelyKind : uint8_t { kRelyUnreliable = 0, kRelyReliable = 1, kRelyAck = 2 };

// The payload bytes sent (the send's result less the head) or -4.
int RelySendReliable(int socketId, const char* host, int port, const uint8_t* payload, int length);
int RelySendUnreliable(int socketId, const char* host, int port, const uint8_t* payload, int length);
int RelySendAckPacket(int socketId, const char* host, int port, const std::vector<uint32_t>& ids);
// One unframed datagram from the slot's socket (or a server's listening
// socket); the bytes sent or a negative result, -1 for a bad id.
int RelySendData(int socketId, const char* host, int port, const uint8_t* data, int length);

// Where a received datagram's payload starts, or -1 when nothing is to be
// delivered (damaged, a duplicate, an acknowledgement).
int RelyFilterIncomingPacket(int socketId, const uint8_t* datagram, int length, const char* sender,
                             int senderPort);
// Records a received id for acknowledgement; false for a duplicate (which is
// still acknowledged again, so a lost acknowledgement does not mean resends
// for ever).
bool RelyAckAdd(int socketId, const char* sender, int senderPort, uint32_t id);
// Sends due acknowledgements and resends at most one overdue datagram.
void RelyTick();
// "resend_time" (seconds, at most 30) or "ack_send_time" (at most 10), keys
// in any letter case; other keys and values out of range change nothing.
void RelyConfig(const char* key, const char* value);

// A freed socket's senders and unsent datagrams go with it.
void RelyForgetSocket(int socketId);
// Everything back to the start (ids from 1, default times, empty lists).
void RelyReset();

// Read-only views for tests and the networking pass.
double RelyResendTime();
double RelyAckSendTime();
int RelyPendingResends();
int RelyClientCount(int socketId);
// Builds the datagram of a kind as sent (checksum filled in).
std::vector<uint8_t> RelyBuildDatagram(RelyKind kind, uint32_t id, const uint8_t* payload, int length);
