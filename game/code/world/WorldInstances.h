// Helpers of the world folder, no script of the game: the with statement of
// compiled code over an object's instances, and reading or writing a
// variable of the instance (or struct) a value names, as `target.name`
// compiles.
#pragma once

#include "Files/Code/GameCodeApi.h"
#include "Files/Event/WithIterator.h"

namespace game_code {

// with (target) { body(instance) }: the body runs with each instance the
// target names as self (an object index takes its descendants' instances
// too; only active instances take part) and the caller as other. The
// iterator is ended on every way out, a script error included.
template <typename Body>
void WithInstances(CInstance* self, CInstance* other, const QJRValue& target, Body&& body) {
  QJObjectBase* current = AsObject(self);
  QJObjectBase* caller = AsObject(other);
  SWithIterator it;
  struct End {
    SWithIterator& it;
    QJObjectBase*& current;
    QJObjectBase*& caller;
    ~End() { QJKZL_DeleteWithIterator(&it, &current, &caller); }
  } end{it, current, caller};
  if (QJKZL_NewWithIterator(&it, &current, &caller, target) <= 0) return;
  do {
    body(AsInstance(current), AsInstance(caller));
  } while (QJKZL_WithIteratorNext(&it, &current, &caller));
}

// target.name, and target.name = value; a number names an instance by id
// (or an object by index), which reaches deactivated instances too. A target
// that names nothing raises the runtime's script error.
QJRValue TargetVariable(const RValue& target, QJMemberName& name);
void SetTargetVariable(const RValue& target, QJMemberName& name, const QJRValue& value);

// Whether the id names no live instance: none at all, or one destroyed (it
// stays findable until the end of the step). A deactivated instance lives.
bool InstanceGone(const RValue& id);

// alarm[index] = steps on the instance.
void SetAlarm(CInstance* instance, int index, double steps);

// The index of the asset called name, -1 when there is none.
QJRValue WorldAssetIndex(CInstance* self, CInstance* other, const char* name);

}  // namespace game_code
