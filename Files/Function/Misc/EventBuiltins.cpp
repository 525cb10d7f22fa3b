/*
 * Lets a script raise events on the calling instance, run them as another object defines them, or
 * queue one with a map for later. The F_ functions read their script arguments as integers and
 * pass them to the QJKZL_ function of the same purpose, which hands the work to the event
 * dispatcher or the async queue. The inherited call takes no arguments and depends on shared state
 * instead: the object, type and number of the event being run.
 */
#include "Files/Function/Misc/EventBuiltins.h"

#include <algorithm>
#include <cstdint>

#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/ScriptError.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"

namespace {

constexpr int kUserEventType = 7;
// User event 5 becomes number 15 of type 7. QJKZL_event_user adds this in 64 bits, so 2147483647
// gives 2147483657 before it is cut back to 2147483647.
constexpr int kFirstUserEventNumber = 10;

}  // namespace

void QJKZL_event_inherited(CInstance* self, CInstance* other) {
  // Current_Object keeps its last value between events (0 at start), so
  // "no event running" is told by the nesting depth, not by the index.
  if (Event_NestingDepth() == 0 || !Object_Exists(Current_Object)) {
    // QJError can return, and the return after it then keeps Object_Data from being asked for an
    // object that does not exist.
    QJError("Attempt to dispatch event on non-instance object");
    return;  // errors suppressed
  }
  // The parent comes from Current_Object rather than from the object of self, since the running
  // handler may itself belong to an ancestor of that object.
  Perform_Event_Object(self, other, Object_Data(Current_Object)->m_ParentIndex, Current_Event_Type,
                       Current_Event_Number, false);
}

bool QJKZL_event_perform(CInstance* self, CInstance* other, int type, int number) {
  return Perform_Event(self, other, type, number);
}

void QJKZL_event_perform_async(CInstance*, CInstance*, int type, int map) {
  CreateAsynEventWithDSMap(map, type);
}

bool QJKZL_event_user(CInstance* self, CInstance* other, int number) {
  // A number near the top of the int range names no event rather than
  // wrapping round to a negative one.
  const int64_t event = std::min(int64_t(number) + kFirstUserEventNumber, int64_t(INT32_MAX));
  return Perform_Event(self, other, kUserEventType, int(event));
}

bool QJKZL_event_object(CInstance* self, CInstance* other, int object, int type, int number) {
  return Perform_Event_Object(self, other, object, type, number, false);
}

void F_EventInherited(RValue&, CInstance* self, CInstance* other, int, RValue*) {
  QJKZL_event_inherited(self, other);
}

void F_EventPerform(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const int type = QJGetInt32(arguments, 0);
  const int number = QJGetInt32(arguments, 1);
  SetBoolResult(result, QJKZL_event_perform(self, other, type, number));
}

void F_EventPerformAsync(RValue&, CInstance* self, CInstance* other, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const int type = QJGetInt32(arguments, 0);
  const int map = QJGetInt32(arguments, 1);
  QJKZL_event_perform_async(self, other, type, map);
}

// The bool from QJKZL_event_user is dropped here, so the script gets no answer, unlike with
// F_EventPerform and F_EventObject.
void F_EventUser(RValue&, CInstance* self, CInstance* other, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  QJKZL_event_user(self, other, QJGetInt32(arguments, 0));
}

void F_EventObject(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  const int object = QJGetInt32(arguments, 0);
  const int type = QJGetInt32(arguments, 1);
  const int number = QJGetInt32(arguments, 2);
  SetBoolResult(result, QJKZL_event_object(self, other, object, type, number));
}
