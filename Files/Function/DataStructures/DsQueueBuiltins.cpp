// The ds_queue built-ins. No lock: queues live on the main thread (other
// threads' queues go through the queue service functions).
#include "Files/Code/FunctionRegistry.h"
#include "Files/DataStructures/DsQueue.h"
#include "Files/DataStructures/DsSlots.h"
#include "Files/Function/DataStructures/DataStructureBuiltins.h"
#include "Files/Function/DataStructures/DsFamilyBuiltins.h"

// The specialization stands ahead of the functions below because C++ wants it declared before any
// use of DsFamily<CDS_Queue> that would instantiate the general template.
template <>
struct DsFamily<CDS_Queue> {
  static DsPool<CDS_Queue>& Pool() { return Function_Data_Structures::thequeues; }
  static constexpr uint32_t kRefType = REFTYPE_DS_QUEUE;
  // Reads the third argument, so the array handed in must reach index 2. A value of 1 gives true;
  // 0 and -1 give false.
  static bool LegacyFlag(RValue* arguments) { return QJGetInt32(arguments, 2) > 0; }
};

namespace {

// Only the handle goes through the padded arguments. The values are read straight from given, with
// count as the bound.
void F_DsQueueEnqueue(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  CDS_Queue* queue = DsFamilyArgument<CDS_Queue>(arguments, 0);
  if (queue == nullptr) return;
  // Called with the handle and three values, count is 4 and given[1], given[2] and given[3] are
  // enqueued in that order. A call with the handle alone enqueues nothing.
  for (int i = 1; i < count; ++i) queue->Enqueue(&given[i]);
}

void F_DsQueueDequeue(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  CDS_Queue* queue = DsFamilyArgument<CDS_Queue>(arguments, 0);
  if (queue == nullptr) return;
  // A null slot leaves result as the caller set it. The value is moved out of the slot, where the
  // head and tail built-ins copy theirs and leave the queue unchanged.
  if (RValue* slot = queue->Dequeue()) DsSlots_MoveOut(result, slot);
}

// ds_queue_head and ds_queue_tail: a copy of the value at that end.
void QueueEndResult(RValue& result, int count, RValue* given, bool head) {
  PaddedArguments<1> arguments(count, given);
  CDS_Queue* queue = DsFamilyArgument<CDS_Queue>(arguments, 0);
  if (queue == nullptr) return;
  if (const RValue* end = head ? queue->Head() : queue->Tail()) SetStoredResult(result, end);
}

void F_DsQueueHead(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  QueueEndResult(result, count, given, true);
}

void F_DsQueueTail(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  QueueEndResult(result, count, given, false);
}

}  // namespace

void AddDsQueueFunctions() {
  Function_Add("ds_queue_create", F_DsFamilyCreate<CDS_Queue>, 0, true);
  Function_Add("ds_queue_destroy", F_DsFamilyDestroy<CDS_Queue>, 1, true);
  Function_Add("ds_queue_clear", F_DsFamilyClear<CDS_Queue>, 1, true);
  Function_Add("ds_queue_copy", F_DsFamilyCopy<CDS_Queue>, 2, true);
  Function_Add("ds_queue_size", F_DsFamilySize<CDS_Queue>, 1, true);
  Function_Add("ds_queue_empty", F_DsFamilyEmpty<CDS_Queue>, 1, true);
  // The count of -1 goes with a handler that loops over however many values it is given; the other
  // entries state a fixed number.
  Function_Add("ds_queue_enqueue", F_DsQueueEnqueue, -1, true);
  Function_Add("ds_queue_dequeue", F_DsQueueDequeue, 1, true);
  Function_Add("ds_queue_head", F_DsQueueHead, 1, true);
  Function_Add("ds_queue_tail", F_DsQueueTail, 1, true);
  Function_Add("ds_queue_write", F_DsFamilyWrite<CDS_Queue>, 1, true);
  Function_Add("ds_queue_read", F_DsFamilyRead<CDS_Queue>, 2, true);
}
