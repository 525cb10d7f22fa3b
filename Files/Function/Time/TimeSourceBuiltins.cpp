/*
 * Lets scripts create, steer and query time sources and convert between seconds and beats per
 * minute. A handler first checks how many arguments it was given, then reads them through the
 * QJGet readers, calls the module and writes the answer into the result slot. Handles pass through
 * two helpers: TimeSourceArgument turns a script's reference into an id, and SetHandleResult wraps
 * a new id as a reference. No state is kept here; the sources live in the module, which
 * InitTimeFunctions starts before it registers the names.
 */
#include "Files/Function/Time/TimeSourceBuiltins.h"

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/TimeSource/TimeSources.h"

namespace {

using NoCheck = bool (*)(int);

// Gives the id inside the reference at index. The cast gives the null check a concrete
// function-pointer type. F_TimeSourceExists alone sets quiet; the other handlers keep the reader's
// normal error reporting.
int TimeSourceArgument(RValue* arguments, int index, bool quiet = false) {
  return QJGetRef(arguments, index, REFTYPE_TIME_SOURCE, static_cast<NoCheck>(nullptr), false, quiet);
}

// The registered counts do not stop a call with too few arguments; reading
// past them would read past the argument array.
bool HasArguments(int given, int needed, const char* name) {
  // For example, given 0 and needed 1 reports "time_source_start: 1 argument is required", while
  // needed 3 reads "call_later: 3 arguments are required". Callers must stop on false without
  // touching the arguments.
  if (given >= needed) return true;
  QJError("%s: %d argument%s required", name, needed, needed == 1 ? " is" : "s are");
  return false;
}

// The id is wrapped without a check, so whatever the module returned, a failure value included,
// reaches the script as a time-source reference.
void SetHandleResult(RValue& result, int id) {
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_TIME_SOURCE, id);
}

// -1 (missing, or a type the getter does not serve) gives undefined.
void SetGetterResult(RValue& result, double answer) {
  FREE_RValue(&result);
  // Integer getters are widened to double first, and -1 converts exactly, so the equality test is
  // precise. An answer of 0 stays a real 0 and is not taken for missing.
  if (answer == -1.0) {
    RValue_SetUndefined(&result);
  } else {
    RValue_SetReal(&result, answer);
  }
}

// The optional arguments array, repetitions and expiry type from index 4 on.
struct Configuration {
  // Points into the caller's argument array and owns nothing, so a Configuration must not outlive
  // the built-in call that made it.
  const RValue* arguments = nullptr;
  // The defaults for omitted arguments: one repetition, and the "after" expiry type.
  int64_t repetitions = 1;
  int expiryType = TIME_SOURCE_EXPIRY_AFTER;
};

// The optional arguments are positional, so a later one can only be given along with those before
// it. With 6 arguments the array and the repetitions are read and expiryType keeps its default.
// The caller must have checked the count already.
Configuration ReadConfiguration(int argumentCount, RValue* arguments) {
  Configuration configuration;
  if (argumentCount > 4) configuration.arguments = &arguments[4];
  if (argumentCount > 5) configuration.repetitions = QJGetInt64(arguments, 5);
  if (argumentCount > 6) configuration.expiryType = QJGetInt32(arguments, 6);
  return configuration;
}

}  // namespace

void F_TimeSourceCreate(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  // The name is registered with -1 as its count, so the 4 to 7 range is enforced here. A wrong
  // count answers the plain real -1, not a reference.
  if (argumentCount < 4 || argumentCount > 7) {
    QJError("time_source_create: 4-7 arguments are required");
    SetRealResult(result, -1.0);
    return;
  }
  const int parent = TimeSourceArgument(arguments, 0);
  const double period = QJGetReal(arguments, 1);
  const int units = QJGetInt32(arguments, 2);
  const Configuration configuration = ReadConfiguration(argumentCount, arguments);
  // The value at index 3 is handed on unread; it is the module that interprets it.
  const int id = TimeSource_Create(parent, period, units, arguments[3], configuration.arguments,
                                   configuration.repetitions, configuration.expiryType);
  SetHandleResult(result, id);
}

void F_TimeSourceDestroy(RValue&, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (!HasArguments(argumentCount, 1, "time_source_destroy")) return;
  const int id = TimeSourceArgument(arguments, 0);
  // The second argument is read only when present; without it the call takes the single-source
  // path.
  if (argumentCount > 1 && QJGetBool(arguments, 1)) {
    TimeSource_DestroyTree(id);
  } else {
    TimeSource_Destroy(id);
  }
}

// Stamps out handlers that differ only in the module function they call. They leave the result
// slot alone, and the action does not run when the argument is missing. call_cancel fits the same
// shape because call_later also returns a time-source reference.
#define TIME_SOURCE_ACTION(handler, name, action)                                       \
  void handler(RValue&, CInstance*, CInstance*, int argumentCount, RValue* arguments) { \
    if (HasArguments(argumentCount, 1, name)) action(TimeSourceArgument(arguments, 0)); \
  }
TIME_SOURCE_ACTION(F_TimeSourceStart, "time_source_start", TimeSource_Start)
TIME_SOURCE_ACTION(F_TimeSourceStop, "time_source_stop", TimeSource_Stop)
TIME_SOURCE_ACTION(F_TimeSourcePause, "time_source_pause", TimeSource_Pause)
TIME_SOURCE_ACTION(F_TimeSourceResume, "time_source_resume", TimeSource_Resume)
TIME_SOURCE_ACTION(F_TimeSourceReset, "time_source_reset", TimeSource_Reset)
TIME_SOURCE_ACTION(F_CallCancel, "call_cancel", CallCancel)
#undef TIME_SOURCE_ACTION

void F_TimeSourceReconfigure(RValue&, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  // Same layout as time_source_create, except that index 0 names the source to change instead of a
  // parent. A wrong count reports an error and leaves the result as it was.
  if (argumentCount < 4 || argumentCount > 7) {
    QJError("time_source_reconfigure: 4-7 arguments are required");
    return;
  }
  const int id = TimeSourceArgument(arguments, 0);
  const double period = QJGetReal(arguments, 1);
  const int units = QJGetInt32(arguments, 2);
  const Configuration configuration = ReadConfiguration(argumentCount, arguments);
  // Omitted optional arguments arrive as the defaults, not as the source's present settings: a
  // call with 4 arguments passes 1 repetition and a null argument array.
  TimeSource_Reconfigure(id, period, units, arguments[3], configuration.arguments, configuration.repetitions,
                         configuration.expiryType);
}

// The cast to double lets getters with integer and real return types share SetGetterResult and its
// single test for -1.
#define TIME_SOURCE_GETTER(handler, name, getter)                                              \
  void handler(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) { \
    if (HasArguments(argumentCount, 1, name))                                                  \
      SetGetterResult(result, static_cast<double>(getter(TimeSourceArgument(arguments, 0))));  \
  }
TIME_SOURCE_GETTER(F_TimeSourceGetPeriod, "time_source_get_period", TimeSource_GetPeriod)
TIME_SOURCE_GETTER(F_TimeSourceGetRepsCompleted, "time_source_get_reps_completed",
                   TimeSource_GetRepsCompleted)
TIME_SOURCE_GETTER(F_TimeSourceGetRepsRemaining, "time_source_get_reps_remaining",
                   TimeSource_GetRepsRemaining)
TIME_SOURCE_GETTER(F_TimeSourceGetUnits, "time_source_get_units", TimeSource_GetUnits)
TIME_SOURCE_GETTER(F_TimeSourceGetTimeRemaining, "time_source_get_time_remaining",
                   TimeSource_GetTimeRemaining)
TIME_SOURCE_GETTER(F_TimeSourceGetState, "time_source_get_state", TimeSource_GetState)
TIME_SOURCE_GETTER(F_TimeSourceGetParent, "time_source_get_parent", TimeSource_GetParent)
#undef TIME_SOURCE_GETTER

void F_TimeSourceGetChildren(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (!HasArguments(argumentCount, 1, "time_source_get_children")) return;
  const std::vector<CConfigurableTimeSource*>* children =
      TimeSource_GetChildren(TimeSourceArgument(arguments, 0));
  // Null means there is no list to report, and the result keeps the value it came with. An
  // existing but empty list gives an array of length 0.
  if (children == nullptr) return;
  // The elements are plain real ids, not references like those time_source_create returns.
  RefDynamicArrayOfRValue* ids = ARRAY_RefAlloc(static_cast<int32_t>(children->size()));
  for (size_t i = 0; i < children->size(); ++i)
    RValue_SetReal(&ids->m_Array[i], static_cast<double>((*children)[i]->GetId()));
  FREE_RValue(&result);
  RValue_SetArray(&result, ids);
}

void F_TimeSourceExists(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (!HasArguments(argumentCount, 1, "time_source_exists")) return;
  // Passes quiet as true, since an existence test may well be given a handle that no longer names
  // a source.
  const bool exists = TimeSource_Exists(TimeSourceArgument(arguments, 0, true));
  FREE_RValue(&result);
  RValue_SetBool(&result, exists);
}

void F_TimeSecondsToBPM(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (HasArguments(argumentCount, 1, "time_seconds_to_bpm"))
    SetRealResult(result, Time_SecondsToBPM(QJGetReal(arguments, 0)));
}

void F_TimeBPMToSeconds(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (HasArguments(argumentCount, 1, "time_bpm_to_seconds"))
    SetRealResult(result, Time_BPMToSeconds(QJGetReal(arguments, 0)));
}

void F_CallLater(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (!HasArguments(argumentCount, 3, "call_later")) return;
  const double period = QJGetReal(arguments, 0);
  const int units = QJGetInt32(arguments, 1);
  // The count test comes first, so index 3 is read only when it was given; otherwise the call does
  // not loop.
  const bool loop = argumentCount > 3 && QJGetBool(arguments, 3);
  SetHandleResult(result, CallLater(period, units, arguments[2], loop));
}

void InitTimeFunctions() {
  TimeSources_Init();
  // Names registered with -1 are those whose handlers take optional arguments and look at
  // argumentCount for them: create, destroy, reconfigure and call_later.
  Function_Add("time_source_create", F_TimeSourceCreate, -1, true);
  Function_Add("time_source_destroy", F_TimeSourceDestroy, -1, true);
  Function_Add("time_source_start", F_TimeSourceStart, 1, true);
  Function_Add("time_source_stop", F_TimeSourceStop, 1, true);
  Function_Add("time_source_pause", F_TimeSourcePause, 1, true);
  Function_Add("time_source_resume", F_TimeSourceResume, 1, true);
  Function_Add("time_source_reset", F_TimeSourceReset, 1, true);
  Function_Add("time_source_reconfigure", F_TimeSourceReconfigure, -1, true);
  Function_Add("time_source_get_period", F_TimeSourceGetPeriod, 1, true);
  Function_Add("time_source_get_reps_completed", F_TimeSourceGetRepsCompleted, 1, true);
  Function_Add("time_source_get_reps_remaining", F_TimeSourceGetRepsRemaining, 1, true);
  Function_Add("time_source_get_units", F_TimeSourceGetUnits, 1, true);
  Function_Add("time_source_get_time_remaining", F_TimeSourceGetTimeRemaining, 1, true);
  Function_Add("time_source_get_state", F_TimeSourceGetState, 1, true);
  Function_Add("time_source_get_parent", F_TimeSourceGetParent, 1, true);
  Function_Add("time_source_get_children", F_TimeSourceGetChildren, 1, true);
  Function_Add("time_source_exists", F_TimeSourceExists, 1, true);
  Function_Add("time_seconds_to_bpm", F_TimeSecondsToBPM, 1, true);
  Function_Add("time_bpm_to_seconds", F_TimeBPMToSeconds, 1, true);
  Function_Add("call_later", F_CallLater, -1, true);
  Function_Add("call_cancel", F_CallCancel, 1, true);
}
