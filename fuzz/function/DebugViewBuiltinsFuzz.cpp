// Calls ref_create and every dbg_* built-in through the registry with 0 to 12
// arguments of every kind (debug references inside and outside the table,
// view and section handles and pointers nobody handed out, arrays, texts,
// numbers), then draws a frame of the overlay with whatever they built.
// Script errors are expected answers; anything the sanitizers see is a
// fault. The views and references are dropped after every input.
//
// Input: a byte choosing the built-in, a byte giving the argument count, then
// per argument a kind byte and its payload.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Code/DebugRef.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefTypes.h"
#include "Files/DebugOverlay/DebugOverlay.h"
#include "Files/DebugOverlay/DebugViews.h"
#include "Files/Function/Graphics/DebugViewBuiltins.h"
#include "Files/Function/Graphics/GraphicFunctions.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"
#include "fuzz/function/BuiltinFuzzInput.h"

namespace {

constexpr int kMaxArguments = 12;

QJObjectBase* s_holder = nullptr;

// The holder's variables: a number, a text, an array and a struct, each
// with a reference (indices 0 to 3).
void MakeReferences() {
  const char* names[] = {"a", "s", "arr", "obj"};
  for (const char* name : names)
    Debug_CreateRef(name, s_holder, Code_Variable_FindAlloc_Slot_From_Name(s_holder, name), kDbgRefNoIndex);
}

void MakeHolder() {
  s_holder = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  AddGlobalObject(s_holder);
  QJRValue number(3.0), text("x"), array;
  RefDynamicArrayOfRValue* elements = ARRAY_RefAlloc(3);
  for (int i = 0; i < 3; ++i) RValue_SetReal(&elements->m_Array[i], i);
  array.kind = VALUE_ARRAY;
  array.pRefArray = elements;
  QJObjectBase* inner = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  QJRValue object;
  RValue_SetObject(&object, inner);
  QJRValue* values[] = {&number, &text, &array, &object};
  const char* names[] = {"a", "s", "arr", "obj"};
  for (int i = 0; i < 4; ++i)
    Variable_SetValue_Direct(s_holder, Code_Variable_FindAlloc_Slot_From_Name(s_holder, names[i]),
                             ARRAY_INDEX_NO_INDEX, values[i]);
  // Buttons keep their functions in globals.
  g_pGlobal = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  AddGlobalObject(g_pGlobal);
}

QJRValue DebugArgument(Input& input) {
  QJRValue value;
  switch (input.Byte() % 5) {
    case 0:
      value.kind = VALUE_REF;
      value.v64 = MakeRefPayload(REFTYPE_DBGREF, static_cast<int8_t>(input.Byte() % 24) - 2);
      return value;
    case 1:
      // Handles, the live ones among them small.
      RValue_SetPtr(&value, reinterpret_cast<void*>(uintptr_t(input.Byte() % 40)));
      return value;
    case 2:
      RValue_SetObject(&value, s_holder);
      return value;
    default:
      return Argument(input, 0);
  }
}

bool Wanted(const std::string& name) { return name == "ref_create" || name.rfind("dbg_", 0) == 0; }

std::vector<int> Targets() {
  // The holder, the globals and the references' weak owners stay through
  // every sweep by the container.
  EnsureTestObjectContainer();
  InitGraphicFunctions();
  MakeHolder();
  g_DeviceWidth = 640;
  g_DeviceHeight = 360;
  DebugOverlay_Install(nullptr);
  std::vector<int> targets;
  for (int i = 0; i < the_numb; ++i)
    if (Wanted(the_functions[i].f_name)) targets.push_back(i);
  return targets;
}

void DrawFrame() {
  GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen | kPerfWindowDebugView;
  GraphicsPerf::BeginFrame();
  GraphicsPerf::EndFrame();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<int> targets = Targets();
  MakeReferences();
  CallBuiltinWithInput(targets, data, size, DebugArgument, kMaxArguments);
  DrawFrame();
  DebugViews_Reset();
  DebugRef_Reset();
  DebugViewBuiltins_Reset();
  return 0;
}
