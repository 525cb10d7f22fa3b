// The saved form of an instance: a fixed sequence of typed 4-byte numbers
// (type 5 unsigned, 6 signed, 8 float; little-endian) followed by the
// instance variables as (slot, value) pairs. The buffer is the runner's byte
// buffer or anything with its typed interface:
//   int Write(int type, RValue* value);  // 0 on success
//   int Read(int type, RValue* value);   // 0 on success
//   int64_t BytesLeft() const;
#pragma once

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueSavedForm.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Instance/Instance.h"
#include "Files/Variable/VariableNames.h"

namespace instance_saved_form {

enum : int { kU32 = 5, kS32 = 6, kF32 = 8 };

// Slot numbers in a record are member ids of user variables.
constexpr int kFirstUserVariable = 100000;

template <typename Buffer>
void PutInt(Buffer* buffer, int type, int64_t number) {
  RValue value;
  RValue_SetReal(&value, static_cast<double>(number));
  buffer->Write(type, &value);
}

template <typename Buffer>
void PutFloat(Buffer* buffer, float number) {
  RValue value;
  RValue_SetReal(&value, static_cast<double>(number));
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

// Whether a slot can be a member id at all; a slot outside the range marks
// a damaged record.
inline bool UserVariableSlot(int64_t slot) { return slot >= kFirstUserVariable && slot <= INT32_MAX; }

// Whether a user variable slot names a variable this process knows.
inline bool KnownVariableSlot(int64_t slot) {
  return std::strcmp(Code_Variable_Find_Name(nullptr, static_cast<int>(slot)), "<unknown variable>") != 0;
}

// A whole record, read before anything of the instance changes, so a short
// or damaged record leaves the instance exactly as it was.
struct Record {
  struct Entry {
    int id;
    RValue value;
  };
  Record() = default;
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  ~Record() {
    for (Entry& entry : entries) FREE_RValue(&entry.value);
  }

  int32_t id = 0, objectIndex = 0, spriteIndex = 0, maskIndex = 0, persistent = 0, visible = 0, layer = 0;
  int64_t flags = 0, blend = 0;
  // image index, speed, x and y scale, angle, alpha
  float image[6] = {};
  // depth, x, y, xstart, ystart, xprevious, yprevious, direction, speed,
  // friction, gravity direction, gravity, hspeed, vspeed, box left, right,
  // top, bottom
  float motion[18] = {};
  int32_t timers[kInstanceAlarmCount] = {};
  bool hasPath = false;
  SPathTimelineInfo path;
  std::vector<Entry> entries;
  int skipped = 0;
  int64_t firstSkipped = 0;
};

template <typename Buffer>
bool ReadPath(Buffer* buffer, SPathTimelineInfo* p) {
  bool ok = GetInt32(buffer, kS32, &p->path_index);
  for (float* v :
       {&p->path_position, &p->path_positionprevious, &p->path_speed, &p->path_scale, &p->path_orientation})
    ok = ok && GetFloat(buffer, v);
  ok = ok && GetInt32(buffer, kS32, &p->path_endaction) && GetFloat(buffer, &p->path_xstart) &&
       GetFloat(buffer, &p->path_ystart) && GetInt32(buffer, kS32, &p->timeline_index);
  for (float* v : {&p->timeline_positionprevious, &p->timeline_position, &p->timeline_speed})
    ok = ok && GetFloat(buffer, v);
  return ok;
}

// A slot this process has no variable for (a save from another build of the
// game) is read past and counted; the members it knows still load.
template <typename Buffer>
bool ReadVariables(Buffer* buffer, Record* record) {
  int64_t count = 0;
  if (!GetInt(buffer, kS32, &count)) return false;
  // Each entry takes at least a slot word and a kind word.
  if (count < 0 || count > buffer->BytesLeft() / 8) return false;
  record->entries.reserve(static_cast<size_t>(count));
  for (int64_t k = 0; k < count; ++k) {
    int64_t slot = 0;
    Record::Entry entry{0, {}};
    if (!GetInt(buffer, kS32, &slot) || !UserVariableSlot(slot) || !entry.value.DeSerialise(buffer))
      return false;
    if (!KnownVariableSlot(slot)) {
      FREE_RValue(&entry.value);
      if (record->skipped++ == 0) record->firstSkipped = slot;
      continue;
    }
    entry.id = static_cast<int>(slot);
    record->entries.push_back(entry);
  }
  return true;
}

template <typename Buffer>
bool ReadRecord(Buffer* buffer, Record* r) {
  bool ok = GetInt32(buffer, kS32, &r->id) && GetInt(buffer, kU32, &r->flags) &&
            GetInt32(buffer, kS32, &r->objectIndex) && GetInt32(buffer, kS32, &r->spriteIndex);
  for (float& v : r->image) ok = ok && GetFloat(buffer, &v);
  ok = ok && GetInt(buffer, kU32, &r->blend) && GetInt32(buffer, kS32, &r->maskIndex);
  for (float& v : r->motion) ok = ok && GetFloat(buffer, &v);
  ok = ok && GetInt32(buffer, kS32, &r->persistent) && GetInt32(buffer, kS32, &r->visible);
  for (int32_t& timer : r->timers) ok = ok && GetInt32(buffer, kS32, &timer);
  int32_t present = 0;
  ok = ok && GetInt32(buffer, kS32, &present);
  r->hasPath = present == 1;
  if (ok && r->hasPath) ok = ReadPath(buffer, &r->path);
  return ok && GetInt32(buffer, kS32, &r->layer) && ReadVariables(buffer, r);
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
  for (float v :
       {i_depth, i_x, i_y, i_xstart, i_ystart, i_xprevious, i_yprevious, i_direction, i_speed, i_friction,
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

// False when the record is short or damaged; the instance is then left
// untouched. Variables the record names but this process does not know are
// skipped with a warning (docs/saved-forms.md).
template <typename Buffer>
bool CInstance::DeSerialise(Buffer* buffer, bool addToObject) {
  using namespace instance_saved_form;
  Record r;
  if (!ReadRecord(buffer, &r)) return false;
  if (r.skipped > 0)
    dbg_csol->Output("Saved instance %d: %d variable(s) unknown here skipped (first slot %lld)\n", r.id,
                     r.skipped, static_cast<long long>(r.firstSkipped));

  i_id = r.id;
  i_flags = (static_cast<uint32_t>(r.flags) & ~INSTANCE_ON_LAYER) | (i_flags & INSTANCE_ON_LAYER);
  SetObjectIndex(r.objectIndex, addToObject && !Is(INSTANCE_DEACTIVATED));
  i_lastframecount = -1.0f;
  i_spriteindex = r.spriteIndex;
  const float* in = r.image;
  for (float* v :
       {&i_imageindex, &i_imagespeed, &i_imagescalex, &i_imagescaley, &i_imageangle, &i_imagealpha})
    *v = *in++;
  i_imageblend = static_cast<uint32_t>(r.blend);
  i_maskindex = r.maskIndex;
  in = r.motion;
  for (float* v : {&i_depth, &i_x, &i_y, &i_xstart, &i_ystart, &i_xprevious, &i_yprevious, &i_direction,
                   &i_speed, &i_friction, &i_gravitydir, &i_gravity, &i_hspeed, &i_vspeed, &i_bbox.left,
                   &i_bbox.right, &i_bbox.top, &i_bbox.bottom})
    *v = *in++;
  i_flags = r.persistent != 0 ? (i_flags | INSTANCE_PERSISTENT) : (i_flags & ~INSTANCE_PERSISTENT);
  i_flags = r.visible != 0 ? (i_flags | INSTANCE_VISIBLE) : (i_flags & ~INSTANCE_VISIBLE);
  std::copy(std::begin(r.timers), std::end(r.timers), i_timer);
  if (r.hasPath) {
    *PathInfo() = r.path;
    SetPathPosition(r.path.path_position);
    SetPathPositionPrevious(r.path.path_positionprevious);
  }
  i_layer = r.layer;
  for (Record::Entry& entry : r.entries) {
    RValue* cell = InternalGetQJVarRefL(entry.id);
    FREE_RValue(cell);
    *cell = entry.value;  // the value moves into the cell
  }
  r.entries.clear();
  return true;
}
