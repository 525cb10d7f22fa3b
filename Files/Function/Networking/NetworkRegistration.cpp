/*
 * Connects the networking code to the engine: it prepares the socket pool, hooks the networking
 * pass into the step and gives each script function its handler. The pool comes first, so the pass
 * and the handlers find it ready. Shut-down goes through QuitNetworking, which undoes the pool's
 * side.
 */
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Networking/NetworkBuiltins.h"
#include "Files/Networking/NetworkingPass.h"
#include "Files/Networking/SocketPool.h"
#include "Files/Step/StepHooks.h"

void InitNetworkingFunctions() {
  InitNetworking();
  // From here on the step can run the pass through this hook.
  Step_Hooks().networking = ProcessNetworking;
  Function_Add("network_create_socket", F_NETWORK_Create_Socket, 1, true);
  Function_Add("network_create_socket_ext", F_NETWORK_Create_Socket_Ext, 2, true);
  Function_Add("network_create_server", F_NETWORK_Create_Server, 3, true);
  Function_Add("network_create_server_raw", F_NETWORK_Create_Server_Raw, 3, true);
  Function_Add("network_connect", F_NETWORK_Connect, 3, true);
  // The raw connect names lead to the handlers ending in _ex, here and in the asynchronous pair
  // below.
  Function_Add("network_connect_raw", F_NETWORK_Connect_ex, 3, true);
  Function_Add("network_connect_async", F_NETWORK_Connect_ASync, 3, true);
  Function_Add("network_connect_raw_async", F_NETWORK_Connect_ASync_ex, 3, true);
  Function_Add("network_send_packet", F_NETWORK_Send_Packet, 3, true);
  Function_Add("network_send_raw", F_NETWORK_Send_Raw, 3, true);
  Function_Add("network_send_broadcast", F_NETWORK_Send_Broadcast, 3, true);
  Function_Add("network_send_udp", F_NETWORK_Send_UDP, 5, true);
  Function_Add("network_send_udp_raw", F_NETWORK_Send_UDP_Raw, 5, true);
  Function_Add("network_resolve", F_NETWORK_Resolve, 1, true);
  Function_Add("network_destroy", F_NETWORK_Destroy_Socket, 1, true);
  Function_Add("network_set_timeout", F_NETWORK_Set_Timeout, 3, true);
  Function_Add("network_set_config", F_NETWORK_Set_Config, -1, true);
}

void QuitNetworkingFunctions() { QuitNetworking(); }
