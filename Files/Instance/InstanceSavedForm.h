// The saved form of an instance: a fixed sequence of typed 4-byte numbers
// (type 5 unsigned, 6 signed, 8 float; little-endian) followed by the
// instance variables as (slot, value) pairs. The buffer is the runner's byte
// buffer or anything with its typed interface:
//   int Write(int type, RValue* value);  // 0 on success
//   int Read(int type, RValue* value);   // 0 on success
//   int64_t BytesLeft() const;
#pragma once

#include <cstring>
#include <vector>

#include "Files/Variable/VariableNames.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueSavedForm.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Instance/Instance.h"

namespace instance_saved_form {

enum : int { kU32 = 5, kS32 = 6, kF32 = 8 };

// Slot numbers in a record are member ids of user variables.
constexpr int kFirstUserVariable = 100000;

template <typename Buffer>
void PutInt(Buffer* buffer, int type, int64_t number) {
  RValue value;
  value.val = static_cast<double>(number);
  value.flags = 0;
  value.kind = VALUE_REAL;
  buffer->Write(type, &value);
}

template <typename Buffer>
void PutFloat(Buffer* buffer, float number) {
  RValue value;
  value.val = static_cast<double>(number);
  value.flags = 0;
  value.kind = VALUE_REAL;
  buffer->Write(kF32, &value);
}

template <typename Buffer>
bool GetInt(Buffer* buffer, int type, int64_t* out) {
  return saved_form::ReadInteger(buffer, type, out);
}

template <typename Buffer>
bool GetInt32(Buffer* buffer, int type, int32_t* out) {
  int64_t number;
  if (!GetInt(buffer, type, &number)) return false;
  *out = static_cast<int32_t>(number);
  return true;
}

template <typename Buffer>
bool GetFloat(Buffer* buffer, float* out) {
  RValue field;
  if (!saved_form::ReadField(buffer, kF32, &field)) return false;
  *out = static_cast<float>(REAL_RValue_Ex(&field));
  FREE_RValue(&field);
  return true;
}

// Whether a slot read from a record names a user variable the runner knows.
inline bool KnownVariableSlot(int64_t slot) {
  if (slot < kFirstUserVariable || slot > INT32_MAX) return false;
  return std::strcmp(Code_Variable_Find_Name(nullptr, static_cast<int>(slot)), "<unknown variable>") != 0;
}

}  // namespace instance_saved_form

template <typename Buffer>
void CInstance::Serialise(Buffer* buffer) {
  using namespace instance_saved_form;
  if (Is(INSTANCE_BBOX_DIRTY)) Compute_BoundingBox(true);
  PutInt(buffer, kS32, i_id);
  PutInt(buffer, kU32, i_flags);
  PutInt(buffer, kS32, i_objindex);
  PutInt(buffer, kS32, i_spriteindex);
  for (float v : {i_imageindex, i_imagespeed, i_imagescalex, i_imagescaley, i_imageangle, i_imagealpha})
    PutFloat(buffer, v);
  PutInt(buffer, kU32, i_imageblend);
  PutInt(buffer, kS32, i_maskindex);
  for (float v : {i_depth, i_x, i_y, i_xstart, i_ystart, i_xprevious, i_yprevious, i_direction, i_speed, i_friction,
                  i_gravitydir, i_gravity, i_hspeed, i_vspeed, i_bbox.left, i_bbox.right, i_bbox.top, i_bbox.bottom})
    PutFloat(buffer, v);
  PutInt(buffer, kS32, Is(INSTANCE_PERSISTENT) ? 1 : 0);
  PutInt(buffer, kS32, Is(INSTANCE_VISIBLE) ? 1 : 0);
  for (int32_t timer : i_timer) PutInt(buffer, kS32, timer);
  PutInt(buffer, kS32, m_pPathInfo != nullptr ? 1 : 0);
  if (m_pPathInfo != nullptr) {
    const SPathTimelineInfo& p = *m_pPathInfo;
    PutInt(buffer, kS32, p.path_index);
    for (float v : {p.path_position, p.path_positionprevious, p.path_speed, p.path_scale, p.path_orientation})
      PutFloat(buffer, v);
    PutInt(buffer, kS32, p.path_endaction);
    PutFloat(buffer, p.path_xstart);
    PutFloat(buffer, p.path_ystart);
    PutInt(buffer, kS32, p.timeline_index);
    for (float v : {p.timeline_positionprevious, p.timeline_position, p.timeline_speed}) PutFloat(buffer, v);
  }
  PutInt(buffer, kS32, i_layer);
  const int count = m_qjvarsMap != nullptr ? m_qjvarsMap->count() : 0;
  PutInt(buffer, kS32, count);
  if (count == 0) return;
  for (int i = 0; i < m_qjvarsMap->capacity(); ++i) {
    const StructVarsMap::Element& element = m_qjvarsMap->ElementAt(i);
    if (element.hash == 0) continue;
    PutInt(buffer, kS32, element.id);
    element.cell->Serialise(buffer);
  }
}

// False when the record is short or damaged (a bad variable count or slot
// number refuses the whole variable part; the fields before it stay read).
template <typename Buffer>
bool CInstance::DeSerialise(Buffer* buffer, bool addToObject) {
  using namespace instance_saved_form;
  int32_t objectIndex;
  int64_t flags;
  if (!GetInt32(buffer, kS32, &i_id) || !GetInt(buffer, kU32, &flags) || !GetInt32(buffer, kS32, &objectIndex))
    return false;
  i_flags = (static_cast<uint32_t>(flags) & ~INSTANCE_ON_LAYER) | (i_flags & INSTANCE_ON_LAYER);
  SetObjectIndex(objectIndex, addToObject && !Is(INSTANCE_DEACTIVATED));
  i_lastframecount = -1.0f;
  bool ok = GetInt32(buffer, kS32, &i_spriteindex);
  for (float* v : {&i_imageindex, &i_imagespeed, &i_imagescalex, &i_imagescaley, &i_imageangle, &i_imagealpha})
    ok = ok && GetFloat(buffer, v);
  int64_t blend = 0;
  ok = ok && GetInt(buffer, kU32, &blend) && GetInt32(buffer, kS32, &i_maskindex);
  i_imageblend = static_cast<uint32_t>(blend);
  for (float* v : {&i_depth, &i_x, &i_y, &i_xstart, &i_ystart, &i_xprevious, &i_yprevious, &i_direction, &i_speed,
                   &i_friction, &i_gravitydir, &i_gravity, &i_hspeed, &i_vspeed, &i_bbox.left, &i_bbox.right,
                   &i_bbox.top, &i_bbox.bottom})
    ok = ok && GetFloat(buffer, v);
  int32_t persistent = 0, visible = 0;
  ok = ok && GetInt32(buffer, kS32, &persistent) && GetInt32(buffer, kS32, &visible);
  if (!ok) return false;
  i_flags = persistent != 0 ? (i_flags | INSTANCE_PERSISTENT) : (i_flags & ~INSTANCE_PERSISTENT);
  i_flags = visible != 0 ? (i_flags | INSTANCE_VISIBLE) : (i_flags & ~INSTANCE_VISIBLE);
  for (int32_t& timer : i_timer) {
    if (!GetInt32(buffer, kS32, &timer)) return false;
  }
  int32_t present = 0;
  if (!GetInt32(buffer, kS32, &present)) return false;
  if (present == 1) {
    SPathTimelineInfo& p = *PathInfo();
    ok = GetInt32(buffer, kS32, &p.path_index);
    for (float* v : {&p.path_position, &p.path_positionprevious, &p.path_speed, &p.path_scale, &p.path_orientation})
      ok = ok && GetFloat(buffer, v);
    ok = ok && GetInt32(buffer, kS32, &p.path_endaction) && GetFloat(buffer, &p.path_xstart) &&
         GetFloat(buffer, &p.path_ystart) && GetInt32(buffer, kS32, &p.timeline_index);
    for (float* v : {&p.timeline_positionprevious, &p.timeline_position, &p.timeline_speed})
      ok = ok && GetFloat(buffer, v);
    if (!ok) return false;
    SetPathPosition(p.path_position);
    SetPathPositionPrevious(p.path_positionprevious);
  }
  int64_t count = 0;
  if (!GetInt32(buffer, kS32, &i_layer) || !GetInt(buffer, kS32, &count)) return false;
  // Each entry takes at least a slot word and a kind word.
  if (count < 0 || count > buffer->BytesLeft() / 8) return false;
  struct Entry {
    int id;
    RValue value;
  };
  std::vector<Entry> entries;
  entries.reserve(static_cast<size_t>(count));
  bool good = true;
  for (int64_t k = 0; k < count && good; ++k) {
    int64_t slot = 0;
    Entry entry{};
    good = GetInt(buffer, kS32, &slot) && KnownVariableSlot(slot) && entry.value.DeSerialise(buffer);
    if (good) {
      entry.id = static_cast<int>(slot);
      entries.push_back(entry);
    }
  }
  if (!good) {
    for (Entry& entry : entries) FREE_RValue(&entry.value);
    return false;
  }
  for (Entry& entry : entries) {
    RValue* cell = InternalGetQJVarRefL(entry.id);
    FREE_RValue(cell);
    *cell = entry.value;  // the value moves into the cell
  }
  return true;
}
