// Where are the instances: which of a target touch a point, a rectangle, an
// ellipse or a line, how many a target has, which is nearest or furthest, and
// whether an instance placed somewhere would meet others. All work on the
// current room (null, 0 or false without one; the empty and free tests:
// true).
//
// A target is -3 (every instance of the room), an instance id (100000 and
// above) or an object index (that object's instances and its descendants').
// Only live instances count: none of marked, deactivated, provisionally dead.
// With a result list every hit is appended as a pointer value and the call
// returns null; without one the first hit is returned.
//
// Rectangle, line, position and placement queries keep to one collision
// domain; point and ellipse queries do not. Rectangle, line and placement
// queries search the domain's collision tree when ShouldUseFastCollision
// says so, and walk the instance lists otherwise; both give the same hits.
// Ellipse queries read the trees (every domain's) only when these already
// hold every instance of the target, never filling them, and give the hits
// in the target's list order as the walk does.
#pragma once

class CDS_List;
class CInstance;
class CObjectKZ;
class QJObjectBase;
enum class CollisionDomain : int;

constexpr int kTargetAll = -3;

enum FastCollision : int { kFastCollisionNone = -1, kFastCollisionTree = 1, kFastCollisionLists = 2 };
// How a query over target runs. Fills the trees with the target's instances
// on first use (every object's for -3, once per room). *object is the
// target's object for an object index (null when the index names none).
int ShouldUseFastCollision(int target, CObjectKZ** object);

// An instance that is not marked, deactivated or provisionally dead.
bool Instance_IsLive(const CInstance* instance);

CInstance* Command_CollisionPoint(CInstance* self, float x, float y, int target, bool precise, bool notme,
                                  CDS_List* list);
CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2,
                                      CollisionDomain domain, int target, bool precise, bool notme,
                                      CDS_List* list);
CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int target,
                                    bool precise, bool notme, CDS_List* list);
CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2,
                                 CollisionDomain domain, int target, bool precise, bool notme,
                                 CDS_List* list);
// Counts instances whose object changed this step under the new object, and
// instances activated this step that still sit in the deactivated list.
int Command_InstanceNumber(int target);
CInstance* Command_InstancePosition(float x, float y, CollisionDomain domain, int target, CDS_List* list);
// By position (not box), squared distances in floats; ties keep the earlier
// instance. An instance-id target gives null.
CInstance* Command_InstanceNearest(float x, float y, int target);
CInstance* Command_InstanceFurthest(float x, float y, int target);
// Self (an instance, else "current self is not an instance") as if it stood
// at (x, y); its position and box are put back exactly. Self never meets
// itself.
CInstance* Command_InstancePlace(QJObjectBase* self, float x, float y, int target, CDS_List* list);
bool Command_IsMeeting(QJObjectBase* self, int target, float x, float y);
bool Command_IsEmpty(QJObjectBase* self, float x, float y, int target);
// No solid instance of self's domain met at (x, y).
bool Command_IsFree(QJObjectBase* self, float x, float y);
