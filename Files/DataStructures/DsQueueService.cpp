// The queue service functions: other modules' queues of numbers, texts and
// pointers, kept in the ds_queue pool.
#include <cstdarg>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsQueue.h"
#include "Files/DataStructures/DsService.h"
#include "Files/DataStructures/DsSlots.h"

using Function_Data_Structures::thequeues;

namespace {

// The queue the index names, read as the built-ins read a handle given as a
// number; null for a negative index (and after the handle error).
CDS_Queue* ServiceQueue(int index) {
  if (index < 0) return nullptr;
  RValue handle;
  RValue_SetReal(&handle, index);
  const int slot =
      QJGetRef(&handle, 0, REFTYPE_DS_QUEUE, thequeues.count, reinterpret_cast<void**>(thequeues.items));
  return thequeues.At(slot);
}

// count pairs (double number, Second second): the number, or what make
// builds from a second that is given.
template <typename Second, typename Make>
void EnqueuePairs(int index, int count, va_list pairs, Make make) {
  CDS_Queue* queue = ServiceQueue(index);
  if (queue == nullptr) return;
  for (int i = 0; i < count; ++i) {
    const double number = va_arg(pairs, double);
    Second second = va_arg(pairs, Second);
    RValue value;
    RValue_SetReal(&value, number);
    if (second != nullptr) make(value, second);
    queue->Enqueue(&value);
    FREE_RValue(&value);
  }
}

}  // namespace

int DsQueueCreate() {
  const int index = thequeues.FindFree();
  thequeues.items[index] = new CDS_Queue();
  return index;
}

void DsQueueEnqueue(int index, int count, ...) {
  va_list pairs;
  va_start(pairs, count);
  EnqueuePairs<const char*>(index, count, pairs,
                            [](RValue& value, const char* text) { QJCreateString(&value, text); });
  va_end(pairs);
}

void DsQueueEnqueuePtr(int index, int count, ...) {
  va_list pairs;
  va_start(pairs, count);
  EnqueuePairs<void*>(index, count, pairs,
                      [](RValue& value, void* pointer) { RValue_SetPtr(&value, pointer); });
  va_end(pairs);
}

void DsQueueDequeue(int index, RValue& out) {
  CDS_Queue* queue = ServiceQueue(index);
  if (queue == nullptr) return;
  RValue* slot = queue->Dequeue();
  if (slot == nullptr) {
    FREE_RValue(&out);
    RValue_SetUndefined(&out);
    return;
  }
  DsSlots_MoveOut(out, slot);
}

int DsQueueSize(int index) {
  CDS_Queue* queue = ServiceQueue(index);
  return queue != nullptr ? queue->Size() : 0;
}

void DsQueueClear(int index) {
  if (CDS_Queue* queue = ServiceQueue(index)) queue->Clear();
}
