/*
 * Opens the debugger link when start-up asked for it and none is open yet: the hooks go in first,
 * then the server, and the shared flags and ping settings only once a port is open. A failed Init
 * takes both back.
 */
#include "Files/Debug/DebugRemoteInterface.h"

#include "Files/Base/Console.h"
#include "Files/Debug/DebugLink.h"
#include "Files/MainLoop/RunControl.h"

DebuggerOptions g_DebuggerOptions;

void Debug_InitRemoteInterface() {
  if (!g_DebuggerOptions.requested || g_pServer != nullptr) return;
  DebugLink_Install();
  g_pServer = new DbgServer(true);
  if (!g_pServer->Init()) {
    rel_csol->Output("No debugger port was free: the game runs without a debugger\n");
    delete g_pServer;
    g_pServer = nullptr;
    DebugLink_Remove();
    return;
  }
  // The console's lines go to the debugger's output pane from now on.
  g_bSendDebuggerOutput = true;
  g_bWaitForDebuggerConnect = g_DebuggerOptions.waitForIt;
  g_pszDebuggerIP = g_DebuggerOptions.pingAddress;
  g_DebuggerIPPort = g_DebuggerOptions.pingPort;
  DebuggerCreateIPSocket();
}
