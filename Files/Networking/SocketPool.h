// The pool of script-visible sockets and servers: ids 0 to 1023, the lowest
// free id first. A slot holds a socket or a server; a connection a server
// accepted also names its owner. "SocketMutex" (recursive) guards the pool
// and everything reached from it; it is taken before "DsMutex".
#pragma once

#include <cstdint>

#include "Platform/Thread.h"

class qjSocket;
class qjServer;

constexpr int kMaxSockets = 1024;

struct SocketPoolSlot {
  bool inUse = false;
  qjSocket* socket = nullptr;
  qjServer* server = nullptr;
  qjServer* owner = nullptr;
};

extern SocketPoolSlot g_SocketPool[kMaxSockets];

Mutex& SocketMutex();

// Holds "SocketMutex" for a scope. The outermost release on a thread posts
// the networking events queued meanwhile (NetworkEvents.h).
class SOCKET_AutoMutex {
 public:
  SOCKET_AutoMutex();
  ~SOCKET_AutoMutex();
  static bool HeldByThisThread();
  SOCKET_AutoMutex(const SOCKET_AutoMutex&) = delete;
  SOCKET_AutoMutex& operator=(const SOCKET_AutoMutex&) = delete;
};

// The first free id, marked in use with everything cleared; -1 when full.
int AllocSocket();
// Frees a slot in use: its socket is closed (state 3) and destroyed. Ids of
// 1024 or more only log.
void FreeSocket(int id);
// Frees the slot holding this socket; its id or -1.
int FreeSocket(qjSocket* socket);
int GetSocketIndex(const qjSocket* socket);  // -1 when absent
// Clears every slot (the objects are not destroyed).
void InitNetworking();
