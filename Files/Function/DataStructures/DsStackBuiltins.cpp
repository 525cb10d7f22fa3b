// The ds_stack built-ins and the direct entries compiled scripts create and
// push with. No lock: stacks live on the main thread.
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJRValue.h"
#include "Files/DataStructures/DsSlots.h"
#include "Files/DataStructures/DsStack.h"
#include "Files/Function/DataStructures/DataStructureBuiltins.h"
#include "Files/Function/DataStructures/DsFamilyBuiltins.h"

// Must stay above the handlers: DsFamily<CDS_Stack> has to be specialized before anything
// instantiates it.
template <>
struct DsFamily<CDS_Stack> {
  static DsPool<CDS_Stack>& Pool() { return Function_Data_Structures::thestacks; }
  static constexpr uint32_t kRefType = REFTYPE_DS_STACK;
  // Looks at index 2, the third argument; zero and negative numbers count as false.
  static bool LegacyFlag(RValue* arguments) { return QJGetInt32(arguments, 2) > 0; }
};

namespace {

void F_DsStackPush(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  CDS_Stack* stack = DsFamilyArgument<CDS_Stack>(arguments, 0);
  if (stack == nullptr) return;
  // Pushing 1, 2 and 3 in one call pushes them left to right, so 3 ends up on top.
  for (int i = 1; i < count; ++i) stack->Push(&given[i]);
}

void F_DsStackPop(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  CDS_Stack* stack = DsFamilyArgument<CDS_Stack>(arguments, 0);
  if (stack == nullptr) return;
  // With no slot to take from, result is left untouched and no error is raised here.
  if (RValue* slot = stack->Pop()) DsSlots_MoveOut(result, slot);
}

void F_DsStackTop(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  CDS_Stack* stack = DsFamilyArgument<CDS_Stack>(arguments, 0);
  if (stack == nullptr) return;
  // Copies the value and leaves it on the stack, unlike F_DsStackPop, which moves it out.
  if (const RValue* top = stack->Top()) SetStoredResult(result, top);
}

}  // namespace

// The pool and reference type must agree with those in DsFamily<CDS_Stack>, because handles made
// here are later looked up through that family.
void QJKZL_ds_stack_create(QJRValue& result) {
  DsCreateInPool(result, Function_Data_Structures::thestacks, REFTYPE_DS_STACK);
}

void QJKZL_ds_stack_push(int count, QJRValue** values) {
  // There is no padding on this path, so the count has to be checked before values[0] is read.
  if (count < 1) return;
  // The lookup takes an array of values and a position. Here values[0] points at the handle
  // itself, so it serves as a one-element array read at position 0.
  CDS_Stack* stack = DsFamilyArgument<CDS_Stack>(values[0], 0);
  if (stack == nullptr) return;
  // Each entry is already a pointer to its value, so it is passed on as it is, where F_DsStackPush
  // takes the address of an array element.
  for (int i = 1; i < count; ++i) stack->Push(values[i]);
}

void AddDsStackFunctions() {
  Function_Add("ds_stack_create", F_DsFamilyCreate<CDS_Stack>, 0, true);
  Function_Add("ds_stack_destroy", F_DsFamilyDestroy<CDS_Stack>, 1, true);
  Function_Add("ds_stack_clear", F_DsFamilyClear<CDS_Stack>, 1, true);
  Function_Add("ds_stack_copy", F_DsFamilyCopy<CDS_Stack>, 2, true);
  Function_Add("ds_stack_size", F_DsFamilySize<CDS_Stack>, 1, true);
  Function_Add("ds_stack_empty", F_DsFamilyEmpty<CDS_Stack>, 1, true);
  // Takes any number of values after the handle, hence -1 for the argument count.
  Function_Add("ds_stack_push", F_DsStackPush, -1, true);
  Function_Add("ds_stack_pop", F_DsStackPop, 1, true);
  Function_Add("ds_stack_top", F_DsStackTop, 1, true);
  Function_Add("ds_stack_write", F_DsFamilyWrite<CDS_Stack>, 1, true);
  Function_Add("ds_stack_read", F_DsFamilyRead<CDS_Stack>, 2, true);
}
