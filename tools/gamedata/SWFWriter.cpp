/*
 * Serialises SWF and vector sprite descriptions into byte vectors of their own rather than into a
 * chunk. WriteSWFBlock and WriteVectorBlock feed a Block in order, sharing WriteGroups for shapes
 * and WriteMasks for collision streams. There are no offsets: a reader finds each part by the
 * counts before it, so counts and arrays must keep the same order. The version selects which
 * fields exist.
 */
#include "tools/gamedata/SWFWriter.h"

#include <cstring>
#include <utility>

namespace gamedata {

namespace {

// Chained little-endian writer; Align4 pads relative to the start of bytes, so alignment holds
// from the block's own first byte.
class Block {
 public:
  Block& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  Block& I32(int32_t v) { return U32(uint32_t(v)); }
  Block& F32(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
  }
  Block& Bytes(const std::vector<uint8_t>& data) {
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
  }
  Block& Align4() {
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    return *this;
  }
  // Written row by row, so kx and tx come before ky; the last row is the constant 0 0 1.
  Block& Matrix(const SWFMatrixSpec& m) {
    return F32(m.sx).F32(m.kx).F32(m.tx).F32(m.ky).F32(m.sy).F32(m.ty).F32(0).F32(0).F32(1);
  }
  Block& Floats(const std::vector<float>& values) {
    for (float v : values) F32(v);
    return *this;
  }
  Block& Ints(const std::vector<int32_t>& values) {
    for (int32_t v : values) I32(v);
    return *this;
  }
  std::vector<uint8_t> bytes;
};

void WriteFill(Block& b, const SWFFillSpec& fill, bool withPageIndex) {
  b.I32(fill.kind);
  switch (fill.kind) {
    case 1:
      b.U32(fill.colour);
      break;
    case 2:
      b.I32(fill.gradientType);
      // The page word sits between type and matrix, so the flag must match the version or the
      // matrix shifts by four bytes.
      if (withPageIndex) b.I32(fill.tpageIndex);
      b.Matrix(fill.matrix).I32(int32_t(fill.records.size()));
      for (const SWFGradientRecordSpec& r : fill.records) b.I32(r.ratio).U32(r.colour);
      break;
    case 3:
      b.I32(fill.bitmapType).I32(fill.bitmapId).Matrix(fill.matrix);
      break;
    default:
      break;
  }
}

// `headerInts` is 9, 11 or 13.
void WriteSubShape(Block& b, const SWFSubShapeSpec& s, int headerInts) {
  // Counts are in elements, not array entries: 6 floats in fillVerts count as 3 vertices and 6
  // indices in fillTris as 2 triangles.
  b.I32(s.reserved).I32(s.fillStyle).I32(s.lineStyle);
  b.I32(s.fillVertCount.value_or(int32_t(s.fillVerts.size() / 2)));
  b.I32(int32_t(s.vertColours.size())).I32(int32_t(s.pairs.size() / 2)).I32(int32_t(s.fillTris.size() / 3));
  b.I32(int32_t(s.lineVerts.size() / 2)).I32(int32_t(s.lineTris.size() / 3));
  if (headerInts >= 11) b.I32(int32_t(s.fillAAEdges.size() / 2)).I32(int32_t(s.fillAANormals.size() / 2));
  if (headerInts >= 13) b.I32(int32_t(s.lineAAEdges.size() / 2)).I32(int32_t(s.lineAANormals.size() / 2));
  b.Floats(s.fillVerts);
  for (uint32_t c : s.vertColours) b.U32(c);
  b.Ints(s.pairs).Ints(s.fillTris).Floats(s.lineVerts).Ints(s.lineTris);
  // The thresholds must match those of the counts above, or a count would stand without its array.
  if (headerInts >= 11) b.Ints(s.fillAAEdges).Floats(s.fillAANormals);
  if (headerInts >= 13) b.Ints(s.lineAAEdges).Floats(s.lineAANormals);
}

void WriteGroups(Block& b, const std::vector<SWFStyleGroupSpec>& groups, bool withPageIndex, int headerInts) {
  b.I32(int32_t(groups.size()));
  for (const SWFStyleGroupSpec& g : groups) {
    b.I32(int32_t(g.fills.size())).I32(int32_t(g.lineStyles.size())).I32(int32_t(g.subshapes.size()));
    for (const SWFFillSpec& f : g.fills) WriteFill(b, f, withPageIndex);
    for (uint32_t c : g.lineStyles) b.U32(c);
    for (const SWFSubShapeSpec& s : g.subshapes) WriteSubShape(b, s, headerInts);
  }
}

void WriteBitmap(Block& b, const SWFBitmapSpec& bitmap, int32_t version) {
  b.I32(bitmap.type).I32(bitmap.width).I32(bitmap.height);
  if (version >= 8) {
    b.I32(bitmap.tpageIndex);
    return;
  }
  // All three lengths precede the data, and padding follows only the last array: 5, 0 and 2 bytes
  // are stored as 7 and one zero.
  b.I32(int32_t(bitmap.data1.size())).I32(int32_t(bitmap.data2.size())).I32(int32_t(bitmap.data3.size()));
  b.Bytes(bitmap.data1).Bytes(bitmap.data2).Bytes(bitmap.data3).Align4();
}

void WriteMasks(Block& b, const SWFMaskSpec& masks) {
  for (const std::vector<uint8_t>& stream : masks.streams)
    b.I32(int32_t(stream.size())).Bytes(stream).Align4();
}

}  // namespace

SWFFillSpec SolidFill(uint32_t colour) {
  SWFFillSpec fill;
  fill.kind = 1;
  fill.colour = colour;
  return fill;
}

SWFFillSpec GradientFill(int32_t type, std::vector<SWFGradientRecordSpec> records, int32_t tpageIndex) {
  SWFFillSpec fill;
  fill.kind = 2;
  fill.gradientType = type;
  fill.records = std::move(records);
  fill.tpageIndex = tpageIndex;
  return fill;
}

SWFFillSpec BitmapFill(int32_t bitmapId, int32_t bitmapType) {
  SWFFillSpec fill;
  fill.kind = 3;
  fill.bitmapId = bitmapId;
  fill.bitmapType = bitmapType;
  return fill;
}

SWFFillSpec FillOfKind(int32_t kind) {
  SWFFillSpec fill;
  fill.kind = kind;
  return fill;
}

std::vector<uint8_t> WriteSWFBlock(const SWFSpec& spec) {
  Block b;
  const uint32_t tables = uint32_t(spec.jpegTables.size());
  if (spec.version == 4) {
    b.U32(tables);
  } else {
    // Bit 31 marks a version word, leaving 31 bits for the table length: 100 bytes at version 8
    // give 0x80000064, then 8.
    b.U32(tables | 0x80000000u).I32(spec.version);
  }
  b.Bytes(spec.jpegTables).Align4();
  // Versions up to 4 store no edge data, version 5 adds it for fills, and 6 onward for lines as
  // well.
  const int headerInts = spec.version < 5 ? 9 : spec.version == 5 ? 11 : 13;
  b.I32(int32_t(spec.items.size()));
  for (const SWFItemSpec& item : spec.items) {
    b.I32(item.kind).I32(item.id);
    if (item.kind == 1) {
      for (float f : item.shape.bounds) b.F32(f);
      WriteGroups(b, item.shape.groups, spec.version >= 8, headerInts);
    } else if (item.kind == 2) {
      WriteBitmap(b, item.bitmap, spec.version);
    }
  }
  b.I32(spec.reserved).I32(spec.frameCount.value_or(int32_t(spec.frames.size())));
  for (float f : spec.bounds) b.F32(f);
  // Only the number of mask streams and their dimensions go here; WriteMasks adds the streams
  // after the frames.
  b.I32(int32_t(spec.masks.streams.size())).I32(spec.masks.width).I32(spec.masks.height);
  for (const SWFFrameSpec& frame : spec.frames) {
    b.I32(int32_t(frame.objects.size()));
    for (float f : frame.bounds) b.F32(f);
    for (const SWFObjectSpec& o : frame.objects) {
      b.I32(o.placement).I32(o.itemIndex).I32(o.depth).I32(o.clipDepth);
      for (int32_t m : o.multiply) b.I32(m);
      for (int32_t a : o.add) b.I32(a);
      for (float f : o.bounds) b.F32(f);
      b.Matrix(o.matrix);
    }
  }
  WriteMasks(b, spec.masks);
  return b.bytes;
}

std::vector<uint8_t> WriteVectorBlock(const VectorSpec& spec) {
  Block b;
  b.I32(0);
  for (float f : spec.shape.bounds) b.F32(f);
  // Fixed arguments: shapes are stored as in an SWF block of version 8, with the page index and
  // both edge sets.
  WriteGroups(b, spec.shape.groups, true, 13);
  b.I32(int32_t(spec.masks.streams.size())).I32(spec.masks.width).I32(spec.masks.height);
  WriteMasks(b, spec.masks);
  return b.bytes;
}

std::vector<uint8_t> EncodeMaskRuns(const std::vector<bool>& bits) {
  std::vector<uint8_t> runs;
  size_t i = 0;
  while (i < bits.size()) {
    size_t n = 1;
    while (i + n < bits.size() && n < 128 && bits[i + n] == bits[i]) ++n;
    // Seven bits hold n - 1, so a run is cut at 128: 200 set bits become 0xFF and 0xC7, while 3
    // set then 2 clear become 0x82 and 0x01.
    runs.push_back(uint8_t((bits[i] ? 0x80 : 0) | (n - 1)));
    i += n;
  }
  return runs;
}

}  // namespace gamedata
