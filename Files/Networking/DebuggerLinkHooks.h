// What a server does for its debugger connections, installed by the debugger
// link (which sits above networking): the link answers each whole packet in
// the connection's reply buffer and hears of logins and disconnects. With
// nothing installed debugger packets and events go nowhere.
#pragma once

#include <cstdint>
#include <vector>

class qjSocket;

struct DebuggerLinkHooks {
  // One whole debugger packet (header included) of a logged-in connection;
  // `reply` is the connection's reply buffer, emptied before each packet.
  void (*processPacket)(qjSocket* connection, std::vector<uint8_t>& reply, const uint8_t* packet,
                        int length) = nullptr;
  void (*setConnected)(bool connected) = nullptr;
  // Ends the discovery ping once a debugger has logged in.
  void (*destroyIPSocket)() = nullptr;
  void (*deleteAllBreakpoints)() = nullptr;
  void (*startStopTarget)(bool stop) = nullptr;
};

// Copied; null removes the link.
void Networking_SetDebuggerLink(const DebuggerLinkHooks* hooks);
const DebuggerLinkHooks& Networking_DebuggerLink();
