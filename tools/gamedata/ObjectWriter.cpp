/*
 * Writes game objects as a count, one offset word per object and the records. An object record has
 * a fixed part that grows with the format version, followed by its events grouped by type. The
 * events form three levels, from type lists to event records to an action, and each level's offset
 * words are patched when the target's position is reached.
 */
#include "tools/gamedata/ObjectWriter.h"

#include <algorithm>

namespace gamedata {

namespace {

void WriteEventLists(ChunkBuilder& chunk, const ObjectSpec& object) {
  int32_t typeCount = 0;
  // The highest type sets the number of lists. Events of types 0 and 3 give four lists, with those
  // for 1 and 2 holding a count of 0. An object without events gets no lists, and an event with a
  // negative type is not written.
  for (const EventSpec& event : object.events) typeCount = std::max(typeCount, event.type + 1);
  chunk.I32(typeCount);
  std::vector<uint32_t> listSlots;
  for (int32_t t = 0; t < typeCount; ++t) {
    listSlots.push_back(chunk.Size());
    chunk.NullOffset();
  }
  for (int32_t t = 0; t < typeCount; ++t) {
    // Keeps the events of one type in the order they were given.
    std::vector<const EventSpec*> ofType;
    for (const EventSpec& event : object.events) {
      if (event.type == t) ofType.push_back(&event);
    }
    chunk.PatchOffset(listSlots[size_t(t)], chunk.Here());
    chunk.I32(int32_t(ofType.size()));
    std::vector<uint32_t> recordSlots;
    for (size_t i = 0; i < ofType.size(); ++i) {
      recordSlots.push_back(chunk.Size());
      chunk.NullOffset();
    }
    for (size_t i = 0; i < ofType.size(); ++i) {
      const EventSpec& event = *ofType[i];
      chunk.PatchOffset(recordSlots[i], chunk.Here());
      chunk.I32(event.subtype);
      if (event.noAction) {
        // An action count of 0 ends the record, with no action slot after it.
        chunk.I32(0);
        continue;
      }
      chunk.I32(1);
      const uint32_t actionSlot = chunk.Size();
      chunk.NullOffset();
      // An action record: eight words the runner does not read, then the code index.
      chunk.PatchOffset(actionSlot, chunk.Here());
      // The 32 zero bytes are the eight words, so the code index is at byte 32 of the action. An
      // index of -1 still gets a full action record.
      chunk.Zeros(32).I32(event.codeIndex);
    }
  }
}

void WriteObject(ChunkBuilder& chunk, const ObjectSpec& object, int version) {
  if (object.name.empty())
    chunk.NullOffset();
  else
    chunk.OffsetToString(object.name);
  chunk.I32(object.spriteIndex).U32(object.visible).U32(object.managed).U32(object.solid).I32(object.depth);
  chunk.U32(object.persistent).I32(object.parentIndex).I32(object.maskIndex);
  if (version >= 6) {
    chunk.U32(object.usesPhysics).U32(object.isSensor).I32(object.shape).F32(object.density);
    chunk.F32(object.restitution).I32(object.group).F32(object.linearDamping).F32(object.angularDamping);
    chunk.U32(uint32_t(object.points.size()));
    // From version 9 these three words sit between the point count and the points, so the count
    // cannot be moved next to its data.
    if (version >= 9) chunk.F32(object.friction).U32(object.awake).U32(object.kinematic);
    for (const auto& point : object.points) chunk.F32(point.first).F32(point.second);
  }
  WriteEventLists(chunk, object);
}

}  // namespace

ChunkBuilder& WriteObjects(GameDataWriter& writer, const ObjectListSpec& spec, int version) {
  ChunkBuilder& chunk = writer.AddChunk("OBJT");
  chunk.U32(uint32_t(spec.objects.size()));
  std::vector<uint32_t> slots;
  for (size_t i = 0; i < spec.objects.size(); ++i) {
    slots.push_back(chunk.Size());
    chunk.NullOffset();
  }
  for (size_t i = 0; i < spec.objects.size(); ++i) {
    // Indexes beyond the end of absent count as present, which is why an empty vector means that
    // all objects are written.
    if (i < spec.absent.size() && spec.absent[i]) continue;
    chunk.PatchOffset(slots[i], chunk.Here());
    WriteObject(chunk, spec.objects[i], version);
  }
  return chunk;
}

}  // namespace gamedata
