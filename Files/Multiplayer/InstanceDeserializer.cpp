/*
 * Turns a managed-instance section back into instances by checking it, clearing away what does not
 * belong, then reading record after record. LoadManagedInstances does this for the room and
 * DeserializeInstances for instances outside it; both hand the records to an
 * InstanceDeserializingContext, which reads fields in the order the serializer wrote them. Values
 * recurse from variable tables into arrays and structs and from there into further tables. The
 * context holds what the records of a section share: the position-to-id list, the objects met so
 * far by ref id, and the references still waiting for their instance. For a room, PerformPostfix
 * has to come last.
 */
#include "Files/Multiplayer/InstanceDeserializer.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "Files/Base/Console.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/GCArrayThing.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Event/WithObjIterator.h"
#include "Files/Function/Game/CollisionTargets.h"
#include "Files/Instance/CollisionTreeHooks.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/RollbackState.h"
#include "Files/Instance/Room.h"
#include "Files/Multiplayer/ManagedInstances.h"
#include "Files/Multiplayer/SectionCheck.h"
#include "Files/Multiplayer/SectionWire.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerManager.h"
#include "Files/Sequence/AnimCurve.h"

namespace Rollback {

using namespace wire;

namespace {

// Answers false so that a caller can report and give up in one return statement.
bool Refused(const char* what, const std::string& why) {
  dbg_csol->Output("Rollback state refused (%s): %s\n", what, why.c_str());
  return false;
}

// A section that does not fit this game changes nothing.
bool SectionFits(IBuffer* buffer, const char* what) {
  // Looks at the bytes from the current position without moving it, so the caller still reads the
  // section from its first field, the count.
  std::string why;
  if (CheckSection(buffer->Data() + buffer->Position(), buffer->BytesLeft(), &why)) return true;
  return Refused(what, why);
}

// One NaN or infinite edge is enough to fail. DeserializeInstance asks this before filing an
// instance in the collision trees, since they file it by its box.
bool FiniteBox(const InstanceBox& box) {
  return std::isfinite(box.left) && std::isfinite(box.top) && std::isfinite(box.right) &&
         std::isfinite(box.bottom);
}

// An instance destroyed by a restore: at once, with its clean-up and
// without its destroy event. A provisionally dead one stops counting as
// such first, or the room would confirm its death (and clean it up) again.
void DestroyForRestore(CInstance* instance) {
  // Destroyed without marked is the provisional state. The bits and the count change together;
  // clearing the bits alone would leave the count one too high.
  if (instance->Is(INSTANCE_DESTROYED) && !instance->Is(INSTANCE_MARKED)) {
    instance->i_flags &= ~(INSTANCE_DESTROYED | INSTANCE_DESTROY_ON_CONFIRM);
    --CInstance::ms_provisionallyDeadCount;
  }
  DoInstanceDestroy(instance, instance, -1, false, true);
}

}  // namespace

// The refusals all come before the first destruction, so they leave the room as it was. After that
// point the room is already changed: a false from DeserializeInstance ends the load with later
// records unread and PerformPostfix not run.
bool LoadManagedInstances(IBuffer* buffer, unsigned char* ids, int idsLength) {
  if (Run_Room == nullptr) return Refused("managed instances", "there is no room to restore");
  std::vector<int> list;
  std::unordered_set<int> listed;
  if (ids != nullptr) {
    // The count starts at -1 so that a list too short to hold one is refused. The list is the
    // count followed by that many ids, 4 bytes each: three ids need 16 bytes, so with 15 the test
    // is 3 + 1 > 3 and the list is refused. The sum is taken in 64 bits because the largest count
    // plus one would overflow an int.
    int32_t n = -1;
    if (idsLength >= 4) std::memcpy(&n, ids, 4);
    if (n < 0 || static_cast<int64_t>(n) + 1 > idsLength / 4)
      return Refused("instance list", "the id list does not hold its count of ids");
    list.resize(static_cast<size_t>(n));
    if (n > 0) std::memcpy(list.data(), ids + 4, static_cast<size_t>(n) * 4);
    listed.insert(list.begin(), list.end());
  }
  if (!SectionFits(buffer, "managed instances")) return false;
  // A section written with a list holds one record per id; a list and a
  // section that disagree are refused before anything is destroyed.
  int32_t count = 0;
  // Copied without moving the position, because the count must be compared before anything is
  // destroyed.
  std::memcpy(&count, buffer->Data() + buffer->Position(), 4);
  if (ids != nullptr && count != static_cast<int32_t>(list.size()))
    return Refused("managed instances", "the section's instance count does not match its id list");

  std::unordered_map<int, CInstance*> existing;
  std::vector<CInstance*> doomed;
  // The walk only sorts instances into two groups. Destroying waits until it is over, so the
  // iterator does not run over instances that are being removed.
  for (WithObjIterator it(-3, nullptr, nullptr, false); *it != nullptr; ++it) {
    CInstance* instance = *it;
    if (!instance->Is(INSTANCE_MANAGED)) continue;
    // An unlisted instance is left alone only if it is already flagged destroyed and died no later
    // than the current rollback frame. At frame 100, one that died in frame 100 stays as it is,
    // while one that died in frame 101 is destroyed for good.
    if (listed.count(instance->i_id) != 0) {
      existing.emplace(instance->i_id, instance);
    } else if (!instance->Is(INSTANCE_DESTROYED) || instance->i_deathframe > GetCurrentRollbackFrame()) {
      doomed.push_back(instance);
    }
  }
  for (CInstance* instance : doomed) DestroyForRestore(instance);
  // A listed instance deactivated since the frame is not in the walk; made
  // again it would live twice. It is overwritten in place like the others.
  for (int id : list) {
    if (existing.count(id) != 0) continue;
    CInstance* instance = CInstance::Find(id);
    // A marked instance is not reused; its id goes to ResurrectManagedInstance below.
    if (instance != nullptr && instance->Is(INSTANCE_MANAGED) && !instance->Is(INSTANCE_MARKED))
      existing.emplace(id, instance);
  }

  InstanceDeserializingContext context(list);
  GetS32(buffer);  // the count, read above
  // Records stand in the order of the ids. With the list 7, 9 and only 9 still present, the first
  // record makes a new instance for 7 and the second overwrites 9. Without a list every record
  // makes an instance under a fresh id, as -1 never counts as a saved id.
  if (ids != nullptr || count == 0) {
    for (int id : list) {
      const auto found = existing.find(id);
      if (found != existing.end()) {
        if (!context.DeserializeInstance(buffer, found->second, false)) return false;
        RestoreInstanceLayer(found->second);
      } else {
        ResurrectManagedInstance(buffer, context, id);
      }
    }
  } else {
    for (int32_t i = 0; i < count; ++i) ResurrectManagedInstance(buffer, context, -1);
  }
  // Only now do all instances of the section exist: the first record may name an instance that the
  // last one made.
  context.PerformPostfix();
  return true;
}

// The context gets no id list, so stored reference numbers are taken as they are. PerformPostfix
// is not called: an object reference whose instance was not found while reading stays null.
bool DeserializeInstances(IBuffer* buffer, std::vector<CInstance*>& out) {
  if (!SectionFits(buffer, "managed instances")) return false;
  const int32_t count = GetS32(buffer);
  InstanceDeserializingContext context({});
  for (int32_t i = 0; i < count; ++i) {
    CInstance* instance = CInstance::Alloc(0.0f, 0.0f, 0, g_DummyObjectIndex, false);
    // Appended before its record is read, so the caller can release it even if a script error is
    // thrown half-way.
    out.push_back(instance);
    context.DeserializeInstance(buffer, instance, true, true);
  }
  return true;
}

// The instance starts out under the dummy object index. Its real object comes from the record,
// through SetObjectIndex in DeserializeInstance.
CInstance* ResurrectManagedInstance(IBuffer* buffer, InstanceDeserializingContext& context, int savedId) {
  // The saved id when nothing holds it, so restored references to the
  // instance find it again; otherwise a new one.
  int id;
  if (savedId >= 0 && CInstance::Find(savedId) == nullptr) {
    id = savedId;
    // Keeps later new ids clear of this one: with a maximum of 110, restoring 120 raises it to 120
    // and the next new id is 121.
    if (id > room_maxid) room_maxid = id;
  } else {
    id = ++room_maxid;
  }
  CInstance* instance = CInstance::Alloc(0.0f, 0.0f, id, g_DummyObjectIndex, true);
  instance->CreatePhysicsBody(Run_Room);
  Run_Room->AddInstance(instance);
  context.DeserializeInstance(buffer, instance, true);
  return instance;
}

void RestoreInstanceLayer(CInstance* instance) {
  if (instance->i_layer == -1 || Run_Room == nullptr) return;
  CLayer* layer = CLayerManager::GetLayerFromID(Run_Room, instance->i_layer);
  if (layer == nullptr) return;
  // The instance's own field and the layer that holds it can disagree after a restore. If they
  // agree nothing is done; otherwise i_layer is first set to the layer found here, and then the
  // instance is added to the one it named.
  const int holding = CLayerManager::GetLayerIDForInstance(Run_Room, instance->i_id);
  if (holding == instance->i_layer) return;
  instance->i_layer = holding;
  CLayerManager::AddInstanceToLayer(Run_Room, layer, instance, 0);
}

// An empty list switches the mapping off: DeserializeRValue then takes a stored number as the id
// itself.
InstanceDeserializingContext::InstanceDeserializingContext(const std::vector<int>& instanceIds)
    : m_instanceIds(instanceIds.begin(), instanceIds.end()) {}

CInstance* InstanceDeserializingContext::findInstance(int id) {
  // By id only: a number below the first instance id is never an instance.
  return id >= 0 ? CInstance::Find(id) : nullptr;
}

// The fields carry no tags, so a field added, dropped or moved here needs the same change in
// SerializeInstance. The two switches give three cases: overwriting in place, a new instance in
// the room, and a new one outside any room. The answer is that of the variable table, which is
// read after the fixed fields.
bool InstanceDeserializingContext::DeserializeInstance(IBuffer* buffer, CInstance* instance, bool create,
                                                       bool detached) {
  // The trees file an instance under its box; the record replaces box and
  // flags, so the instance leaves its tree first and is filed again below.
  if (!detached && instance->Is(INSTANCE_IN_COLLISION_TREE)) Instance_CollisionTrees()->Remove(instance);
  const uint32_t saved = GetU32(buffer);
  // The record brings the instance back to life, so it leaves the count of provisional deaths.
  // This has to be tested before restoreFlags drops the destroyed bit.
  if (instance->Is(INSTANCE_DESTROYED) && !instance->Is(INSTANCE_MARKED))
    --CInstance::ms_provisionallyDeadCount;
  // A record holds a living instance: bits of removal and provisional death
  // never come from it. The bits that say which engine lists hold the
  // instance stay as they are; activation changes through its setters below.
  constexpr uint32_t kNotRestored = INSTANCE_ON_LAYER | INSTANCE_IN_COLLISION_TREE | INSTANCE_MARKED |
                                    INSTANCE_DESTROYED | INSTANCE_DESTROY_ON_CONFIRM |
                                    INSTANCE_IN_DEACTIVE_LIST;
  constexpr uint32_t kKept = INSTANCE_ON_LAYER | INSTANCE_IN_DEACTIVE_LIST;
  const bool wasDeactivated = instance->Is(INSTANCE_DEACTIVATED);
  const bool inRoom = !create && !detached;
  // Takes the saved flags without the bits above and adds the two kept ones as they are now. In
  // place, the deactivated bit also keeps its present value, so that Activate or Deactivate below
  // meets an instance whose flag still tells its real state.
  auto restoreFlags = [&] {
    instance->i_flags = (saved & ~kNotRestored) | (instance->i_flags & kKept);
    if (inRoom)
      instance->i_flags = (instance->i_flags & ~INSTANCE_DEACTIVATED) |
                          (wasDeactivated ? uint32_t{INSTANCE_DEACTIVATED} : 0u);
  };
  restoreFlags();
  const int32_t objectIndex = GetS32(buffer);
  if (create) {
    instance->SetObjectIndex(objectIndex, !detached && (saved & INSTANCE_DEACTIVATED) == 0);
    // The object's flags (solid, visible, ...) and a dirty box would undo
    // what the instance had when it was saved: the record's flags stand.
    restoreFlags();
  }
  // An instance saved active but deactivated since has wasDeactivated true and the saved bit
  // clear, so it is activated. When both agree no call is made.
  if (inRoom && wasDeactivated != ((saved & INSTANCE_DEACTIVATED) != 0)) {
    if (wasDeactivated) {
      instance->Activate();
    } else {
      instance->Deactivate();
    }
  }
  instance->i_lastframecount = -1.0f;
  instance->i_spriteindex = GetS32(buffer);
  instance->i_sequencepos = GetF32(buffer);
  instance->i_seqvalue1 = GetF32(buffer);
  instance->i_seqvalue2 = GetF32(buffer);
  instance->i_imageindex = GetF32(buffer);
  instance->i_imagespeed = GetF32(buffer);
  instance->i_imagescalex = GetF32(buffer);
  instance->i_imagescaley = GetF32(buffer);
  instance->i_imageangle = GetF32(buffer);
  instance->i_imagealpha = GetF32(buffer);
  instance->i_imageblend = GetU32(buffer);
  instance->i_maskindex = GetS32(buffer);
  // The box edges come as left, right, top, bottom, the order in which SerializeInstance writes
  // them.
  for (float* field :
       {&instance->i_depth, &instance->i_x, &instance->i_y, &instance->i_xstart, &instance->i_ystart,
        &instance->i_xprevious, &instance->i_yprevious, &instance->i_direction, &instance->i_speed,
        &instance->i_friction, &instance->i_gravitydir, &instance->i_gravity, &instance->i_hspeed,
        &instance->i_vspeed, &instance->i_bbox.left, &instance->i_bbox.right, &instance->i_bbox.top,
        &instance->i_bbox.bottom})
    *field = GetF32(buffer);
  // This number has the last word on persistence, whatever the flags word said.
  if (GetS32(buffer) != 0) {
    instance->i_flags |= INSTANCE_PERSISTENT;
  } else {
    instance->i_flags &= ~INSTANCE_PERSISTENT;
  }
  for (int32_t& timer : instance->i_timer) timer = GetS32(buffer);
  // Zero means the record has no path part and the next field is i_mouseover.
  if (GetS32(buffer) != 0) {
    SPathTimelineInfo* path = instance->PathInfo();
    path->path_index = GetS32(buffer);
    instance->SetPathPosition(GetF32(buffer));
    instance->SetPathPositionPrevious(GetF32(buffer));
    path->path_speed = GetF32(buffer);
    path->path_scale = GetF32(buffer);
    path->path_orientation = GetF32(buffer);
    path->path_endaction = GetS32(buffer);
    path->path_xstart = GetF32(buffer);
    path->path_ystart = GetF32(buffer);
    path->timeline_index = GetS32(buffer);
    path->timeline_positionprevious = GetF32(buffer);
    path->timeline_position = GetF32(buffer);
    path->timeline_speed = GetF32(buffer);
  }
  instance->i_mouseover = GetS16(buffer);
  instance->i_lastframecount = GetF32(buffer);
  const bool ok = DeserializeVariables(buffer, instance);
  // Filed under the box from the record, whether or not the variables were read in full. A
  // detached instance or one with a box that is not finite stays out of the trees.
  if (!detached && FiniteBox(instance->i_bbox)) Instance_CollisionTrees()->Update(instance, instance->i_bbox);
  return ok;
}

// The object is its own root here, so a stored reference to the root resolves to it at whatever
// depth it turns up.
bool InstanceDeserializingContext::DeserializeVariables(IBuffer* buffer, QJObjectBase* object) {
  return ReadTable(buffer, object, object);
}

// Root stays the same through all nested tables, while object changes with each level. The first
// failure stops the table, because the start of the next entry is then unknown.
bool InstanceDeserializingContext::ReadTable(IBuffer* buffer, QJObjectBase* root, QJObjectBase* object) {
  const int32_t count = GetS32(buffer);
  for (int32_t i = 0; i < count; ++i) {
    if (!DeserializeVariable(buffer, root, object)) return false;
  }
  return true;
}

bool InstanceDeserializingContext::DeserializeVariable(IBuffer* buffer, QJObjectBase* root,
                                                       QJObjectBase* object) {
  const char* name = GetText(buffer);
  RValue temporary;
  RValue_SetUndefined(&temporary);
  // Only references added by this variable are looked at below. One that points at the temporary
  // is the variable itself; those for values inside an array or struct already point at their own
  // slots.
  const size_t pending = m_postfixes.size();
  const bool ok = DeserializeRValue(buffer, root, object, &temporary);
  RValue* cell = object->Add(name, temporary, 0);
  // A reference pending in the temporary is completed where it now lives.
  for (size_t i = pending; i < m_postfixes.size(); ++i) {
    if (m_postfixes[i].location == &temporary) m_postfixes[i].location = cell;
  }
  if (cell == nullptr) {
    // Not extensible: nothing holds the value, nothing is to complete.
    std::erase_if(m_postfixes, [&](const LoadPostfix& postfix) { return postfix.location == nullptr; });
  }
  FREE_RValue(&temporary);
  return ok;
}

// Chooses by the masked kind but stores the whole word, so bits outside the mask survive the round
// trip. The value is cleared first, so a read that stops early leaves no stale pointer in it.
bool InstanceDeserializingContext::DeserializeRValue(IBuffer* buffer, QJObjectBase* root,
                                                     QJObjectBase* holder, RValue* value) {
  value->v64 = 0;
  value->flags = 0;
  const uint32_t word = static_cast<uint32_t>(GetS32(buffer));
  value->kind = word;
  switch (word & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
      value->val = GetF64(buffer);
      return true;
    case VALUE_PTR:
    case VALUE_INT64:
      value->v64 = static_cast<int64_t>(GetU64(buffer));
      return true;
    case VALUE_INT32:
      value->v32 = GetS32(buffer);
      return true;
    // These kinds have no payload; the next byte belongs to the next value.
    case VALUE_UNDEFINED:
    case VALUE_NULL:
      return true;
    case VALUE_STRING:
      value->kind = VALUE_UNDEFINED;  // holds nothing counted until the string exists
      QJCreateString(value, GetText(buffer));
      value->kind = word;
      return true;
    case VALUE_ARRAY:
      return DeserializeQJArray(buffer, root, holder, value);
    case VALUE_OBJECT:
      return DeserializeQJObject(buffer, root, holder, value);
    case VALUE_REF: {
      const int32_t position = GetS32(buffer);
      int32_t id = position;
      // With a list the stored number is a position in it: with the ids 101 and 105, position 1
      // becomes 105. Without one it is the id already.
      if (!m_instanceIds.empty()) {
        if (position >= 0 && static_cast<size_t>(position) < m_instanceIds.size()) {
          id = m_instanceIds[static_cast<size_t>(position)];
        } else {
          QJError(
              "Instance mapping is enabled but we tried to deserialise an out of range index. %d is not in "
              "[0, "
              "%d].",
              position, static_cast<int>(m_instanceIds.size()));
        }
      }
      RValue_SetRef(value, kInstanceRefType, id);
      return true;
    }
    default:
      // Set before the error, which may throw: the value must not keep a kind whose payload was
      // never read.
      value->kind = VALUE_UNDEFINED;
      QJError("Invalid RValue in deserialisation.");
      return false;
  }
}

// Answers true when nothing more is to be read for the value, and false when the object's contents
// follow in the stream and the caller has to read them.
bool InstanceDeserializingContext::DeserializeRef(IBuffer* buffer, QJObjectBase* root, QJObjectBase* holder,
                                                  RValue* value, int objectKind) {
  const bool array = objectKind == OBJECT_KIND_ARRAY_HOLDER;
  const uint8_t header = GetU8(buffer);
  switch (static_cast<ReferenceKind>(header)) {
    case ReferenceKind::NewObject: {
      const int32_t refId = GetS32(buffer);
      if (objectKind != OBJECT_KIND_SCRIPTREF) {
        // Registered before its contents are read, so that a cycle can close: for a struct that
        // holds itself, stored as NewObject 4, the KnownObject 4 inside its own table finds the
        // entry made here.
        if (QJObjectBase* object = CreateObjectBase(value, objectKind, holder)) m_refObjects[refId] = object;
        return false;
      }
      // A method is rebuilt by F_Method from its stored function number, bound to the holder at
      // first.
      RValue arguments[2];
      RValue_SetObject(&arguments[0], holder);
      RValue_SetReal(&arguments[1], GetS32(buffer));
      RValue made;
      RValue_SetUndefined(&made);
      F_Method(made, static_cast<CInstance*>(root), static_cast<CInstance*>(root), 2, arguments);
      if (made.Kind() != VALUE_OBJECT || made.pObj == nullptr || !IsMethodObject(made.pObj)) {
        // A function this game does not have (or none at all): an empty
        // method keeps the graph's shape.
        FREE_RValue(&made);
        QJSetScriptRef(&made);
      }
      auto* method = static_cast<CScriptRef*>(made.pObj);
      value->pObj = method;
      DeterminePotentialRoot(holder, method);
      // Known under its id before the bound value is read, as the bound struct may hold this very
      // method.
      m_refObjects[refId] = method;
      // What F_Method bound is released here; the stored value or unset takes its place.
      FREE_RValue(&method->m_boundThis);
      if (GetS32(buffer) != 0) {
        DeserializeRValue(buffer, root, method, &method->m_boundThis);
        // A method is bound to a struct or an instance. Any other value (only
        // a damaged or foreign state holds one) is dropped: a method never
        // releases its bound value, so a text or array there would leak.
        const int bound = method->m_boundThis.Kind();
        if (bound != VALUE_OBJECT && bound != VALUE_UNDEFINED && bound != VALUE_UNSET) {
          FREE_RValue(&method->m_boundThis);
          RValue_SetUnset(&method->m_boundThis);
        }
      } else {
        RValue_SetUnset(&method->m_boundThis);
      }
      // The method's own variable table still follows, and DeserializeQJObject reads it.
      return false;
    }
    case ReferenceKind::KnownObject: {
      const int32_t refId = GetS32(buffer);
      const auto found = m_refObjects.find(refId);
      // An array value must meet an array holder and an object value anything else; mixed up, one
      // pointer would be used as the other. An array value that fails here loses its array kind,
      // since it has no array.
      if (found == m_refObjects.end() || (found->second->m_kind == OBJECT_KIND_ARRAY_HOLDER) != array) {
        if (array) value->kind = VALUE_UNDEFINED;
        QJError("RefID %d has no object (malformed input?).", refId);
        return true;
      }
      if (array) {
        // One more value holds the shared record.
        RValue shared;
        RValue_SetArray(&shared, static_cast<GCArrayThing*>(found->second)->m_pArray);
        // The stored kind word is put back after the copy, so its extra bits are not lost.
        const uint32_t word = value->kind;
        COPY_RValue(value, &shared);
        value->kind = word;
      } else {
        value->pObj = found->second;
      }
      DeterminePotentialRoot(holder, found->second);
      return true;
    }
    // No ref id is stored, so no later value can share this object. The serializer writes this
    // header for a null array, which comes back as an empty one.
    case ReferenceKind::AnonymousObject:
      CreateObjectBase(value, objectKind, holder);
      return false;
    case ReferenceKind::RootObject:
      if (!array) {
        value->pObj = root;
        return true;
      }
      break;  // an array is never the instance itself
  }
  if (array) value->kind = VALUE_UNDEFINED;
  QJError("Invalid ReferenceKind %d (malformed input?).", header);
  return true;
}

bool InstanceDeserializingContext::DeserializeQJArray(IBuffer* buffer, QJObjectBase* root,
                                                      QJObjectBase* holder, RValue* value) {
  // Only a new or anonymous array is followed by its length and elements.
  if (DeserializeRef(buffer, root, holder, value, OBJECT_KIND_ARRAY_HOLDER)) return true;
  RefDynamicArrayOfRValue* array = value->pRefArray;
  const int32_t length = GetS32(buffer);
  if (array == nullptr || length <= 0) return true;
  // Reserved in full before the first element is read, so the slots do not move while pending
  // references hold their addresses.
  if (!ARRAY_Reserve(array, length)) {
    QJError("Out of memory restoring an array of %d elements.", length);
    return false;
  }
  // Cleared before the length is set, so that a stop part-way leaves the unread elements zero and
  // not filled with leftover bytes.
  std::memset(static_cast<void*>(array->m_Array), 0, sizeof(RValue) * static_cast<size_t>(length));
  array->m_length = length;
  bool ok = true;
  for (int32_t i = 0; i < length && ok; ++i)
    ok = DeserializeRValue(buffer, root, array->m_pOwner, &array->m_Array[i]);
  return ok;
}

// An instance is stored as a reference, without its contents. Other objects go through
// DeserializeRef and are read on the spot unless they are known already.
bool InstanceDeserializingContext::DeserializeQJObject(IBuffer* buffer, QJObjectBase* root,
                                                       QJObjectBase* holder, RValue* value) {
  if (GetS32(buffer) != 0) {
    value->pObj = nullptr;
    return true;
  }
  const int32_t kind = GetS32(buffer);
  if (kind == OBJECT_KIND_INSTANCE) {
    const int32_t id = GetS32(buffer);
    const int32_t objectIndex = GetS32(buffer);
    // -1 is the root itself, which holds even if the instance was made again under another id.
    if (id == -1) {
      value->pObj = root;
    } else if (CInstance* instance = findInstance(id)) {
      value->pObj = instance;
    } else {
      value->pObj = nullptr;
      // The pointer stays null until PerformPostfix. The object index only serves the error text
      // there.
      m_postfixes.push_back({value, id, objectIndex});
    }
    return true;
  }
  if (DeserializeRef(buffer, root, holder, value, kind)) return true;
  QJObjectBase* object = value->pObj;
  bool ok = true;
  // Curve kinds store fields of their own ahead of the variable table. A method's fields were read
  // in DeserializeRef, and a struct has only the table.
  switch (kind) {
    case OBJECT_KIND_ANIMCURVE:
      ok = Deserialize(buffer, root, holder, static_cast<CAnimCurve*>(object));
      break;
    case OBJECT_KIND_ANIMCURVE_CHANNEL:
      ok = Deserialize(buffer, root, holder, static_cast<CAnimCurveChannel*>(object));
      break;
    case OBJECT_KIND_ANIMCURVE_POINT:
      ok = Deserialize(buffer, root, holder, static_cast<CCurvePoint*>(object));
      break;
    default:
      break;
  }
  // Null when CreateObjectBase did not know the kind and its error returned instead of throwing.
  if (object == nullptr) return false;
  return ok && ReadTable(buffer, root, object);
}

// Channels are stored inline without ref ids, so each one read is a new channel of this curve.
bool InstanceDeserializingContext::Deserialize(IBuffer* buffer, QJObjectBase* root, QJObjectBase*,
                                               CAnimCurve* curve) {
  curve->name = GetText(buffer);
  const int32_t count = GetS32(buffer);
  curve->fromDataFile = GetS32(buffer) != 0;
  curve->channels.clear();
  // A negative count reserves nothing and the loop does not run; converted to size_t as it is, it
  // would ask for an enormous block.
  curve->channels.reserve(static_cast<size_t>(count > 0 ? count : 0));
  for (int32_t i = 0; i < count; ++i) {
    auto* channel = new CAnimCurveChannel();
    curve->channels.push_back(channel);
    DeterminePotentialRoot(curve, channel);
    Deserialize(buffer, root, curve, channel);
  }
  return true;
}

bool InstanceDeserializingContext::Deserialize(IBuffer* buffer, QJObjectBase* root, QJObjectBase*,
                                               CAnimCurveChannel* channel) {
  channel->name = GetText(buffer);
  channel->type = GetS32(buffer);
  channel->iterations = GetS32(buffer);
  const int32_t count = GetS32(buffer);
  channel->points.clear();
  channel->points.reserve(static_cast<size_t>(count > 0 ? count : 0));
  for (int32_t i = 0; i < count; ++i) {
    auto* point = new CCurvePoint();
    channel->points.push_back(point);
    DeterminePotentialRoot(channel, point);
    Deserialize(buffer, root, channel, point);
  }
  // Comes last, since anything the channel worked out from its former points no longer holds.
  channel->InvalidateCache();
  return true;
}

bool InstanceDeserializingContext::Deserialize(IBuffer* buffer, QJObjectBase*, QJObjectBase*,
                                               CCurvePoint* point) {
  for (float* field :
       {&point->x, &point->value, &point->inX, &point->inValue, &point->outX, &point->outValue})
    *field = GetF32(buffer);
  return true;
}

// Makes an empty object, puts it in the value and answers what belongs in the ref table. For an
// array that is its owner, because the table holds objects; DeserializeRef gets back to the array
// through m_pArray.
QJObjectBase* InstanceDeserializingContext::CreateObjectBase(RValue* value, int objectKind,
                                                             QJObjectBase* holder) {
  QJObjectBase* object = nullptr;
  switch (objectKind) {
    case OBJECT_KIND_STRUCT: {
      // The stored kind word is kept aside while the struct is made and put back afterwards.
      const uint32_t word = value->kind;
      QJSetInstance(value);
      JS_GenericObjectConstructor(*value, nullptr, nullptr, 0, nullptr);
      value->pObj->m_class = "___struct___";
      value->kind = word;
      object = value->pObj;
      break;
    }
    case OBJECT_KIND_ARRAY_HOLDER: {
      RefDynamicArrayOfRValue* array = ARRAY_RefAlloc();
      // One reference, for the value being read; later values that share the array add theirs in
      // DeserializeRef.
      array->m_refCount = 1;
      value->pRefArray = array;
      object = array->m_pOwner;
      break;
    }
    case OBJECT_KIND_ANIMCURVE:
      // Outside the curve table: a table entry per restore would never be
      // freed, while this one goes with the last value holding it.
      object = new CAnimCurve();
      value->pObj = object;
      break;
    case OBJECT_KIND_ANIMCURVE_CHANNEL:
      object = new CAnimCurveChannel();
      value->pObj = object;
      break;
    case OBJECT_KIND_ANIMCURVE_POINT:
      object = new CCurvePoint();
      value->pObj = object;
      break;
    default:
      // An array kind must not stay on a value that has no array.
      if (value->Kind() == VALUE_ARRAY) value->kind = VALUE_UNDEFINED;
      value->pObj = nullptr;
      QJError("No idea how to create OBJECT_KIND=%d.", objectKind);
      return nullptr;
  }
  DeterminePotentialRoot(holder, object);
  return object;
}

// Looks up once more each id that had no instance when it was read. One made again under its saved
// id is found now; one still missing raises an error and its location stays null.
void InstanceDeserializingContext::PerformPostfix() {
  for (const LoadPostfix& postfix : m_postfixes) {
    if (CInstance* instance = findInstance(postfix.id)) {
      postfix.location->pObj = instance;
    } else {
      QJError("Couldn't find instance %d of object %d (%s) referenced in rollback data.", postfix.id,
              postfix.objectIndex, Object_Name(postfix.objectIndex));
    }
  }
  m_postfixes.clear();
}

}  // namespace Rollback
