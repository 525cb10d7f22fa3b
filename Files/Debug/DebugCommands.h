// The debugger's commands: every whole packet of the connection is acted on
// here, and the commands that answer with data build one reply (12-byte
// head: magic, total length, command) and send it on the same connection.
#pragma once

#include <cstdint>

#include "Files/Debug/DebugWire.h"

struct DbgSocket;

constexpr uint32_t kDebugReplyMagic = 0xBE11C0DE;
constexpr int kDebugReplyHead = 12;

enum eNetworkCommand : int32_t {
  eDbgPing = 1,
  eDbgGameStructure = 2,
  eDbgPause = 3,
  eDbgResume = 4,
  eDbgSingleStep = 6,
  eDbgInstances = 7,
  eDbgScriptObjects = 8,
  eDbgBreakpoints = 9,
  eDbgWatches = 10,
  eDbgUpdate = 11,
  eDbgArrays = 12,
  eDbgStructures = 13,
  eDbgRestart = 14,
  eDbgSelectedInstance = 15,
  eDbgBuffers = 16,
  eDbgPokeStructure = 17,
  eDbgTextures = 18,
  eDbgBatch = 19,
  eDbgQuit = 20,
  eDbgDebugInfo = 21,
  eDbgFlexPanelNodes = 22,
};

void ProcessDebugPacket(DbgSocket& socket, const uint8_t* packet, int length);
// Writes the reply payload of one data command from its request payload;
// false when the request ended before the command's payload did (or the
// command is unknown), so nothing after it can be read.
bool Debug_ReadCommand(int command, DbgWriter& out, DbgReader& in);
bool Debug_GetPing(DbgReader& in, DbgWriter& out);
bool Debug_GetUpdate(DbgReader& in, DbgWriter& out);
// The memory figure of ping and update replies: bytes in use less the link's
// own buffers.
uint32_t Debug_MemoryFigure(const DbgSocket* socket);
