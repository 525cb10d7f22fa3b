// The instance layer as variable access sees it: the id map, object
// membership, the frame's pending lists and the current room's list.
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Variable/InstanceAccess.h"

namespace {

// The kind is checked before the downcast, so null and objects of other kinds both come back as
// null, which each caller turns into its own fallback value.
CInstance* AsInstance(QJObjectBase* object) {
  return object != nullptr && object->m_kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(object)
                                                                     : nullptr;
}

// The count is read again on each pass, so a visit that changes it also moves the end of this
// walk.
void VisitPending(const InstancePendingArray& pending, InstanceVisitor visit, void* context) {
  for (int i = 0; i < pending.count; ++i) {
    if (!visit(pending.items[i], context)) return;
  }
}

// Holds no state of its own: each answer comes from the live tables, lists and Run_Room at the
// time of the call, so a room change needs no update here.
class CInstanceWorld final : public InstanceWorld {
 public:
  QJObjectBase* FindById(int id) override { return CInstance::Find(id); }
  int Id(QJObjectBase* object) override {
    CInstance* instance = AsInstance(object);
    return instance != nullptr ? instance->i_id : -1;
  }
  uint32_t Flags(QJObjectBase* object) override {
    CInstance* instance = AsInstance(object);
    return instance != nullptr ? instance->i_flags : 0;
  }
  // An instance without its object pointer answers -1, even if i_objindex still holds a number.
  int ObjectIndex(QJObjectBase* object) override {
    CInstance* instance = AsInstance(object);
    return instance != nullptr && instance->m_pObject != nullptr ? instance->i_objindex : -1;
  }
  const char* ObjectName(int index) override {
    CObjectKZ* object = Object_Data(index);
    return object != nullptr ? Object_Name(index) : nullptr;
  }
  bool ObjectExists(int index) override { return Object_Exists(index); }
  // An object counts as its own descendant, but only if it exists: asking about 7 and 7 is false
  // when there is no object 7.
  bool ObjectIsOrDescends(int index, int ancestor) override {
    CObjectKZ* object = Object_Data(index);
    return object != nullptr && (index == ancestor || object->IsDecendentOf(ancestor));
  }
  bool ObjectManaged(int index) override {
    CObjectKZ* object = Object_Data(index);
    return object != nullptr && object->IsManaged();
  }
  // Instances flagged INSTANCE_SKIP_IN_WALKS are visited too, unlike in FirstOfObject, so a
  // visitor that must avoid them has to test the flags itself.
  void ForEachOfObject(int index, InstanceVisitor visit, void* context) override {
    CObjectKZ* object = Object_Data(index);
    if (object == nullptr) return;
    // The next node is taken first: a visit may take its instance out of the list.
    for (InstanceListNode* node = object->m_AllInstances.head(); node != nullptr;) {
      InstanceListNode* next = node->next;
      if (!visit(node->item, context)) return;
      node = next;
    }
  }
  QJObjectBase* FirstOfObject(int index) override {
    CObjectKZ* object = Object_Data(index);
    if (object == nullptr) return nullptr;
    for (InstanceListNode* node = object->m_AllInstances.head(); node != nullptr; node = node->next) {
      if ((node->item->i_flags & INSTANCE_SKIP_IN_WALKS) == 0) return node->item;
    }
    return nullptr;
  }
  void ForEachChanged(InstanceVisitor visit, void* context) override {
    VisitPending(g_InstanceChangeArray, visit, context);
  }
  void ForEachActivating(InstanceVisitor visit, void* context) override {
    VisitPending(g_InstanceActivateDeactive, visit, context);
  }
  bool HasRoom() override { return Run_Room != nullptr; }
  // Walks the active list alone; instances held in m_Deactive are not reached.
  void ForEachInRoom(InstanceVisitor visit, void* context) override {
    if (Run_Room == nullptr) return;
    // The next instance is taken first: a visit may take its instance out.
    for (CInstance* instance = Run_Room->m_Active.first(); instance != nullptr;) {
      CInstance* next = instance->m_pRoomNext;
      if (!visit(instance, context)) return;
      instance = next;
    }
  }
  // The cast has no kind check, so the caller must pass a real, non-null instance. Run_Room may be
  // null here and is handed on as it is.
  void LeavingEngine(QJObjectBase* instance) override {
    static_cast<CInstance*>(instance)->DestroyPhysicsBody(Run_Room);
  }
};

CInstanceWorld g_instanceWorld;

}  // namespace

void Instance_InstallWorld() { Instance_SetWorld(&g_instanceWorld); }
