// The networking events scripts receive as the Other event of subtype 68,
// with their map as async_load. Events are queued while "SocketMutex" is
// held and posted once it is released: the delivery runs scripts (and so the
// built-ins, which take "SocketMutex") under "HttpMutex", which posting takes,
// so posting under "SocketMutex" would take the two in the other order.
#pragma once

#include <cstdint>

constexpr int kNetworkingEventSubtype = 68;

enum eNetworkingEventType : int {
  NETWORK_TYPE_CONNECT = 1,
  NETWORK_TYPE_DISCONNECT = 2,
  NETWORK_TYPE_DATA = 3,
  NETWORK_TYPE_NONBLOCKING_CONNECT = 4,
};

// Type 1 when connected, else 2: "type", "id" (server), "socket", "port",
// "other_port", "ip".
void ThrowConnectingSocketNetworkEvent(int serverId, int socketId, int port, int otherPort, const char* ip,
                                       bool connected);
// Type 4: "type", "socket", "id", "succeeded", "ip", "port".
void ThrowNonBlockingConnectSocketNetworkEvent(int id, bool succeeded);
// Type 3: "type", "id", "size", "server" (a connection a server accepted),
// "buffer" (a new fixed buffer of the bytes, freed after delivery), "ip",
// "port", "message_type" (WebSocket messages: 1 binary, 2 text; 0 omits it).
void ThrowNetworkEvent(int id, const uint8_t* data, int size, int messageType);
// An event whose map holds only "type".
void ThrowNetworkUpDownEvent(int type);

// Posts the queued events in their order; a no-op while this thread still
// holds "SocketMutex" (its outermost release posts them).
void PostQueuedNetworkEvents();
