/*
 * Takes the debugger's packets and turns each into an action or a reply. ProcessDebugPacket picks
 * the command out of the packet head. Control commands change the run state and answer nothing,
 * while most data commands go to Debug_GetData, which frames a reply and lets Debug_ReadCommand
 * fill it. A batch sends its entries through the same Debug_ReadCommand, so a handler reads its
 * request and writes its answer the same way alone or in a batch. During a reply s_answering
 * points at the connection, which lets ping and update leave the reply buffer out of their memory
 * figure.
 */
#include "Files/Debug/DebugCommands.h"

#include "Files/Base/Console.h"
#include "Files/Base/DebugCollectors.h"
#include "Files/Base/GameTimer.h"
#include "Files/Base/HeapFigures.h"
#include "Files/Debug/DebugLink.h"
#include "Files/Debug/DebugQueries.h"
#include "Files/Debug/DebugReports.h"
#include "Files/Debug/DebugState.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"

namespace {

constexpr uint32_t kNoSelectedInstance = 0xFFFFFFFFu;
// The two ping flags work in opposite senses: this bit turns the profiler on when set, the next
// one turns room speed sync off when set. Flags of 3 therefore mean profiler on and sync off, and
// flags of 0 the reverse.
constexpr int kPingProfilerBit = 1;
constexpr int kPingNoRoomSpeedBit = 2;

// The reply buffer of the connection answering now, for the memory figure.
const DbgSocket* s_answering = nullptr;

void Send(DbgSocket& socket) { socket.Write(socket.reply.data(), socket.reply.size()); }

// Frames a data reply and runs one command or a batch over the request.
void Debug_GetData(int command, DbgSocket& socket, const uint8_t* packet, int length) {
  DbgWriter out(socket.reply);
  out.U32(kDebugReplyMagic);
  // The length is unknown until the payload is written, so its word is reserved here and patched
  // just before sending. It counts the head too.
  const size_t total = out.Placeholder();
  out.U32(static_cast<uint32_t>(command));
  DbgReader in(packet, static_cast<size_t>(length));
  // The request payload starts at byte 16, after the command word that ProcessDebugPacket read at
  // byte 12.
  in.Skip(16);
  s_answering = &socket;
  if (command == eDbgBatch) {
    int32_t count = 0;
    in.S32(count);
    const size_t countAt = out.Placeholder();
    uint32_t written = 0;
    for (int32_t i = 0; i < count; ++i) {
      int32_t entry = 0;
      if (!in.S32(entry)) break;
      out.U32(static_cast<uint32_t>(entry));
      // Counted before the entry runs, so an entry that fails is still part of the reply, with its
      // command word and whatever it wrote. With three entries and an unknown second one, the
      // patched count is 2.
      ++written;
      // An entry whose request is cut short or not understood ends the batch:
      // what follows it cannot be found.
      if (!Debug_ReadCommand(entry, out, in)) break;
    }
    out.Patch(countAt, written);
  } else {
    Debug_ReadCommand(command, out, in);
  }
  // The socket is a local of ProcessPacketHook, so this pointer must not outlive the call.
  s_answering = nullptr;
  out.Patch(total, static_cast<uint32_t>(out.Position()));
  Send(socket);
}

// The payload is one fixed word, so the total comes to 16 bytes. Debug_ReadCommand gives the same
// word when a batch asks.
void SelectedInstance(DbgSocket& socket) {
  DbgWriter out(socket.reply);
  out.U32(kDebugReplyMagic);
  const size_t total = out.Placeholder();
  out.U32(eDbgSelectedInstance);
  out.U32(kNoSelectedInstance);
  out.Patch(total, static_cast<uint32_t>(out.Position()));
  Send(socket);
}

}  // namespace

uint32_t Debug_MemoryFigure(const DbgSocket* socket) {
  int64_t used = 0;
  int64_t free = 0;
  int64_t peak = 0;
  Debug_QueryHeapMem(&used, &free, &peak);
  // Capacity rather than size, because the buffer holds that memory however short the current
  // reply is.
  if (socket != nullptr) used -= static_cast<int64_t>(socket->reply.capacity());
  if (g_pServer != nullptr) used -= g_pServer->GetBufferSize();
  used -= Debug_OutputBufferSize();
  return static_cast<uint32_t>(used);
}

void ProcessDebugPacket(DbgSocket& socket, const uint8_t* packet, int length) {
  // The command word fills bytes 12 to 15, so a shorter packet has none. The test also stops a
  // negative length before the cast to size_t.
  if (length < 16) return;
  DbgReader head(packet, static_cast<size_t>(length));
  head.Skip(12);
  int32_t command = 0;
  head.S32(command);
  switch (command) {
    case eDbgPing:
    case eDbgInstances:
    case eDbgScriptObjects:
    case eDbgWatches:
    case eDbgUpdate:
    case eDbgArrays:
    case eDbgStructures:
    case eDbgBuffers:
    case eDbgPokeStructure:
    case eDbgTextures:
    case eDbgBatch:
      Debug_GetData(command, socket, packet, length);
      return;
    case eDbgGameStructure:
      Debug_SendGameStructure(socket);
      return;
    case eDbgDebugInfo:
      Debug_SendQJDebug(socket);
      return;
    case eDbgPause:
      Debug_StartStopTarget(true);
      return;
    case eDbgResume:
      Debug_StartStopTarget(false);
      return;
    case eDbgSingleStep: {
      uint32_t kind = 0;
      head.U32(kind);
      Debug_DoSingleStep(static_cast<int>(kind));
      return;
    }
    case eDbgBreakpoints:
      Debug_SetBreakpoints(packet, length);
      return;
    case eDbgRestart:
      Debug_RestartTarget();
      return;
    case eDbgSelectedInstance:
      SelectedInstance(socket);
      return;
    case eDbgQuit:
      Debug_QuitDebugger();
      return;
    default:
      rel_csol->Output("ProcessDebugPacket called with unknown command %d\n", command);
      return;
  }
}

// A data command needs a case here and in ProcessDebugPacket to work both alone and in a batch.
// eDbgBatch has no case here, so a batch inside a batch counts as unknown and ends the outer one.
bool Debug_ReadCommand(int command, DbgWriter& out, DbgReader& in) {
  switch (command) {
    case eDbgPing:
      return Debug_GetPing(in, out);
    case eDbgInstances:
      return Debug_GetInstances(in, out);
    case eDbgScriptObjects:
      return Debug_GetJSInstances(in, out);
    case eDbgWatches:
      return Debug_GetWatches(in, out);
    case eDbgUpdate:
      return Debug_GetUpdate(in, out);
    case eDbgArrays:
      return Debug_GetArrays(in, out);
    case eDbgStructures:
      return Debug_GetStructures(in, out);
    case eDbgSelectedInstance:
      out.U32(kNoSelectedInstance);
      return true;
    case eDbgBuffers:
      return Debug_GetBuffers(in, out);
    case eDbgPokeStructure:
      return Debug_PokeStructure(in, out);
    case eDbgTextures:
      return Debug_GetTextures(in, out);
    case eDbgFlexPanelNodes:
      return Debug_GetFlexPanelNodeData(in, out);
    default:
      dbg_csol->Output("Debug_ReadCommand: unknown command %d\n", command);
      return false;
  }
}

// A request that is cut short still gets a full reply, but its flags are not applied, so the
// profiler and room speed sync stay as they were.
bool Debug_GetPing(DbgReader& in, DbgWriter& out) {
  uint32_t echo = 0;
  int32_t flags = 0;
  const bool whole = in.U32(echo) && in.S32(flags);
  out.U32(Run_Paused ? 1 : 0);
  out.U32(echo);
  const std::vector<float>& samples = Debug_FpsSamples();
  out.U32(static_cast<uint32_t>(samples.size()));
  for (const float sample : samples) out.F32(sample);
  // The samples are a reference to the live list, so it may be cleared only after the loop. The
  // next ping then carries only what was gathered since this one.
  Debug_ClearFpsSamples();
  out.S32(Fps);
  out.U32(Debug_MemoryFigure(s_answering));
  int64_t used = 0;
  int64_t free = 0;
  int64_t peak = 0;
  Debug_QueryHeapMem(&used, &free, &peak);
  out.U64(static_cast<uint64_t>(free));
  const std::vector<DebugTag>& tags = DebugTags_Queued();
  out.U16(static_cast<uint16_t>(tags.size()));
  for (const DebugTag& tag : tags) {
    out.U16(static_cast<uint16_t>(tag.kind));
    WriteString(out, tag.text);
  }
  Debug_FreeTags();
  Debug_WriteOutput(out);
  if (whole) {
    DebugProfiler_Enable((flags & kPingProfilerBit) != 0);
    g_bRoomSpeedSync = (flags & kPingNoRoomSpeedBit) == 0;
  }
  Debug_WriteProfileData(out);
  return whole;
}

// The first word tells the debugger which layout follows: 0 for the realtime state of a running
// game, 1 for the memory figures and then the state of a paused one.
bool Debug_GetUpdate(DbgReader& in, DbgWriter& out) {
  int32_t flags = 0;
  const bool whole = in.S32(flags);
  out.U32(Run_Paused ? 1 : 0);
  if (!Run_Paused) {
    VM::GetRuntimeStateRealtime(out, flags);
    return whole;
  }
  out.U32(Debug_MemoryFigure(s_answering));
  int64_t used = 0;
  int64_t free = 0;
  int64_t peak = 0;
  Debug_QueryHeapMem(&used, &free, &peak);
  out.U64(static_cast<uint64_t>(free));
  VM::GetRuntimeState(out, flags);
  return whole;
}
