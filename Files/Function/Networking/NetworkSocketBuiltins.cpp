// Creating, connecting, configuring and destroying script sockets and
// servers.
#include <arpa/inet.h>

#include <memory>

#include "Files/Base/Console.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Networking/NetworkArguments.h"
#include "Files/Function/Networking/NetworkBuiltins.h"
#include "Files/Networking/KZSProtocol.h"
#include "Files/Networking/NetworkEvents.h"
#include "Files/Networking/NetworkingPass.h"
#include "Files/Networking/ReliableUDP.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "Files/Networking/qjServer.h"

namespace {

// Handed to AllocateBuffer for sockets made by CreateScriptSocket; CreateServer makes no such
// call.
constexpr int kScriptReceiveBufferSize = 65536;

// Returns the new pool id, or -1 on failure. The port matters only when bindNow is set.
int CreateScriptSocket(int kind, bool bindNow, int port) {
  if (kind == eSocketType_bluetooth) {
    QJError("Error: Bluetooth not yet implemented");
    return -1;
  }
  // The slot is reserved before the object is built, so a full pool leaves nothing to delete.
  const int id = AllocSocket();
  if (id < 0) {
    QJError("Cannot allocate any more sockets");
    return -1;
  }
  auto* socket = new qjSocket(static_cast<eSocketType>(kind));
  socket->m_id = id;
  socket->AllocateBuffer(kScriptReceiveBufferSize);
  g_SocketPool[id].socket = socket;
  // Kinds accepted by IsDatagramKind get their system socket at once, bound or not. Other kinds
  // get it here only when they are to be bound.
  if (bindNow || IsDatagramKind(kind)) socket->CreateSocket();
  // An eSocketType_unnamed3 socket skips the bind even when bindNow is set, so its id comes back
  // with the port unused.
  if (bindNow && kind != eSocketType_unnamed3) {
    const sockaddr_in6 address = qjSocket::BindAddress(port);
    // The descriptor is tested first, so Bind is not tried after a failed CreateSocket. The socket
    // already sits in its slot by now, so failure is undone through FreeSocket; no script error is
    // raised, the caller just sees -1.
    if (socket->sock < 0 || socket->Bind(reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      FreeSocket(id);
      return -1;
    }
  }
  return id;
}

// Reads kind, port and client limit from arguments 0 to 2. The result is set to -1 up front, so
// each early return reports failure and only the last line replaces it with the id.
void CreateServer(RValue& result, RValue* args, bool raw) {
  SOCKET_AutoMutex lock;
  NetworkStartupOnce();
  SetNetworkResult(result, -1);
  const int kind = QJGetInt32(args, 0);
  const int port = QJGetInt32(args, 1);
  const int maxClients = QJGetInt32(args, 2);
  // Together with the next test this accepts 1 up to and including kDefaultMaxClients. Both run
  // before AllocSocket, so a refusal has no slot to give back.
  if (maxClients > qjServer::kDefaultMaxClients) {
    QJError("Maximum number of clients for server must be less than %d on this platform",
            qjServer::kDefaultMaxClients);
    return;
  }
  if (maxClients < 1) {
    QJError("Maximum number of clients for server cannot be less than 1");
    return;
  }
  if (kind == eSocketType_bluetooth) {
    QJError("Error: Bluetooth not yet implemented");
    return;
  }
  if (kind == eSocketType_wss) {
    QJError("Error: WSS not yet implemented");
    return;
  }
  const int id = AllocSocket();
  if (id < 0) {
    QJError("Cannot allocate anymore sockets");
    return;
  }
  auto* server = new qjServer(raw);
  server->m_id = id;
  // The slot points at the server while Init runs, so a failed Init has to take the pointer out
  // again.
  g_SocketPool[id].server = server;
  if (server->Init(kind, port, maxClients, false) < 0) {
    // Cleared before the delete, so that FreeSocket does not meet a pointer to a deleted server.
    g_SocketPool[id].server = nullptr;
    delete server;
    FreeSocket(id);
    return;
  }
  server->SetSocketID(id);
  SetNetworkResult(result, id);
}

// The socket a connect built-in works on; raises for an id that names none.
qjSocket* ConnectSocket(RValue* args) {
  const int id = QJGetInt32(args, 0);
  SocketPoolSlot* slot = NetworkSlot(id);
  // A slot with an owner is refused even though it holds a socket; an id with no slot and a slot
  // without a socket end in the same error.
  if (slot == nullptr || slot->socket == nullptr || slot->owner != nullptr) {
    QJError("Illegal socket index");
    return nullptr;
  }
  return slot->socket;
}

// Shared by the four connect built-ins: raw or with the handshake, blocking
// or started.
void ConnectScriptSocket(RValue& result, int count, RValue* args, bool raw, bool async) {
  SOCKET_AutoMutex lock;
  NetworkStartupOnce();
  // The value left by an early return: -1 for a started connect, 0 for a blocking one.
  SetNetworkResult(result, async ? -1 : 0);
  // Only the handshake forms insist on exactly three arguments.
  if (!raw && count != 3) {
    QJError("Illegal argument count");
    return;
  }
  qjSocket* socket = ConnectSocket(args);
  if (socket == nullptr) return;
  const char* host = QJGetString(args, 1);
  const int port = QJGetInt32(args, 2);
  socket->m_bRaw = raw;
  // The flag is global and scripts set it through option 1 of F_NETWORK_Set_Config. A started
  // connect forces it on for this one call and then puts the script's choice back, so no return
  // may be added between here and the restore. A blocking built-in leaves it alone.
  const bool saved = g_network_async_connect;
  if (async) g_network_async_connect = true;
  int outcome;
  // Only a raw, blocking connect on a kind that is not a web socket goes straight to Connect. A
  // raw web socket still goes through ConnectWrap, with false as the last argument.
  if (raw && !IsWebSocketKind(socket->m_Type) && !async) {
    outcome = socket->Connect(host, port);
  } else {
    outcome = socket->ConnectWrap(host, port, !raw);
  }
  g_network_async_connect = saved;
  if (!async) {
    SetNetworkResult(result, outcome);
    return;
  }
  // Zero means the connect was started, and the script gets the socket id to match with the later
  // event. Otherwise the result stays -1.
  if (outcome == 0) {
    SetNetworkResult(result, socket->m_id);
  } else {
    // Every started connect reports once, a refusal at once included.
    ThrowNonBlockingConnectSocketNetworkEvent(socket->m_id, false);
  }
}

// Finds the socket a configuration option works on. For a server this is its listening socket if
// allowServer is set; if not, serverMessage is raised, so it must not be null then. An unknown id
// gives null without an error.
qjSocket* ConfigSocket(RValue* args, bool allowServer, const char* serverMessage) {
  const int id = QJGetInt32(args, 1);
  SocketPoolSlot* slot = NetworkSlot(id);
  if (slot == nullptr) return nullptr;
  if (slot->server != nullptr) {
    if (allowServer) return slot->server->m_pListenSocket;
    QJError("%s", serverMessage);
    return nullptr;
  }
  return slot->socket;
}

}  // namespace

void F_NETWORK_Create_Socket(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  SOCKET_AutoMutex lock;
  NetworkStartupOnce();
  SetNetworkResult(result, CreateScriptSocket(QJGetInt32(args, 0), false, 0));
}

void F_NETWORK_Create_Socket_Ext(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  NetworkStartupOnce();
  SetNetworkResult(result, CreateScriptSocket(QJGetInt32(args, 0), true, QJGetInt32(args, 1)));
}

void F_NETWORK_Create_Server(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  CreateServer(result, args, false);
}

void F_NETWORK_Create_Server_Raw(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  CreateServer(result, args, true);
}

void F_NETWORK_Connect(RValue& result, CInstance*, CInstance*, int count, RValue* args) {
  ConnectScriptSocket(result, count, args, false, false);
}

void F_NETWORK_Connect_ex(RValue& result, CInstance*, CInstance*, int count, RValue* args) {
  ConnectScriptSocket(result, count, args, true, false);
}

void F_NETWORK_Connect_ASync(RValue& result, CInstance*, CInstance*, int count, RValue* args) {
  ConnectScriptSocket(result, count, args, false, true);
}

void F_NETWORK_Connect_ASync_ex(RValue& result, CInstance*, CInstance*, int count, RValue* args) {
  ConnectScriptSocket(result, count, args, true, true);
}

// The lock covers only the lookup. The text outlives that block, and the result string is built
// after the lock is released.
void F_NETWORK_Resolve(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  std::unique_ptr<char[]> text;
  {
    SOCKET_AutoMutex lock;
    NetworkStartupOnce();
    // A temporary that is never put in the pool, so a lookup uses up no socket id.
    qjSocket resolver(eSocketType_tcp);
    text = resolver.ResolveToString(QJGetString(args, 0));
  }
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
  QJCreateString(&result, text != nullptr ? text.get() : "");
}

void F_NETWORK_Destroy_Socket(RValue&, CInstance*, CInstance*, int, RValue* args) {
  FreeSocket(QJGetInt32(args, 0));
}

// The result stays 0 when the id leads to no socket.
void F_NETWORK_Set_Timeout(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  SetNetworkResult(result, 0);
  SOCKET_AutoMutex lock;
  qjSocket* socket = NetworkSendingSocket(NetworkSlot(QJGetInt32(args, 0)));
  if (socket == nullptr) return;
  SetNetworkResult(result, socket->SetTimeout(QJGetInt32(args, 1), QJGetInt32(args, 2)));
}

void F_NETWORK_Set_Config(RValue& result, CInstance*, CInstance*, int count, RValue* args) {
  SetNetworkResult(result, 0);
  SOCKET_AutoMutex lock;
  // A call without arguments becomes option -1 and so takes the unknown-parameter path.
  const int option = count > 0 ? QJGetInt32(args, 0) : -1;
  if (option < 0 || option > 7) {
    QJError("network_set_config : unknown parameter");
    SetNetworkResult(result, -1);
    return;
  }
  // A known option without a value is ignored, with result 0.
  if (count < 2) return;
  if (option == 0) {
    g_network_connect_timeout = QJGetInt32(args, 1);
    return;
  }
  if (option == 1) {
    g_network_async_connect = QJGetBool(args, 1);
    return;
  }
  // Indexed by option. A null entry means the option may also be applied to a server: 4, 6 and 7.
  // Options 2, 3 and 5 carry the error for that case, while 0 and 1 have returned before the table
  // is read. A new option needs an entry here as well as a wider range check above.
  static const char* const kServerMessages[] = {
      nullptr,
      nullptr,
      "unable to enable reliable UDP on a server it must be a socket",
      "unable to disable reliable UDP on a server it must be a socket",
      nullptr,
      "unable to set WS Protocol on a server it must be a socket",
      nullptr,
      nullptr,
  };
  const bool allowServer = kServerMessages[option] == nullptr;
  qjSocket* socket = ConfigSocket(args, allowServer, kServerMessages[option]);
  if (socket == nullptr) return;
  switch (option) {
    case 2:
    case 3:
      // Option 2 stores true and option 3 stores false; 6 and 7 below pair up the same way.
      socket->m_bReliable = option == 2;
      break;
    case 4:
      SetNetworkResult(result, socket->AvoidTimeWait());
      break;
    case 5:
      socket->m_WebSocketProtocol = count > 2 ? QJGetString(args, 2) : "";
      break;
    case 6:
    case 7:
      socket->SetMulticast(option == 6);
      break;
    default:
      break;
  }
}
