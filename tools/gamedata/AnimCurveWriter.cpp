/*
 * Writes animation curves in two forms that share one channel layout: as a chunk of named records
 * behind an offset table, and as a nameless record appended to a chunk the caller is building. The
 * table comes before the records, so ChannelsSize has to count exactly the bytes WriteChannels
 * writes per channel.
 */
#include "tools/gamedata/AnimCurveWriter.h"

namespace gamedata {

namespace {

uint32_t ChannelsSize(const CurveSpec& curve) {
  uint32_t size = 0;
  // Four words of head, then six floats per point: a channel with 2 points takes 16 + 48 = 64
  // bytes.
  for (const CurveChannelSpec& channel : curve.channels) size += 16 + 24 * uint32_t(channel.points.size());
  return size;
}

void WriteChannels(ChunkBuilder& chunk, const CurveSpec& curve) {
  chunk.U32(uint32_t(curve.channels.size()));
  for (const CurveChannelSpec& channel : curve.channels) {
    chunk.OffsetToString(channel.name).I32(channel.type).I32(channel.iterations);
    chunk.U32(uint32_t(channel.points.size()));
    for (const CurvePointSpec& p : channel.points) {
      chunk.F32(p.x).F32(p.value).F32(p.inX).F32(p.inValue).F32(p.outX).F32(p.outValue);
    }
  }
}

}  // namespace

ChunkBuilder& WriteAnimCurves(GameDataWriter& writer, const std::vector<CurveSpec>& curves) {
  ChunkBuilder& chunk = writer.AddChunk("ACRV");
  const size_t chunkIndex = chunk.Here().chunk;
  chunk.U32(0).U32(uint32_t(curves.size()));
  uint32_t recordAt = chunk.Size() + uint32_t(4 * curves.size());
  for (const CurveSpec& curve : curves) {
    if (!curve.hasRecord) {
      chunk.NullOffset();
      continue;
    }
    chunk.OffsetTo(Label{chunkIndex, recordAt});
    // 12 covers the name offset, the zero word and the channel count, which ChannelsSize leaves
    // out.
    recordAt += 12 + ChannelsSize(curve);
  }
  for (const CurveSpec& curve : curves) {
    if (!curve.hasRecord) continue;
    chunk.OffsetToString(curve.name).U32(0);
    WriteChannels(chunk, curve);
  }
  return chunk;
}

ChunkBuilder& AppendEmbeddedCurve(ChunkBuilder& chunk, const CurveSpec& curve) {
  chunk.U32(0);
  WriteChannels(chunk, curve);
  return chunk;
}

}  // namespace gamedata
