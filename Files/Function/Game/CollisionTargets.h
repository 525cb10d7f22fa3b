// What the instance, placement and collision built-ins share: reading a
// target that may be an object, an instance, a tilemap or an array of these;
// the placement test PerformColTest; turning hit lists into a ds_list's
// instance references; and destroying the candidates of a target.
#pragma once

#include <cstdint>

struct RValue;
class CDS_List;
class CInstance;
class QJObjectBase;

// Instance references as scripts see them.
constexpr int64_t kNooneInstancePayload = (int64_t{0x4000001} << 32) | 0xfffffffcu;
constexpr int kNoone = -4;
constexpr int kGlobalTarget = -5;

// One element of a target: an integer target (object index, instance id, -1
// ... -5) or a tilemap element id.
struct CollisionTarget {
  bool tilemap;
  int value;
  int64_t payload;  // a tilemap's reference as given
};

// Reads one value that is not an array. A reference of another tag raises
// errorFormat (with the tag as %d) and is then read as an integer.
CollisionTarget ReadCollisionTarget(RValue* value, const char* errorFormat);
// Calls visit(target) for a value or each element of an array, in index
// order, until visit returns true; true when it did.
template <class Visit>
bool ForEachCollisionTarget(RValue* value, const char* errorFormat, Visit visit);

// result becomes the instance reference of the id.
void SetInstanceReference(RValue& result, int id);
// The instance's reference, or noone for null.
void SetInstanceResult(RValue& result, CInstance* instance);

// -1 when self standing at (x, y) meets nothing of the target, else the
// payload of the first hit: an instance reference or the tilemap's.
int64_t PerformColTest(QJObjectBase* self, float x, float y, RValue* target);

// Appends a reference value with this payload (a hit of a temporary list).
void AppendReference(CDS_List* list, int64_t payload);

// Appends the hits (pointer values holding instances, or tilemap
// references) to destination, nearest to (x, y) first when ordered.
void AppendCollisionResults(CDS_List* hits, CDS_List* destination, bool ordered, float x, float y);

// Destroys one instance: with the Destroy event as Command_Destroy does,
// without it only Clean Up and the mark. A managed instance in a rollback
// game (unless forced) only dies provisionally. Marked or deactivated
// instances are left alone.
void DoDestroy(CInstance* instance, bool performEvent, bool force);
// DoDestroy for every candidate of the target, in candidate order.
void DoInstanceDestroy(CInstance* self, CInstance* other, int target, bool performEvent, bool force);

#include "Files/Function/Game/CollisionTargetsLoop.h"
