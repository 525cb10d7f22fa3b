/*
 * Turns socket activity into script events in two stages. The Throw functions copy their facts
 * into a QueuedEvent and append it to one queue under "SocketMutex"; PostQueuedNetworkEvents later
 * takes the whole queue and builds a map, and for data a buffer, from each entry. Entries own
 * their strings and bytes, so the socket or receive buffer they came from may be gone by the time
 * they are posted.
 */
#include "Files/Networking/NetworkEvents.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/DataStructures/DsMapAddInternal.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Networking/SocketPool.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "Files/Networking/qjServer.h"

namespace {

// What the map will hold, captured when the event is thrown.
struct QueuedEvent {
  int type = 0;
  int id = -1;
  int socket = -1;
  int server = -1;  // type 3: the owning server, -1 for none
  int port = 0;
  int otherPort = 0;
  int succeeded = 0;
  int messageType = 0;
  std::string ip;
  std::vector<uint8_t> data;
};

// Use it only with "SocketMutex" held, as Enqueue and PostQueuedNetworkEvents do.
std::vector<QueuedEvent>& Queue() {
  static std::vector<QueuedEvent> s_queue;
  return s_queue;
}

// The lock nests inside one the caller may already hold, in which case the event waits for the
// outermost release.
void Enqueue(QueuedEvent event) {
  SOCKET_AutoMutex lock;
  Queue().push_back(std::move(event));
}

// The socket whose ip and port a data or connect event reports: a server's
// listening socket, else the slot's socket.
const qjSocket* AddressSocketOf(int id) {
  if (id < 0 || id >= kMaxSockets || !g_SocketPool[id].inUse) return nullptr;
  const SocketPoolSlot& slot = g_SocketPool[id];
  if (slot.server != nullptr) return slot.server->m_pListenSocket;
  return slot.socket;
}

// The lock covers the lookup and the copying, since the socket pointer is only good while the pool
// can't change. An id outside the pool, a free slot or a server without a listening socket leaves
// the ip empty and the port 0.
void AddAddress(QueuedEvent& event) {
  SOCKET_AutoMutex lock;
  if (const qjSocket* socket = AddressSocketOf(event.id)) {
    event.ip = socket->m_ip;
    event.port = socket->m_port;
  }
}

void Add(int map, const char* key, int number) { F_DsMapAdd_Internal(map, key, static_cast<double>(number)); }

void Post(const QueuedEvent& event) {
  const int map = CreateDsMap(0);
  Add(map, "type", event.type);
  switch (event.type) {
    case NETWORK_TYPE_CONNECT:
    case NETWORK_TYPE_DISCONNECT:
      Add(map, "id", event.id);
      Add(map, "socket", event.socket);
      Add(map, "port", event.port);
      Add(map, "other_port", event.otherPort);
      F_DsMapAdd_Internal(map, "ip", event.ip.c_str());
      break;
    case NETWORK_TYPE_DATA: {
      const int size = static_cast<int>(event.data.size());
      const int buffer = CreateBuffer(size, eBuffer_Format_Fixed, 1);
      if (IBuffer* target = GetIBuffer(buffer)) {
        // An empty vector may have a null data pointer, so nothing is copied for size 0; the event
        // still carries its buffer.
        if (size > 0) std::memcpy(target->Data(), event.data.data(), event.data.size());
        target->SetUsedSize(size);
      }
      Add(map, "id", event.id);
      Add(map, "size", size);
      // Pool ids start at 0, so 0 is a real server and only -1 leaves the key out.
      if (event.server >= 0) Add(map, "server", event.server);
      RValue handle;
      RValue_SetRef(&handle, REFTYPE_BUFFER, buffer);
      F_DsMapAdd_Internal(map, "buffer", &handle);
      F_DsMapAdd_Internal(map, "ip", event.ip.c_str());
      Add(map, "port", event.port);
      if (event.messageType != 0) Add(map, "message_type", event.messageType);
      // This call hands over the map together with the buffer, so the case returns; a break would
      // post the same map a second time below.
      CreateAsynEventWithDSMapAndBuffer(map, buffer, kNetworkingEventSubtype);
      return;
    }
    case NETWORK_TYPE_NONBLOCKING_CONNECT:
      Add(map, "socket", event.id);
      Add(map, "id", event.id);
      Add(map, "succeeded", event.succeeded);
      F_DsMapAdd_Internal(map, "ip", event.ip.c_str());
      Add(map, "port", event.port);
      break;
    default:
      break;
  }
  CreateAsynEventWithDSMap(map, kNetworkingEventSubtype);
}

}  // namespace

void ThrowConnectingSocketNetworkEvent(int serverId, int socketId, int port, int otherPort, const char* ip,
                                       bool connected) {
  QueuedEvent event;
  event.type = connected ? NETWORK_TYPE_CONNECT : NETWORK_TYPE_DISCONNECT;
  event.id = serverId;
  event.socket = socketId;
  event.port = port;
  event.otherPort = otherPort;
  // A std::string can't be built from null, so null becomes the empty string.
  event.ip = ip != nullptr ? ip : "";
  Enqueue(std::move(event));
}

void ThrowNonBlockingConnectSocketNetworkEvent(int id, bool succeeded) {
  QueuedEvent event;
  event.type = NETWORK_TYPE_NONBLOCKING_CONNECT;
  event.id = id;
  event.succeeded = succeeded ? 1 : 0;
  // Looked up now and not at posting time, when the slot may be free or hold another socket.
  AddAddress(event);
  Enqueue(std::move(event));
}

void ThrowNetworkEvent(int id, const uint8_t* data, int size, int messageType) {
  QueuedEvent event;
  event.type = NETWORK_TYPE_DATA;
  event.id = id;
  event.messageType = messageType;
  // `data` is not touched for a size of 0 or less, so it may be null then.
  if (size > 0) event.data.assign(data, data + size);
  AddAddress(event);
  {
    SOCKET_AutoMutex lock;
    if (id >= 0 && id < kMaxSockets && g_SocketPool[id].owner != nullptr) {
      event.server = g_SocketPool[id].owner->m_id;
    }
  }
  Enqueue(std::move(event));
}

void ThrowNetworkUpDownEvent(int type) {
  QueuedEvent event;
  event.type = type;
  Enqueue(std::move(event));
}

void PostQueuedNetworkEvents() {
  if (SOCKET_AutoMutex::HeldByThisThread()) return;
  std::vector<QueuedEvent> events;
  // Locked by hand: the outermost release of a SOCKET_AutoMutex posts the queue and would lead
  // back into this function.
  SocketMutex().Lock();
  // The swap empties the queue in one step. Events thrown by scripts during delivery land in the
  // queue for a later batch and can't disturb the loop below.
  events.swap(Queue());
  SocketMutex().Unlock();
  for (const QueuedEvent& event : events) Post(event);
}
