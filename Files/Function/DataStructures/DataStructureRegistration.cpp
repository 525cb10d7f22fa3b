// The kind-independent data-structure built-ins and the registration of the
// whole family, whose order gives every name its registry index.
#include <vector>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/Compare.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefTypes.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/DataStructures/DataStructureBuiltins.h"
#include "Files/Function/DataStructures/ExtensionInterface.h"

namespace {

// Registers the data-structure built-ins under their script names and keeps a list of those that
// come as a checking and a fast handler. Families fill the list through
// AddDataStructureDebugVariant while they register, and Setup_SetupDataStructureFunctions later
// walks it to install one handler of each pair, so a switch reaches only the names recorded by
// then. The list keeps the name pointer, not a copy of the text, so a name must outlive the list,
// as a string literal does.
struct DebugVariant {
  const char* name;
  TRoutine checking;
  TRoutine fast;
  TQuickRoutine quick;  // both handlers' common case from compiled code; may be null
};

// Built on the first call, so adding to the list does not depend on the order in which static
// objects are constructed.
std::vector<DebugVariant>& DebugVariants() {
  static std::vector<DebugVariant> variants;
  return variants;
}

void F_DsSetPrecision(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  DS_SetPrecision(QJGetReal(arguments, 0));
}

void F_DsExists(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  // False goes in first, so the early returns below need not set an answer.
  SetBoolResult(result, false);
  PaddedArguments<2> arguments(count, given);
  const RValue& id = static_cast<RValue*>(arguments)[0];
  if (id.kind == VALUE_UNDEFINED) return;
  DS_AutoMutex lock;
  const int dsKind = QJGetInt32(arguments, 1);
  if (id.kind == VALUE_REF) {
    // A reference carries its own kind: a list reference asked about as a map is false, even when
    // a map lives at the same index.
    if (RefTypeOf(id.v64) != DsKind_RefTag(dsKind)) return;
    SetBoolResult(result, DataStructures_Exists(dsKind, RefIndexOf(id.v64)));
    return;
  }
  // A plain number has no kind to compare, so 3 asks only whether slot 3 of the requested kind is
  // in use.
  SetBoolResult(result, DataStructures_Exists(dsKind, QJGetInt32(arguments, 0)));
}

}  // namespace

void AddDataStructureDebugVariant(const char* name, TRoutine checking, TRoutine fast, TQuickRoutine quick) {
  DebugVariants().push_back({name, checking, fast, quick});
  if (quick != nullptr) Function_SetQuick(name, quick);
}

void Setup_SetupDataStructureFunctions(bool debug) {
  g_DebugMode = debug;
  for (const DebugVariant& variant : DebugVariants()) {
    Function_Replace(variant.name, debug ? variant.checking : variant.fast);
    // Replacing a handler drops its quick form.
    if (variant.quick != nullptr) Function_SetQuick(variant.name, variant.quick);
  }
}

void InitDataStructuresFunctions() {
  // Comes before the registrations because ds_exists locks the mutex that this call creates.
  DataStructures_Init();
  ExtensionInterface_Keep();
  Function_Add("ds_set_precision", F_DsSetPrecision, 1, true);
  Function_Add("ds_exists", F_DsExists, 2, true);
  AddDsStackFunctions();
  AddDsQueueFunctions();
  AddDsListFunctions();
  AddDsMapFunctions();
  AddDsPriorityFunctions();
  AddDsGridFunctions();
}
