// Which instances an owner code selects: by id, by object (with the step
// lists) and in the current room.
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/VariableAccessInternal.h"
#include "Files/Variable/VariableNames.h"

namespace variable_access {

namespace {

// The context handed through a walk: the object wanted, and the instance found, which stays null
// when none fits.
struct FirstMatch {
  int objectIndex;  // -1: any instance
  QJObjectBase* found = nullptr;
};

bool TakeFirstSelected(QJObjectBase* instance, void* context) {
  auto* match = static_cast<FirstMatch*>(context);
  if (SkippedInWalks(instance)) return true;
  // A negative objectIndex turns the object test off, so any instance not skipped is taken.
  if (match->objectIndex >= 0 && !MatchesObject(instance, match->objectIndex)) return true;
  match->found = instance;
  return false;
}

}  // namespace

QJObjectBase* LiveInstanceById(int id) {
  QJObjectBase* instance = World().FindById(id);
  // A deactivated instance is still found by its id, though walks skip it: its flag 0x2 is not in
  // INSTANCE_REFUSED_BY_ID.
  if (instance == nullptr || (World().Flags(instance) & INSTANCE_REFUSED_BY_ID) != 0) return nullptr;
  return instance;
}

bool MatchesObject(QJObjectBase* instance, int objectIndex) {
  // The argument order matters: the instance's own object comes first, so an instance of a child
  // object matches its parent's index, but not the other way round.
  return World().ObjectIsOrDescends(World().ObjectIndex(instance), objectIndex);
}

QJObjectBase* FirstChanged(int objectIndex) {
  FirstMatch match{objectIndex};
  World().ForEachChanged(TakeFirstSelected, &match);
  return match.found;
}

QJObjectBase* FirstActivating(int objectIndex) {
  FirstMatch match{objectIndex};
  World().ForEachActivating(TakeFirstSelected, &match);
  return match.found;
}

QJObjectBase* FirstInRoom() {
  // The -1 accepts instances of every object, leaving only the skip flags to decide.
  FirstMatch match{-1};
  World().ForEachInRoom(TakeFirstSelected, &match);
  return match.found;
}

const char* ObjectNameOrNull(int objectIndex) {
  const char* name = World().ObjectName(objectIndex);
  return name != nullptr ? name : "(null)";
}

bool AddToSnapshot(QJObjectBase* instance, void* context) {
  static_cast<Snapshot*>(context)->Add(instance);
  // Answering true keeps the walk going, so the snapshot receives each instance visited.
  return true;
}

}  // namespace variable_access
