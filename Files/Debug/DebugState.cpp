/*
 * Writes the snapshot of the running game that the debugger shows: the current frame, its callers,
 * globals, structure counts, instances, render states and surfaces. GetRuntimeState runs the
 * sections in a fixed order, and the flags choose which go in full; one left out still writes its
 * short form, so the reader finds the next. Built-in variables are read through their own getters,
 * with script errors silenced and a failing getter turned into a default. The fields carry no
 * names, so their order is the format.
 */
#include "Files/Debug/DebugState.h"

#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Code/VMExec.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Debug/DebugReports.h"
#include "Files/Debug/DebugValues.h"
#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Surface/Surface.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/ScriptArguments.h"
#include "Files/Variable/VariableAccess.h"

namespace {

// Takes the place of the code address when no script is running; the other frame fields are then
// left out.
constexpr uint64_t kNoFrame = 0xFFFFFFFFFFFFFFFFull;
// Takes the place of the argument count when the call stack was not asked for, which keeps that
// apart from a frame with 0 arguments.
constexpr uint32_t kNoCallStack = 0xFFFFFFFFu;
constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
constexpr uint32_t kRenderStateWords = 40;
constexpr int kAlarmCount = 12;

// Script errors stay quiet while the snapshot reads getters.
class SuppressErrors {
 public:
  // The earlier setting is kept and put back by the destructor, so a caller that had already
  // silenced errors still has them silenced afterwards.
  SuppressErrors() : m_saved(g_fSuppressErrors) { g_fSuppressErrors = true; }
  ~SuppressErrors() { g_fSuppressErrors = m_saved; }
  SuppressErrors(const SuppressErrors&) = delete;
  SuppressErrors& operator=(const SuppressErrors&) = delete;

 private:
  bool m_saved;
};

uint64_t CodeAddress(const VMExec* exec) { return reinterpret_cast<uintptr_t>(exec->pCode); }

// Where a position counted back from the end of the run's stack lies; null
// outside the stack.
uint8_t* AtPosition(const VMExec* exec, int32_t position) {
  if (position < 0 || position > exec->stackSize) return nullptr;
  // With a stack of 1000 bytes, position 200 is byte 800. Position 0 is one past the last byte, so
  // a caller must still check that what it reads there fits.
  return exec->pStack + exec->stackSize - position;
}

void WriteArguments(DbgWriter& out, const RValue* arguments, int count) {
  // A null list or a negative count is written as 0 arguments, and the loop does not run.
  if (arguments == nullptr || count < 0) count = 0;
  out.U32(static_cast<uint32_t>(count));
  for (int i = 0; i < count; ++i) VM::WriteRValueToBuffer(&arguments[i], out);
}

// The locals of a suspended caller: every used entry, slot ids as they are.
void WriteCallerLocals(DbgWriter& out, QJObjectBase* locals) {
  const size_t count = out.Placeholder();
  if (locals == nullptr || locals->m_qjvarsMap == nullptr) return;
  const StructVarsMap* map = locals->m_qjvarsMap;
  for (int i = 0; i < map->capacity(); ++i) {
    const StructVarsMap::Element& element = map->ElementAt(i);
    if (element.hash == 0 || element.cell == nullptr) continue;
    out.S32(element.id);
    VM::WriteRValueToBuffer(element.cell, out);
  }
  out.Patch(count, static_cast<uint32_t>(map->count()));
}

// The callers suspended inside one run, innermost first; answers the number
// of entries written.
uint32_t WriteCallFrames(DbgWriter& out, VMExec* exec) {
  uint32_t written = 0;
  // The run's own count of suspended callers bounds the walk, with kDbgMaxCallFrames as the upper
  // limit.
  const int limit = exec->retCount < kDbgMaxCallFrames ? exec->retCount : kDbgMaxCallFrames;
  uint8_t* at = exec->pBP;
  for (int i = 0; i < limit && at != nullptr; ++i) {
    // The whole record must lie inside the run's stack before a field of it is read, because its
    // place comes from a position stored in the frame before.
    if (at < exec->pStack || at + sizeof(VMFrame) > exec->pStack + exec->stackSize) break;
    const auto* frame = reinterpret_cast<const VMFrame*>(at);
    // Bytes without the frame marker are not a frame, so the walk ends there and the entries
    // already written stand.
    if (frame->marker != kVMFrameMarker || frame->savedCode == nullptr || frame->savedBuffer == nullptr)
      break;
    out.U64(reinterpret_cast<uintptr_t>(frame->savedBuffer->m_pBuffer));
    out.U32(static_cast<uint32_t>(frame->returnOffset));
    VM::WriteInstanceID(out, frame->savedSelf);
    VM::WriteInstanceID(out, frame->savedOther);
    const auto* arguments = reinterpret_cast<const RValue*>(AtPosition(exec, frame->callerArgumentsPosition));
    // Arguments whose position falls outside the stack go out as a count of 0.
    WriteArguments(out, arguments, arguments != nullptr ? frame->savedArgumentCount : 0);
    WriteCallerLocals(out, frame->savedLocals);
    ++written;
    // The next caller is stored as a position from the stack's end and not as a pointer; an
    // invalid one gives null and ends the loop.
    at = AtPosition(exec, frame->callerFramePosition);
  }
  return written;
}

bool NumberOf(const RValue& value, double& number) {
  switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      // Reals and bools share the double field.
      number = value.val;
      return true;
    case VALUE_INT32:
      number = value.v32;
      return true;
    case VALUE_INT64:
      number = static_cast<double>(value.v64);
      return true;
    case VALUE_REF:
      // An asset reference: its index is the low half.
      number = static_cast<int32_t>(value.v64 & 0xFFFFFFFF);
      return true;
    default:
      return false;
  }
}

// A number as a 32-bit word: whole part, out-of-range and NaN as 0.
int64_t WholeNumber(double number) {
  // Written as a negated range test because NaN fails both comparisons and so ends up as 0. The
  // range spans signed and unsigned words, so -1 and 4294967295 both pass; a fraction is cut off
  // afterwards.
  if (!(number > -2147483649.0 && number < 4294967296.0)) return 0;
  return static_cast<int64_t>(number);
}

// A built-in variable as its getter answers it (the unset kind when there is
// no such built-in or the getter fails).
RValue BuiltIn(CInstance* instance, const char* name, int index = ARRAY_INDEX_NO_INDEX) {
  RValue value{};
  value.kind = VALUE_UNSET;
  const int id = Variable_BuiltIn_Find(name);
  if (id < 0) return value;
  // A getter that throws costs only its own field and not the rest of the reply.
  try {
    if (!Variable_GetBuiltIn_Direct(instance, id, index, &value)) value.kind = VALUE_UNSET;
  } catch (...) {
    value.kind = VALUE_UNSET;
  }
  return value;
}

double BuiltInNumber(CInstance* instance, const char* name, int index = ARRAY_INDEX_NO_INDEX) {
  RValue value = BuiltIn(instance, name, index);
  double number = 0;
  if (!NumberOf(value, number)) number = 0;
  // Freed after the number is taken, since a getter may answer a kind that holds a reference.
  FREE_RValue(&value);
  return number;
}

void F32(DbgWriter& out, CInstance* instance, const char* name) {
  out.F32(static_cast<float>(BuiltInNumber(instance, name)));
}

void U32(DbgWriter& out, CInstance* instance, const char* name, int index = ARRAY_INDEX_NO_INDEX) {
  // The signed whole number is cut to 32 bits, so a sprite_index of -1 goes out as 0xFFFFFFFF.
  out.U32(static_cast<uint32_t>(WholeNumber(BuiltInNumber(instance, name, index))));
}

void Flag(DbgWriter& out, CInstance* instance, const char* name) {
  out.U32(BuiltInNumber(instance, name) != 0 ? 1 : 0);
}

// For variables that need not be numbers: the value is sent together with its kind.
void Value(DbgWriter& out, CInstance* instance, const char* name) {
  RValue value = BuiltIn(instance, name);
  VM::WriteRValueToBuffer(&value, out);
  FREE_RValue(&value);
}

// The callback of WriteRenderStates, which passes its DbgWriter as the untyped buffer.
void WriteStateWord(void* buffer, const void* data, int elementSize, int count) {
  static_cast<DbgWriter*>(buffer)->Bytes(data, static_cast<size_t>(elementSize) * static_cast<size_t>(count));
}

}  // namespace

namespace VM {

void GetRuntimeState(DbgWriter& out, int32_t flags) {
  SuppressErrors quiet;
  VMExec* exec = g_pCurrentExec;
  if (exec != nullptr) {
    out.U64(CodeAddress(exec));
    out.U32(static_cast<uint32_t>(exec->curOffs));
    WriteInstanceID(out, exec->pSelf);
    WriteInstanceID(out, exec->pOther);
    GetLocalVariables(out, exec->pLocals, (flags & kDbgStateLocals) != 0);
    if ((flags & kDbgStateSelfRecord) != 0 && exec->pSelf != nullptr &&
        exec->pSelf->m_kind == OBJECT_KIND_INSTANCE) {
      out.U32(1);
      WriteInstanceBuiltInVariables(out, exec->pSelf);
    } else {
      // This 0 stands for the record of built-in variables when it was not asked for or self is
      // not an instance.
      out.U32(0);
    }
    WriteCallStack(out, exec, (flags & kDbgStateCallStack) != 0);
  } else {
    out.U64(kNoFrame);
  }
  GetGlobalVariables(out, (flags & kDbgStateGlobals) != 0);
  Debug_WriteOutput(out);
  GetStructureCounts(out);
  GetAllInstanceIDs(out, (flags & kDbgStateInstances) != 0);
  WriteRenderStates(out, (flags & kDbgStateRenderStates) != 0);
  Debug_WriteSurfaceIds(out, (flags & kDbgStateSurfaces) != 0);
  Debug_WriteErrorMessage(out);
}

// Reads no frame and leaves the collected output and error text alone, since writing them would
// use them up before the next full reply.
void GetRuntimeStateRealtime(DbgWriter& out, int32_t flags) {
  GetGlobalVariables(out, (flags & kDbgStateGlobals) != 0);
  GetStructureCounts(out);
  GetAllInstanceIDs(out, (flags & kDbgStateInstances) != 0);
}

void GetStructureCounts(DbgWriter& out) {
  // The order is lists, stacks, maps, queues, priorities, grids. It differs from the kDbgDs
  // numbers, where maps come before stacks.
  out.U32(static_cast<uint32_t>(thelists.count));
  out.U32(static_cast<uint32_t>(Function_Data_Structures::thestacks.count));
  out.U32(static_cast<uint32_t>(themaps.count));
  out.U32(static_cast<uint32_t>(Function_Data_Structures::thequeues.count));
  out.U32(static_cast<uint32_t>(Function_Data_Structures::theprio.count));
  out.U32(static_cast<uint32_t>(Function_Data_Structures::thegrids.count));
}

void GetAllInstanceIDs(DbgWriter& out, bool enabled) {
  // The room's instances form a linked list, so they are counted while they are written and the
  // count is patched in afterwards.
  const size_t count = out.Placeholder();
  if (!enabled || Run_Room == nullptr) return;
  uint32_t written = 0;
  for (CInstance* instance = Run_Room->m_Active.first(); instance != nullptr;
       instance = instance->m_pRoomNext) {
    out.U32(static_cast<uint32_t>(instance->i_id));
    out.U32(static_cast<uint32_t>(instance->i_objindex));
    ++written;
  }
  out.Patch(count, written);
}

void WriteCallStack(DbgWriter& out, VMExec* exec, bool enabled) {
  if (!enabled) {
    out.U32(kNoCallStack);
    return;
  }
  // These are the arguments of the innermost frame, taken from the interpreter's globals.
  WriteArguments(out, g_pVMArguments, g_pVMArguments != nullptr ? g_ArgumentCount : 0);
  const size_t count = out.Placeholder();
  uint32_t entries = 0;
  for (VMExec* run = exec; run != nullptr; run = run->pPrev) {
    // The current run's own frame was already written by GetRuntimeState, so only its suspended
    // callers are added here. With 2 callers in the current run and 1 in the run before it, the
    // count is 2 + 1 + 1 = 4.
    if (run != exec) {
      out.U64(CodeAddress(run));
      out.U32(static_cast<uint32_t>(run->curOffs));
      WriteInstanceID(out, run->pSelf);
      WriteInstanceID(out, run->pOther);
      WriteArguments(out, run->pArgs, run->argumentCount);
      GetLocalVariables(out, run->pLocals, true);
      ++entries;
    }
    entries += WriteCallFrames(out, run);
  }
  out.Patch(count, entries);
}

void WriteRenderStates(DbgWriter& out, bool enabled) {
  if (enabled) {
    out.U32(kRenderStateWords);
    g_States.WriteStatesToBuffer(&out, WriteStateWord);
    out.U32(Draw_Color);
    out.U32(static_cast<uint32_t>(Draw_Alpha));
  }
  out.U32(0);
}

void WriteInstanceBuiltInVariables(DbgWriter& out, CInstance* instance) {
  // A bounding box marked as stale is recomputed before the bbox fields further down are read.
  if (instance->Is(INSTANCE_BBOX_DIRTY)) instance->Compute_BoundingBox(false);
  out.U32(static_cast<uint32_t>(instance->i_id));
  out.U32(static_cast<uint32_t>(instance->i_objindex));
  // From here on a field is known by its place alone: adding, dropping or moving one shifts all
  // that follow for the reader.
  for (const char* name : {"x", "y", "direction", "friction", "gravity", "gravity_direction", "hspeed",
                           "vspeed", "speed", "xprevious", "yprevious"}) {
    F32(out, instance, name);
  }
  U32(out, instance, "sprite_index");
  F32(out, instance, "image_alpha");
  F32(out, instance, "image_angle");
  U32(out, instance, "image_blend");
  F32(out, instance, "image_index");
  U32(out, instance, "image_number");
  for (const char* name : {"image_speed", "image_xscale", "image_yscale"}) F32(out, instance, name);
  for (int i = 0; i < kAlarmCount; ++i) U32(out, instance, "alarm", i);
  // Both branches write seven words, so the fields after the path stay in place whether or not the
  // instance has a path record.
  const bool hasPathRecord = instance->m_pPathInfo != nullptr;
  if (hasPathRecord) {
    U32(out, instance, "path_index");
    F32(out, instance, "path_position");
    F32(out, instance, "path_positionprevious");
    U32(out, instance, "path_endaction");
    F32(out, instance, "path_scale");
    F32(out, instance, "path_speed");
    F32(out, instance, "path_orientation");
  } else {
    out.U32(kNoIndex);
    out.F32(0);
    out.F32(0);
    out.U32(0);
    out.F32(1);
    out.F32(0);
    out.F32(0);
  }
  F32(out, instance, "xstart");
  F32(out, instance, "ystart");
  Flag(out, instance, "persistent");
  F32(out, instance, "depth");
  Flag(out, instance, "visible");
  out.S32(static_cast<int32_t>(WholeNumber(BuiltInNumber(instance, "mask_index"))));
  Flag(out, instance, "solid");
  for (const char* name : {"bbox_top", "bbox_bottom", "bbox_left", "bbox_right", "sprite_width",
                           "sprite_height", "sprite_xoffset", "sprite_yoffset"}) {
    F32(out, instance, name);
  }
  if (instance->PhysicsObject() != nullptr) {
    Flag(out, instance, "phy_active");
    Flag(out, instance, "phy_fixed_rotation");
    for (const char* name :
         {"phy_angular_velocity", "phy_linear_velocity_x", "phy_linear_velocity_y", "phy_speed_x",
          "phy_speed_y", "phy_position_x", "phy_position_y", "phy_rotation"}) {
      F32(out, instance, name);
    }
    Flag(out, instance, "phy_bullet");
    F32(out, instance, "phy_com_x");
    F32(out, instance, "phy_com_y");
    Flag(out, instance, "phy_dynamic");
    Flag(out, instance, "phy_kinematic");
    F32(out, instance, "phy_inertia");
    F32(out, instance, "phy_mass");
    Flag(out, instance, "phy_sleeping");
  } else {
    // One zero word for each physics field of the branch above: 2 flags, 8 numbers and 8 more
    // fields make 18. A field added there needs one here.
    for (int i = 0; i < 18; ++i) out.U32(0);
  }
  // Again the two branches match, with four words each.
  if (hasPathRecord) {
    U32(out, instance, "timeline_index");
    Flag(out, instance, "timeline_running");
    F32(out, instance, "timeline_speed");
    F32(out, instance, "timeline_position");
  } else {
    out.U32(kNoIndex);
    Flag(out, instance, "timeline_running");
    out.F32(-1);
    out.F32(-1);
  }
  Flag(out, instance, "timeline_loop");
  Value(out, instance, "layer");
  Value(out, instance, "sequence_instance");
  // The instance's own variables come last, after the fixed part of the record.
  GetInstanceVariables(out, instance, true);
}

}  // namespace VM

// Both counts come before both lists, so two words are reserved and patched at the end. With 3
// textures and 1 surface the reply is 3, 1, three texture ids, then the surface's id and its
// texture. Left out, it is two zeros.
void Debug_WriteSurfaceIds(DbgWriter& out, bool enabled) {
  if (!enabled) {
    out.U32(0);
    out.U32(0);
    return;
  }
  const size_t textures = out.Placeholder();
  const size_t surfaces = out.Placeholder();
  uint32_t textureCount = 0;
  for (int id = 0; id < GR_Texture_SlotCount(); ++id) {
    // Free slots are passed over, and the lookup used here does not load a texture merely to list
    // it.
    if (GR_Texture_Get_NoLoad(id) == nullptr) continue;
    out.S32(id);
    ++textureCount;
  }
  uint32_t surfaceCount = 0;
  for (int id = 0; id < GR_Surface_IdBound(); ++id) {
    const RSurface* surface = GR_Surface_Get(id);
    if (surface == nullptr) continue;
    out.S32(surface->id);
    out.S32(surface->texture);
    ++surfaceCount;
  }
  out.Patch(textures, textureCount);
  out.Patch(surfaces, surfaceCount);
}
