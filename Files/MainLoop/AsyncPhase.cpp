/*
 * Runs the step's asynchronous work in a fixed order: queued method calls, the video player's
 * reports, then the finished results. AddAsyncMethod appends records to a linked list that
 * RunAsyncMethods drains from the head, and AsyncQueue_Deliver is given HandleWebEvent to raise
 * the events. AsyncPhase_Install must run before the step can reach any of this through its hook.
 */
#include "Files/MainLoop/AsyncPhase.h"

#include <cstdlib>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/RValue.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Event/ObjectLists.h"
#include "Files/Instance/Instance.h"
#include "Files/Json/JsonDecode.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Step/StepHooks.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Video/VideoPlayer.h"

namespace {

struct AsyncMethod {
  AsyncMethod* next = nullptr;
  RValue method{};
  RValue argument{};
};
// Main thread only.
AsyncMethod* s_methodHead = nullptr;
// Null exactly when the head is null; AddAsyncMethod tells an empty queue by it.
AsyncMethod* s_methodTail = nullptr;
void (*s_sequenceEvents)(int subtype) = nullptr;

// Rejects the gaps, 65 and 76 to 79, before the subtype is used to index the event tables.
bool IsDeliveredSubtype(int subtype) {
  return (subtype >= 60 && subtype <= 64) || (subtype >= 66 && subtype <= 75) || subtype == 80;
}

void FreeAsyncMethod(AsyncMethod* record) {
  FREE_RValue(&record->method);
  FREE_RValue(&record->argument);
  delete record;
}

// Frees the taken record and the call's result however the call is left.
struct TakenMethod {
  AsyncMethod* record;
  RValue result{};
  ~TakenMethod() {
    FREE_RValue(&result);
    FreeAsyncMethod(record);
  }
};

AsyncMethod* TakeAsyncMethod() {
  AsyncMethod* record = s_methodHead;
  if (record == nullptr) return nullptr;
  s_methodHead = record->next;
  // Without this the next AddAsyncMethod would link its record behind one already freed.
  if (s_methodHead == nullptr) s_methodTail = nullptr;
  return record;
}

void RunAsyncMethods() {
  auto* global = reinterpret_cast<CInstance*>(g_pGlobal);
  // Each record leaves the queue before its call, so a script error cannot run it twice and the
  // later records stay queued. Calls queued by a running method are taken in this same loop.
  while (AsyncMethod* record = TakeAsyncMethod()) {
    TakenMethod taken{record};
    RValue* arguments[1] = {&record->argument};
    QJKZL_CallMethod(global, global, taken.result, 1, &record->method, arguments);
  }
}

}  // namespace

void HandleWebEvent(int subtype) {
  if (!IsDeliveredSubtype(subtype)) return;
  if (s_sequenceEvents != nullptr) s_sequenceEvents(subtype);
  // The stamp is the counter's old value: at 41 the pass takes instances numbered up to 41, and
  // the counter moves on to 42 for those made from here on.
  const int64_t stamp = CInstance::ms_CurrentCreateCounter++;
  const int count = obj_numb_event[EVENT_OTHER][subtype];
  const int32_t* objects = obj_has_event[EVENT_OTHER][subtype].objects;
  for (int i = 0; i < count; ++i) {
    const int objectIndex = objects[i];
    CObjectKZ* object = Object_Data(objectIndex);
    if (object == nullptr) continue;
    // The next node is read first: an event may destroy its instance.
    for (InstanceListNode* node = object->m_Instances.head(); node != nullptr;) {
      InstanceListNode* next = node->next;
      CInstance* instance = node->item;
      if ((instance->i_flags & INSTANCE_EVENT_SKIP) == 0 && instance->i_createcounter <= stamp)
        Perform_Event_Object_ASync(instance, instance, objectIndex, EVENT_OTHER, subtype);
      node = next;
    }
  }
}

void HandleAsyncEvents() {
  RunAsyncMethods();
  // The video player's reports (ready, failed, ended) are taken here every
  // step, so its start and end events arrive even when no script asks after
  // the video.
  QJVideoPoll();
  AsyncQueue_Deliver(HandleWebEvent);
}

void AddAsyncMethod(const RValue* method, char* json) {
  auto* record = new AsyncMethod();
  COPY_RValue(&record->method, method);
  // Set first, so the argument is a real 0 when there is no text to parse.
  RValue_SetReal(&record->argument, 0);
  if (json != nullptr) {
    JsonParse(&record->argument, json);
    std::free(json);
  }
  if (s_methodTail == nullptr) {
    s_methodHead = record;
  } else {
    s_methodTail->next = record;
  }
  s_methodTail = record;
}

void AsyncPhase_SetSequenceEvents(void (*perform)(int subtype)) { s_sequenceEvents = perform; }

void AsyncPhase_Install() { Step_Hooks().asyncEvents = HandleAsyncEvents; }

void AsyncMethods_Clear() {
  while (AsyncMethod* record = TakeAsyncMethod()) FreeAsyncMethod(record);
}
