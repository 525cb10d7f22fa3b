/*
 * Keeps the link between the game and its debugger alive and carries out the run control commands.
 * DebugLink_Install ties these functions to the networking, interpreter, frame loop, game flow and
 * dialog code, and DebugLink_Remove unties them. TickDebugger drives the server, and packets
 * handed to ProcessPacketHook go on to ProcessDebugPacket. Pause, resume and step then work
 * through shared globals such as Run_Paused and g_DebugStepType rather than by direct calls into
 * the running code.
 */
#include "Files/Debug/DebugLink.h"

#include <poll.h>

#include "Files/Base/Console.h"
#include "Files/Base/GameTimer.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMDebugInfo.h"
#include "Files/Code/VMDebuggerLink.h"
#include "Files/Debug/DebugCommands.h"
#include "Files/Debug/DebugReports.h"
#include "Files/Dialog/DialogPanels.h"
#include "Files/GameFlow/GameFlowServices.h"
#include "Files/GameFlow/RoomCommands.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunControl.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Networking/DebuggerLinkHooks.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "Files/Networking/qjServer.h"
#include "Platform/Timing.h"

// Null when no server exists, which TickDebugger and ServerActive test. TickDebugger and
// DebugLink_Remove both delete it and must reset it to null.
DbgServer* g_pServer = nullptr;
bool g_LiveConnection = false;
bool g_bKillDebugServer = false;
int64_t g_DbgLastTickTime = 0;
bool bDebug_GotBreakpoints = false;
bool g_DoLineSingleStep = false;

namespace {

constexpr int kServerAttempts = 5;
constexpr int kDebuggerClientLimit = 1;
// How long a reply waits for the peer's window to open before giving up.
constexpr int kWriteStallMs = 1000;

std::vector<float> s_fpsSamples;
// A step asked for between frames: the ticks left until the game pauses
// again (the frame after the command runs one step).
int s_stepTicks = 0;

void StepReset() {
  g_SingleStepCurrentLine = -1;
  g_SingleStepCurrentScript = nullptr;
  g_SingleStepSelf = nullptr;
  g_DoLineSingleStep = false;
}

void ProcessPacketHook(qjSocket* connection, std::vector<uint8_t>& reply, const uint8_t* packet, int length) {
  DbgSocket socket{connection, reply};
  ProcessDebugPacket(socket, packet, length);
}

bool ServerActive() { return g_pServer != nullptr; }
void MessageLoopHook() { DebuggerMessageLoop(); }
void PauseProfilerHook() { DebugProfiler_Pause(true); }

void ModalBefore() {
  if (DebuggerIsConnected()) DebuggerRunBackgroundMessageLoop();
}

// Does not ask whether a debugger is connected: the link may drop while the dialog is open, and a
// loop that ModalBefore started must still end.
void ModalAfter() { DebuggerStopBackgroundMessageLoop(); }

}  // namespace

DbgServer::DbgServer(bool requested)
    : m_pServer(new qjServer(false)), m_bEnabled(requested), m_bRequested(requested) {}

DbgServer::~DbgServer() { delete m_pServer; }

bool DbgServer::Init() {
  if (!m_bEnabled) {
    rel_csol->Output("m_Debugger already set\n");
    return false;
  }
  m_pServer->m_bLoopbackOnly = true;
  for (int attempt = 0; attempt < kServerAttempts; ++attempt) {
    rel_csol->Output("Creating Debugger server port:%d\n", static_cast<int>(g_DebuggerServerPort));
    if (m_pServer->Init(eSocketType_tcp, static_cast<int>(g_DebuggerServerPort), kDebuggerClientLimit,
                        true) == 0) {
      rel_csol->Output("[DbgServer]%d\n", Port());
      return true;
    }
    // The port moves on only if another attempt follows, so the global ends at the last port
    // tried. Starting from 6000, five attempts cover 6000 to 6004.
    if (attempt + 1 < kServerAttempts) ++g_DebuggerServerPort;
  }
  return false;
}

void DbgServer::Process() { m_pServer->Process(); }

void DbgServer::Wait(int milliseconds) { m_pServer->Wait(milliseconds); }

int DbgServer::GetBufferSize() const { return m_pServer->m_DatagramBufferSize; }

int DbgServer::Port() const {
  return m_pServer->m_pListenSocket != nullptr ? m_pServer->m_pListenSocket->m_port : -1;
}

// The socket keeps what the system does not take at once; a reply is whole
// on the wire before the link goes on (the debugger waits for it, and a
// paused game runs no networking pass to send the rest).
bool DbgSocket::Write(const uint8_t* data, size_t size) {
  if (size > 0 && socket->Write(data, static_cast<int>(size)) < 0) return false;
  // The time limit applies to each wait, not to the whole reply, so a slow peer that keeps taking
  // bytes may hold the game for longer than a second. A timeout or a poll error gives up with part
  // of the reply possibly sent.
  while (socket->UnsentBytes() > 0) {
    pollfd entry{socket->sock, POLLOUT, 0};
    if (::poll(&entry, 1, kWriteStallMs) <= 0) return false;
    if (!socket->FlushUnsent()) return false;
  }
  return true;
}

const std::vector<float>& Debug_FpsSamples() { return s_fpsSamples; }
void Debug_ClearFpsSamples() { s_fpsSamples.clear(); }

// DebugLink_Remove clears the same five links, so one added here needs its counterpart there.
void DebugLink_Install() {
  DebuggerLinkHooks hooks;
  hooks.processPacket = ProcessPacketHook;
  hooks.setConnected = DebuggerSetConnected;
  hooks.destroyIPSocket = DebuggerDestroyIPSocket;
  hooks.deleteAllBreakpoints = Debug_DeleteALLBreakPoints;
  hooks.startStopTarget = Debug_StartStopTarget;
  Networking_SetDebuggerLink(&hooks);
  VMDebuggerLink vm;
  vm.serverActive = ServerActive;
  vm.executeBreakCondition = Debug_ExecuteBreakCondition;
  vm.messageLoop = MessageLoopHook;
  vm.isConnected = DebuggerIsConnected;
  vm.pauseProfiler = PauseProfilerHook;
  vm.startUpWait = DebuggerStartUpWait;
  VM_SetDebuggerLink(&vm);
  FrameLoop_Hooks().tickDebugger = TickDebugger;
  GameFlow_Services().debuggerRestarted = Debug_RestartedTarget;
  ModalMessageBracket bracket;
  bracket.before = ModalBefore;
  bracket.after = ModalAfter;
  DialogPanels_SetModalBracket(&bracket);
}

// The networking hooks are still set while the server is deleted, so a disconnect reported at that
// point can reach DebuggerSetConnected. The flags are reset after that.
void DebugLink_Remove() {
  DebuggerStopBackgroundMessageLoop();
  DebuggerDestroyIPSocket();
  delete g_pServer;
  g_pServer = nullptr;
  g_bSendDebuggerOutput = false;
  g_LiveConnection = false;
  g_bKillDebugServer = false;
  bDebug_GotBreakpoints = false;
  s_fpsSamples.clear();
  s_stepTicks = 0;
  Networking_SetDebuggerLink(nullptr);
  VM_SetDebuggerLink(nullptr);
  FrameLoop_Hooks().tickDebugger = nullptr;
  GameFlow_Services().debuggerRestarted = nullptr;
  DialogPanels_SetModalBracket(nullptr);
}

void DebuggerSetConnected(bool connected) {
  g_LiveConnection = connected;
  if (connected) {
    rel_csol->Output("Debugger connected\n");
    return;
  }
  rel_csol->Output("Debugger disconnected\n");
  // Undoes what the flags of a ping may have set, since no further ping will come to do it.
  g_bRoomSpeedSync = true;
  DebugProfiler_Enable(false);
}

bool DebuggerIsConnected() { return g_LiveConnection; }

void TickDebugger() {
  if (g_pServer == nullptr) return;
  g_DbgLastTickTime = Timing_Time();
  // Counted down before packets are handled, so a step asked for in this tick is not used up at
  // once. Debug_DoSingleStep sets 1, a frame runs, and the next tick reaches 0 and pauses.
  if (s_stepTicks > 0 && --s_stepTicks == 0) {
    Run_Paused = true;
    g_DebugStepType = -1;
  }
  // Replies that read or copy code see the instructions, not break words.
  VM::ClearBreakpointsFromMemory();
  g_pServer->Process();
  // Must follow every pass through Process; a return between the two calls would leave the
  // breakpoints out of the code.
  VM::WriteBreakpointsToMemory();
  if (g_bWaitForDebuggerConnect && !Run_Paused) g_bWaitForDebuggerConnect = false;
  if (DebuggerPingActive()) DebuggerPingIP();
  // A full list takes no more until a ping clears it, so without pings the oldest samples stay.
  // Paused ticks add none.
  if (!Run_Paused && s_fpsSamples.size() < kDebugFpsSamples) {
    s_fpsSamples.push_back(static_cast<float>(g_GameTimer.GetFPS()));
  }
  // The quit command arrives while Process is running, so it only sets a flag. The server is
  // deleted here, after Process has returned and once the connection is gone.
  if (!g_LiveConnection && g_bKillDebugServer) {
    rel_csol->Output("Killing debug server\n");
    g_bKillDebugServer = false;
    delete g_pServer;
    g_pServer = nullptr;
  }
}

void Debug_StartStopTarget(bool pause) {
  DebugProfiler_Pause(pause);
  Run_Paused = pause;
  StepReset();
}

// Differs from Debug_StartStopTarget only in leaving the profiler alone.
void Debug_GetGameStructure(bool pause) {
  Run_Paused = pause;
  StepReset();
}

void Debug_DoSingleStep(int kind) {
  VMExec* exec = g_pCurrentExec;
  if (exec != nullptr) {
    g_SingleStepCurrentLine =
        exec->pScript != nullptr
            ? VM::DebugLineNumber(VM::DebugInfo(exec->pDebugInfo, exec->curOffs), exec->pScript, nullptr)
            : -1;
    g_SingleStepCurrentScript = exec->pScript;
    g_SingleStepSelf = exec->pSelf;
    // The depth adds up all frames from the current one outwards, each giving its retCount plus
    // one. Two frames with retCount 2 and 0 make 3 + 1 = 4.
    int depth = 0;
    for (VMExec* run = exec; run != nullptr; run = run->pPrev) depth += run->retCount + 1;
    g_SingleStepRetCount = depth;
  } else {
    g_SingleStepCurrentLine = -1;
    g_SingleStepCurrentScript = nullptr;
    g_SingleStepRetCount = 0;
    g_SingleStepSelf = nullptr;
    // Compiled code never meets the interpreter's step check: a game paused
    // between frames runs one frame and pauses again.
    if (Run_Paused) s_stepTicks = 1;
  }
  // Cleared only now, because the branch for a game without a frame has to see whether it was
  // paused.
  Run_Paused = false;
  g_DebugStepType = kind;
}

// The flag set here is what lets Debug_RestartedTarget act. Breakpoints are taken out of the code
// before the restart is asked for, and that function writes them back afterwards.
void Debug_RestartTarget() {
  g_DebuggerRestartingGame = true;
  VM::ClearBreakpointsFromMemory();
  Command_RestartGame();
  if (Run_Paused) {
    DebugProfiler_Pause(false);
    Run_Paused = false;
    StepReset();
  }
}

void Debug_RestartedTarget() {
  // A restart the debugger did not ask for leaves the flag unset and ends here.
  if (g_pServer == nullptr || !g_DebuggerRestartingGame) return;
  g_DebuggerRestartingGame = false;
  VM::WriteBreakpointsToMemory();
}

void Debug_QuitDebugger() {
  g_bKillDebugServer = true;
  rel_csol->Output("Got Debugger quit command\n");
}

void Debug_SetRoomSpeedWait(int wait) { g_bRoomSpeedSync = wait != 0; }

void Debug_DeleteALLBreakPoints() {
  // The table goes first, because its entries point at the condition blocks that the next call
  // frees.
  VM::ResetBreakpoints();
  Debug_ForgetBreakpointConditions();
}
