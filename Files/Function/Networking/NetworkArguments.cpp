/*
 * Turns script arguments into pool slots, sockets and buffers for the network built-ins, and
 * writes their numeric results. A bad id or handle comes back as null, which callers must test
 * before going on to the size check.
 */
#include "Files/Function/Networking/NetworkArguments.h"

#include "Files/Base/Console.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/RefTypes.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "Files/Networking/qjServer.h"

SocketPoolSlot* NetworkSlot(int id) {
  // The range is tested before the pool is indexed, because the id comes straight from a script.
  if (id < 0 || id >= kMaxSockets || !g_SocketPool[id].inUse) return nullptr;
  return &g_SocketPool[id];
}

qjSocket* NetworkSendingSocket(SocketPoolSlot* slot) {
  if (slot == nullptr) return nullptr;
  if (slot->server != nullptr) return slot->server->m_pListenSocket;
  return slot->socket;
}

IBuffer* NetworkBufferArgument(RValue* args, int index) {
  const int handle =
      QJGetRef(args, index, REFTYPE_BUFFER, BufferManager_GetBufferCount(), nullptr, true, true);
  return GetIBuffer(handle);
}

bool NetworkSizeFits(const char* function, IBuffer* buffer, int size) {
  // A negative size is refused, and a size equal to the buffer's is allowed.
  if (size >= 0 && size <= buffer->Size()) return true;
  dbg_csol->Output("%s - size %d is outside the buffer's %d bytes, nothing sent\n", function, size,
                   buffer->Size());
  return false;
}

void SetNetworkResult(RValue& result, double value) {
  FREE_RValue(&result);
  RValue_SetReal(&result, value);
}
