/*
 * Writes timelines in two passes: the first adds up sizes to fix where each record starts, the
 * second writes the bytes. The two must agree on every size, because offsets are written before
 * the data they point at and are not patched afterwards.
 */
#include "tools/gamedata/TimelineWriter.h"

namespace gamedata {

namespace {

constexpr uint32_t kActionSize = 36;  // eight words the runner does not read, then the code index

// With an action: count, action offset and the action, 44 bytes. Without: a zero count alone.
uint32_t EventRecordSize(const MomentSpec& moment) { return moment.noAction ? 4 : 8 + kActionSize; }

// Slots beyond the end of the flag list count as present.
bool Absent(const TimelineListSpec& spec, size_t i) { return i < spec.absent.size() && spec.absent[i]; }

}  // namespace

ChunkBuilder& WriteTimelines(GameDataWriter& writer, const TimelineListSpec& spec) {
  ChunkBuilder& chunk = writer.AddChunk("TMLN");
  const size_t chunkIndex = chunk.Here().chunk;
  const size_t count = spec.timelines.size();

  // Lay the records out first so that every offset is known when written.
  std::vector<uint32_t> recordAt(count, 0);
  uint32_t position = uint32_t(4 + 4 * count);
  for (size_t i = 0; i < count; ++i) {
    if (Absent(spec, i)) continue;
    recordAt[i] = position;
    // With two slots, the first holding one moment with an action, the records start at 12 and 12
    // + 16 + 44 = 72.
    position += uint32_t(8 + 8 * spec.timelines[i].moments.size());
    for (const MomentSpec& moment : spec.timelines[i].moments) position += EventRecordSize(moment);
  }

  chunk.U32(uint32_t(count));
  for (size_t i = 0; i < count; ++i) {
    if (Absent(spec, i))
      chunk.NullOffset();
    else
      chunk.OffsetTo(Label{chunkIndex, recordAt[i]});
  }
  for (size_t i = 0; i < count; ++i) {
    if (Absent(spec, i)) continue;
    const TimelineSpec& timeline = spec.timelines[i];
    if (timeline.name.empty())
      chunk.NullOffset();
    else
      chunk.OffsetToString(timeline.name);
    chunk.I32(int32_t(timeline.moments.size()));
    uint32_t eventAt = recordAt[i] + uint32_t(8 + 8 * timeline.moments.size());
    for (const MomentSpec& moment : timeline.moments) {
      chunk.I32(moment.step).OffsetTo(Label{chunkIndex, eventAt});
      eventAt += EventRecordSize(moment);
    }
    for (const MomentSpec& moment : timeline.moments) {
      if (moment.noAction) {
        chunk.U32(0);
        continue;
      }
      // Size() is read before the count and the offset are written, so 8 skips both words and
      // lands on the action.
      const uint32_t actionAt = chunk.Size() + 8;
      chunk.U32(1).OffsetTo(Label{chunkIndex, actionAt});
      chunk.Zeros(32).I32(moment.codeIndex);
    }
  }
  return chunk;
}

}  // namespace gamedata
