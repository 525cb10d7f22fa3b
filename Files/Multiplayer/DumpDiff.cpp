/*
 * Reports how two saved frames differ: first the position of the first unequal byte, then, after
 * reading both frames back into instances, the fields and variables that do not match. Show drives
 * the run and hands the instances to CompareInstances in pairs. Variables go on through the hash
 * map, value, array and object methods, which call one another for nested data and extend a text
 * path as they descend. Single values end in the CheckAndPrintDiff overloads, which print on a
 * difference or, with m_showAll set, regardless. m_seen keeps the value cells already visited, so
 * cyclic data comes to an end.
 */
#include "Files/Multiplayer/DumpDiff.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Instance/Instance.h"
#include "Files/Multiplayer/InstanceDeserializer.h"
#include "Files/Multiplayer/SectionWire.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Variable/VariableNames.h"

namespace Rollback {

namespace {

// What the report prints for a map, array or object that is there: any
// non-zero number does, and a fixed one keeps two reports comparable.
constexpr unsigned kPresent = 1;

std::string Step(const char* path, const char* piece) { return std::string(path) + piece; }
// The prefix brings the opening bracket and only the closing one is added here: path
// "varMap.list", prefix "[" and i = 2 give "varMap.list[2]".
std::string Index(const char* path, const char* prefix, int i) {
  return std::string(path) + prefix + std::to_string(i) + "]";
}

// Frees the instances read for a report.
struct Detached {
  // Owns the instances: whatever the list holds when Show returns is deleted, also when reading
  // failed or the counts did not match.
  std::vector<CInstance*> instances;
  ~Detached() {
    for (CInstance* instance : instances) delete instance;
  }
};

}  // namespace

// Compares the state with itself, so nothing differs and the output comes from m_showAll alone.
// The flag must go back to false, or a later Show would print equal values too.
void DumpDiff::ShowAllValues(unsigned char* state, int length) {
  m_showAll = true;
  Show(state, length, state, length);
  m_showAll = false;
}

void DumpDiff::Show(unsigned char* base, int baseLength, unsigned char* rollback, int rollbackLength) {
  // The set holds addresses of cells from instances that the previous run has deleted. New cells
  // may get the same addresses and would then be taken for visited.
  m_seen.clear();
  dbg_csol->Output("============= Diff =============\n");
  // The scan stops at the end of the shorter frame. A 40-byte frame that is the start of a 48-byte
  // one gives position 40, and two equal frames give their full length.
  const int shorter = baseLength < rollbackLength ? baseLength : rollbackLength;
  int position = 0;
  while (position < shorter && base[position] == rollback[position]) ++position;
  dbg_csol->Output("Diff at byte position %d\n", position);

  // Copies: the instances read keep pointing into the buffers' texts only
  // while reading, but the report must never change the frames it is given.
  IBuffer baseBuffer(baseLength > 0 ? baseLength : 1, eBuffer_Format_Fixed, 1);
  IBuffer rollbackBuffer(rollbackLength > 0 ? rollbackLength : 1, eBuffer_Format_Fixed, 1);
  // The check keeps a negative length from turning into a huge size_t, and leaves the source
  // pointer unread when there is nothing to copy.
  if (baseLength > 0) std::memcpy(baseBuffer.Data(), base, static_cast<size_t>(baseLength));
  if (rollbackLength > 0) std::memcpy(rollbackBuffer.Data(), rollback, static_cast<size_t>(rollbackLength));
  if (baseLength < 12 || rollbackLength < 12) {
    // Too short to hold the frame number and room: nothing more to compare.
    if (baseLength != rollbackLength)
      dbg_csol->Output("Diff in state len: base: %d rollback: %d\n", baseLength, rollbackLength);
    dbg_csol->Output("=========== End Diff ===========\n");
    return;
  }
  // These reads consume the 8 bytes of the frame number and the 4 of the room, which is the 12
  // tested above. They must come before DeserializeInstances, which continues in the same buffers
  // where they stop. The room is read only to get past it.
  const uint64_t baseFrame = wire::GetU64(&baseBuffer);
  const uint64_t rollbackFrame = wire::GetU64(&rollbackBuffer);
  wire::GetS32(&baseBuffer);
  wire::GetS32(&rollbackBuffer);
  if (baseFrame != rollbackFrame)
    dbg_csol->Output("Diff in current frame: base: %llu rollback: %llu\n",
                     static_cast<unsigned long long>(baseFrame),
                     static_cast<unsigned long long>(rollbackFrame));
  if (baseLength != rollbackLength)
    dbg_csol->Output("Diff in state len: base: %d rollback: %d\n", baseLength, rollbackLength);

  // Declared after the buffers and therefore destroyed before them, so the instances never outlive
  // the data they were read from.
  Detached baseInstances, rollbackInstances;
  // Each condition guards the next: the rollback frame is read only when the base frame could be,
  // and the sizes are compared only when both lists are complete.
  if (!DeserializeInstances(&baseBuffer, baseInstances.instances)) {
    dbg_csol->Output("Couldn't deserialize orig instances\n");
  } else if (!DeserializeInstances(&rollbackBuffer, rollbackInstances.instances)) {
    dbg_csol->Output("Couldn't deserialize rollback instances\n");
  } else if (baseInstances.instances.size() != rollbackInstances.instances.size()) {
    dbg_csol->Output("Diff in number of instances: %d != %d\n",
                     static_cast<int>(baseInstances.instances.size()),
                     static_cast<int>(rollbackInstances.instances.size()));
  } else {
    // Instances are paired by their place in the two lists, not by id, which is why the counts
    // have to be equal first. The same index is the number printed after "Instance" in the report.
    for (size_t i = 0; i < baseInstances.instances.size(); ++i)
      CompareInstances(static_cast<int>(i), baseInstances.instances[i], rollbackInstances.instances[i]);
  }
  dbg_csol->Output("=========== End Diff ===========\n");
}

// The object name comes from the base instance alone. When the object index itself differs, the
// lines for this pair still carry the base object's name.
void DumpDiff::CompareInstances(int i, CInstance* b, CInstance* r) {
  const char* name = Object_Name(b->i_objindex);
  CheckAndPrintDiff(i, name, "m_Instflags", static_cast<unsigned>(b->i_flags),
                    static_cast<unsigned>(r->i_flags));
  CheckAndPrintDiff(i, name, "i_objectindex", b->i_objindex, r->i_objindex);
  CheckAndPrintDiff(i, name, "i_spriteindex", b->i_spriteindex, r->i_spriteindex);
  // Each row ties a report label to a pointer to member, and the loop below applies that pointer
  // to both instances, so the two sides cannot end up reading different fields. Labels are plain
  // report text and may differ from the field name: "i_lastSequencePos" reads i_seqvalue1.
  const struct {
    const char* label;
    float CInstance::*field;
  } images[] = {{"i_sequencePos", &CInstance::i_sequencepos}, {"i_lastSequencePos", &CInstance::i_seqvalue1},
                {"i_sequenceDir", &CInstance::i_seqvalue2},   {"i_imageindex", &CInstance::i_imageindex},
                {"i_imagespeed", &CInstance::i_imagespeed},   {"i_imagescalex", &CInstance::i_imagescalex},
                {"i_imagescaley", &CInstance::i_imagescaley}, {"i_imageangle", &CInstance::i_imageangle},
                {"i_imagealpha", &CInstance::i_imagealpha}};
  for (const auto& field : images) CheckAndPrintDiff(i, name, field.label, b->*field.field, r->*field.field);
  CheckAndPrintDiff(i, name, "i_imageblend", static_cast<unsigned>(b->i_imageblend),
                    static_cast<unsigned>(r->i_imageblend));
  CheckAndPrintDiff(i, name, "i_maskindex", b->i_maskindex, r->i_maskindex);
  const struct {
    const char* label;
    float CInstance::*field;
  } motion[] = {{"i_depth", &CInstance::i_depth},
                {"i_x", &CInstance::i_x},
                {"i_y", &CInstance::i_y},
                {"i_xstart", &CInstance::i_xstart},
                {"i_ystart", &CInstance::i_ystart},
                {"i_xprevious", &CInstance::i_xprevious},
                {"i_yprevious", &CInstance::i_yprevious},
                {"i_direction", &CInstance::i_direction},
                {"i_speed", &CInstance::i_speed},
                {"i_friction", &CInstance::i_friction},
                {"i_gravitydir", &CInstance::i_gravitydir},
                {"i_gravity", &CInstance::i_gravity},
                {"i_hspeed", &CInstance::i_hspeed},
                {"i_vspeed", &CInstance::i_vspeed}};
  for (const auto& field : motion) CheckAndPrintDiff(i, name, field.label, b->*field.field, r->*field.field);
  CheckAndPrintDiff(i, name, "i_bbox.left", b->i_bbox.left, r->i_bbox.left);
  CheckAndPrintDiff(i, name, "i_bbox.right", b->i_bbox.right, r->i_bbox.right);
  CheckAndPrintDiff(i, name, "i_bbox.top", b->i_bbox.top, r->i_bbox.top);
  CheckAndPrintDiff(i, name, "i_bbox.bottom", b->i_bbox.bottom, r->i_bbox.bottom);
  CheckAndPrintDiff(i, name, "persistent", b->Is(INSTANCE_PERSISTENT) ? 1 : 0,
                    r->Is(INSTANCE_PERSISTENT) ? 1 : 0);
  for (int alarm = 0; alarm < kInstanceAlarmCount; ++alarm)
    CheckAndPrintDiff(i, name, "timer[]", b->i_timer[alarm], r->i_timer[alarm]);
  const SPathTimelineInfo* bp = b->m_pPathInfo;
  const SPathTimelineInfo* rp = r->m_pPathInfo;
  // The fields can be read only when both instances have path data. The second condition is true
  // when exactly one has it, and then only that fact is printed; with none on either side nothing
  // is.
  if (bp != nullptr && rp != nullptr) {
    CheckAndPrintDiff(i, name, "pPath->i_pathindex", bp->path_index, rp->path_index);
    CheckAndPrintDiff(i, name, "pPath->i_pathposition", bp->path_position, rp->path_position);
    CheckAndPrintDiff(i, name, "pPath->i_pathpositionprevious", bp->path_positionprevious,
                      rp->path_positionprevious);
    CheckAndPrintDiff(i, name, "pPath->i_pathspeed", bp->path_speed, rp->path_speed);
    CheckAndPrintDiff(i, name, "pPath->i_pathscale", bp->path_scale, rp->path_scale);
    CheckAndPrintDiff(i, name, "pPath->i_pathorientation", bp->path_orientation, rp->path_orientation);
    CheckAndPrintDiff(i, name, "pPath->i_pathend", bp->path_endaction, rp->path_endaction);
    CheckAndPrintDiff(i, name, "pPath->i_pathxstart", bp->path_xstart, rp->path_xstart);
    CheckAndPrintDiff(i, name, "pPath->i_pathystart", bp->path_ystart, rp->path_ystart);
    CheckAndPrintDiff(i, name, "pPath->i_timelineindex", bp->timeline_index, rp->timeline_index);
    CheckAndPrintDiff(i, name, "pPath->i_timelineprevposition", bp->timeline_positionprevious,
                      rp->timeline_positionprevious);
    CheckAndPrintDiff(i, name, "pPath->i_timelineposition", bp->timeline_position, rp->timeline_position);
    CheckAndPrintDiff(i, name, "pPath->i_timelinespeed", bp->timeline_speed, rp->timeline_speed);
  } else if ((bp == nullptr) != (rp == nullptr)) {
    dbg_csol->Output("Diff in paths %d: orig path exists: %d rollback path exists: %d\n", i,
                     bp != nullptr ? 1 : 0, rp != nullptr ? 1 : 0);
  }
  // Only the low 16 bits take part, read as a signed number: 0xFFFF prints as -1.
  CheckAndPrintDiff(i, name, "m_nMouseOver", static_cast<int>(static_cast<int16_t>(b->i_mouseover)),
                    static_cast<int>(static_cast<int16_t>(r->i_mouseover)));
  CheckAndPrintDiff(i, name, "i_lastImageNumber", b->i_lastframecount, r->i_lastframecount);
  CheckAndPrintDiffInVariables(i, name, b, r);
}

// The argument types choose the overload and with it the print format. Both values must therefore
// have the same type, which is why callers cast flags, colours and sizes before the call.
void DumpDiff::CheckAndPrintDiff(int position, const char* objectName, const char* label, unsigned int base,
                                 unsigned int rollback) {
  if (m_showAll || base != rollback)
    dbg_csol->Output("Instance %d (%s) diff in %s: %u %u\n", position, objectName, label, base, rollback);
}

void DumpDiff::CheckAndPrintDiff(int position, const char* objectName, const char* label, int base,
                                 int rollback) {
  if (m_showAll || base != rollback)
    dbg_csol->Output("Instance %d (%s) diff in %s: %d %d\n", position, objectName, label, base, rollback);
}

void DumpDiff::CheckAndPrintDiff(int position, const char* objectName, const char* label, float base,
                                 float rollback) {
  // A NaN is unequal even to itself, so two NaNs are printed although both sides agree. The text
  // has six decimals, so a reported pair can look the same: 0.1f and the next float above it both
  // print as 0.100000.
  if (m_showAll || base != rollback || std::isnan(base) || std::isnan(rollback))
    dbg_csol->Output("Instance %d (%s) diff in %s: %f %f\n", position, objectName, label,
                     static_cast<double>(base), static_cast<double>(rollback));
}

void DumpDiff::CheckAndPrintDiff(int position, const char* objectName, const char* label,
                                 unsigned long long base, unsigned long long rollback) {
  if (m_showAll || base != rollback)
    dbg_csol->Output("Instance %d (%s) diff in %s: %llu %llu\n", position, objectName, label, base, rollback);
}

void DumpDiff::CheckAndPrintDiff(int position, const char* objectName, const char* label, const char* base,
                                 const char* rollback) {
  // Null counts as the empty text: a null and an empty string print no difference, and strcmp gets
  // valid pointers.
  if (base == nullptr) base = "";
  if (rollback == nullptr) rollback = "";
  if (m_showAll || std::strcmp(base, rollback) != 0)
    dbg_csol->Output("Instance %d (%s) diff in %s: %s %s\n", position, objectName, label, base, rollback);
}

void DumpDiff::CheckAndPrintDiff(int position, const char* objectName, const char* path, CAnimCurve* base,
                                 CAnimCurve* rollback) {
  CheckAndPrintDiff(position, objectName, path, base->name.c_str(), rollback->name.c_str());
  const int baseCount = static_cast<int>(base->channels.size());
  const int rollbackCount = static_cast<int>(rollback->channels.size());
  CheckAndPrintDiff(position, objectName, path, baseCount, rollbackCount);
  CheckAndPrintDiff(position, objectName, path, base->fromDataFile ? 1 : 0, rollback->fromDataFile ? 1 : 0);
  // Channels are paired by index, so with unequal counts the count line is all that is reported: 3
  // channels against 2 prints "3 2" and no channel is entered.
  if (baseCount != rollbackCount) return;
  for (int i = 0; i < baseCount; ++i) {
    if (base->channels[static_cast<size_t>(i)] == nullptr ||
        rollback->channels[static_cast<size_t>(i)] == nullptr)
      continue;
    // The string made by Index is a temporary that lives until the end of this statement. The
    // pointer from c_str() thus stays valid throughout the nested call but must not be kept after
    // it.
    CheckAndPrintDiff(position, objectName, Index(path, ".channels[", i).c_str(),
                      base->channels[static_cast<size_t>(i)], rollback->channels[static_cast<size_t>(i)]);
  }
}

void DumpDiff::CheckAndPrintDiff(int position, const char* objectName, const char* path,
                                 CAnimCurveChannel* base, CAnimCurveChannel* rollback) {
  CheckAndPrintDiff(position, objectName, path, base->name.c_str(), rollback->name.c_str());
  CheckAndPrintDiff(position, objectName, path, base->type, rollback->type);
  CheckAndPrintDiff(position, objectName, path, base->iterations, rollback->iterations);
  const int baseCount = static_cast<int>(base->points.size());
  const int rollbackCount = static_cast<int>(rollback->points.size());
  CheckAndPrintDiff(position, objectName, path, baseCount, rollbackCount);
  // The same rule as for channels: points are compared one by one only when both sides have
  // equally many.
  if (baseCount != rollbackCount) return;
  for (int i = 0; i < baseCount; ++i) {
    if (base->points[static_cast<size_t>(i)] == nullptr ||
        rollback->points[static_cast<size_t>(i)] == nullptr)
      continue;
    // The path grows with each level, so a point can appear as
    // "varMap.curve.channels[0].points[2]".
    CheckAndPrintDiff(position, objectName, Index(path, ".points[", i).c_str(),
                      base->points[static_cast<size_t>(i)], rollback->points[static_cast<size_t>(i)]);
  }
}

void DumpDiff::CheckAndPrintDiff(int position, const char* objectName, const char* path, CCurvePoint* base,
                                 CCurvePoint* rollback) {
  // The two lists are matched by position, so both must name the members in the same order, and
  // the 6 in the loop must follow their length. All six values print under the one path of the
  // point.
  const float* b[] = {&base->x, &base->value, &base->inX, &base->inValue, &base->outX, &base->outValue};
  const float* r[] = {&rollback->x,       &rollback->value, &rollback->inX,
                      &rollback->inValue, &rollback->outX,  &rollback->outValue};
  for (int i = 0; i < 6; ++i) CheckAndPrintDiff(position, objectName, path, *b[i], *r[i]);
}

void DumpDiff::CheckAndPrintDiffInVariables(int position, const char* objectName, CInstance* base,
                                            CInstance* rollback) {
  if (base->m_qjvarsMap != nullptr && rollback->m_qjvarsMap != nullptr) {
    // "varMap" is the root of the paths printed for the variables of an instance; nested names are
    // appended to it.
    CheckAndPrintDiffInHashMap(position, objectName, "varMap", base->m_qjvarsMap, rollback->m_qjvarsMap);
  } else if ((base->m_qjvarsMap == nullptr) != (rollback->m_qjvarsMap == nullptr)) {
    dbg_csol->Output("Diff in varMaps [%d]: orig varMap exists: %u rollback varMap exists: %u\n", position,
                     base->m_qjvarsMap != nullptr ? kPresent : 0u,
                     rollback->m_qjvarsMap != nullptr ? kPresent : 0u);
  }
}

void DumpDiff::CheckAndPrintDiffInHashMap(int position, const char* objectName, const char* path,
                                          StructVarsMap* base, StructVarsMap* rollback) {
  if (base == nullptr || rollback == nullptr) return;
  // Each map has its own cursor that skips empty slots, so the capacities and the gaps may differ.
  // With filled slots 2 and 5 in one map and 3 and 7 in the other, the pairs are 2 with 3 and 5
  // with 7. Only the order of the filled slots has to agree for equal variables to meet.
  int b = 0, r = 0;
  const int bEnd = base->capacity(), rEnd = rollback->capacity();
  for (;;) {
    while (b < bEnd && base->ElementAt(b).hash == 0) ++b;
    while (r < rEnd && rollback->ElementAt(r).hash == 0) ++r;
    const bool bDone = b >= bEnd, rDone = r >= rEnd;
    if (bDone && rDone) return;
    // One map has run out while the other still holds an element. In the message 0 stands for the
    // map that ended and 1 for the one with elements left; the leftover elements are not listed.
    if (bDone || rDone) {
      dbg_csol->Output(
          "Diff in number of hashmap elements [%d]: orig iter state: %u rollback iter state: %u\n", position,
          bDone ? 0u : kPresent, rDone ? 0u : kPresent);
      return;
    }
    const StructVarsMap::Element& be = base->ElementAt(b++);
    const StructVarsMap::Element& re = rollback->ElementAt(r++);
    // The name is looked up from the base id only. If the rollback id differs, the next method
    // prints both ids under this name.
    const std::string step = std::string(path) + "." + Code_Variable_Find_Name(nullptr, be.id);
    CheckAndPrintDiffInVariable(position, objectName, step.c_str(), be.id, be.cell, re.id, re.cell);
  }
}

void DumpDiff::CheckAndPrintDiffInVariable(int position, const char* objectName, const char* path,
                                           int baseSlot, RValue* base, int rollbackSlot, RValue* rollback) {
  // Values of two different variables are not compared, and the cursors do not realign afterwards.
  // With a, b, c in the base and a, c in the rollback, a is compared, b meets c and prints its
  // ids, and the remaining c is reported as a difference in the number of elements.
  if (baseSlot != rollbackSlot) {
    dbg_csol->Output("Instance %d (%s) diff in variable ids %s: %d %d\n", position, objectName, path,
                     baseSlot, rollbackSlot);
    return;
  }
  CheckAndPrintDiffInRVar(position, objectName, path, base, rollback);
}

void DumpDiff::CheckAndPrintDiffInRVar(int position, const char* objectName, const char* path, RValue* base,
                                       RValue* rollback) {
  if (base == nullptr || rollback == nullptr) return;
  // This line goes by the stored kind field, the return below by Kind(). Should the fields differ
  // while Kind() agrees, the difference is printed and the contents are still compared.
  if (m_showAll || base->kind != rollback->kind)
    dbg_csol->Output("Instance %d (%s) diff in kind of rvalues of %s: %d %d\n", position, objectName, path,
                     static_cast<int>(base->kind), static_cast<int>(rollback->kind));
  // Values of different kinds have nothing more in common to compare.
  if (base->Kind() != rollback->Kind()) return;
  // Visited means the address of the cell, not of the object it points to. For a struct s whose
  // member self refers to s, the cell of s leads to the cell of self, that one leads into the same
  // map again, and self is now seen on both sides, which ends the descent.
  const bool baseSeen = m_seen.count(base) != 0;
  const bool rollbackSeen = m_seen.count(rollback) != 0;
  if (baseSeen && rollbackSeen) return;
  if (baseSeen || rollbackSeen) {
    // Both cells are marked here, so meeting the same pair again is silent instead of repeating
    // the message.
    m_seen.insert(base);
    m_seen.insert(rollback);
    dbg_csol->Output(
        "Instance %d (%s) diff in graph structure: orig instance seen: %u rollback instance seens: %u\n",
        position, objectName, baseSeen ? 1u : 0u, rollbackSeen ? 1u : 0u);
    return;
  }
  m_seen.insert(base);
  m_seen.insert(rollback);
  // Both sides have the same Kind() at this point, so each case may read the same member of both
  // values.
  switch (base->Kind()) {
    case VALUE_REAL:
      CheckAndPrintDiff(position, objectName, path, static_cast<float>(base->val),
                        static_cast<float>(rollback->val));
      break;
    case VALUE_STRING:
      CheckAndPrintDiff(position, objectName, path, RValue_StringText(base), RValue_StringText(rollback));
      break;
    case VALUE_ARRAY:
      CheckAndPrintDiffInArray(position, objectName, path, base->pRefArray, rollback->pRefArray);
      break;
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
      // The raw 64 bits are compared and printed as unsigned, so an int64 of -1 appears as
      // 18446744073709551615.
      CheckAndPrintDiff(position, objectName, path, static_cast<unsigned long long>(base->v64),
                        static_cast<unsigned long long>(rollback->v64));
      break;
    // These kinds carry no content, so equal kinds already mean equal values. Their cases keep
    // them from reaching the default branch.
    case VALUE_UNDEFINED:
    case VALUE_NULL:
      break;
    case VALUE_OBJECT:
      CheckAndPrintDiffInObj(position, objectName, path, base, rollback);
      break;
    case VALUE_INT32:
      CheckAndPrintDiff(position, objectName, path, base->v32, rollback->v32);
      break;
    case VALUE_BOOL:
      CheckAndPrintDiff(position, objectName, path, static_cast<int>(base->val),
                        static_cast<int>(rollback->val));
      break;
    // A kind without a case above ends in QJError, so a new value kind needs its own case here.
    default:
      QJError("Type unknown\n");
      break;
  }
}

void DumpDiff::CheckAndPrintDiffInArray(int position, const char* objectName, const char* path,
                                        RefDynamicArrayOfRValue* base, RefDynamicArrayOfRValue* rollback) {
  if (base == nullptr && rollback == nullptr) return;
  if (base == nullptr || rollback == nullptr) {
    dbg_csol->Output("Instance %d (%s) diff in %s arrays: %d %d\n", position, objectName, path,
                     base != nullptr ? static_cast<int>(kPresent) : 0,
                     rollback != nullptr ? static_cast<int>(kPresent) : 0);
    return;
  }
  // An array without storage counts as length 0 whatever m_length says. It then equals an empty
  // array, and the loop below never indexes a null m_Array.
  const int baseLength = base->m_Array != nullptr ? base->m_length : 0;
  const int rollbackLength = rollback->m_Array != nullptr ? rollback->m_length : 0;
  // Elements are compared only between arrays of equal length. Lengths 3 and 4 print one line, and
  // differences inside the first three elements stay unreported.
  if (baseLength != rollbackLength) {
    dbg_csol->Output("Instance %d (%s) diff in %s array lengths: %d %d\n", position, objectName, path,
                     baseLength, rollbackLength);
    return;
  }
  for (int i = 0; i < baseLength; ++i)
    CheckAndPrintDiffInRVar(position, objectName, Index(path, "[", i).c_str(), &base->m_Array[i],
                            &rollback->m_Array[i]);
}

void DumpDiff::CheckAndPrintDiffInObj(int position, const char* objectName, const char* path, RValue* base,
                                      RValue* rollback) {
  QJObjectBase* b = base->pObj;
  QJObjectBase* r = rollback->pObj;
  if (b == nullptr && r == nullptr) return;
  if (b == nullptr || r == nullptr) {
    dbg_csol->Output("Instance %d (%s) diff in %s ojbs: %d %d\n", position, objectName, path,
                     b != nullptr ? static_cast<int>(kPresent) : 0,
                     r != nullptr ? static_cast<int>(kPresent) : 0);
    return;
  }
  // This must come before the switch: the casts there apply one class to both objects, which holds
  // only while their kinds are equal.
  if (b->m_kind != r->m_kind) {
    dbg_csol->Output("Instance %d (%s) diff in %s kind: %u %u\n", position, objectName, path,
                     static_cast<unsigned>(b->m_kind), static_cast<unsigned>(r->m_kind));
    return;
  }
  // The cases cover what a kind holds besides its variables. They break rather than return, so the
  // variable maps below are compared for each kind, including those without a case.
  switch (b->m_kind) {
    case OBJECT_KIND_SCRIPTREF:
      // The bound values in place: their locations take part in the
      // visited check like any other value's.
      CheckAndPrintDiffInRVar(position, objectName, path, &static_cast<CScriptRef*>(b)->m_boundThis,
                              &static_cast<CScriptRef*>(r)->m_boundThis);
      break;
    case OBJECT_KIND_ANIMCURVE:
      CheckAndPrintDiff(position, objectName, path, static_cast<CAnimCurve*>(b), static_cast<CAnimCurve*>(r));
      break;
    case OBJECT_KIND_ANIMCURVE_CHANNEL:
      CheckAndPrintDiff(position, objectName, path, static_cast<CAnimCurveChannel*>(b),
                        static_cast<CAnimCurveChannel*>(r));
      break;
    case OBJECT_KIND_ANIMCURVE_POINT:
      CheckAndPrintDiff(position, objectName, path, static_cast<CCurvePoint*>(b),
                        static_cast<CCurvePoint*>(r));
      break;
    default:
      break;
  }
  if (b->m_qjvarsMap != nullptr && r->m_qjvarsMap != nullptr) {
    // The step keeps the members of an object apart from the object itself: a member hp of
    // varMap.s prints as "varMap.s.varMap.hp".
    CheckAndPrintDiffInHashMap(position, objectName, Step(path, ".varMap").c_str(), b->m_qjvarsMap,
                               r->m_qjvarsMap);
  } else if ((b->m_qjvarsMap == nullptr) != (r->m_qjvarsMap == nullptr)) {
    dbg_csol->Output("Instance %d (%s) diff in %s obj varmaps: 0x%x 0x%x\n", position, objectName, path,
                     b->m_qjvarsMap != nullptr ? kPresent : 0u, r->m_qjvarsMap != nullptr ? kPresent : 0u);
  }
}

}  // namespace Rollback
