// Configuring a time source: input validation, the period in microseconds or
// frames, the callback and its private argument copy, and the call itself.
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Base/Setting.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/TimeSource/TimeSource.h"
#include "Files/TimeSource/TimeSourceCallbackProxy.h"
#include "Files/Variable/GlobalVariables.h"

namespace {

// One microsecond, the smallest whole step of m_timer. It keeps a period in seconds at 1 or more
// after conversion.
constexpr double kMinimumSeconds = 0.000001;
// Just under 2^63 (9223372036854775808), so a period clamped to it still fits int64_t; casting a
// larger double would be undefined.
constexpr double kLargestPeriod = 9.223372036854775e18;

bool ValidUnits(int units) { return units == TIME_SOURCE_UNITS_SECONDS || units == TIME_SOURCE_UNITS_FRAMES; }

// An empty array passes even without element storage. A longer one must have it, because
// AttachArgs reads every element.
bool IsArgumentArray(const RValue* arguments) {
  if (arguments->Kind() != VALUE_ARRAY || arguments->pRefArray == nullptr) return false;
  return arguments->pRefArray->m_length <= 0 || arguments->pRefArray->m_Array != nullptr;
}

}  // namespace

// Runs before Configure changes any member. A poor period draws only a warning and is corrected
// later by ConvertPeriod; bad units, callback, arguments, repetitions or expiry type refuse the
// whole configuration. The units come first because they decide how the period is judged.
bool CConfigurableTimeSource::ValidateInputs(double period, int units, const RValue& callback,
                                             const RValue* arguments, int64_t repetitions, int expiryType) {
  if (!ValidUnits(units)) {
    QJError("Illegal time source unit type: %d", units);
    // Errors are suppressed: the period cannot be judged without units.
    dbg_csol->Output("Error: Time source units were invalid and so the period could not be validated.\n");
    QJError("Illegal time source unit type: %d", units);
    return false;
  }
  if (units == TIME_SOURCE_UNITS_FRAMES) {
    if (period < 1.0) {
      dbg_csol->Output("Warning: Frame-based time source period was too low and will be clipped (min: 1).\n");
    } else if (std::isnan(period) || period != std::floor(period)) {
      dbg_csol->Output(
          "Warning: Non-integral period for a frame-based time source will be converted to an integer.\n");
    }
  } else if (period < kMinimumSeconds) {
    dbg_csol->Output(
        "Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n");
  }
  if (!RValue_IsCallable(&callback)) {
    QJError("Time source callback must be a method or function");
    return false;
  }
  if (arguments != nullptr && !IsArgumentArray(arguments)) {
    QJError("Time source callback arguments must be an array");
    return false;
  }
  // A count of -1 repeats forever. Zero is refused because m_repsRemaining == 0 means that the
  // source has finished.
  if (repetitions == 0 || repetitions < -1) {
    QJError("Illegal time source repetition value: %d", static_cast<int>(repetitions));
    return false;
  }
  if (expiryType != TIME_SOURCE_EXPIRY_NEAREST && expiryType != TIME_SOURCE_EXPIRY_AFTER) {
    QJError("Illegal time source expiry type: %d", expiryType);
    return false;
  }
  return true;
}

// The cast drops fractions: 0.5 seconds becomes 500000 microseconds and 2.7 frames become 2. The
// result is at least 1, which RolloverTimer relies on when it divides by the period.
int64_t CConfigurableTimeSource::ConvertPeriod(double period, int units) {
  double converted = units == TIME_SOURCE_UNITS_SECONDS ? std::fmax(period, kMinimumSeconds) * 1000000.0
                                                        : std::fmax(period, 1.0);
  // fmax takes the minimum for a NaN period.
  converted = std::fmin(converted, kLargestPeriod);
  return static_cast<int64_t>(converted);
}

// Knows its parent from the start, but the parent does not list it until AddChild has configured
// it.
CConfigurableTimeSource::CConfigurableTimeSource(CTimeSource* parent, int type)
    : CStatefulTimeSource(type, -1), m_parent(parent) {
  // Replaces the active state set by the base class, so the source does not run until something
  // starts it.
  m_state = TIME_SOURCE_STATE_INITIAL;
  // Both values need a defined kind now, because the first Configure already frees their old
  // content through DetachCallback and DetachArgs.
  RValue_SetUnset(&m_callback);
  RValue_SetUnset(&m_arguments);
}

// The subtree goes first, while this source is still whole. The base destructor then finds an
// empty list of children.
CConfigurableTimeSource::~CConfigurableTimeSource() {
  DestroyChildren();
  DetachCallback();
  DetachArgs();
}

CSelfDestructingTimeSource::CSelfDestructingTimeSource(CTimeSource* parent)
    : CConfigurableTimeSource(parent, TIME_SOURCE_TYPE_SELF_DESTRUCTING) {}

// Shared by both AddChild versions and Reconfigure. Refused input leaves the old configuration
// running, since nothing is assigned before the validation passes. Timer and counts then start
// afresh, but the descendants are not touched here.
bool CConfigurableTimeSource::Configure(double period, int units, const RValue& callback,
                                        const RValue* arguments, int64_t repetitions, int expiryType) {
  if (!ValidateInputs(period, units, callback, arguments, repetitions, expiryType)) return false;
  m_period = ConvertPeriod(period, units);
  m_units = units;
  m_repetitions = repetitions;
  m_expiryType = expiryType;
  AttachCallback(callback);
  AttachArgs(arguments);
  m_state = TIME_SOURCE_STATE_INITIAL;
  m_timer = 0;
  m_repsRemaining = repetitions;
  m_repsCompleted = 0;
  return true;
}

// Descendants only have their state set back to initial; their timers and repetition counts stay.
// After refused input the tree keeps its states too.
void CConfigurableTimeSource::Reconfigure(double period, int units, const RValue& callback,
                                          const RValue* arguments, int64_t repetitions, int expiryType) {
  if (!Configure(period, units, callback, arguments, repetitions, expiryType)) return;
  PropagateState(TIME_SOURCE_STATE_INITIAL);
}

// The source joins m_children only once it is configured, so no tick or check meets a half-made
// child. A failed attempt still uses up an id, because the constructor has already advanced the
// counter.
CConfigurableTimeSource* CTimeSource::AddChild(double period, int units, const RValue& callback,
                                               const RValue* arguments, int64_t repetitions, int expiryType) {
  auto* source = new CConfigurableTimeSource(this, TIME_SOURCE_TYPE_CONFIGURABLE);
  bool configured = false;
  // A script error may leave Configure as an exception. No list holds the source yet, so it has to
  // be deleted here before the error travels on.
  try {
    configured = source->Configure(period, units, callback, arguments, repetitions, expiryType);
  } catch (...) {
    delete source;
    throw;
  }
  if (!configured) {
    delete source;
    return nullptr;
  }
  m_children.push_back(source);
  return source;
}

// Takes no arguments and maps loop to the repetition count: -1 for endless, 1 for a single call.
CConfigurableTimeSource* CTimeSource::AddChild(double period, int units, const RValue& callback, bool loop) {
  auto* source = new CSelfDestructingTimeSource(this);
  bool configured = false;
  try {
    configured = source->Configure(period, units, callback, nullptr, loop ? -1 : 1, TIME_SOURCE_EXPIRY_AFTER);
  } catch (...) {
    delete source;
    throw;
  }
  if (!configured) {
    delete source;
    return nullptr;
  }
  // Configure left the state initial, and Check passes over everything that is not active. Nobody
  // calls Start for this kind, so it is activated here.
  source->m_state = TIME_SOURCE_STATE_ACTIVE;
  m_children.push_back(source);
  return source;
}

// The keeper is not deleted here: once out of the global objects it belongs to the collector.
// Clearing the pointer and unsetting the value lets this run again, as it does on reconfiguring
// and then on destruction.
void CConfigurableTimeSource::DetachCallback() {
  if (m_callbackKeeper != nullptr) {
    m_callbackKeeper->Detach();
    m_callbackKeeper = nullptr;
  }
  FREE_RValue(&m_callback);
  RValue_SetUnset(&m_callback);
}

// Drops the previous callback first, so a source has at most one keeper registered. Callables that
// are not objects are copied without a keeper.
void CConfigurableTimeSource::AttachCallback(const RValue& callback) {
  DetachCallback();
  if (callback.Kind() == VALUE_OBJECT && callback.pObj != nullptr) {
    // The keeper holds the method for the collector while this source uses it.
    m_callbackKeeper = new TSCallback_GCProxy(callback.pObj);
    RValue_SetObject(&m_callback, callback.pObj);
    return;
  }
  COPY_RValue(&m_callback, &callback);
}

void CConfigurableTimeSource::DetachArgs() {
  // The table points into the elements of the argument copy, so it goes together with the copy.
  QJFree(m_argumentPointers);
  m_argumentPointers = nullptr;
  m_argumentCount = 0;
  // Must precede FREE_RValue, because the owner is reached through the array that the value refers
  // to.
  if (m_arguments.Kind() == VALUE_ARRAY && m_arguments.pRefArray != nullptr)
    RemoveGlobalObject(m_arguments.pRefArray->m_pOwner);
  FREE_RValue(&m_arguments);
  RValue_SetUnset(&m_arguments);
}

// Null arguments end with a count of zero and no pointer table, so the callback is called without
// arguments.
void CConfigurableTimeSource::AttachArgs(const RValue* arguments) {
  DetachArgs();
  if (arguments == nullptr || arguments->Kind() != VALUE_ARRAY || arguments->pRefArray == nullptr) return;
  // A copy of its own: later changes to the script's array do not reach the
  // callback.
  const RefDynamicArrayOfRValue* given = arguments->pRefArray;
  RefDynamicArrayOfRValue* copy = ARRAY_RefAlloc(given->m_length);
  // DetachArgs takes the same owner out again; the two calls must stay paired.
  AddGlobalObject(copy->m_pOwner);
  {
    ContextStackScope owner(copy->m_pOwner);
    for (int32_t i = 0; i < given->m_length; ++i) RValue_Assign(&copy->m_Array[i], &given->m_Array[i]);
  }
  RValue_SetArray(&m_arguments, copy);
  m_argumentCount = given->m_length;
  // An empty array needs no table and calls the callback just as null arguments do.
  if (m_argumentCount <= 0) return;
  m_argumentPointers = static_cast<RValue**>(QJAlloc(sizeof(RValue*) * static_cast<size_t>(m_argumentCount)));
  // The call expects one pointer per argument. Three arguments give three pointers to elements 0
  // to 2 of the copy, valid as long as that array is neither freed nor resized.
  for (int i = 0; i < m_argumentCount; ++i) m_argumentPointers[i] = &copy->m_Array[i];
}

// The lock spans the call, so that destroying this source from its own callback only marks it and
// the object outlives the call. The global instance serves as both self and other, and the
// callback's result is dropped.
void CConfigurableTimeSource::InvokeCallback() {
  Setting<bool> locked(m_locked, true);
  QJRValue result;
  auto* global = reinterpret_cast<CInstance*>(g_pGlobal);
  QJKZL_CallMethod(global, global, result, m_argumentCount, &m_callback, m_argumentPointers);
}
