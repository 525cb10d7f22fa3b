// The timeline resource built-ins: existence and names, adding and deleting
// timelines, and their moments.
#include "Files/Code/MethodValues.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Resource/ResourceArguments.h"
#include "Files/Function/Resource/ResourceHandlers.h"
#include "Files/TimeLine/TimeLine.h"
#include "Files/TimeLine/TimeLineTable.h"

namespace {

// The default strict read serves the calls that change or measure a timeline. The existence test
// passes kQuiet and the name lookup kLenient, since both have an answer ready for an index that
// names no timeline.
int TimeLineIndex(RValue* arguments, AssetRead how = AssetRead::kStrict) {
  return ReadAsset(arguments, 0, REFTYPE_TIMELINE, TimeLine_Number(), how);
}

// Callers test the pointer for null: the moment edits then do nothing, and the size and
// last-moment queries answer -1.
CTimeLine* TimeLineArgument(RValue* arguments) { return TimeLine_Data(TimeLineIndex(arguments)); }

}  // namespace

void F_TimelineExists(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, TimeLine_Exists(TimeLineIndex(arguments, AssetRead::kQuiet)) ? 1 : 0);
}

void F_TimelineGetName(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const int index = TimeLineIndex(arguments, AssetRead::kLenient);
  SetStringResult(result, TimeLine_Exists(index) ? TimeLine_Name(index) : "<undefined>");
}

void F_TimelineAdd(RValue& result, CInstance*, CInstance*, int, RValue*) {
  const int index = TimeLine_Add();
  SetReferenceResult(result, REFTYPE_TIMELINE, index);
}

void F_TimelineDelete(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const int index = TimeLineIndex(arguments);
  // The answer is set before the error is raised, so a failed delete has a defined result of 0.
  SetRealResult(result, 0);
  if (!TimeLine_Exists(index)) QJError("Trying to delete non-existing timeline.");
  SetRealResult(result, TimeLine_Delete(index) ? 1 : 0);
}

void F_TimelineMomentClear(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  if (CTimeLine* timeline = TimeLineArgument(arguments)) timeline->DeleteMoment(QJGetInt32(arguments, 1));
}

void F_TimelineClear(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  if (CTimeLine* timeline = TimeLineArgument(arguments)) timeline->Clear();
}

void F_TimelineMomentAddScript(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  CTimeLine* timeline = TimeLineArgument(arguments);
  if (timeline == nullptr) return;
  const int step = QJGetInt32(arguments, 1);
  // A method value is turned into the index of its function; anything else is read as a script
  // index directly.
  const int script = JS_IsCallable(&arguments[2]) ? MethodGetIndex(&arguments[2]) : QJGetInt32(arguments, 2);
  // A step holds one entry: if Find gives a position, the script goes to that existing moment,
  // otherwise a new moment is added.
  if (timeline->Find(step) >= 0)
    timeline->MakeMomentScript(step, script);
  else
    timeline->AddMomentScript(step, script);
}

void F_TimelineSize(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const CTimeLine* timeline = TimeLineArgument(arguments);
  SetRealResult(result, timeline != nullptr ? timeline->GetCount() : -1);
}

void F_TimelineMaxMoment(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const CTimeLine* timeline = TimeLineArgument(arguments);
  if (timeline == nullptr) {
    SetRealResult(result, -1);
    return;
  }
  const int count = timeline->GetCount();
  // Entries at steps 0, 10 and 30 give 30. Reading the last entry relies on the timeline keeping
  // them in step order. An empty timeline gives 0, a missing one -1.
  SetRealResult(result, count > 0 ? timeline->GetStep(count - 1) : 0);
}
