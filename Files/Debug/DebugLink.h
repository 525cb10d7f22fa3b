// The link to a debugger: the runner is a TCP server on the loopback address
// and the debugger its only client. This holds the server, the connected
// state, the tick at the end of every frame, the pause loop that holds the
// game inside script code, the background loop that keeps the link answering
// while a modal message blocks the main thread, the discovery ping and the
// run-control actions the commands trigger. Nothing here exists until
// Debug_InitRemoteInterface is asked for a debugger (DebugRemoteInterface.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class qjServer;
class qjSocket;

class DbgServer {
 public:
  explicit DbgServer(bool requested);
  ~DbgServer();
  DbgServer(const DbgServer&) = delete;
  DbgServer& operator=(const DbgServer&) = delete;

  // Listens on the first free port of g_DebuggerServerPort .. + 4 (the
  // port word itself moves on with each failure); false when none was free.
  bool Init();
  void Process();
  // Waits up to `milliseconds` for a connection to have something to read.
  void Wait(int milliseconds);
  int GetBufferSize() const;
  int Port() const;

  qjServer* m_pServer;
  bool m_bEnabled;
  bool m_bRequested;
};

// What a command handler answers through: the connection and its reply buffer.
struct DbgSocket {
  qjSocket* socket;
  std::vector<uint8_t>& reply;
  // Sends every byte (waiting while the peer's window is full, at most a
  // second at a time); false when the connection failed.
  bool Write(const uint8_t* data, size_t size);
};

extern DbgServer* g_pServer;
// A debugger is logged in.
extern bool g_LiveConnection;
extern bool g_bKillDebugServer;
extern int64_t g_DbgLastTickTime;
// Where the discovery ping goes; empty: no discovery.
extern std::string g_pszDebuggerIP;
extern int32_t g_DebuggerIPPort;
extern bool bDebug_GotBreakpoints;
extern bool g_DoLineSingleStep;

// The frame-rate samples collected since the last ping reply (at most 128).
constexpr int kDebugFpsSamples = 128;
const std::vector<float>& Debug_FpsSamples();
void Debug_ClearFpsSamples();

// Hooks the link into networking, the interpreter, the frame loop and the
// modal message box; DebugLink_Remove undoes it and destroys the server.
void DebugLink_Install();
void DebugLink_Remove();

void DebuggerSetConnected(bool connected);
bool DebuggerIsConnected();
void TickDebugger();
// Holds the main thread inside script code until a resume, a step request
// (true) or exit; waits in poll between passes.
bool DebuggerMessageLoop();
// Start-up's wait for a debugger ("-debuggerwait"): ticks the link until the
// wait is over and the first breakpoint list has arrived (or the server is
// gone or the game exits).
void DebuggerStartUpWait();
void DebuggerMessageLoopTick();
void DebuggerRunBackgroundMessageLoop();
void DebuggerStopBackgroundMessageLoop();
bool DebuggerBackgroundLoopRunning();

void DebuggerCreateIPSocket();
void DebuggerDestroyIPSocket();
void DebuggerPingIP();
bool DebuggerPingActive();

void Debug_StartStopTarget(bool pause);
void Debug_GetGameStructure(bool pause);
void Debug_DoSingleStep(int kind);
void Debug_RestartTarget();
void Debug_RestartedTarget();
void Debug_QuitDebugger();
void Debug_SetRoomSpeedWait(int wait);
void Debug_DeleteALLBreakPoints();
