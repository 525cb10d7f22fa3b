// The ds_priority built-ins. No lock: priority queues live on the main thread.
#include "Files/Code/FunctionRegistry.h"
#include "Files/DataStructures/DsPriority.h"
#include "Files/Function/DataStructures/DataStructureBuiltins.h"
#include "Files/Function/DataStructures/DsFamilyBuiltins.h"

// Gives scripts their priority queue functions. The DsFamily specialization names the queue's
// pool, reference type and legacy test, and through it the shared templates supply create,
// destroy, clear, copy, size, empty, write and read. The handlers here cover what is particular to
// a queue: work on a value and its priority, and access to the two ends. They resolve the handle
// through DsFamilyArgument, and without a live queue they return with result unwritten.
template <>
struct DsFamily<CDS_Priority> {
  static DsPool<CDS_Priority>& Pool() { return Function_Data_Structures::theprio; }
  static constexpr uint32_t kRefType = REFTYPE_DS_PRIORITY;
  // Reads the third slot as a bool, where the list's version reads an integer and wants it above
  // 0.
  static bool LegacyFlag(RValue* arguments) { return QJGetBool(arguments, 2); }
};

namespace {

// The queue and the value argument (the second) of the value built-ins.
CDS_Priority* PriorityAndValue(RValue* arguments, RValue*& value) {
  // Set before the handle is resolved, so value points at the second slot even when the queue
  // returned is null. It points into the caller's padded arguments and must not outlive them.
  value = &arguments[1];
  return DsFamilyArgument<CDS_Priority>(arguments, 0);
}

void F_DsPriorityAdd(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  RValue* value = nullptr;
  // Value points at slot 1, so value[1] is slot 2, the priority. That is why three slots are
  // padded although the helper itself touches two.
  if (CDS_Priority* queue = PriorityAndValue(arguments, value)) queue->Add(value, &value[1]);
}

void F_DsPriorityChangePriority(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  RValue* value = nullptr;
  // Same layout as in add: the value to look for, then its new priority in the slot after it.
  if (CDS_Priority* queue = PriorityAndValue(arguments, value)) queue->Change(value, &value[1]);
}

void F_DsPriorityFindPriority(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  RValue* value = nullptr;
  CDS_Priority* queue = PriorityAndValue(arguments, value);
  if (queue == nullptr) return;
  // What comes back is the priority stored with the value. A value that is not in the queue leaves
  // result alone.
  if (const RValue* priority = queue->Find(value)) SetStoredResult(result, priority);
}

void F_DsPriorityDeleteValue(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  RValue* value = nullptr;
  if (CDS_Priority* queue = PriorityAndValue(arguments, value)) queue->Delete(value);
}

void F_DsPriorityDeleteMin(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // The queue writes the removed value into result itself. A pointer to it, as FindMin returns,
  // would refer to an entry that is being taken out.
  if (CDS_Priority* queue = DsFamilyArgument<CDS_Priority>(arguments, 0)) queue->DeleteMin(&result);
}

void F_DsPriorityDeleteMax(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  if (CDS_Priority* queue = DsFamilyArgument<CDS_Priority>(arguments, 0)) queue->DeleteMax(&result);
}

void F_DsPriorityFindMin(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  CDS_Priority* queue = DsFamilyArgument<CDS_Priority>(arguments, 0);
  if (queue == nullptr) return;
  // The entry stays in the queue, so a pointer to its value is enough and the result is set from
  // it. Null, when there is nothing to find, leaves result unwritten.
  if (const RValue* value = queue->FindMin()) SetStoredResult(result, value);
}

void F_DsPriorityFindMax(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  CDS_Priority* queue = DsFamilyArgument<CDS_Priority>(arguments, 0);
  if (queue == nullptr) return;
  if (const RValue* value = queue->FindMax()) SetStoredResult(result, value);
}

}  // namespace

void AddDsPriorityFunctions() {
  // The templates on these six lines find the queue pool through DsFamily<CDS_Priority>, so that
  // specialization has to come before this function in the file.
  Function_Add("ds_priority_create", F_DsFamilyCreate<CDS_Priority>, 0, true);
  Function_Add("ds_priority_destroy", F_DsFamilyDestroy<CDS_Priority>, 1, true);
  Function_Add("ds_priority_clear", F_DsFamilyClear<CDS_Priority>, 1, true);
  Function_Add("ds_priority_copy", F_DsFamilyCopy<CDS_Priority>, 2, true);
  Function_Add("ds_priority_size", F_DsFamilySize<CDS_Priority>, 1, true);
  Function_Add("ds_priority_empty", F_DsFamilyEmpty<CDS_Priority>, 1, true);
  Function_Add("ds_priority_add", F_DsPriorityAdd, 3, true);
  Function_Add("ds_priority_change_priority", F_DsPriorityChangePriority, 3, true);
  Function_Add("ds_priority_find_priority", F_DsPriorityFindPriority, 2, true);
  Function_Add("ds_priority_delete_value", F_DsPriorityDeleteValue, 2, true);
  Function_Add("ds_priority_delete_min", F_DsPriorityDeleteMin, 1, true);
  Function_Add("ds_priority_find_min", F_DsPriorityFindMin, 1, true);
  Function_Add("ds_priority_delete_max", F_DsPriorityDeleteMax, 1, true);
  Function_Add("ds_priority_find_max", F_DsPriorityFindMax, 1, true);
  Function_Add("ds_priority_write", F_DsFamilyWrite<CDS_Priority>, 1, true);
  Function_Add("ds_priority_read", F_DsFamilyRead<CDS_Priority>, 2, true);
}
