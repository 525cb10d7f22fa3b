#include "Files/GameFlow/InstanceQueries.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Files/Code/HandleValidation.h"
#include "Files/Code/ScriptError.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/DataStructures/DsList.h"
#include "Files/GameFlow/InstancePlacement.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Option/Option.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Variable/VariableAccess.h"

namespace {

// Marked, deactivated or provisionally dead.
constexpr uint32_t kNotLive = INSTANCE_EVENT_SKIP;
// Changed object this step: counted under its new object through the change list.
constexpr uint32_t kNotCountedInObjectList = kNotLive | INSTANCE_OBJECT_CHANGED;
constexpr float kLargestFloat = 3.4028235e38f;

bool IsInstanceTarget(int target) { return target >= kFirstInstanceId; }

bool BelongsTo(const CInstance* instance, int objectIndex) {
  return instance->i_objindex == objectIndex ||
         (instance->m_pObject != nullptr && instance->m_pObject->IsDecendentOf(objectIndex));
}

bool MatchesTarget(const CInstance* instance, int target) {
  if (target == kTargetAll) return true;
  if (IsInstanceTarget(target)) return instance->i_id == target;
  return BelongsTo(instance, target);
}

// The target is the asking instance's own id (a struct asking has none).
bool IsOwnId(const CInstance* self, int target) {
  return self != nullptr && self->m_kind == OBJECT_KIND_INSTANCE && IsInstanceTarget(target) &&
         target == self->i_id;
}

bool InDomain(const CInstance* instance, CollisionDomain domain) {
  return CollisionDomainOf(instance) == domain;
}

CInstance* PlacedSelf(QJObjectBase* object) {
  if (object == nullptr || object->m_kind != OBJECT_KIND_INSTANCE) return nullptr;
  return static_cast<CInstance*>(object);
}

bool SpriteForCollision(const CInstance* instance) {
  return Sprite_Exists(instance->i_maskindex >= 0 ? instance->i_maskindex : instance->i_spriteindex);
}

// Walks the candidates of a target: the room's active list for all, the one
// instance for an id, the object's own-and-descendant list for an object.
// visit returns true to stop; the instance it stopped at is returned.
template <class Visit>
CInstance* WalkTarget(int target, Visit visit) {
  if (target == kTargetAll) {
    for (CInstance* instance = Run_Room->m_Active.first(); instance != nullptr;) {
      CInstance* next = instance->m_pRoomNext;
      if (visit(instance)) return instance;
      instance = next;
    }
    return nullptr;
  }
  if (IsInstanceTarget(target)) {
    CInstance* instance = CInstance::Find(target);
    return instance != nullptr && visit(instance) ? instance : nullptr;
  }
  CObjectKZ* object = Object_Data(target);
  if (object == nullptr) return nullptr;
  for (InstanceListNode* node = object->m_AllInstances.head(); node != nullptr;) {
    InstanceListNode* next = node->next;
    if (visit(node->item)) return node->item;
    node = next;
  }
  return nullptr;
}

// One hit: appended to the list (the walk goes on), or the answer.
bool Collect(CInstance* instance, CDS_List* list) {
  if (list == nullptr) return true;
  RValue value;
  RValue_SetPtr(&value, instance);
  list->Add(&value);
  return false;
}

CInstance* FirstHit(CInstance* found, CDS_List* list) { return list != nullptr ? nullptr : found; }

void FillTreesWithEveryObject() {
  g_fast_collision_add_all_objects = true;
  for (int index = 0; index < g_ObjectNumber; ++index) {
    CObjectKZ* object = Object_Data(index);
    if (object == nullptr) continue;
    if (!object->TakesPartInCollisions()) object->m_Flags |= OBJECT_IN_COLLISION;
    for (InstanceListNode* node = object->m_Instances.head(); node != nullptr; node = node->next) {
      CInstance* instance = node->item;
      if ((instance->i_flags & g_CollisionTestFlags) != 0 || !SpriteForCollision(instance)) continue;
      CollisionInsert(instance);
    }
  }
}

void FillTreesWithObject(CObjectKZ* object) {
  object->SetInCollisionRecursive();
  for (InstanceListNode* node = object->m_AllInstances.head(); node != nullptr; node = node->next) {
    if ((node->item->i_flags & g_CollisionTestFlags) == 0) CollisionInsert(node->item);
  }
}

int RootLevel(CollisionDomain domain) { return GetCollisionTreeForDomain(domain)->Root()->m_level; }

// A tree marked busy while a search walks it: a box refreshed from a
// callback must not refile an entry of the tree being walked.
class BusyTree {
 public:
  explicit BusyTree(CollisionDomain domain) : m_tree(GetCollisionTreeForDomain(domain)) {
    m_tree->m_busy = true;
  }
  ~BusyTree() { m_tree->m_busy = false; }
  BusyTree(const BusyTree&) = delete;
  BusyTree& operator=(const BusyTree&) = delete;
  InstanceRTree* operator->() const { return m_tree; }

 private:
  InstanceRTree* m_tree;
};

// What a tree search looks for; the shape test decides a hit among the
// candidates that are live, of the target and (with notme) not self.
struct TreeQuery {
  CInstance* self;
  int target;
  bool notme;
  CDS_List* list;
  bool (*test)(CInstance* candidate, const TreeQuery& query);
  float x1, y1, x2, y2;
  bool precise;
  uint32_t requiredFlags;  // INSTANCE_SOLID for the free test
  CInstance* hit;
};

bool VisitTreeCandidate(CInstance* candidate, void* context) {
  TreeQuery& query = *static_cast<TreeQuery*>(context);
  if (candidate->m_kind != OBJECT_KIND_INSTANCE || !Instance_IsLive(candidate)) return true;
  if (!MatchesTarget(candidate, query.target)) return true;
  if (query.notme && candidate == query.self) return true;
  if ((candidate->i_flags & query.requiredFlags) != query.requiredFlags) return true;
  if (!query.test(candidate, query)) return true;
  if (query.hit == nullptr) query.hit = candidate;
  return !Collect(candidate, query.list);
}

bool RectangleTest(CInstance* candidate, const TreeQuery& query) {
  return candidate->Collision_Rectangle(query.x1, query.y1, query.x2, query.y2, query.precise);
}
bool LineTest(CInstance* candidate, const TreeQuery& query) {
  return candidate->Collision_Line(query.x1, query.y1, query.x2, query.y2, query.precise);
}
bool MeetsSelf(CInstance* candidate, const TreeQuery& query) {
  return candidate->Collision_Instance(query.self, false);
}

CInstance* SearchRectangle(CollisionDomain domain, TreeQuery& query) {
  UpdateTree();
  const float min[2] = {query.x1 < query.x2 ? query.x1 : query.x2, query.y1 < query.y2 ? query.y1 : query.y2};
  const float max[2] = {query.x1 < query.x2 ? query.x2 : query.x1, query.y1 < query.y2 ? query.y2 : query.y1};
  BusyTree tree(domain);
  tree->Search(min, max, VisitTreeCandidate, &query);
  return query.hit;
}

CInstance* SearchLine(CollisionDomain domain, TreeQuery& query) {
  UpdateTree();
  // From the end of smaller x (the second end when both share x).
  const bool firstIsLeft = query.x1 < query.x2;
  const float x = firstIsLeft ? query.x1 : query.x2, y = firstIsLeft ? query.y1 : query.y2;
  const float ex = firstIsLeft ? query.x2 : query.x1, ey = firstIsLeft ? query.y2 : query.y1;
  const InstanceRTree::Line line{x, y, ex - x, ey - y};
  // A NaN end (or two equal infinite ones) leaves no direction to walk: such
  // a segment meets nothing, as the list walk's own test finds.
  if (!(line.vx >= 0) || std::isnan(line.vy)) return nullptr;
  BusyTree tree(domain);
  tree->SearchLine(line, VisitTreeCandidate, &query);
  return query.hit;
}

// Searches the tree of self's domain with self's box where it stands now.
CInstance* SearchAroundSelf(TreeQuery& query) {
  float min[2], max[2];
  Collision_NormalisedBox(query.self->i_bbox, min, max);
  BusyTree tree(CollisionDomainOf(query.self));
  tree->Search(min, max, VisitTreeCandidate, &query);
  return query.hit;
}

TreeQuery PlacementQuery(CInstance* self, int target, CDS_List* list, uint32_t requiredFlags) {
  TreeQuery query{};
  query.self = self;
  query.target = target;
  query.notme = true;
  query.list = list;
  query.test = MeetsSelf;
  query.requiredFlags = requiredFlags;
  return query;
}

// The list walk of the placement queries: live candidates of self's domain
// that meet self where it stands now.
CInstance* WalkMeetingSelf(CInstance* self, int target, CDS_List* list, uint32_t requiredFlags) {
  const CollisionDomain domain = CollisionDomainOf(self);
  CInstance* found = WalkTarget(target, [&](CInstance* candidate) {
    if (candidate == self || !Instance_IsLive(candidate) || !InDomain(candidate, domain)) return false;
    if ((candidate->i_flags & requiredFlags) != requiredFlags) return false;
    return candidate->Collision_Instance(self, true) && Collect(candidate, list);
  });
  return found;
}

// A place that is not finite (a NaN or infinite coordinate, or a box grown
// past the float range) meets nothing: no box comparison holds for NaN, so
// the tree would report every entry and the mask tests would read outside
// the masks.
bool BoxIsFinite(const InstanceBox& box) {
  return std::isfinite(box.left) && std::isfinite(box.top) && std::isfinite(box.right) &&
         std::isfinite(box.bottom);
}

CInstance* NotAnInstance() {
  QJError("current self is not an instance");
  return nullptr;
}

}  // namespace

bool Instance_IsLive(const CInstance* instance) { return (instance->i_flags & kNotLive) == 0; }

int ShouldUseFastCollision(int target, CObjectKZ** object) {
  *object = nullptr;
  if (target != kTargetAll && !IsInstanceTarget(target)) *object = Object_Data(target);
  if (g_enableManagedObjects && *object != nullptr && (*object)->IsManaged()) return kFastCollisionLists;
  if (IsInstanceTarget(target)) return kFastCollisionLists;
  if (target == kTargetAll) {
    if (!g_fast_collision_add_all_objects) FillTreesWithEveryObject();
    return kFastCollisionTree;
  }
  if (*object == nullptr || (*object)->m_AllInstances.count() == 0) return kFastCollisionNone;
  const int count = (*object)->m_AllInstances.count();
  if (count < RootLevel(CollisionDomain::Room) || count < RootLevel(CollisionDomain::UI))
    return kFastCollisionLists;
  if (!(*object)->TakesPartInCollisions() && !g_fast_collision_add_all_objects) FillTreesWithObject(*object);
  return kFastCollisionTree;
}

CInstance* Command_CollisionPoint(CInstance* self, float x, float y, int target, bool precise, bool notme,
                                  CDS_List* list) {
  if (Run_Room == nullptr) return nullptr;
  if (notme && IsOwnId(self, target)) return nullptr;
  return FirstHit(WalkTarget(target,
                             [&](CInstance* candidate) {
                               if (!Instance_IsLive(candidate) || (notme && candidate == self)) return false;
                               return candidate->Collision_Point(x, y, precise) && Collect(candidate, list);
                             }),
                  list);
}

namespace {

// Every object of the subtree is looked at by the trees, so each instance
// of the target that can be hit has an entry (the marks stop at an object
// already marked, so its children are checked too).
bool SubtreeInTrees(const CObjectKZ* object, int depth) {
  if (!object->TakesPartInCollisions()) return false;
  if (object->m_pChildren == nullptr) return true;
  if (depth > 64) return false;
  for (auto& element : *object->m_pChildren) {
    if (!SubtreeInTrees(element.value, depth + 1)) return false;
  }
  return true;
}

// The ellipse query may read the trees only when they already hold every
// instance of the target: it must not fill them (filing more instances
// reshapes the trees and with them the order of collision events).
bool EllipseCanUseTrees(int target, float x1, float y1, float x2, float y2) {
  if (g_enableManagedObjects || IsInstanceTarget(target)) return false;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return false;
  if (g_fast_collision_add_all_objects) return true;
  if (target == kTargetAll) return false;
  const CObjectKZ* object = Object_Data(target);
  return object != nullptr && SubtreeInTrees(object, 0);
}

bool GatherEntry(CInstance* candidate, void* context) {
  static_cast<std::vector<CInstance*>*>(context)->push_back(candidate);
  return true;
}

// A spare buffer for the hits; taken and given back, so a nested query
// simply makes its own.
std::vector<CInstance*> s_spareHits;

}  // namespace

CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int target,
                                    bool precise, bool notme, CDS_List* list) {
  if (Run_Room == nullptr) return nullptr;
  if (notme && IsOwnId(self, target)) return nullptr;
  auto meets = [&](CInstance* candidate) {
    if (!Instance_IsLive(candidate) || (notme && candidate == self)) return false;
    return candidate->Collision_Ellipse(x1, y1, x2, y2, precise);
  };
  if (!EllipseCanUseTrees(target, x1, y1, x2, y2)) {
    return FirstHit(
        WalkTarget(target,
                   [&](CInstance* candidate) { return meets(candidate) && Collect(candidate, list); }),
        list);
  }
  // The trees give the instances whose boxes can meet the ellipse (in any
  // domain: this query does not keep to one); the answer is still the first
  // hit in the target's list order, so the list is walked for the hits only.
  UpdateTree();
  const float grow = g_Collision_Compatibility_Mode ? 1.0f : 0.0f;
  const float min[2] = {std::min(x1, x2) - grow, std::min(y1, y2) - grow};
  const float max[2] = {std::max(x1, x2), std::max(y1, y2)};
  std::vector<CInstance*> hits;
  hits.swap(s_spareHits);
  hits.clear();
  for (int domain = 0; domain < kCollisionDomainCount; ++domain) {
    BusyTree tree(static_cast<CollisionDomain>(domain));
    tree->Search(min, max, GatherEntry, &hits);
  }
  std::erase_if(hits, [&](CInstance* candidate) {
    return candidate->m_kind != OBJECT_KIND_INSTANCE || !meets(candidate);
  });
  CInstance* found = nullptr;
  if (!hits.empty()) {
    std::sort(hits.begin(), hits.end());
    found = WalkTarget(target, [&](CInstance* candidate) {
      return std::binary_search(hits.begin(), hits.end(), candidate) && Collect(candidate, list);
    });
  }
  hits.swap(s_spareHits);
  return FirstHit(found, list);
}

namespace {

// The rectangle and line queries share everything but the shape test.
CInstance* CollisionShape(CInstance* self, float x1, float y1, float x2, float y2, CollisionDomain domain,
                          int target, bool precise, bool notme, CDS_List* list, bool line) {
  if (Run_Room == nullptr) return nullptr;
  CObjectKZ* object = nullptr;
  const int how = ShouldUseFastCollision(target, &object);
  if (how == kFastCollisionNone) return nullptr;
  auto test = [&](CInstance* candidate) {
    return line ? candidate->Collision_Line(x1, y1, x2, y2, precise)
                : candidate->Collision_Rectangle(x1, y1, x2, y2, precise);
  };
  if (how == kFastCollisionTree) {
    TreeQuery query{};
    query.self = self;
    query.target = target;
    query.notme = notme;
    query.list = list;
    query.test = line ? LineTest : RectangleTest;
    query.x1 = x1, query.y1 = y1, query.x2 = x2, query.y2 = y2;
    query.precise = precise;
    return FirstHit(line ? SearchLine(domain, query) : SearchRectangle(domain, query), list);
  }
  if (notme && IsOwnId(self, target)) return nullptr;
  return FirstHit(WalkTarget(target,
                             [&](CInstance* candidate) {
                               if (!Instance_IsLive(candidate) || !InDomain(candidate, domain)) return false;
                               if (notme && candidate == self) return false;
                               return test(candidate) && Collect(candidate, list);
                             }),
                  list);
}

}  // namespace

CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2,
                                      CollisionDomain domain, int target, bool precise, bool notme,
                                      CDS_List* list) {
  return CollisionShape(self, x1, y1, x2, y2, domain, target, precise, notme, list, false);
}

CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2,
                                 CollisionDomain domain, int target, bool precise, bool notme,
                                 CDS_List* list) {
  return CollisionShape(self, x1, y1, x2, y2, domain, target, precise, notme, list, true);
}

int Command_InstanceNumber(int target) {
  if (Run_Room == nullptr) return 0;
  int count = 0;
  if (target == kTargetAll) {
    for (CInstance* instance = Run_Room->m_Active.first(); instance != nullptr;
         instance = instance->m_pRoomNext) {
      if (Instance_IsLive(instance)) ++count;
    }
    return count;
  }
  if (IsInstanceTarget(target)) {
    CInstance* instance = CInstance::Find(target);
    return instance != nullptr && Instance_IsLive(instance) ? 1 : 0;
  }
  CObjectKZ* object = Object_Data(target);
  if (object == nullptr) return 0;
  for (InstanceListNode* node = object->m_AllInstances.head(); node != nullptr; node = node->next) {
    if ((node->item->i_flags & kNotCountedInObjectList) == 0) ++count;
  }
  for (int i = 0; i < g_InstanceChangeArray.count; ++i) {
    CInstance* instance = g_InstanceChangeArray.items[i];
    if (Instance_IsLive(instance) && BelongsTo(instance, target)) ++count;
  }
  for (int i = 0; i < g_InstanceActivateDeactive.count; ++i) {
    CInstance* instance = g_InstanceActivateDeactive.items[i];
    if (instance->Is(INSTANCE_IN_DEACTIVE_LIST) && Instance_IsLive(instance) && BelongsTo(instance, target))
      ++count;
  }
  return count;
}

CInstance* Command_InstancePosition(float x, float y, CollisionDomain domain, int target, CDS_List* list) {
  if (Run_Room == nullptr) return nullptr;
  return FirstHit(WalkTarget(target,
                             [&](CInstance* candidate) {
                               if (!Instance_IsLive(candidate) || !InDomain(candidate, domain)) return false;
                               return candidate->Collision_Point(x, y, true) && Collect(candidate, list);
                             }),
                  list);
}

namespace {

CInstance* Extreme(float x, float y, int target, bool nearest) {
  if (Run_Room == nullptr || IsInstanceTarget(target)) return nullptr;
  if (target != kTargetAll && Object_Data(target) == nullptr) return nullptr;
  CInstance* best = nullptr;
  float bestDistance = nearest ? kLargestFloat : -1.0f;
  WalkTarget(target, [&](CInstance* candidate) {
    if (!Instance_IsLive(candidate)) return false;
    const float dx = candidate->i_x - x, dy = candidate->i_y - y;
    const float distance = dx * dx + dy * dy;
    if (nearest ? distance < bestDistance : distance > bestDistance) {
      bestDistance = distance;
      best = candidate;
    }
    return false;
  });
  return best;
}

}  // namespace

CInstance* Command_InstanceNearest(float x, float y, int target) { return Extreme(x, y, target, true); }
CInstance* Command_InstanceFurthest(float x, float y, int target) { return Extreme(x, y, target, false); }

CInstance* Command_InstancePlace(QJObjectBase* selfObject, float x, float y, int target, CDS_List* list) {
  CInstance* self = PlacedSelf(selfObject);
  if (self == nullptr) return NotAnInstance();
  if (Run_Room == nullptr) return nullptr;
  CObjectKZ* object = nullptr;
  const int how = ShouldUseFastCollision(target, &object);
  if (how == kFastCollisionNone) return nullptr;
  if (how == kFastCollisionTree) UpdateTree();
  PlacedAt placed(self, x, y);
  placed.ComputeBox();
  if (!BoxIsFinite(self->i_bbox)) return nullptr;
  if (how == kFastCollisionTree) {
    TreeQuery query = PlacementQuery(self, target, list, 0);
    return FirstHit(SearchAroundSelf(query), list);
  }
  return FirstHit(WalkMeetingSelf(self, target, list, 0), list);
}

bool Command_IsMeeting(QJObjectBase* self, int target, float x, float y) {
  if (PlacedSelf(self) == nullptr) return NotAnInstance() != nullptr;
  return Command_InstancePlace(self, x, y, target, nullptr) != nullptr;
}

bool Command_IsEmpty(QJObjectBase* selfObject, float x, float y, int target) {
  CInstance* self = PlacedSelf(selfObject);
  if (self == nullptr) return NotAnInstance() == nullptr;
  if (Run_Room == nullptr) return true;
  CObjectKZ* object = nullptr;
  const int how = ShouldUseFastCollision(target, &object);
  if (how == kFastCollisionTree) UpdateTree();
  PlacedAt placed(self, x, y);
  placed.ComputeBox();
  if (!BoxIsFinite(self->i_bbox)) return true;
  if (how == kFastCollisionTree) {
    TreeQuery query = PlacementQuery(self, target, nullptr, 0);
    return SearchAroundSelf(query) == nullptr;
  }
  if (how == kFastCollisionNone) return true;
  return WalkMeetingSelf(self, target, nullptr, 0) == nullptr;
}

bool Command_IsFree(QJObjectBase* selfObject, float x, float y) {
  CInstance* self = PlacedSelf(selfObject);
  if (self == nullptr) return NotAnInstance() == nullptr;
  if (Run_Room == nullptr) return true;
  if (g_enableManagedObjects) {
    PlacedAt placed(self, x, y);
    placed.ComputeBox();
    return !BoxIsFinite(self->i_bbox) ||
           WalkMeetingSelf(self, kTargetAll, nullptr, INSTANCE_SOLID) == nullptr;
  }
  UpdateTree();
  PlacedAt placed(self, x, y);
  placed.ComputeBox();
  if (!BoxIsFinite(self->i_bbox)) return true;
  TreeQuery query = PlacementQuery(self, kTargetAll, nullptr, INSTANCE_SOLID);
  return SearchAroundSelf(query) == nullptr;
}
