// The instance built-ins that find, count and test.

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Code/RefTypes.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Event/WithObjIterator.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Game/CollisionTargets.h"
#include "Files/Function/Game/InstanceHandlers.h"
#include "Files/Function/Game/TilemapCollision.h"
#include "Files/GameFlow/InstanceCommands.h"
#include "Files/GameFlow/InstanceQueries.h"
#include "Files/Instance/Instance.h"

namespace {

// Answers which instances or tilemaps exist, are nearest or lie at a place. Finding and existence
// walk a target's candidates and skip those not live; counting, nearest and furthest go to the
// Command functions; place and position tests take a target element by element, so that arrays and
// tilemaps work too. Single finds become a reference, with noone for a miss. The list forms share
// ListForm, which gathers hits in a temporary list, appends them to the script's ds_list and
// reports how many this call found.
bool IsInstance(const QJObjectBase* object) {
  return object != nullptr && object->m_kind == OBJECT_KIND_INSTANCE;
}

// The n-th live candidate of the target in candidate order (-5 selects none).
CInstance* NthLiveCandidate(int target, CInstance* self, CInstance* other, int n) {
  // A negative n could never equal the counter, so it leaves before a useless walk.
  if (n < 0 || target == kGlobalTarget) return nullptr;
  // Starting at -1 makes the first live candidate number 0. For n = 1 and candidates A, a dead B
  // and C, the counter reaches 0 at A, skips B, reaches 1 at C, and C is returned.
  int counter = -1;
  for (WithObjIterator it(target, self, other, false); *it != nullptr; ++it) {
    CInstance* candidate = *it;
    if (!IsInstance(candidate) || !Instance_IsLive(candidate)) continue;
    if (++counter == n) return candidate;
  }
  return nullptr;
}

// A tilemap's tag fails this test, so instance_exists answers 0 for a tilemap reference.
bool IsCollisionReferenceTag(uint32_t tag) { return tag == REFTYPE_INSTANCE || tag == REFTYPE_OBJECT; }

// An integer target of position_meeting: -1 and -2 name self and other.
int MeetingTarget(int target, CInstance* self, CInstance* other) {
  // The point test gets self but not other, so -2 has to be resolved here. When self or other is
  // not an instance, the number goes on unchanged.
  if (target == -1 && IsInstance(self)) return self->i_id;
  if (target == -2 && IsInstance(other)) return other->i_id;
  return target;
}

// The list forms: every hit of every target element into a temporary list,
// then into the ds_list; the result is this call's count.
template <class Test>
void ListForm(RValue& result, RValue* arguments, const char* errorFormat, Test test) {
  CDS_List* list = F_DsListGetCDS(QJGetInt32(arguments, 3));
  // Without a list the call ends before any test runs, and result is not written here.
  if (list == nullptr) return;
  const float x = QJGetFloat(arguments, 0), y = QJGetFloat(arguments, 1);
  const bool ordered = QJGetBool(arguments, 4);
  // Kept apart from the script's list, which may already hold entries: with 3 there and 2 found
  // now, the list grows to 5 but the result is 2. Ordering likewise covers only the new hits.
  CDS_List hits;
  ForEachCollisionTarget(&arguments[2], errorFormat, [&](const CollisionTarget& element) {
    test(x, y, element, &hits);
    // False keeps the walk going, so that every element adds its hits.
    return false;
  });
  // Taken before the hits are handed on, so the result does not depend on what appending does to
  // the temporary list.
  const int count = hits.Size();
  AppendCollisionResults(&hits, list, ordered, x, y);
  SetRealResult(result, count);
}

}  // namespace

INSTANCE_BUILTIN(F_InstanceFind) {
  PaddedArguments<2> padded(argumentCount, arguments);
  SetInstanceResult(result, NthLiveCandidate(QJGetInt32(padded, 0), self, other, QJGetInt32(padded, 1)));
}

INSTANCE_BUILTIN(F_InstanceExists) {
  PaddedArguments<1> padded(argumentCount, arguments);
  // Set first, so that the early exits below answer 0.
  SetRealResult(result, 0);
  RValue* value = padded;
  const uint32_t kind = value->Kind();
  if (kind == VALUE_UNDEFINED || kind == VALUE_ARRAY) return;
  // The tag fills the upper 32 bits of v64; the unsigned cast keeps the shift from dragging in a
  // sign.
  if (kind == VALUE_REF && !IsCollisionReferenceTag(uint32_t(uint64_t(value->v64) >> 32))) return;
  // Asking for candidate 0 is enough to test existence, as the walk stops at the first live one.
  SetRealResult(result, NthLiveCandidate(QJGetInt32(value, 0), self, other, 0) != nullptr ? 1 : 0);
}

bool Q_InstanceExists(RValue& result, CInstance*, CInstance*, int argumentCount, RValue** arguments) {
  // False means the call was not answered and result is untouched, which leaves it to the general
  // handler.
  if (argumentCount != 1 || arguments[0]->kind != VALUE_REAL) return false;
  // The handler's reading of the number, then its single-instance target.
  const int target = QJGetInt32(arguments[0], 0);
  // Lower numbers are object indexes or special targets such as -1, which need the candidate walk.
  if (target < kFirstInstanceId) return false;
  const CInstance* found = CInstance::Find(target);
  const bool exists = IsInstance(found) && Instance_IsLive(found);
  // Reset only once an answer is certain, after the last exit that returns false.
  Function_ResetResult(result);
  RValue_SetReal(&result, exists ? 1 : 0);
  return true;
}

INSTANCE_BUILTIN(F_InstanceNumber) {
  PaddedArguments<1> padded(argumentCount, arguments);
  const int target = QJGetInt32(padded, 0);
  // These two name a single instance, so the count can only be 1, or 0 when it is not live or not
  // an instance.
  if (target == -1 || target == -2) {
    CInstance* which = target == -1 ? self : other;
    SetRealResult(result, IsInstance(which) && Instance_IsLive(which) ? 1 : 0);
    return;
  }
  SetRealResult(result, Command_InstanceNumber(target));
}

INSTANCE_BUILTIN(F_InstancePosition) {
  PaddedArguments<3> padded(argumentCount, arguments);
  const float x = QJGetFloat(padded, 0), y = QJGetFloat(padded, 1);
  const CollisionDomain domain = GetCollisionDomainForContext(self);
  // Stays noone unless an element hits. The first hit in element order wins, even when a later
  // element has a nearer one.
  int64_t hit = kNooneInstancePayload;
  ForEachCollisionTarget(
      &padded[2], "instance_position being called with handle that isn't a tilemap, instance or object %d\n",
      [&](const CollisionTarget& element) {
        if (element.tilemap) {
          if (!Tilemap_PointPlace(x, y, element.value, nullptr)) return false;
          hit = element.payload;
          return true;
        }
        CInstance* found = Command_InstancePosition(x, y, domain, element.value, nullptr);
        if (found == nullptr) return false;
        // Packs the tag above the id; without the uint32_t cast a negative id would spread its
        // sign bits over the tag.
        hit = (int64_t{REFTYPE_INSTANCE} << 32) | uint32_t(found->i_id);
        return true;
      });
  // Releases what result held before the reference is written over it.
  FREE_RValue(&result);
  // Splits the payload again: the low half of the noone payload, 0xfffffffc, reads as -4.
  RValue_SetRef(&result, uint32_t(uint64_t(hit) >> 32), int32_t(hit));
}

INSTANCE_BUILTIN(F_InstancePositionList) {
  PaddedArguments<5> padded(argumentCount, arguments);
  const CollisionDomain domain = GetCollisionDomainForContext(self);
  ListForm(result, padded,
           "instance_position_list being called with handle that isn't a tilemap, instance or object %d\n",
           [&](float x, float y, const CollisionTarget& element, CDS_List* hits) {
             if (!element.tilemap) {
               // The command puts its finds in hits itself, so its return value is not needed.
               Command_InstancePosition(x, y, domain, element.value, hits);
             } else if (Tilemap_PointPlace(x, y, element.value, nullptr)) {
               // A tilemap adds at most one entry for each element, its own reference, however
               // many tiles it has.
               AppendReference(hits, element.payload);
             }
           });
}

INSTANCE_BUILTIN(F_InstanceNearest) {
  PaddedArguments<3> padded(argumentCount, arguments);
  SetInstanceResult(
      result, Command_InstanceNearest(QJGetFloat(padded, 0), QJGetFloat(padded, 1), QJGetInt32(padded, 2)));
}

INSTANCE_BUILTIN(F_InstanceFurthest) {
  PaddedArguments<3> padded(argumentCount, arguments);
  SetInstanceResult(
      result, Command_InstanceFurthest(QJGetFloat(padded, 0), QJGetFloat(padded, 1), QJGetInt32(padded, 2)));
}

INSTANCE_BUILTIN(F_InstancePlace) {
  PaddedArguments<3> padded(argumentCount, arguments);
  const int64_t hit = PerformColTest(self, QJGetFloat(padded, 0), QJGetFloat(padded, 1), &padded[2]);
  FREE_RValue(&result);
  // A miss arrives as -1, which would split into tag 0xffffffff and id -1, so it is replaced with
  // the noone payload first.
  const int64_t payload = hit < 0 ? kNooneInstancePayload : hit;
  RValue_SetRef(&result, uint32_t(uint64_t(payload) >> 32), int32_t(payload));
}

INSTANCE_BUILTIN(F_InstancePlaceList) {
  PaddedArguments<5> padded(argumentCount, arguments);
  ListForm(result, padded,
           "instance_place_list being called with handle that isn't a tilemap, instance or object %d\n",
           [&](float x, float y, const CollisionTarget& element, CDS_List* hits) {
             if (!element.tilemap) {
               Command_InstancePlace(self, x, y, element.value, hits);
             } else if (IsInstance(self) && Tilemap_InstancePlace(self, x, y, element.value, nullptr, true)) {
               // Reached only when self is an instance; for any other self, tilemap elements add
               // nothing.
               AppendReference(hits, element.payload);
             }
           });
}

INSTANCE_BUILTIN(F_PositionEmpty) {
  PaddedArguments<2> padded(argumentCount, arguments);
  // Instances of any object count, and the answer is turned round: a find gives 0.
  const bool found = Command_ObjectAt(QJGetFloat(padded, 0), QJGetFloat(padded, 1),
                                      GetCollisionDomainForContext(self), kTargetAll);
  SetRealResult(result, found ? 0 : 1);
}

INSTANCE_BUILTIN(F_PositionMeeting) {
  PaddedArguments<3> padded(argumentCount, arguments);
  const float x = QJGetFloat(padded, 0), y = QJGetFloat(padded, 1);
  const bool met = ForEachCollisionTarget(
      &padded[2], "position_meeting being called with handle that isn't a tilemap, instance or object %d\n",
      [&](const CollisionTarget& element) {
        // A true from either branch ends the walk, so elements after the first one met are not
        // tested.
        if (element.tilemap) return Tilemap_PointPlace(x, y, element.value, nullptr);
        const int target = MeetingTarget(element.value, self, other);
        return Command_CollisionPoint(self, x, y, target, true, false, nullptr) != nullptr;
      });
  SetRealResult(result, met ? 1 : 0);
}
