// The snapshot the update command answers with: where script execution
// stands (frame, self, other, locals, call stack), the globals, structure
// counts, the room's instances, render states, live textures and surfaces,
// and the fixed record of an instance's built-in variables.
#pragma once

#include <cstdint>

#include "Files/Debug/DebugWire.h"

class CInstance;
struct VMExec;

// State flags of the update command.
enum : int32_t {
  kDbgStateInstances = 1 << 0,
  kDbgStateRenderStates = 1 << 1,
  kDbgStateSurfaces = 1 << 2,
  kDbgStateGlobals = 1 << 3,
  kDbgStateLocals = 1 << 4,
  kDbgStateSelfRecord = 1 << 5,
  kDbgStateCallStack = 1 << 6,
};

// Call frames one execution frame contributes at most.
constexpr int kDbgMaxCallFrames = 100;
// Fields of the instance record before its variable values.
constexpr int kDbgInstanceFixedFields = 79;

namespace VM {
void GetRuntimeState(DbgWriter& out, int32_t flags);
void GetRuntimeStateRealtime(DbgWriter& out, int32_t flags);
void GetStructureCounts(DbgWriter& out);
void GetAllInstanceIDs(DbgWriter& out, bool enabled);
void WriteCallStack(DbgWriter& out, VMExec* exec, bool enabled);
void WriteRenderStates(DbgWriter& out, bool enabled);
void WriteInstanceBuiltInVariables(DbgWriter& out, CInstance* instance);
}  // namespace VM

void Debug_WriteSurfaceIds(DbgWriter& out, bool enabled);
