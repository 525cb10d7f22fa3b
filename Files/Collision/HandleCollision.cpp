#include "Files/Collision/HandleCollision.h"

#include <vector>

#include "Files/Collision/CollisionInstanceList.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Event/ObjectLists.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/InstanceCollisionSprite.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Option/Option.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Step/StepHooks.h"
#include "Files/Variable/VariableAccess.h"

namespace {

constexpr int kCollisionEvent = 4;

// The tested instance and the one its search found.
struct SCollision {
  CInstance* tested;
  CInstance* found;
};

// Keeps its storage from pass to pass; grows to twice the larger of its
// capacity and 32.
std::vector<SCollision> g_collisionPairs;
uint32_t g_collisionPass = 0;

void AppendPair(CInstance* tested, CInstance* found) {
  if (g_collisionPairs.size() == g_collisionPairs.capacity())
    g_collisionPairs.reserve(2 * (g_collisionPairs.capacity() > 32 ? g_collisionPairs.capacity() : 32));
  g_collisionPairs.push_back({tested, found});
}

bool HasCollisionEventFor(const CInstance* self, const CInstance* other) {
  return self->m_pObject != nullptr && self->m_pObject->HasEventRecursive(kCollisionEvent, other->i_objindex);
}

bool CollectPartner(CInstance* found, void* context) {
  CInstance* tested = static_cast<CInstance*>(context);
  if (found == tested) return true;
  // Already tested in this pass: the pair was collected from its side.
  if (static_cast<uint32_t>(found->i_collisionstamp) == g_collisionPass) return true;
  if (HasCollisionEventFor(tested, found) || HasCollisionEventFor(found, tested)) AppendPair(tested, found);
  return true;
}

// An animated precise mask can change shape without the instance moving.
bool ShapeChangesWithFrames(const CInstance* instance) {
  if (!instance->Is(INSTANCE_PRECISE_MASK)) return false;
  const CSprite* sprite = Instance_CollisionSprite(instance);
  return sprite != nullptr && sprite->GetCount() >= 2;
}

void SearchPartners(CInstance* tested) {
  InstanceRTree* tree = GetCollisionTreeForDomain(CollisionDomainOf(tested));
  float min[2], max[2];
  Collision_NormalisedBox(tested->i_bbox, min, max);
  tree->m_busy = true;
  tree->Search(min, max, CollectPartner, tested);
  tree->m_busy = false;
}

void BackToPrevious(CInstance* instance) {
  instance->SetPosition(instance->i_xprevious, instance->i_yprevious);
  if (SPathTimelineInfo* path = instance->m_pPathInfo) path->path_position = path->path_positionprevious;
}

// The pair's events, with solid instances put back first; in compatibility
// mode a solid pair is then moved on by its speeds and put back again while
// it still collides.
void ResolvePair(CInstance* a, CInstance* b) {
  if (a->Is(INSTANCE_SOLID) || b->Is(INSTANCE_SOLID)) {
    BackToPrevious(a);
    BackToPrevious(b);
  }
  Perform_Event(a, b, kCollisionEvent, b->i_objindex);
  Perform_Event(b, a, kCollisionEvent, a->i_objindex);
  if (!g_Collision_Compatibility_Mode || !(a->Is(INSTANCE_SOLID) || b->Is(INSTANCE_SOLID))) return;
  if (Step_MotionHooks().adaptPath != nullptr) {
    Step_MotionHooks().adaptPath(a);
    Step_MotionHooks().adaptPath(b);
  }
  a->SetPosition(a->i_x + a->i_hspeed, a->i_y + a->i_vspeed);
  b->SetPosition(b->i_x + b->i_hspeed, b->i_y + b->i_vspeed);
  // The boxes are refreshed for this test: the ones on record still belong
  // to the positions before the put-back, so without it every pair that
  // collided would count as still colliding.
  if (a->Collision_Instance(b, true)) {
    BackToPrevious(a);
    BackToPrevious(b);
  }
}

void ProcessPair(const SCollision& pair) {
  CInstance* a = pair.tested;
  CInstance* b = pair.found;
  if (!a->Collision_Instance(b, false)) return;
  if (a->Is(INSTANCE_DEACTIVATED) || b->Is(INSTANCE_DEACTIVATED)) return;
  // A pair that stays in contact is tested again next pass from the other
  // side, so its events run every step.
  CollisionMarkTest(b);
  ResolvePair(a, b);
}

bool Runnable(const CInstance* instance) { return !instance->Is(INSTANCE_EVENT_SKIP); }

// Managed instances have no tree entries while a rollback game runs: pairs
// with a managed object are found by walking both objects' instances.
void ManagedPass() {
  for (uint64_t key : g_col_pairs) {
    const int low = static_cast<int>(key & 0xFFFFFFFFu);
    const int high = static_cast<int>(key >> 32);
    CObjectKZ* first = Object_Data(low);
    CObjectKZ* second = Object_Data(high);
    if (first == nullptr || second == nullptr || !(first->IsManaged() || second->IsManaged())) continue;
    for (InstanceListNode* i = first->m_Instances.head(); i != nullptr; i = i->next) {
      if (!Runnable(i->item)) continue;
      for (InstanceListNode* j = second->m_Instances.head(); j != nullptr; j = j->next) {
        if (!Runnable(j->item)) continue;
        if (i->item->Collision_Instance(j->item, true)) ResolvePair(i->item, j->item);
      }
    }
  }
}

}  // namespace

void HandleCollision() {
  g_collisionPairs.clear();
  CollisionInstanceList keep(&CInstance::m_CollisionTestNode);
  UpdateTree();

  CollisionInstanceList& tests = Collision_TestList();
  for (CInstance* instance = tests.Front(); instance != nullptr;) {
    CInstance* next = tests.Next(instance);
    if (!Runnable(instance)) {
      tests.Remove(instance);
      instance = next;
      continue;
    }
    SearchPartners(instance);
    tests.Remove(instance);
    if (ShapeChangesWithFrames(instance)) keep.PushFront(instance);
    instance->i_collisionstamp = static_cast<int32_t>(g_collisionPass);
    instance = next;
  }
  ++g_collisionPass;
  tests.Clear();
  tests.TakeAll(keep);

  // Events may add pairs' instances to the test list but never grow the
  // pair array, so indices stay valid.
  for (size_t i = 0; i < g_collisionPairs.size(); ++i) ProcessPair(g_collisionPairs[i]);

  if (g_enableManagedObjects) ManagedPass();
}
