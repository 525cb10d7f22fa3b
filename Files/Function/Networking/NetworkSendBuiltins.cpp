// Sending from script sockets and servers. Data is always taken from the
// buffer's start, whatever its read or write position; a size beyond the
// buffer sends nothing.
#include "Files/Base/Console.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Networking/NetworkArguments.h"
#include "Files/Function/Networking/NetworkBuiltins.h"
#include "Files/Networking/KZSProtocol.h"
#include "Files/Networking/NetworkingPass.h"
#include "Files/Networking/ReliableUDP.h"
#include "Files/Networking/Sockets/qjSocket.h"

namespace {

// The options are bits, so both together make 3, which network_send_raw refuses.
constexpr int kSendBinary = 1;
constexpr int kSendText = 2;

// The socket of a socket slot (not a server), the buffer and the checked
// size, for the two stream sends; null when nothing is to be sent.
qjSocket* StreamSendArguments(const char* function, RValue* args, IBuffer*& buffer, int& size) {
  // The caller must already hold the socket mutex, and must stop on null, since buffer and size
  // may then be unset or unusable.
  SocketPoolSlot* slot = NetworkSlot(QJGetInt32(args, 0));
  if (slot == nullptr || slot->socket == nullptr) return nullptr;
  buffer = NetworkBufferArgument(args, 1);
  size = QJGetInt32(args, 2);
  // The null test has to come first, because the size check reads the buffer's size.
  if (buffer == nullptr || !NetworkSizeFits(function, buffer, size)) return nullptr;
  return slot->socket;
}

// network_send_udp and network_send_udp_raw.
void SendDatagram(RValue& result, RValue* args, bool framed) {
  // Held until the function returns, so the slot and its socket stay valid through the send.
  SOCKET_AutoMutex lock;
  // Set before any check, so every early return reports -1.
  SetNetworkResult(result, -1);
  const int id = QJGetInt32(args, 0);
  SocketPoolSlot* slot = NetworkSlot(id);
  qjSocket* socket = NetworkSendingSocket(slot);
  IBuffer* buffer = NetworkBufferArgument(args, 3);
  if (socket == nullptr || buffer == nullptr) return;
  const char* host = QJGetString(args, 1);
  const int port = QJGetInt32(args, 2);
  const int size = QJGetInt32(args, 4);
  if (!NetworkSizeFits(framed ? "network_send_udp" : "network_send_udp_raw", buffer, size)) return;
  // A reliable socket sends its framed datagrams through the reliable layer, which takes the pool
  // id instead of the socket. Servers and raw sends go out directly. The slot cannot be null here,
  // because a null slot gives a null socket and has already returned.
  if (framed && slot->server == nullptr && socket->m_bReliable) {
    SetNetworkResult(result, RelySendReliable(id, host, port, buffer->Data(), size));
    return;
  }
  SetNetworkResult(result, socket->SendUDPPacket(host, port, buffer->Data(), size, framed));
}

}  // namespace

void F_NETWORK_Send_Packet(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  SOCKET_AutoMutex lock;
  SetNetworkResult(result, -1);
  IBuffer* buffer = nullptr;
  int size = 0;
  qjSocket* socket = StreamSendArguments("network_send_packet", args, buffer, size);
  if (socket == nullptr) return;
  // WebSockets leave before the raw check, so the warning about mixing concerns stream sockets
  // only. The third argument is true here and false in network_send_raw.
  if (IsWebSocketKind(socket->m_Type)) {
    SetNetworkResult(result, socket->SendWSPacket(buffer->Data(), size, true, false));
    return;
  }
  // This only warns; the packet is still sent.
  if (socket->m_bRaw && !IsDatagramKind(socket->m_Type)) {
    dbg_csol->Output(
        "WARNING: network_send_packet() called on RAW socket - you appear to be mixing raw/non-raw APIs.\n");
  }
  SetNetworkResult(result, socket->SendPacket(buffer->Data(), size));
}

void F_NETWORK_Send_Raw(RValue& result, CInstance*, CInstance*, int count, RValue* args) {
  SOCKET_AutoMutex lock;
  SetNetworkResult(result, -1);
  // The options are optional and default to 0. They are checked before the socket and buffer, so a
  // bad value raises an error even when the socket id is invalid.
  const int options = count > 3 ? QJGetInt32(args, 3) : 0;
  if (options == (kSendBinary | kSendText)) {
    QJError("network_send_raw() - Invalid combined use of network_send_binary and network_send_text");
    return;
  }
  // With 3 already refused above, 0, 1 and 2 are what passes.
  if (options > 3 || options < 0) {
    QJError("network_send_raw() - Invalid 'options' parameter");
    return;
  }
  IBuffer* buffer = nullptr;
  int size = 0;
  qjSocket* socket = StreamSendArguments("network_send_raw", args, buffer, size);
  if (socket == nullptr) return;
  if (IsWebSocketKind(socket->m_Type)) {
    // Only the text option changes the call: 0 and network_send_binary send the same way.
    SetNetworkResult(result, socket->SendWSPacket(buffer->Data(), size, false, options == kSendText));
    return;
  }
  // Both options belong to WebSockets, so past this point only 0 reaches the plain write.
  if (options == kSendText) {
    QJError("network_send_raw() - Invalid use of network_send_text option with non-WebSocket socket");
    return;
  }
  if (options == kSendBinary) {
    QJError("network_send_raw() - Invalid use of network_send_binary option with non-WebSocket socket");
    return;
  }
  if (!socket->m_bRaw && !IsDatagramKind(socket->m_Type)) {
    dbg_csol->Output(
        "WARNING: network_send_raw() called on NON-RAW socket - you appear to be mixing raw/non-raw APIs.\n");
  }
  SetNetworkResult(result, socket->Write(buffer->Data(), size));
}

void F_NETWORK_Send_Broadcast(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  SOCKET_AutoMutex lock;
  NetworkStartupOnce();
  SetNetworkResult(result, -1);
  IBuffer* buffer = NetworkBufferArgument(args, 2);
  // An invalid buffer raises a script error here, whereas the other sends quietly return -1. It is
  // tested before the socket, so it is the one reported when both are bad.
  if (buffer == nullptr) {
    QJError("Illegal Buffer ID");
    return;
  }
  const int id = QJGetInt32(args, 0);
  qjSocket* socket = NetworkSendingSocket(NetworkSlot(id));
  if (socket == nullptr) {
    dbg_csol->Output("network_send_broadcast - invalid socket ID specified (%d)\n", id);
    return;
  }
  if (!IsDatagramKind(socket->m_Type)) {
    dbg_csol->Output("network_send_broadcast - can only send broadcast on UDP sockets\n");
    return;
  }
  const int size = QJGetInt32(args, 3);
  if (!NetworkSizeFits("network_send_broadcast", buffer, size)) return;
  const int sent = socket->Broadcast(QJGetInt32(args, 1), buffer->Data(), size);
  // Success reports the size asked for, not the count Broadcast returned: if 100 bytes were asked
  // for and it answers 112, the script gets 100. A negative answer is passed on unchanged.
  SetNetworkResult(result, sent < 0 ? sent : size);
}

void F_NETWORK_Send_UDP(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  // Framed sends are the ones that can take the reliable route.
  SendDatagram(result, args, true);
}

void F_NETWORK_Send_UDP_Raw(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  // Unframed data goes directly to the socket, even when that socket is marked reliable.
  SendDatagram(result, args, false);
}
