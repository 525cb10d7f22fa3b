/*
 * Writes the audio chunks, each as an offset table followed by its records, and can wrap the data
 * chunk in a file of its own. WriteOffsetTable fixes where the records will lie before they are
 * written, so each caller's size function must match the bytes its loop then adds, and both must
 * skip the same absent slots.
 */
#include "tools/gamedata/SoundWriter.h"

namespace gamedata {

namespace {
bool Absent(const std::vector<bool>& absent, size_t i) { return i < absent.size() && absent[i]; }
// Ten words of 4 bytes, the number WriteSounds writes per sound; the two must change together.
constexpr uint32_t kSoundRecordSize = 40;

// The count and the offset table every audio chunk starts with: a null offset
// for each absent record, else the offset of the record laid out after the
// table, each `recordSize(i)` bytes long.
template <typename RecordSize>
void WriteOffsetTable(ChunkBuilder& chunk, size_t count, const std::vector<bool>& absent,
                      RecordSize recordSize) {
  const size_t chunkIndex = chunk.Here().chunk;
  chunk.U32(uint32_t(count));
  // With three sounds, the second absent, the records start at 4 + 12 = 16 and the table reads 16,
  // 0, 56.
  uint32_t recordAt = uint32_t(4 + 4 * count);
  for (size_t i = 0; i < count; ++i) {
    if (Absent(absent, i)) {
      chunk.NullOffset();
      continue;
    }
    chunk.OffsetTo(Label{chunkIndex, recordAt});
    recordAt += recordSize(i);
  }
}
}  // namespace

ChunkBuilder& WriteSounds(GameDataWriter& writer, const SoundListSpec& spec) {
  ChunkBuilder& chunk = writer.AddChunk("SOND");
  const size_t count = spec.sounds.size();
  WriteOffsetTable(chunk, count, spec.absent, [](size_t) { return kSoundRecordSize; });
  for (size_t i = 0; i < count; ++i) {
    if (Absent(spec.absent, i)) continue;
    const SoundSpec& sound = spec.sounds[i];
    chunk.OffsetToStringOrNull(sound.name).I32(sound.kind).U32(0).OffsetToStringOrNull(sound.file).U32(0);
    chunk.F32(sound.gain).U32(0).I32(sound.group).I32(sound.dataIndex).F32(sound.duration);
  }
  return chunk;
}

ChunkBuilder& WriteAudioGroups(GameDataWriter& writer, const AudioGroupListSpec& spec) {
  ChunkBuilder& chunk = writer.AddChunk("AGRP");
  const size_t count = spec.names.size();
  WriteOffsetTable(chunk, count, spec.absent, [](size_t) { return 4u; });
  for (size_t i = 0; i < count; ++i)
    if (!Absent(spec.absent, i)) chunk.OffsetToStringOrNull(spec.names[i]);
  return chunk;
}

ChunkBuilder& WriteAudioData(GameDataWriter& writer, const AudioDataSpec& spec) {
  ChunkBuilder& chunk = writer.AddChunk("AUDO");
  const size_t count = spec.entries.size();
  // The length word plus the bytes rounded up to whole words: 5 bytes take 4 + 8 = 12. An empty
  // entry that is not absent still takes 4, for its length of 0.
  WriteOffsetTable(chunk, count, spec.absent,
                   [&](size_t i) { return uint32_t(4 + (spec.entries[i].size() + 3) / 4 * 4); });
  for (size_t i = 0; i < count; ++i) {
    if (Absent(spec.absent, i)) continue;
    const std::vector<uint8_t>& entry = spec.entries[i];
    // The length is the real one, without the padding that follows.
    chunk.U32(uint32_t(entry.size())).Bytes(entry.data(), entry.size()).Align4();
  }
  return chunk;
}

// Uses a writer of its own, so offsets are independent of the main game file. No string table is
// placed, as this chunk refers to no strings.
std::vector<uint8_t> BuildAudioGroupFile(const AudioDataSpec& spec) {
  GameDataWriter writer;
  WriteAudioData(writer, spec);
  return writer.Finish();
}

}  // namespace gamedata
