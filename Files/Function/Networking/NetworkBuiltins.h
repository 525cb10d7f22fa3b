// The network built-ins ("network_create_socket" ... "network_set_config"):
// script sockets and servers by pool id (Files/Networking/SocketPool.h).
// Each holds "SocketMutex" while it touches the pool.
#pragma once

#include "Files/Code/RValue.h"

class CInstance;

// Clears the pool, registers the names in their order and installs the
// networking pass in the step; run from the "Networking.." group entry.
void InitNetworkingFunctions();
// Frees every socket and server at shut-down.
void QuitNetworkingFunctions();

#define NETWORK_BUILTIN(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int count, RValue* args)
NETWORK_BUILTIN(F_NETWORK_Create_Socket);
NETWORK_BUILTIN(F_NETWORK_Create_Socket_Ext);
NETWORK_BUILTIN(F_NETWORK_Create_Server);
NETWORK_BUILTIN(F_NETWORK_Create_Server_Raw);
NETWORK_BUILTIN(F_NETWORK_Connect);
NETWORK_BUILTIN(F_NETWORK_Connect_ex);
NETWORK_BUILTIN(F_NETWORK_Connect_ASync);
NETWORK_BUILTIN(F_NETWORK_Connect_ASync_ex);
NETWORK_BUILTIN(F_NETWORK_Send_Packet);
NETWORK_BUILTIN(F_NETWORK_Send_Raw);
NETWORK_BUILTIN(F_NETWORK_Send_Broadcast);
NETWORK_BUILTIN(F_NETWORK_Send_UDP);
NETWORK_BUILTIN(F_NETWORK_Send_UDP_Raw);
NETWORK_BUILTIN(F_NETWORK_Resolve);
NETWORK_BUILTIN(F_NETWORK_Destroy_Socket);
NETWORK_BUILTIN(F_NETWORK_Set_Timeout);
NETWORK_BUILTIN(F_NETWORK_Set_Config);
#undef NETWORK_BUILTIN
