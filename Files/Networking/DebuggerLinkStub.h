// Stand-ins for the debugger link's half of the server (a later change
// builds the link and deletes this file): debugger connections are accepted
// and logged in, and their packets and disconnects go nowhere yet.
#pragma once

#include <cstdint>

class qjSocket;

// One whole debugger packet (header included) of a logged-in connection.
void ProcessDebugPacket(qjSocket* connection, const uint8_t* packet, int length);
void DebuggerSetConnected(bool connected);
// Ends the discovery ping once a debugger has logged in.
void DebuggerDestroyIPSocket();
void Debug_DeleteALLBreakPoints();
void Debug_StartStopTarget(bool stop);
