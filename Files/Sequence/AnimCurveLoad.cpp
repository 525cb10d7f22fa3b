/*
 * Turns curve records in the loaded game image into live curve, channel and point objects. Loading
 * runs in two passes: ReadEntry and ReadChannels walk the raw bytes and collect plain records that
 * still point into the image, then BuildChannels allocates the objects from them. A failure in the
 * first pass therefore leaves no half-built curve behind. The chunk route fills the global table
 * and sets the entry count, while the embedded route returns one curve and moves the caller's
 * cursor.
 */
#include "Files/Sequence/AnimCurveLoad.h"

#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/Collector.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/AnimCurveManager.h"
#include "Files/Sequence/SequenceLoad.h"

namespace {

// Four 32-bit words stand before the points: name offset, type, iterations and point count, at
// bytes 0, 4, 8 and 12.
constexpr size_t kChannelHead = 16;
// Six 32-bit floats per point, read by BuildChannels at bytes 0 to 20.
constexpr size_t kPointRecord = 24;

// A checked channel record: every byte it names lies inside the image.
struct ChannelRecord {
  const char* name = nullptr;
  int32_t type = 0;
  int32_t iterations = 0;
  uint32_t pointCount = 0;
  // Borrowed from the image, not copied, so the image must stay in place until BuildChannels has
  // run.
  const uint8_t* points = nullptr;
};

// ReadU32LE settles the byte order and memcpy carries the bit pattern over without breaking the
// aliasing rules: 0x3F800000 becomes 1.0.
float ReadF32LE(const uint8_t* at) {
  const uint32_t bits = ReadU32LE(at);
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Checks `count` channel records from `at` and moves `at` past the last
// point; false, with a message naming `what`, when one leaves the image.
bool ReadChannels(uint8_t*& at, int32_t count, const char* what, std::vector<ChannelRecord>& out) {
  if (count < 0) {
    rel_csol->Output("%s: negative channel count %d\n", what, count);
    return false;
  }
  for (int32_t c = 0; c < count; ++c) {
    if (!Wad_InImage(at, kChannelHead)) {
      rel_csol->Output("%s: channel %d lies outside the file\n", what, c);
      return false;
    }
    ChannelRecord channel;
    if (!Wad_Text(ReadU32LE(at), channel.name)) {
      rel_csol->Output("%s: the name of channel %d lies outside the file\n", what, c);
      return false;
    }
    channel.type = int32_t(ReadU32LE(at + 4));
    channel.iterations = int32_t(ReadU32LE(at + 8));
    channel.pointCount = ReadU32LE(at + 12);
    channel.points = at + kChannelHead;
    if (channel.pointCount > 0x7FFFFFFFu ||
        !Wad_InImage(channel.points, size_t(channel.pointCount) * kPointRecord)) {
      rel_csol->Output("%s: the %u points of channel %d run past the file\n", what, channel.pointCount, c);
      return false;
    }
    // Channels are packed back to back, so the next head follows the last point: a channel with 3
    // points takes 16 + 3 * 24 = 88 bytes.
    at += kChannelHead + size_t(channel.pointCount) * kPointRecord;
    out.push_back(channel);
  }
  return true;
}

// Fills curve from checked records and stamps everything made.
void BuildChannels(CAnimCurve* curve, const std::vector<ChannelRecord>& records) {
  curve->channels.assign(records.size(), nullptr);
  curve->SignalChange();
  for (size_t c = 0; c < records.size(); ++c) {
    const ChannelRecord& record = records[c];
    auto* channel = new CAnimCurveChannel();
    if (record.name != nullptr) channel->name = record.name;
    channel->type = record.type;
    channel->iterations = record.iterations;
    channel->points.assign(record.pointCount, nullptr);
    channel->SignalChange();
    for (uint32_t p = 0; p < record.pointCount; ++p) {
      const uint8_t* at = record.points + size_t(p) * kPointRecord;
      auto* point = new CCurvePoint();
      point->x = ReadF32LE(at);
      point->value = ReadF32LE(at + 4);
      point->inX = ReadF32LE(at + 8);
      point->inValue = ReadF32LE(at + 12);
      point->outX = ReadF32LE(at + 16);
      point->outValue = ReadF32LE(at + 20);
      point->SignalChange();
      channel->points[p] = point;
      DeterminePotentialRoot(channel, point);
    }
    // The channel is linked only once its points are in place. As with the points above,
    // DeterminePotentialRoot is told of the holder and its new child after the link is made.
    curve->channels[c] = channel;
    DeterminePotentialRoot(curve, channel);
  }
}

// A checked curve entry of the chunk: no record for offset 0.
struct CurveEntry {
  const char* name = nullptr;
  std::vector<ChannelRecord> channels;
};

// Offset 0 succeeds with an empty entry, so a nameless curve without channels still takes its slot
// and later ids do not shift. Otherwise the name offset is at byte 0, the channel count at byte 8
// and the first channel at byte 12.
bool ReadEntry(uint32_t offset, int index, CurveEntry& entry) {
  if (offset == 0) return true;
  uint8_t* record = nullptr;
  if (!Wad_Pointer(offset, 12, record)) {
    rel_csol->Output("ACRV chunk: curve record %d lies outside the file\n", index);
    return false;
  }
  if (!Wad_Text(ReadU32LE(record), entry.name)) {
    rel_csol->Output("ACRV chunk: the name of curve %d lies outside the file\n", index);
    return false;
  }
  uint8_t* at = record + 12;
  return ReadChannels(at, int32_t(ReadU32LE(record + 8)), "ACRV chunk", entry.channels);
}

}  // namespace

bool AnimCurve_Load(uint8_t* chunk, uint32_t length, uint8_t*) {
  g_AnimCurveManager.Clear();
  uint32_t count = 0;
  if (length < 4) {
    rel_csol->Output("ACRV chunk: %u bytes hold no curve count\n", length);
    return false;
  }
  // The first word of the chunk is stepped over: the counted list starts at byte 4 and the offsets
  // at byte 8, so the offset of entry 2 is read from byte 16.
  if (!Chunk_CountedList(chunk + 4, length - 4, "ACRV curve", count)) return false;
  std::vector<CurveEntry> entries(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (!ReadEntry(ReadU32LE(chunk + 8 + size_t(i) * 4), int(i), entries[i])) return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    CAnimCurve* curve = g_AnimCurveManager.GetNewCurve();
    if (entries[i].name != nullptr) curve->name = entries[i].name;
    BuildChannels(curve, entries[i].channels);
    // Equals the slot GetNewCurve chose, because the table was emptied above and is filled in
    // order. IsLiveCurve needs id and slot to agree.
    curve->id = int32_t(i);
    curve->fromDataFile = true;
  }
  g_CurrAnimCurveID = int(count);
  return true;
}

CAnimCurve* SequenceRealCurve_Load(uint8_t** position, uint8_t*, bool inTable) {
  // A local cursor does the walking, and the caller's position is written only after the curve has
  // been built.
  uint8_t* at = *position;
  if (!Wad_InImage(at, 8)) {
    rel_csol->Output("embedded curve: the record lies outside the file\n");
    return nullptr;
  }
  std::vector<ChannelRecord> channels;
  const int32_t count = int32_t(ReadU32LE(at + 4));
  at += 8;
  if (!ReadChannels(at, count, "embedded curve", channels)) return nullptr;
  CAnimCurve* curve = inTable ? g_AnimCurveManager.GetNewCurve() : new CAnimCurve();
  BuildChannels(curve, channels);
  *position = at;
  return curve;
}

void Sequence_Init() {
  // Sequences first: their tracks give their curves back to the table.
  Sequence_InitTable();
  g_AnimCurveManager.Clear();
  RegisterChunkLoader(ChunkTag("ACRV"), MalformedUnlessLoaded<AnimCurve_Load>);
}
