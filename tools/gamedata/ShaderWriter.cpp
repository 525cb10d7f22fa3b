/*
 * Writes the shader chunk front to back without patching: sizes are worked out first, so every
 * offset is known before the bytes it points at exist. WriteShaders goes over the slots three
 * times, for the offset table, the records and the blob bytes. The passes must skip the same
 * absent slots and agree on sizes and order, or offsets point at the wrong data.
 */
#include "tools/gamedata/ShaderWriter.h"

namespace gamedata {

namespace {

constexpr uint32_t kVersionedBit = 0x80000000u;

// The absent list may be shorter than the shader list; slots past its end count as present.
bool Absent(const ShaderListSpec& spec, size_t i) { return i < spec.absent.size() && spec.absent[i]; }

bool HasBlobs(const ShaderSpec& shader) { return shader.versioned && shader.version > 0; }

// The fixed 44 bytes are eleven words: name, type, eight sources and the attribute count. A shader
// with two attributes at version 1 takes 44 + 8 + 4 + 32 = 88 bytes. A word added to the record
// below must be added here too.
uint32_t RecordSize(const ShaderSpec& shader) {
  uint32_t size = 44 + 4 * uint32_t(shader.attributes.size());
  if (shader.versioned) size += 4;
  if (HasBlobs(shader)) size += 32;
  return size;
}

}  // namespace

ChunkBuilder& WriteShaders(GameDataWriter& writer, const ShaderListSpec& spec) {
  ChunkBuilder& chunk = writer.AddChunk("SHDR");
  const size_t chunkIndex = chunk.Here().chunk;
  const size_t count = spec.shaders.size();
  chunk.U32(uint32_t(count));
  // Positions count from the chunk's start, so with three slots the first record lies at 4 + 12 =
  // 16.
  uint32_t at = uint32_t(4 + 4 * count);
  for (size_t i = 0; i < count; ++i) {
    if (Absent(spec, i)) {
      chunk.NullOffset();
      continue;
    }
    chunk.OffsetTo(Label{chunkIndex, at});
    at += RecordSize(spec.shaders[i]);
  }
  // Blob bytes start after the last record, each 4-byte aligned.
  uint32_t blobAt = at;
  for (size_t i = 0; i < count; ++i) {
    if (Absent(spec, i)) continue;
    const ShaderSpec& shader = spec.shaders[i];
    chunk.OffsetToStringOrNull(shader.name);
    chunk.U32(uint32_t(shader.type) | (shader.versioned ? kVersionedBit : 0u));
    for (const std::string& source : shader.sources) chunk.OffsetToStringOrNull(source);
    chunk.U32(uint32_t(shader.attributes.size()));
    for (const std::string& attribute : shader.attributes) chunk.OffsetToStringOrNull(attribute);
    if (!shader.versioned) continue;
    chunk.U32(shader.version);
    if (!HasBlobs(shader)) continue;
    for (const std::vector<uint8_t>& blob : shader.blobs) {
      if (blob.empty()) {
        chunk.NullOffset().U32(0);
        continue;
      }
      chunk.OffsetTo(Label{chunkIndex, blobAt}).U32(uint32_t(blob.size()));
      // Rounds up as Align4 does in the last loop: a blob of 5 bytes moves the next one on by 8.
      blobAt += (uint32_t(blob.size()) + 3u) & ~3u;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    if (Absent(spec, i) || !HasBlobs(spec.shaders[i])) continue;
    for (const std::vector<uint8_t>& blob : spec.shaders[i].blobs) {
      if (blob.empty()) continue;
      chunk.Bytes(blob.data(), blob.size()).Align4();
    }
  }
  return chunk;
}

}  // namespace gamedata
