// With statements: run a block once for each instance a target names, with
// self that instance and other the instance that ran the with. Targets: -1
// self, -2 other, -3 all, -4 noone, -5 global, an object index (its
// instances and its descendants'), or an instance id (100000 and above).
// Compiled code starts with QJKZL_NewWithIterator, runs the block while the
// count is positive and QJKZL_WithIteratorNext answers true, and always ends
// with QJKZL_DeleteWithIterator. Instances are visited in reverse of the
// order they were gathered in.
#pragma once

class CInstance;
class CObjectKZ;
class QJObjectBase;
class QJRValue;

struct SWithIterator {
  QJObjectBase* pOriginalSelf;
  QJObjectBase* pOriginalOther;
  // A null entry, then the instances to visit after the first one.
  QJObjectBase** pList;
  // One past the next entry to visit.
  QJObjectBase** pCursor;
};

// Only created, live and active instances take part in a with statement.
bool WithEligible(const CInstance* instance);
// Whether the instance's object is object_index or descends from it.
bool InstanceBelongsTo(const CInstance* instance, int object_index);

// The first instance a with-iteration over target yields, or null.
QJObjectBase* QJKZL_GetObject(CInstance* self, CInstance* other, int target);

int QJKZL_NewWithIterator(SWithIterator* it, QJObjectBase** self, QJObjectBase** other,
                          const QJRValue& target);
int QJKZL_NewWithIteratorEx(SWithIterator* it, QJObjectBase** self, QJObjectBase** other, int object_index);
bool QJKZL_WithIteratorNext(SWithIterator* it, QJObjectBase** self, QJObjectBase** other);
void QJKZL_DeleteWithIterator(SWithIterator* it, QJObjectBase** self, QJObjectBase** other);

// The handled-instance container: a process-wide list threaded through each
// instance's handled node, holding each instance at most once.
void InitialiseHandledContainer();
void ClearHandledContainer();
// Appends the instance, or moves it to the end; answers whether it was in.
bool InstanceHandled(CInstance* instance);
void HandleInstance(CInstance* instance);
int CountInstances();
// Logs whether the container holds expected instances; a mismatch is an
// internal error.
void CheckInstances(int expected);
// Drains the container from its head into out in the compiled list's shape
// (a null entry, then every instance but the last, which goes to *last);
// answers the position after the last entry written.
QJObjectBase** DrainHandledInstances(QJObjectBase** out, QJObjectBase** last);
void AddActiveInstances(CObjectKZ* object);
void AddChangingInstances(CObjectKZ* object);
void AddDeactivatingInstances(CObjectKZ* object);
