/*
 * Carries out script requests to create, destroy, change and re-sprite instances, raising the
 * events that go with them. Every create path has Run_Room add the instance and raises its
 * pre-create event; FinishCreate then copies the initial values and raises the create event.
 * Destroying runs the closing events, then marks the instance and flags the active or deactive
 * list dirty, leaving it linked in its list. The point-based commands walk the room's active list
 * and hand each hit to the single-instance commands.
 */
#include "Files/GameFlow/InstanceCommands.h"

#include "Files/Code/Collector.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Event/EventDispatch.h"
#include "Files/GameFlow/InstanceQueries.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/Event.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerManager.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Variable/VariableAccess.h"

namespace {

// An instance made for a sequence: driven and drawn by it.
constexpr uint32_t kSequenceInstanceFlags = 0x10000 | INSTANCE_IN_SEQUENCE | 0x800000;

// True means the error has been raised and the caller must stop, which matters when QJError
// returns instead of throwing. With kCreateMissing and index 7 the text ends in "object: 7".
bool ObjectMissing(int objectIndex, const char* prefix) {
  if (Object_Exists(objectIndex)) return false;
  QJError("%s%d", prefix, objectIndex);
  return true;
}

constexpr const char* kCreateMissing = "Creating instance for non-existing object: ";
constexpr const char* kChangeMissing = "Asking to change into non-existing object: ";

// The kind tag is tested before the static_cast, so null and objects of another kind both come
// back as null.
CInstance* InstanceOrNull(QJObjectBase* object) {
  if (object == nullptr || object->m_kind != OBJECT_KIND_INSTANCE) return nullptr;
  return static_cast<CInstance*>(object);
}

// The room is tested first: without one, creation fails quietly and no missing-object error is
// raised.
bool CannotCreate(int objectIndex) {
  return Run_Room == nullptr || ObjectMissing(objectIndex, kCreateMissing);
}

// Returns null so that the layer commands can use it as the failing branch of their conditional.
CInstance* NoLayer(int id) {
  QJError("instance_create_layer :: specified layer (%d) does not exist", id);
  return nullptr;
}
CInstance* NoLayer(const char* name) {
  QJError("instance_create_layer :: specified layer \"%s\" does not exist", name);
  return nullptr;
}

// Drops Perform_Event's result, so callers carry on whatever it reports. CreateOnLayer needs that
// result and calls Perform_Event directly.
void RunEvent(CInstance* instance, int type) { Perform_Event(instance, instance, type, 0); }

// Called before the pre-create event, so that event already sees the sequence and its flags.
void AttachSequence(CInstance* instance, QJObjectBase* sequence) {
  if (sequence == nullptr) return;
  instance->i_flags |= kSequenceInstanceFlags;
  instance->m_pSequenceInstance = sequence;
  DeterminePotentialRoot(instance, sequence);
}

// The values go in before the create event, so its code can read or replace them; they also
// overwrite what pre-create stored under the same ids.
void FinishCreate(CInstance* instance, QJObjectBase* initialValues) {
  ShallowCopyVars(instance, initialValues);
  instance->i_flags |= INSTANCE_CREATED;
  RunEvent(instance, EVENT_CREATE);
}

CInstance* CreateOnLayer(CLayer* layer, int objectIndex, float x, float y, QJObjectBase* sequence,
                         QJObjectBase* initialValues) {
  CInstance* instance = Run_Room->AddInstance(x, y, layer, objectIndex);
  if (instance == nullptr) return nullptr;
  AttachSequence(instance, sequence);
  // When pre-create reports false the instance is still returned, but without initial values,
  // INSTANCE_CREATED or a create event. The plain and depth commands finish regardless.
  if (!Perform_Event(instance, instance, EVENT_PRE_CREATE, 0)) return instance;
  FinishCreate(instance, initialValues);
  return instance;
}

// A method bound to `source`, copied bound to `destination`.
void RebindMethod(QJObjectBase* destination, int id, QJObjectBase* source) {
  RValue* held = destination->InternalGetQJVar(id);
  if (held == nullptr || held->Kind() != VALUE_OBJECT || !IsMethodObject(held->pObj)) return;
  CScriptRef* method = static_cast<CScriptRef*>(held->pObj);
  // Only methods bound to the source itself move. If A is copied to an instance, a method bound to
  // A is rebound to that instance, while one bound to B stays with B.
  if (method->m_boundThis.Kind() != VALUE_OBJECT || method->m_boundThis.pObj != source) return;
  // A new method object is filled instead of changing m_boundThis in place, because the source may
  // hold the same object and would lose its own binding.
  RValue copy;
  QJSetScriptRef(&copy);
  CScriptRef* rebound = static_cast<CScriptRef*>(copy.pObj);
  rebound->m_callScript = method->m_callScript;
  rebound->m_callCpp = method->m_callCpp;
  rebound->m_callQJC = method->m_callQJC;
  COPY_RValue(&rebound->m_tag, &method->m_tag);
  rebound->m_pStaticObject = method->m_pStaticObject;
  rebound->m_hasInstance = method->m_hasInstance;
  rebound->m_construct = method->m_construct;
  rebound->m_pName = method->m_pName;
  RValue_SetObject(&rebound->m_boundThis, destination);
  DeterminePotentialRoot(rebound, destination);
  Variable_SetValue_Direct(destination, id, ARRAY_INDEX_NO_INDEX, &copy);
  FREE_RValue(&copy);
}

}  // namespace

CInstance* Command_Create(int objectIndex, float x, float y) {
  if (CannotCreate(objectIndex)) return nullptr;
  CInstance* instance = Run_Room->AddInstance(x, y, objectIndex);
  if (instance == nullptr) return nullptr;
  RunEvent(instance, EVENT_PRE_CREATE);
  FinishCreate(instance, nullptr);
  return instance;
}

CInstance* Command_Create_Depth(int objectIndex, float x, float y, int depth, QJObjectBase* sequence,
                                QJObjectBase* initialValues) {
  if (CannotCreate(objectIndex)) return nullptr;
  CInstance* instance = Run_Room->AddInstance(x, y, depth, objectIndex);
  if (instance == nullptr) return nullptr;
  AttachSequence(instance, sequence);
  RunEvent(instance, EVENT_PRE_CREATE);
  FinishCreate(instance, initialValues);
  return instance;
}

CInstance* Command_Create_Layer(int objectIndex, float x, float y, int layerId, QJObjectBase* sequence,
                                QJObjectBase* initialValues) {
  if (CannotCreate(objectIndex)) return nullptr;
  // The lookup needs Run_Room, so it has to follow CannotCreate, which rules out a null room.
  CLayer* layer = CLayerManager::GetLayerFromID(Run_Room, layerId);
  return layer != nullptr ? CreateOnLayer(layer, objectIndex, x, y, sequence, initialValues)
                          : NoLayer(layerId);
}

CInstance* Command_Create_Layer(int objectIndex, float x, float y, const char* layerName,
                                QJObjectBase* sequence, QJObjectBase* initialValues) {
  if (CannotCreate(objectIndex)) return nullptr;
  CLayer* layer = CLayerManager::GetLayerFromName(Run_Room, layerName);
  return layer != nullptr ? CreateOnLayer(layer, objectIndex, x, y, sequence, initialValues)
                          : NoLayer(layerName);
}

// A null source, or one without a variable map, copies nothing; the plain create command relies on
// this.
void ShallowCopyVars(QJObjectBase* destination, QJObjectBase* source) {
  if (source == nullptr || source->m_qjvarsMap == nullptr) return;
  for (int i = 0; i < source->m_qjvarsMap->count(); ++i) {
    const StructVarsMap::Element* element = source->m_qjvarsMap->NthOccupied(i);
    if (element == nullptr) break;
    RValue value;
    COPY_RValue(&value, element->cell);
    const bool written = Variable_SetValue_Direct(destination, element->id, ARRAY_INDEX_NO_INDEX, &value);
    FREE_RValue(&value);
    // RebindMethod reads the value back from the destination, so after a refused write it would be
    // working on whatever was there before.
    if (written) RebindMethod(destination, element->id, source);
  }
}

void Command_Destroy(QJObjectBase* object) {
  CInstance* instance = InstanceOrNull(object);
  if (instance == nullptr) {
    QJError("not an instance");
    return;
  }
  if (instance->Is(INSTANCE_CLEANED_UP)) return;
  // Set before the events run, so a destroy event that destroys its own instance returns at the
  // check above instead of recursing.
  instance->i_flags |= INSTANCE_CLEANED_UP;
  RunEvent(instance, EVENT_DESTROY);
  RunEvent(instance, EVENT_CLEANUP);
  instance->i_flags |= INSTANCE_MARKED;
  ++CInstance::ms_markedCount;
  // Tested after the events, so an instance they deactivated or activated dirties the list
  // matching its present state.
  if (instance->Is(INSTANCE_DEACTIVATED)) {
    g_DeactiveListDirty = true;
  } else {
    g_ActiveListDirty = true;
  }
}

void Command_Change(QJObjectBase* object, int objectIndex, bool performEvents) {
  if (ObjectMissing(objectIndex, kChangeMissing)) return;
  CInstance* instance = InstanceOrNull(object);
  // Changing object 5 into object 5 does nothing, even with performEvents set.
  if (instance != nullptr && instance->i_objindex == objectIndex) return;
  if (instance == nullptr) {
    QJError("not an instance");
    return;
  }
  if (!performEvents) {
    instance->ChangeObjectIndex(objectIndex);
    return;
  }
  // Closing events that have run, or are running now, are not repeated. The flag is not set here,
  // so a later destroy still raises the new object's events.
  if (!instance->Is(INSTANCE_CLEANED_UP)) {
    RunEvent(instance, EVENT_DESTROY);
    RunEvent(instance, EVENT_CLEANUP);
  }
  // The index changes between the two pairs of events: destroy and cleanup run as the old object,
  // pre-create and create as the new one.
  instance->ChangeObjectIndex(objectIndex);
  RunEvent(instance, EVENT_PRE_CREATE);
  RunEvent(instance, EVENT_CREATE);
}

void Command_DestroyAt(float x, float y) {
  if (Run_Room == nullptr) return;
  for (CInstance* instance = Run_Room->m_Active.first(); instance != nullptr;) {
    // The successor is read before the events run, so the walk does not depend on what they do to
    // this instance's link.
    CInstance* next = instance->m_pRoomNext;
    if (instance->Collision_Point(x, y, true)) Command_Destroy(instance);
    instance = next;
  }
}

void Command_ChangeAt(float x, float y, int objectIndex, bool performEvents) {
  // Testing the object once up front reports a missing one a single time instead of once per hit,
  // and even when no instance is at the point.
  if (ObjectMissing(objectIndex, kChangeMissing) || Run_Room == nullptr) return;
  for (CInstance* instance = Run_Room->m_Active.first(); instance != nullptr;) {
    CInstance* next = instance->m_pRoomNext;
    if (instance->Collision_Point(x, y, true)) Command_Change(instance, objectIndex, performEvents);
    instance = next;
  }
}

bool Command_ObjectAt(float x, float y, CollisionDomain domain, int target) {
  return Command_InstancePosition(x, y, domain, target, nullptr) != nullptr;
}

// The instance must not be null. A missing sprite raises an error and leaves the current one in
// place.
void Command_SetSprite(CInstance* instance, int spriteIndex) {
  if (!Sprite_Exists(spriteIndex)) {
    QJError("Setting instance to non-existing sprite: %d", spriteIndex);
    return;
  }
  instance->SetSpriteIndex(spriteIndex);
}
