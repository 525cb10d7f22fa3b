// Reading socket ids and buffers for the network built-in files.
#pragma once

#include "Files/Code/RValue.h"
#include "Files/Networking/SocketPool.h"

class IBuffer;
class qjSocket;

// The slot of a pool id in use, or null.
SocketPoolSlot* NetworkSlot(int id);
// The socket that sends for a slot: its own, or a server's listening socket.
qjSocket* NetworkSendingSocket(SocketPoolSlot* slot);
// The buffer of argument `index`, or null (no error raised).
IBuffer* NetworkBufferArgument(RValue* args, int index);
// True when `size` bytes can be taken from the buffer's start; otherwise logs
// and answers false.
bool NetworkSizeFits(const char* function, IBuffer* buffer, int size);
void SetNetworkResult(RValue& result, double value);
