/*
 * Serialises rooms as nested offset lists. WriteRooms reserves a slot per room, and WriteRoom
 * writes a fixed 100-byte record whose own slots are filled in as the lists behind it are
 * appended. Layers go through WriteLayer, which picks the payload by kind and hands asset layers
 * to WriteAssets and tile cells to EncodeTileRuns. An offset is patched from the chunk's current
 * position just before its target is written, so nothing may be written between the two.
 */
#include "tools/gamedata/RoomWriter.h"

#include <stdexcept>

namespace gamedata {

namespace {

// Placeholder words for count offsets, patched as each record is written.
std::vector<uint32_t> OffsetSlots(ChunkBuilder& chunk, size_t count) {
  // Positions are kept rather than pointers, so they stay usable as the chunk grows; a slot that
  // is not patched remains a null offset.
  std::vector<uint32_t> slots;
  for (size_t i = 0; i < count; ++i) {
    slots.push_back(chunk.Size());
    chunk.NullOffset();
  }
  return slots;
}

// A list of count record offsets followed by the records write lays out.
template <typename Spec, typename Write>
void WriteRecordList(ChunkBuilder& chunk, const std::vector<Spec>& records, Write write) {
  chunk.U32(uint32_t(records.size()));
  const std::vector<uint32_t> slots = OffsetSlots(chunk, records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    chunk.PatchOffset(slots[i], chunk.Here());
    write(records[i]);
  }
}

void WriteView(ChunkBuilder& chunk, const RoomViewSpec& v) {
  chunk.U32(v.visible).I32(v.xview).I32(v.yview).I32(v.wview).I32(v.hview);
  chunk.I32(v.xport).I32(v.yport).I32(v.wport).I32(v.hport);
  chunk.I32(v.hborder).I32(v.vborder).I32(v.hspeed).I32(v.vspeed).I32(v.object);
}

void WriteStoredInstance(ChunkBuilder& chunk, const RoomInstanceSpec& s) {
  chunk.I32(s.x).I32(s.y).I32(s.objectIndex).I32(s.id).I32(s.creationCode);
  chunk.F32(s.xscale).F32(s.yscale).F32(s.imageSpeed).I32(s.imageIndex).U32(s.colour).F32(s.angle);
  chunk.I32(s.preCreationCode);
}

// Unlike WriteRecordList, this keeps a slot for an absent instance and leaves it null, so the
// count includes it and later entries keep their index.
void WriteInstanceList(ChunkBuilder& chunk, const std::vector<RoomInstanceSpec>& instances) {
  chunk.U32(uint32_t(instances.size()));
  const std::vector<uint32_t> slots = OffsetSlots(chunk, instances.size());
  for (size_t i = 0; i < instances.size(); ++i) {
    if (instances[i].absent) continue;
    chunk.PatchOffset(slots[i], chunk.Here());
    WriteStoredInstance(chunk, instances[i]);
  }
}

// Starts with five list offsets in the fixed order tiles, sprites, sequences, particles, texts. An
// empty list still gets a real offset, which leads to a zero count.
void WriteAssets(ChunkBuilder& chunk, const LayerSpec& layer) {
  const std::vector<uint32_t> lists = OffsetSlots(chunk, 5);
  chunk.PatchOffset(lists[0], chunk.Here());
  WriteRecordList(chunk, layer.tiles, [&chunk](const LayerTileSpec& t) {
    chunk.I32(t.x).I32(t.y).I32(t.spriteIndex).I32(t.left).I32(t.top).I32(t.width).I32(t.height);
    // The two zero words belong to the 48-byte tile record; without them the scales and colour
    // would sit 8 bytes too early.
    chunk.Zeros(8).F32(t.xscale).F32(t.yscale).U32(t.colour);
  });
  chunk.PatchOffset(lists[1], chunk.Here());
  WriteRecordList(chunk, layer.sprites, [&chunk](const LayerSpriteSpec& s) {
    chunk.OffsetToStringOrNull(s.name);
    chunk.I32(s.spriteIndex).I32(s.x).I32(s.y).F32(s.xscale).F32(s.yscale).U32(s.colour);
    chunk.F32(s.imageSpeed).I32(s.speedType).F32(s.imageIndex).F32(s.angle);
  });
  chunk.PatchOffset(lists[2], chunk.Here());
  WriteRecordList(chunk, layer.sequences, [&chunk](const LayerSequenceSpec& s) {
    chunk.OffsetToStringOrNull(s.name);
    chunk.I32(s.sequenceIndex).I32(s.x).I32(s.y).F32(s.xscale).F32(s.yscale).U32(s.colour);
    chunk.F32(s.playbackSpeed).I32(s.speedType).F32(s.headPosition).F32(s.angle);
  });
  chunk.PatchOffset(lists[3], chunk.Here());
  WriteRecordList(chunk, layer.particles, [&chunk](const LayerParticleSpec& p) {
    chunk.OffsetToStringOrNull(p.name);
    chunk.I32(p.systemIndex).I32(p.x).I32(p.y).F32(p.xscale).F32(p.yscale).U32(p.colour).F32(p.angle);
  });
  chunk.PatchOffset(lists[4], chunk.Here());
  WriteRecordList(chunk, layer.texts, [&chunk](const LayerTextSpec& t) {
    chunk.OffsetToStringOrNull(t.name);
    chunk.I32(t.x).I32(t.y).I32(t.fontIndex).F32(t.xscale).F32(t.yscale).F32(t.angle).U32(t.colour);
    chunk.F32(t.xorigin).F32(t.yorigin);
    chunk.OffsetToStringOrNull(t.text);
    chunk.I32(t.alignment).F32(t.charSpacing).F32(t.lineSpacing).F32(t.frameWidth).F32(t.frameHeight);
    chunk.U32(t.wrap);
  });
}

void WriteLayer(ChunkBuilder& chunk, const LayerSpec& layer) {
  chunk.OffsetToStringOrNull(layer.name);
  chunk.I32(layer.id).I32(layer.kind).I32(layer.depth);
  chunk.F32(layer.xoffset).F32(layer.yoffset).F32(layer.hspeed).F32(layer.vspeed);
  chunk.U32(layer.visible).U32(layer.effectOn);
  chunk.OffsetToStringOrNull(layer.effectType);
  chunk.U32(uint32_t(layer.params.size()));
  for (const EffectParamSpec& p : layer.params) {
    chunk.I32(p.type);
    chunk.OffsetToStringOrNull(p.name);
    // hasValue, not emptiness, decides here: an empty value with the flag set goes through
    // OffsetToString instead of becoming a null offset.
    if (p.hasValue)
      chunk.OffsetToString(p.value);
    else
      chunk.NullOffset();
  }
  // The payload's form follows from the kind word written above, as no size is stored; kinds
  // without a case end the record here.
  switch (layer.kind) {
    case 1: {
      const LayerBackgroundSpec& b = layer.background;
      chunk.U32(b.visible).U32(b.foreground).I32(b.spriteIndex).U32(b.htiled).U32(b.vtiled);
      chunk.U32(b.stretch).U32(b.colour).F32(b.imageIndex).F32(b.imageSpeed).I32(b.speedType);
      break;
    }
    case 2:
      chunk.U32(uint32_t(layer.instanceIds.size()));
      for (int32_t id : layer.instanceIds) chunk.I32(id);
      break;
    case 3:
      WriteAssets(chunk, layer);
      break;
    case 4: {
      chunk.I32(layer.tileset).I32(layer.mapWidth).I32(layer.mapHeight);
      const std::vector<uint8_t> encoded =
          layer.useEncodedCells ? layer.encodedCells : EncodeTileRuns(layer.cells);
      // Run data is byte-sized, so padding brings the next layer record back to a four-byte
      // boundary.
      chunk.Bytes(encoded.data(), encoded.size()).Align4();
      break;
    }
    default:
      break;
  }
}

void WriteRoom(ChunkBuilder& chunk, const RoomSpec& room) {
  const uint32_t start = chunk.Size();
  chunk.OffsetToStringOrNull(room.name);
  chunk.OffsetToStringOrNull(room.caption);
  chunk.I32(room.width).I32(room.height).I32(room.speed).U32(room.persistent).Zeros(8);
  chunk.I32(room.creationCode).U32(room.flags);
  const std::vector<uint32_t> lists = OffsetSlots(chunk, 5);  // 0x28 .. 0x38
  chunk.U32(room.physics).Zeros(16).F32(room.gravityX).F32(room.gravityY).F32(room.pixToMeters);
  const std::vector<uint32_t> layered = OffsetSlots(chunk, 2);  // 0x5C, 0x60
  // Checked before any list is appended, while Size() - start covers the fixed part alone: 40
  // bytes up to the first slots, 20 of slots, 32 of physics fields and 8 of layered slots.
  if (chunk.Size() - start != 100) throw std::logic_error("room records are 100 bytes");

  chunk.PatchOffset(lists[0], chunk.Here());
  // The old lists are written as a count and that many null offsets; a negative count is stored as
  // it is, with no slots behind it.
  chunk.I32(room.oldBackgroundCount)
      .Zeros(4 * size_t(room.oldBackgroundCount > 0 ? room.oldBackgroundCount : 0));
  chunk.PatchOffset(lists[1], chunk.Here());
  WriteRecordList(chunk, room.views, [&chunk](const RoomViewSpec& v) { WriteView(chunk, v); });
  chunk.PatchOffset(lists[2], chunk.Here());
  WriteInstanceList(chunk, room.instances);
  chunk.PatchOffset(lists[3], chunk.Here());
  chunk.I32(room.oldTileCount).Zeros(4 * size_t(room.oldTileCount > 0 ? room.oldTileCount : 0));
  chunk.PatchOffset(lists[4], chunk.Here());
  chunk.U32(uint32_t(room.creationOrder.size()));
  for (int32_t id : room.creationOrder) chunk.I32(id);
  chunk.PatchOffset(layered[0], chunk.Here());
  WriteRecordList(chunk, room.layers, [&chunk](const LayerSpec& l) { WriteLayer(chunk, l); });
  chunk.PatchOffset(layered[1], chunk.Here());
  chunk.U32(uint32_t(room.sequences.size()));
  for (int32_t id : room.sequences) chunk.I32(id);
}

}  // namespace

ChunkBuilder& WriteRooms(GameDataWriter& writer, const RoomListSpec& spec) {
  ChunkBuilder& chunk = writer.AddChunk("ROOM");
  chunk.U32(uint32_t(spec.rooms.size()));
  const std::vector<uint32_t> slots = OffsetSlots(chunk, spec.rooms.size());
  for (size_t i = 0; i < spec.rooms.size(); ++i) {
    if (i < spec.absent.size() && spec.absent[i]) continue;
    chunk.PatchOffset(slots[i], chunk.Here());
    WriteRoom(chunk, spec.rooms[i]);
  }
  return chunk;
}

// Scans greedily, at each position taking an equal run if two or more words match and a literal
// run otherwise. The words A B C C give 02 A B, then 81 C; empty input gives no bytes.
std::vector<uint8_t> EncodeTileRuns(const std::vector<uint32_t>& words) {
  constexpr size_t kMaxRepeat = 128, kMaxLiteral = 127;
  std::vector<uint8_t> out;
  auto put = [&out](uint32_t w) {
    for (int b = 0; b < 4; ++b) out.push_back(uint8_t(w >> (8 * b)));
  };
  size_t i = 0;
  while (i < words.size()) {
    size_t same = 1;
    while (i + same < words.size() && same < kMaxRepeat && words[i + same] == words[i]) ++same;
    if (same >= 2) {
      // same is 2 to 128, giving 0x81 to 0xFF; bit 7 tells a repeat from a literal count of 1 to
      // 127. A run of 129 becomes 0xFF with the word, then a literal of one.
      out.push_back(uint8_t(0x80 | (same - 1)));
      put(words[i]);
      i += same;
      continue;
    }
    size_t literal = 1;
    // Stops just before a pair of equal words, so the next pass stores that pair as a repeat in
    // five bytes, not eight. The last word has no successor to compare and joins the literal.
    while (i + literal < words.size() && literal < kMaxLiteral &&
           !(i + literal + 1 < words.size() && words[i + literal] == words[i + literal + 1]))
      ++literal;
    out.push_back(uint8_t(literal));
    for (size_t k = 0; k < literal; ++k) put(words[i + k]);
    i += literal;
  }
  return out;
}

}  // namespace gamedata
