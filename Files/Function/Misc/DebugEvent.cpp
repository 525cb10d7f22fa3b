// debug_event: developer commands chosen by the start of the command text,
// each answering a struct of figures (empty for most).
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/DebugCollectors.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/Collector.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/VM.h"
#include "Files/Function/Misc/DebugBuiltins.h"
#include "Files/Function/Misc/ResourceCounts.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectTable.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/OpenGL/GLFunctions.h"

namespace {

// Ignored and Unknown both do nothing when run; Ignored marks texts that are recognised on
// purpose, Unknown those that match no entry.
enum class DebugCommand {
  DumpMemory,
  CheckGLError,
  Ignored,
  VMTraceOn,
  VMTraceOff,
  VMBadRefsIgnore,
  VMBadRefsCrash,
  MultithreadGCOn,
  MultithreadGCOff,
  OutputDebugOn,
  OutputDebugOff,
  ResourceCounts,
  DumpInstances,
  GetUsedMem,
  Unknown,
};

// The compared length may be shorter than the name: DumpMemory needs only its first 6 characters,
// so "DumpMe" is enough to select it.
struct DebugCommandName {
  const char* name;
  size_t compared;  // leading characters that must match
  DebugCommand command;
};

// Tried in this order; the first match wins.
constexpr DebugCommandName kDebugCommands[] = {
    {"DumpMemory", 6, DebugCommand::DumpMemory},
    {"CheckGLError", 12, DebugCommand::CheckGLError},
    {"gg_callback", 11, DebugCommand::Ignored},
    {"glDebug", 7, DebugCommand::Ignored},
    {"VMTraceOn", 9, DebugCommand::VMTraceOn},
    {"VMTraceOff", 10, DebugCommand::VMTraceOff},
    {"VMBadRefsIgnore", 15, DebugCommand::VMBadRefsIgnore},
    {"VMBadRefsCrash", 14, DebugCommand::VMBadRefsCrash},
    {"MultithreadGCOn", 15, DebugCommand::MultithreadGCOn},
    {"MultithreadGCOff", 15, DebugCommand::MultithreadGCOff},
    {"OutputDebugOn", 13, DebugCommand::OutputDebugOn},
    {"OutputDebugOff", 14, DebugCommand::OutputDebugOff},
    {"BreakOnError", 12, DebugCommand::Ignored},
    {"ResourceCounts", 14, DebugCommand::ResourceCounts},
    {"DumpInstances", 10, DebugCommand::DumpInstances},
    {"GetUsedMem", 10, DebugCommand::GetUsedMem},
};

// The match respects case and allows further text after the compared characters. A text that ends
// too early fails, because strncmp also compares the terminating zero: "VMTrace" gives Unknown.
DebugCommand FindDebugCommand(const char* text) {
  for (const DebugCommandName& entry : kDebugCommands)
    if (std::strncmp(text, entry.name, entry.compared) == 0) return entry.command;
  return DebugCommand::Unknown;
}

// Has the untyped first parameter because it is handed to MemoryManager::DumpMemory as a callback,
// with the struct as its context. A null struct drops the figure.
void AddEntryToStruct(void* figures, const char* name, int64_t value) {
  if (figures != nullptr)
    static_cast<QJObjectBase*>(figures)->Add(name, static_cast<long long>(value), MEMBER_DEFAULT);
}

void CheckGLError(const char* command) {
  // Without a context there is no error state to read.
  if (g_GraphicsInitialised && GLFunctions_Ready()) GL_CheckError(command);
}

void DumpInstances() {
  if (Run_Room == nullptr) return;
  int n = 0;
  for (CInstance* instance = Run_Room->m_Active.first(); instance != nullptr;
       instance = instance->m_pRoomNext, ++n) {
    // The object index is checked before its name is asked for, and a null name is handled like a
    // missing object. The number printed is the position in the room's active list, not the
    // instance id.
    const char* name = Object_Exists(instance->i_objindex) ? Object_Name(instance->i_objindex) : nullptr;
    if (name != nullptr) {
      dbg_csol->Output("Instance %d of type %s\n", n, name);
    } else {
      dbg_csol->Output("Instance %d of unknown type \n", n);
    }
  }
}

// Commands that form an On and Off pair share one case, and the comparison gives the flag its
// value, so both directions stay together. Only some commands add figures; the others leave the
// struct empty.
void RunDebugCommand(DebugCommand command, const char* text, QJObjectBase* figures, bool silent) {
  switch (command) {
    case DebugCommand::DumpMemory:
      MemoryManager::DumpMemory(AddEntryToStruct, figures, silent);
      break;
    case DebugCommand::CheckGLError:
      // Passes on the whole command text, including whatever follows the 12 compared characters.
      CheckGLError(text);
      break;
    case DebugCommand::VMTraceOn:
    case DebugCommand::VMTraceOff:
      g_fVMDebug = command == DebugCommand::VMTraceOn;
      break;
    case DebugCommand::VMBadRefsIgnore:
    case DebugCommand::VMBadRefsCrash:
      g_fJSIgnoreBadRefs = command == DebugCommand::VMBadRefsIgnore;
      break;
    case DebugCommand::MultithreadGCOn:
    case DebugCommand::MultithreadGCOff:
      g_TargetMultithreadedGC = command == DebugCommand::MultithreadGCOn;
      break;
    case DebugCommand::OutputDebugOn:
    case DebugCommand::OutputDebugOff:
      g_OutputDebugOutput = command == DebugCommand::OutputDebugOn;
      break;
    case DebugCommand::ResourceCounts:
      ResourceCounts_Report(figures, silent);
      break;
    case DebugCommand::DumpInstances:
      DumpInstances();
      break;
    case DebugCommand::GetUsedMem:
      // No measurement is made: the member is present but is always -1.
      figures->Add("usedMem", static_cast<long long>(-1), MEMBER_DEFAULT);
      break;
    case DebugCommand::Ignored:
    case DebugCommand::Unknown:
      break;
  }
}

}  // namespace

// The struct is built before the arguments are looked at, so a call with no command, an ignored
// one or an unknown one still answers a struct.
void F_DebugEvent(RValue& result, CInstance* self, CInstance* other, int count, RValue* arguments) {
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
  JS_StandardBuiltInObjectConstructor(result, self, other, 0, nullptr);
  if (count < 1) return;  // no command: only the empty struct
  const char* text = QJGetString(arguments, 0);
  // A second argument, when it is the last, asks for no console output.
  const bool silent = count == 2 && QJGetBool(arguments, 1);
  // The struct stays owned by the result; the command only borrows the pointer to add members.
  RunDebugCommand(FindDebugCommand(text), text, result.pObj, silent);
  // Runs for unknown commands too. The text goes through "%s", so a percent sign in it is not read
  // as a format.
  if (g_DebugBuild == 0) Debug_AddTag(1, "%s", text);
}
