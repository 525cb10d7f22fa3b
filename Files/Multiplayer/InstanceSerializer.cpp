/*
 * Writes the room's managed instances into a buffer as one section, a count and then a record for
 * each, and returns the list of their ids beside it. SaveManagedInstances gives all records to one
 * InstanceSerializingContext, so an object shared by two instances is written once and afterwards
 * named by number. From SerializeInstance the path runs through SerializeTable, SerializeHashMap
 * and SerializeRValue, and for arrays and structs back into them. The fields carry no tags, so
 * InstanceDeserializingContext has to read them in the same order. A failure inside a value ends
 * the save.
 */
#include "Files/Multiplayer/InstanceSerializer.h"

#include <algorithm>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Instance/Instance.h"
#include "Files/Multiplayer/ManagedInstances.h"
#include "Files/Multiplayer/Players.h"
#include "Files/Multiplayer/SectionWire.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Variable/VariableNames.h"

namespace Rollback {

using namespace wire;

// Compares the slot ids alone; the cells take no part in the order.
bool HashMapComparator(const std::pair<int, RValue*>& a, const std::pair<int, RValue*>& b) {
  return a.first < b.first;
}

// On failure ids stays null and both numbers zero, while the buffer keeps what was written so far.
// On success the block behind ids passes to the caller, as nothing here keeps it.
bool SaveManagedInstances(IBuffer* buffer, unsigned char*& ids, int& idsLength, int& count) {
  ids = nullptr;
  idsLength = 0;
  count = 0;
  const std::vector<CInstance*> instances = LivingManagedInstances();
  const int n = static_cast<int>(instances.size());
  {
    InstanceSerializingContext context(instances);
    PutS32(buffer, n);
    for (CInstance* instance : instances) {
      if (!context.SerializeInstance(buffer, instance)) return false;
    }
  }
  // The list is the count followed by the ids, so three instances give 16 bytes. The order of ids
  // must be that of the records, because a stored reference is a position in this list.
  const size_t bytes = sizeof(int32_t) * (static_cast<size_t>(n) + 1);
  auto* list = static_cast<int32_t*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, false));
  list[0] = n;
  for (int i = 0; i < n; ++i) list[i + 1] = instances[static_cast<size_t>(i)]->i_id;
  ids = reinterpret_cast<unsigned char*>(list);
  idsLength = static_cast<int>(bytes);
  count = n;
  return true;
}

// With no instances the mapping is off and references are written as plain ids. Otherwise each id
// leads to its place in the list, which the reader turns back into an id.
InstanceSerializingContext::InstanceSerializingContext(const std::vector<CInstance*>& instances)
    : m_mapInstances(!instances.empty()) {
  m_instanceIndices.reserve(instances.size());
  for (size_t i = 0; i < instances.size(); ++i)
    m_instanceIndices.emplace(instances[i]->i_id, static_cast<int32_t>(i));
}

// Answers false so that a caller can report and fail in one return statement.
bool InstanceSerializingContext::Refuse(const char* why) {
  dbg_csol->Output("Rollback state not saved: %s\n", why);
  return false;
}

bool InstanceSerializingContext::SerializeInstance(IBuffer* buffer, CInstance* instance) {
  // A box marked dirty is worked out anew first, so that the record holds one that fits the
  // instance's present state.
  if (instance->Is(INSTANCE_BBOX_DIRTY)) instance->Compute_BoundingBox(true);
  // These two bits tell where the engine holds the instance now, not what state it is in.
  PutU32(buffer, instance->i_flags & ~(INSTANCE_ON_LAYER | INSTANCE_IN_COLLISION_TREE));
  PutS32(buffer, instance->i_objindex);
  PutS32(buffer, instance->i_spriteindex);
  PutF32(buffer, instance->i_sequencepos);
  PutF32(buffer, instance->i_seqvalue1);
  PutF32(buffer, instance->i_seqvalue2);
  PutF32(buffer, instance->i_imageindex);
  PutF32(buffer, instance->i_imagespeed);
  PutF32(buffer, instance->i_imagescalex);
  PutF32(buffer, instance->i_imagescaley);
  PutF32(buffer, instance->i_imageangle);
  PutF32(buffer, instance->i_imagealpha);
  PutU32(buffer, instance->i_imageblend);
  PutS32(buffer, instance->i_maskindex);
  for (float value : {instance->i_depth, instance->i_x, instance->i_y, instance->i_xstart, instance->i_ystart,
                      instance->i_xprevious, instance->i_yprevious, instance->i_direction, instance->i_speed,
                      instance->i_friction, instance->i_gravitydir, instance->i_gravity, instance->i_hspeed,
                      instance->i_vspeed, instance->i_bbox.left, instance->i_bbox.right, instance->i_bbox.top,
                      instance->i_bbox.bottom})
    PutF32(buffer, value);
  PutS32(buffer, instance->Is(INSTANCE_PERSISTENT) ? 1 : 0);
  for (int32_t timer : instance->i_timer) PutS32(buffer, timer);
  // The 1 or 0 tells the reader whether the path and timeline fields follow.
  if (const SPathTimelineInfo* path = instance->m_pPathInfo) {
    PutS32(buffer, 1);
    PutS32(buffer, path->path_index);
    for (float value : {path->path_position, path->path_positionprevious, path->path_speed, path->path_scale,
                        path->path_orientation})
      PutF32(buffer, value);
    PutS32(buffer, path->path_endaction);
    PutF32(buffer, path->path_xstart);
    PutF32(buffer, path->path_ystart);
    PutS32(buffer, path->timeline_index);
    for (float value : {path->timeline_positionprevious, path->timeline_position, path->timeline_speed})
      PutF32(buffer, value);
  } else {
    PutS32(buffer, 0);
  }
  PutS16(buffer, instance->i_mouseover);
  PutF32(buffer, instance->i_lastframecount);
  // Set anew for each instance and null for those that are not players, so SerializeHashMap can
  // tell a player's own table from that of a struct nested in it.
  m_playerVars = IsPlayerObject(instance) ? instance->m_qjvarsMap : nullptr;
  return SerializeTable(buffer, instance, instance->m_qjvarsMap);
}

bool InstanceSerializingContext::SerializeVariables(IBuffer* buffer, QJObjectBase* object) {
  return SerializeTable(buffer, object, object->m_qjvarsMap);
}

// The count is known only after the entries are written, so a zero holds its place and is
// overwritten at the remembered position. A null map leaves the zero, which reads back as an empty
// table.
bool InstanceSerializingContext::SerializeTable(IBuffer* buffer, QJObjectBase* root, StructVarsMap* map) {
  const int at = buffer->Position();
  PutS32(buffer, 0);
  if (map == nullptr) return true;
  int count = 0;
  if (!SerializeHashMap(buffer, root, map, count)) return false;
  BufferScalar written = BufferScalar::Integer(count);
  buffer->PokeScalar(at, eBuffer_S32, written);
  return true;
}

bool InstanceSerializingContext::SerializeHashMap(IBuffer* buffer, QJObjectBase* root, StructVarsMap* map,
                                                  int& count) {
  // The entries go on a shared stack, one range per open map, so nested
  // maps cost no allocation once the stack has grown.
  const size_t first = m_entries.size();
  for (int i = 0, n = map->capacity(); i < n; ++i) {
    const StructVarsMap::Element& element = map->ElementAt(i);
    // Empty places and unset variables are left out before counting, so the count matches the
    // entries written.
    if (element.hash == 0 || element.cell == nullptr || element.cell->kind == VALUE_UNSET) continue;
    m_entries.emplace_back(element.id, element.cell);
  }
  const size_t last = m_entries.size();
  count += static_cast<int>(last - first);
  // Sorted by slot id, so the order in the section does not depend on where the hash table happens
  // to keep each entry.
  std::stable_sort(m_entries.begin() + static_cast<std::ptrdiff_t>(first),
                   m_entries.begin() + static_cast<std::ptrdiff_t>(last), HashMapComparator);
  bool ok = true;
  for (size_t i = first; i < last && ok; ++i) {
    // A copy, not a reference: writing the value may open a nested map, which can grow m_entries
    // and move its storage.
    const std::pair<int, RValue*> entry = m_entries[i];
    if (map == m_playerVars &&
        std::strcmp(Code_Variable_Find_Name(nullptr, entry.first), kLocalPlayerMember) == 0) {
      // This machine's view, not game state: saved the same on every machine.
      PutText(buffer, kLocalPlayerMember);
      // The same form as any bool, a kind word and a double, so the reader needs no special case.
      PutU32(buffer, VALUE_BOOL);
      PutF64(buffer, 0.0);
      continue;
    }
    ok = SerializeVariable(buffer, root, entry.first, entry.second);
  }
  // Runs after a failure too, so the range of an outer map is not left with foreign entries behind
  // it.
  m_entries.resize(first);
  return ok;
}

bool InstanceSerializingContext::SerializeVariable(IBuffer* buffer, QJObjectBase* root, int slot,
                                                   RValue* value) {
  // SerializeHashMap has already dropped unset values, so this guards direct calls.
  if (value->kind == VALUE_UNSET) return false;
  // The name is stored, not the slot number, and the reader adds the variable by that name.
  PutText(buffer, Code_Variable_Find_Name(nullptr, slot));
  return SerializeRValue(buffer, root, value);
}

bool InstanceSerializingContext::SerializeRValue(IBuffer* buffer, QJObjectBase* root, RValue* value) {
  const uint32_t kind = value->Kind();
  if (kind == VALUE_REF) {
    // The id is the low 32 bits of the value.
    const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(value->v64));
    if (!m_mapInstances) {
      PutU32(buffer, value->kind);
      PutS32(buffer, id);
      return true;
    }
    const auto found = m_instanceIndices.find(id);
    // A reference to an instance outside the section has no position to store. It is saved as
    // undefined, which has no payload.
    if (found == m_instanceIndices.end()) {
      PutS32(buffer, VALUE_UNDEFINED);
      return true;
    }
    PutU32(buffer, value->kind);
    PutS32(buffer, found->second);
    return true;
  }
  // The whole word goes out, with the bits outside the kind; the reader puts it back as it stands.
  PutU32(buffer, value->kind);
  switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
      PutF64(buffer, value->val);
      return true;
    case VALUE_STRING:
      PutText(buffer, RValue_StringText(value));
      return true;
    case VALUE_ARRAY:
      return SerializeQJArray(buffer, root, value->pRefArray);
    case VALUE_PTR:
    case VALUE_INT64:
      PutU64(buffer, static_cast<uint64_t>(value->v64));
      return true;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
      return true;
    case VALUE_OBJECT:
      return SerializeQJObject(buffer, root, value);
    case VALUE_INT32:
      PutS32(buffer, value->v32);
      return true;
    default:
      // The error throws to the frame boundary; when errors are suppressed
      // it returns, and the save still fails: a frame with a value missing
      // after its kind word could not be read back.
      QJError("Can't serialize RValue with kind=%d (%s).", static_cast<int>(value->kind), KindName(value));
      return false;
  }
}

// Answers true when the reference says everything and false when the caller must write the
// contents next. If the next number is 4, a new object is written as NewObject 4, the next new one
// as 5, and a second meeting with the first as KnownObject 4. The root is tested first and so gets
// no number.
bool InstanceSerializingContext::SerializeRef(IBuffer* buffer, QJObjectBase* root, QJObjectBase* object) {
  if (object == root) {
    PutU8(buffer, static_cast<uint8_t>(ReferenceKind::RootObject));
    return true;
  }
  const auto [at, added] = m_objectRefIds.try_emplace(object, m_nextRefId);
  if (!added) {
    PutU8(buffer, static_cast<uint8_t>(ReferenceKind::KnownObject));
    PutS32(buffer, at->second);
    return true;
  }
  PutU8(buffer, static_cast<uint8_t>(ReferenceKind::NewObject));
  PutS32(buffer, m_nextRefId++);
  return false;
}

bool InstanceSerializingContext::SerializeQJArray(IBuffer* buffer, QJObjectBase* root,
                                                  RefDynamicArrayOfRValue* array) {
  // Null is written as an anonymous array of length 0 and comes back as an empty array.
  if (array == nullptr) {
    PutU8(buffer, static_cast<uint8_t>(ReferenceKind::AnonymousObject));
    PutS32(buffer, 0);
    return true;
  }
  // The owner stands for the array, so two values that hold the same array meet the same entry.
  if (SerializeRef(buffer, root, array->m_pOwner)) return true;
  // Tested only for contents still to be written: a known object ends above, so a cycle adds no
  // depth.
  if (m_depth >= kMaxNesting) return Refuse("arrays and structs nest too deeply");
  ++m_depth;
  // An array without storage counts as empty, whatever its length field says.
  const int32_t length = array->m_Array != nullptr ? array->m_length : 0;
  PutS32(buffer, length);
  bool ok = true;
  for (int32_t i = 0; i < length && ok; ++i) ok = SerializeRValue(buffer, root, &array->m_Array[i]);
  --m_depth;
  return ok;
}

// Opens with 1 for null or 0 and the object's kind. An instance is written as its id and object
// index only; its contents belong to its own record.
bool InstanceSerializingContext::SerializeQJObject(IBuffer* buffer, QJObjectBase* root, RValue* value) {
  QJObjectBase* object = value->pObj;
  if (object == nullptr) {
    PutS32(buffer, 1);
    return true;
  }
  PutS32(buffer, 0);
  PutS32(buffer, object->m_kind);
  if (object->m_kind == OBJECT_KIND_INSTANCE) {
    auto* instance = static_cast<CInstance*>(object);
    // -1 stands for the instance being written, so the reference holds even if it is restored
    // under another id.
    PutS32(buffer, object == root ? -1 : instance->i_id);
    PutS32(buffer, instance->i_objindex);
    return true;
  }
  if (SerializeRef(buffer, root, object)) return true;
  if (m_depth >= kMaxNesting) return Refuse("arrays and structs nest too deeply");
  ++m_depth;
  bool ok = true;
  switch (object->m_kind) {
    case OBJECT_KIND_SCRIPTREF: {
      auto* method = static_cast<CScriptRef*>(object);
      PutS32(buffer, MethodGetIndex(value));
      // Unset is the one state stored as not bound; a bound undefined is written as a value.
      const bool bound = method->m_boundThis.kind != VALUE_UNSET;
      PutS32(buffer, bound ? 1 : 0);
      if (bound) ok = SerializeRValue(buffer, root, &method->m_boundThis);
      break;
    }
    case OBJECT_KIND_ANIMCURVE:
      ok = Serialize(buffer, root, static_cast<CAnimCurve*>(object));
      break;
    case OBJECT_KIND_ANIMCURVE_CHANNEL:
      ok = Serialize(buffer, root, static_cast<CAnimCurveChannel*>(object));
      break;
    case OBJECT_KIND_ANIMCURVE_POINT:
      ok = Serialize(buffer, root, static_cast<CCurvePoint*>(object));
      break;
    default:
      break;
  }
  // The table comes after the kind's own fields, where DeserializeQJObject expects it.
  ok = ok && SerializeTable(buffer, root, object->m_qjvarsMap);
  --m_depth;
  return ok;
}

// Channels and points are written inline, without ref ids and without a variable table, unlike a
// channel or point that is itself a script value.
bool InstanceSerializingContext::Serialize(IBuffer* buffer, QJObjectBase* root, CAnimCurve* curve) {
  PutText(buffer, curve->name.c_str());
  PutS32(buffer, static_cast<int32_t>(curve->channels.size()));
  PutS32(buffer, curve->fromDataFile ? 1 : 0);
  for (CAnimCurveChannel* channel : curve->channels) Serialize(buffer, root, channel);
  return true;
}

bool InstanceSerializingContext::Serialize(IBuffer* buffer, QJObjectBase* root, CAnimCurveChannel* channel) {
  if (channel == nullptr) {  // a hole in the list reads back as an empty channel
    PutText(buffer, "");
    PutS32(buffer, ANIMCURVE_LINEAR);
    PutS32(buffer, kDefaultCurveIterations);
    PutS32(buffer, 0);
    return true;
  }
  PutText(buffer, channel->name.c_str());
  PutS32(buffer, channel->type);
  PutS32(buffer, channel->iterations);
  PutS32(buffer, static_cast<int32_t>(channel->points.size()));
  for (CCurvePoint* point : channel->points) Serialize(buffer, root, point);
  return true;
}

bool InstanceSerializingContext::Serialize(IBuffer* buffer, QJObjectBase*, CCurvePoint* point) {
  if (point == nullptr) {
    // Six zeros keep the stream in step, as the reader takes six floats for each point counted.
    for (int i = 0; i < 6; ++i) PutF32(buffer, 0.0f);
    return true;
  }
  for (float value : {point->x, point->value, point->inX, point->inValue, point->outX, point->outValue})
    PutF32(buffer, value);
  return true;
}

}  // namespace Rollback
