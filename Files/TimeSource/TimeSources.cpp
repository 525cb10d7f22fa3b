/*
 * Runs the three built-in time sources and serves the others by id. A registry maps ids to
 * sources, and most calls go through a lookup that prints a console line and gives a neutral
 * result when the id does not fit. TimeSources_Init must come before the first tick; then
 * TimeSources_TickFrame collects real time, and HandleTimeSources hands time down the trees and
 * fires what is due. Destroying takes the id out of the registry first and puts off the deletion
 * while a callback runs. Sources from CallLater stay outside the registry and are found through
 * their parent.
 */
#include "Files/TimeSource/TimeSources.h"

#include <limits>
#include <unordered_map>

#include "Files/Base/Console.h"
#include "Files/Code/HandleValidation.h"

// All three stay null until TimeSources_Init; the null tests below use that to tell whether the
// sources exist.
CTimeSource* g_GlobalTimeSource = nullptr;
CStatefulTimeSource* g_GameTimeSource = nullptr;
CTimeSource* g_SDTimeSourceParent = nullptr;

namespace {

// Holds plain pointers and owns nothing: the trees delete the sources, so an id has to be erased
// before its source is deleted.
std::unordered_map<int, CTimeSource*>& Registry() {
  static std::unordered_map<int, CTimeSource*> registry;
  return registry;
}

void MakeBuiltInSources() {
  CTimeSource::idCtr = 0;
  g_GlobalTimeSource = new CTimeSource(TIME_SOURCE_TYPE_PLAIN, TIME_SOURCE_GLOBAL);
  g_GameTimeSource = new CStatefulTimeSource(TIME_SOURCE_TYPE_STATEFUL, TIME_SOURCE_GAME);
  g_SDTimeSourceParent = new CTimeSource(TIME_SOURCE_TYPE_PLAIN, TIME_SOURCE_CALL_LATER);
  // Assigning the whole map drops all older entries. The call_later parent is left out, so Lookup
  // reports its id as missing and nothing can be created under it by id.
  Registry() = {{TIME_SOURCE_GLOBAL, g_GlobalTimeSource}, {TIME_SOURCE_GAME, g_GameTimeSource}};
}

void ReportMissing(int id) {
  dbg_csol->Output("Error: Index %d does not correspond to an existing time source\n", id);
}

CTimeSource* Lookup(int id) {
  CTimeSource* source = TimeSource_Find(id);
  if (source == nullptr) ReportMissing(id);
  return source;
}

// Has to hold before a cast to CConfigurableTimeSource.
bool IsCreated(const CTimeSource* source) {
  return source->GetType() == TIME_SOURCE_TYPE_CONFIGURABLE ||
         source->GetType() == TIME_SOURCE_TYPE_SELF_DESTRUCTING;
}

// Guards the casts to CStatefulTimeSource here and in TimeSource_GetState, since a plain source
// has no state member.
bool IsStateful(const CTimeSource* source) {
  return source->GetType() == TIME_SOURCE_TYPE_STATEFUL || source->GetType() == TIME_SOURCE_TYPE_CONFIGURABLE;
}

// The created source of an id, or null after the console line for a
// missing or built-in one.
CConfigurableTimeSource* Created(int id, const char* builtInMessage) {
  CTimeSource* source = Lookup(id);
  if (source == nullptr) return nullptr;
  if (!IsCreated(source)) {
    // The getters pass null and so stay quiet about a built-in source; an unknown id is still
    // reported by Lookup.
    if (builtInMessage != nullptr) dbg_csol->Output("%s", builtInMessage);
    return nullptr;
  }
  return static_cast<CConfigurableTimeSource*>(source);
}

CStatefulTimeSource* Stateful(int id) {
  CTimeSource* source = Lookup(id);
  if (source == nullptr) return nullptr;
  if (!IsStateful(source)) {
    dbg_csol->Output("Error: Cannot change the state of a stateless built-in time source\n");
    return nullptr;
  }
  return static_cast<CStatefulTimeSource*>(source);
}

constexpr const char* kCannotDestroy = "Error: Cannot destroy a built-in time source\n";

// Locked (its callback is running): the check in progress removes it as
// soon as the callback returns. Otherwise its parent destroys it now.
void DestroyCreated(CConfigurableTimeSource* source) {
  if (source->IsLocked()) {
    // Marking this source alone is enough, because its destructor takes along whatever hangs below
    // it.
    source->MarkForDestruction(false);
    return;
  }
  source->GetParent()->Destroy(source);
}

// Must run while the subtree still exists, since it walks the children. The global and game ids
// stay registered because those sources outlive the loss of their children. Erasing an id that was
// never registered, such as one from CallLater, does nothing.
void ForgetIds(CTimeSource* source) {
  if (source->GetId() != TIME_SOURCE_GLOBAL && source->GetId() != TIME_SOURCE_GAME)
    Registry().erase(source->GetId());
  for (CConfigurableTimeSource* child : source->GetChildren()) ForgetIds(child);
}

bool ExistsForHandles(int id) { return TimeSource_Exists(id); }

}  // namespace

// A repeated call keeps the existing sources and only registers the handle check again.
void TimeSources_Init() {
  if (g_GlobalTimeSource == nullptr) MakeBuiltInSources();
  HandleValidation_SetTimeSourceSource(ExistsForHandles);
}

// Deletes the trees without looking at locks, so it must not be called from a time source's
// callback. The registry is rebuilt along with the new sources, which drops the old pointers.
void TimeSources_Reset() {
  delete g_GlobalTimeSource;
  delete g_GameTimeSource;
  delete g_SDTimeSourceParent;
  MakeBuiltInSources();
}

// Only stores the time; no timer moves and no callback runs before HandleTimeSources. The game
// source is absent because it receives its own delta there.
void TimeSources_TickFrame(int64_t microseconds) {
  g_GlobalTimeSource->Tick(microseconds);
  g_SDTimeSourceParent->Tick(microseconds);
}

// All three trees are ticked before any is checked, so the first callback already sees every timer
// advanced for this step. Callbacks then run in the order global, call_later, game.
void HandleTimeSources(int64_t gameMicroseconds) {
  g_GlobalTimeSource->TickChildren();
  g_SDTimeSourceParent->TickChildren();
  // Happens even while the game source is paused: the pause works through the paused state of its
  // descendants, whose timers stand still.
  g_GameTimeSource->Tick(gameMicroseconds);
  g_GameTimeSource->TickChildren();
  g_GlobalTimeSource->CheckChildren();
  g_SDTimeSourceParent->CheckChildren();
  g_GameTimeSource->CheckChildren();
}

CTimeSource* TimeSource_Find(int id) {
  auto found = Registry().find(id);
  return found != Registry().end() ? found->second : nullptr;
}

// Gives -1 for a missing parent or refused input. The new source is initial and does not run until
// it is started, directly or through a source above it.
int TimeSource_Create(int parent, double period, int units, const RValue& callback, const RValue* arguments,
                      int64_t repetitions, int expiryType) {
  CTimeSource* owner = Lookup(parent);
  if (owner == nullptr) return -1;
  CConfigurableTimeSource* made =
      owner->AddChild(period, units, callback, arguments, repetitions, expiryType);
  if (made == nullptr) return -1;
  Registry()[made->GetId()] = made;
  return made->GetId();
}

void TimeSource_Destroy(int id) {
  CConfigurableTimeSource* source = Created(id, kCannotDestroy);
  if (source == nullptr) return;
  if (source->GetNumChildren() > 0) {
    dbg_csol->Output(
        "Error: Cannot destroy the time source (index %d) until its children have been destroyed\n", id);
    return;
  }
  // Erased before the destruction, so the id is unknown at once, even when a running callback
  // keeps the object alive a little longer.
  Registry().erase(id);
  DestroyCreated(source);
}

void TimeSource_DestroyTree(int id) {
  CTimeSource* source = Lookup(id);
  if (source == nullptr) return;
  // Comes before either way of destroying, because afterwards the ids could no longer be collected
  // from the tree.
  ForgetIds(source);
  // One running callback anywhere in the subtree puts off the whole deletion, as the objects above
  // it are still in use by the walk. The marked sources go when that walk returns to them.
  if (source->FindLockedSource() != nullptr) {
    source->MarkForDestruction(true);
    return;
  }
  CTimeSource* destroyer = source->GetDestroyingSource();
  // A built-in source names itself here: it loses its children but stays.
  if (destroyer == source) {
    source->DestroyChildren();
  } else {
    destroyer->Destroy(static_cast<CConfigurableTimeSource*>(source));
  }
}

void TimeSource_Start(int id) {
  if (CStatefulTimeSource* source = Stateful(id)) source->Start();
}

void TimeSource_Pause(int id) {
  if (CStatefulTimeSource* source = Stateful(id)) source->Pause();
}

void TimeSource_Resume(int id) {
  if (CStatefulTimeSource* source = Stateful(id)) source->Resume();
}

void TimeSource_Stop(int id) {
  if (CConfigurableTimeSource* source = Created(id, "Error: Cannot stop a built-in time source\n"))
    source->Stop();
}

void TimeSource_Reset(int id) {
  if (CConfigurableTimeSource* source = Created(id, "Error: Cannot reset a built-in time source\n"))
    source->Reset();
}

void TimeSource_Reconfigure(int id, double period, int units, const RValue& callback, const RValue* arguments,
                            int64_t repetitions, int expiryType) {
  CConfigurableTimeSource* source = Created(id, "Error: Cannot reset a built-in time source\n");
  if (source != nullptr) source->Reconfigure(period, units, callback, arguments, repetitions, expiryType);
}

double TimeSource_GetPeriod(int id) {
  const CConfigurableTimeSource* source = Created(id, nullptr);
  return source != nullptr ? source->GetPeriod() : -1.0;
}

double TimeSource_GetTimeRemaining(int id) {
  const CConfigurableTimeSource* source = Created(id, nullptr);
  return source != nullptr ? source->GetTimeRemaining() : -1.0;
}

int64_t TimeSource_GetRepsCompleted(int id) {
  const CConfigurableTimeSource* source = Created(id, nullptr);
  return source != nullptr ? source->GetRepsCompleted() : -1;
}

// A result of -1 is ambiguous: it stands for an endless source as well as for an id without a
// created source.
int64_t TimeSource_GetRepsRemaining(int id) {
  const CConfigurableTimeSource* source = Created(id, nullptr);
  return source != nullptr ? source->GetRepsRemaining() : -1;
}

int TimeSource_GetUnits(int id) {
  const CConfigurableTimeSource* source = Created(id, nullptr);
  return source != nullptr ? source->GetUnits() : -1;
}

// For a source at the top of a tree this is the id of a built-in source.
int TimeSource_GetParent(int id) {
  const CConfigurableTimeSource* source = Created(id, nullptr);
  return source != nullptr ? source->GetParent()->GetId() : -1;
}

int TimeSource_GetState(int id) {
  CTimeSource* source = Lookup(id);
  if (source == nullptr || !IsStateful(source)) return -1;
  return static_cast<CStatefulTimeSource*>(source)->GetState();
}

// Points at the live list, not a copy. Creating or destroying a child changes it, so a caller that
// does so while iterating needs its own copy.
const std::vector<CConfigurableTimeSource*>* TimeSource_GetChildren(int id) {
  CTimeSource* source = Lookup(id);
  return source != nullptr ? &source->GetChildren() : nullptr;
}

bool TimeSource_Exists(int id) { return TimeSource_Find(id) != nullptr; }

// The new id is not registered: CallCancel understands it, while the TimeSource functions report
// it as missing.
int CallLater(double period, int units, const RValue& callback, bool loop) {
  CConfigurableTimeSource* made = g_SDTimeSourceParent->AddChild(period, units, callback, loop);
  if (made == nullptr) {
    dbg_csol->Output("Error: Failed to create the time source\n");
    return -1;
  }
  return made->GetId();
}

void CallCancel(int id) {
  // The search begins with the parent itself, so its own id is found too and has to be turned away
  // below. A match further down is a configurable source, which makes the final cast valid.
  CTimeSource* source = g_SDTimeSourceParent->FindSourceWithId(id);
  if (source == nullptr) {
    ReportMissing(id);
    return;
  }
  if (source == g_SDTimeSourceParent) {
    dbg_csol->Output("%s", kCannotDestroy);
    return;
  }
  DestroyCreated(static_cast<CConfigurableTimeSource*>(source));
}

int CountTimeSources() {
  if (g_SDTimeSourceParent == nullptr) return 0;  // before TimeSources_Init
  // The registry counts the global and game sources, hence the 2. Five entries and three pending
  // calls give 5 + 3 - 2 = 6.
  return static_cast<int>(Registry().size()) + g_SDTimeSourceParent->GetNumChildren() - 2;
}

// Keeps the built-in sources, so the pointers and their registry entries stay usable. Ids are
// forgotten first, while the children can still be walked.
void FINALIZE_Time_Main() {
  if (g_GlobalTimeSource == nullptr) return;
  for (CTimeSource* source :
       {g_GlobalTimeSource, static_cast<CTimeSource*>(g_GameTimeSource), g_SDTimeSourceParent}) {
    ForgetIds(source);
    source->DestroyChildren();
  }
}

// Pending calls have no registry entries, so deleting them leaves no ids to erase.
void TimeSources_EndGame() {
  if (g_SDTimeSourceParent != nullptr) g_SDTimeSourceParent->DestroyChildren();
}

// Half a second per beat gives 120. Zero, negative and NaN input fail the comparison and give
// infinity.
double Time_SecondsToBPM(double seconds) {
  return seconds > 0 ? 60.0 / seconds : std::numeric_limits<double>::infinity();
}

// The same division undoes the conversion: 120 gives 0.5.
double Time_BPMToSeconds(double beatsPerMinute) {
  return beatsPerMinute > 0 ? 60.0 / beatsPerMinute : std::numeric_limits<double>::infinity();
}
