// Whether start-up opens the debugger link, and how: the link is off unless
// the command line asks for it, and its server listens on 127.0.0.1 only.
#pragma once

#include <cstdint>
#include <string>

struct DebuggerOptions {
  bool requested = false;   // "-debugger"
  bool waitForIt = false;   // "-debuggerwait": start paused until a debugger resumes
  std::string pingAddress;  // "-debuggerping <address> <port>": discovery pings go there
  int32_t pingPort = 0;
};

extern DebuggerOptions g_DebuggerOptions;

// Start-up's hook: with the link asked for, installs it, opens the server on
// the first free port from g_DebuggerServerPort and starts the discovery
// ping; otherwise nothing.
void Debug_InitRemoteInterface();
