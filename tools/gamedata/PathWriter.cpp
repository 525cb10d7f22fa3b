/*
 * Lays out a list of paths in two passes, the first turning each path's point count into a record
 * offset and the second writing the records, so both must skip the same slots and agree on record
 * sizes.
 */
#include "tools/gamedata/PathWriter.h"

namespace gamedata {

namespace {
bool AbsentPath(const PathListSpec& spec, size_t i) { return i < spec.absent.size() && spec.absent[i]; }
}  // namespace

ChunkBuilder& WritePaths(GameDataWriter& writer, const PathListSpec& spec) {
  ChunkBuilder& chunk = writer.AddChunk("PATH");
  const size_t chunkIndex = chunk.Here().chunk;
  const size_t count = spec.paths.size();
  chunk.U32(uint32_t(count));
  uint32_t recordAt = uint32_t(4 + 4 * count);
  for (size_t i = 0; i < count; ++i) {
    if (AbsentPath(spec, i)) {
      chunk.NullOffset();
      continue;
    }
    chunk.OffsetTo(Label{chunkIndex, recordAt});
    // Five head words take 20 bytes and a point 12, so a path with 3 points advances recordAt by
    // 56.
    recordAt += uint32_t(20 + 12 * spec.paths[i].points.size());
  }
  for (size_t i = 0; i < count; ++i) {
    if (AbsentPath(spec, i)) continue;
    const PathSpec& path = spec.paths[i];
    if (path.name.empty())
      chunk.NullOffset();
    else
      chunk.OffsetToString(path.name);
    chunk.I32(path.kind).I32(path.closed ? 1 : 0).I32(path.precision).I32(int32_t(path.points.size()));
    for (const PathPointSpec& point : path.points) chunk.F32(point.x).F32(point.y).F32(point.speed);
  }
  return chunk;
}

}  // namespace gamedata
