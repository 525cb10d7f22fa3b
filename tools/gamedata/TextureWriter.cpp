/*
 * Builds the chunks for texture-page entries and for the pages themselves. Both put a table of
 * computed offsets before fixed-size records; only the images vary in size, so their offsets are
 * patched in as each image is placed.
 */
#include "tools/gamedata/TextureWriter.h"

namespace gamedata {

namespace {
constexpr uint32_t kPageEntryBytes = 22;
constexpr uint32_t kPageRecordBytes = 28;
}  // namespace

ChunkBuilder& WritePageEntries(GameDataWriter& writer, const std::vector<PageEntrySpec>& entries,
                               std::vector<Label>* labels) {
  ChunkBuilder& chunk = writer.AddChunk("TPAG");
  const size_t chunkIndex = chunk.Here().chunk;
  // With three entries the first lies at 4 + 12 = 16 and the second at 38.
  const uint32_t first = uint32_t(4 + 4 * entries.size());
  chunk.U32(uint32_t(entries.size()));
  if (labels != nullptr) labels->clear();
  for (size_t i = 0; i < entries.size(); ++i) {
    const Label at{chunkIndex, first + uint32_t(i) * kPageEntryBytes};
    chunk.OffsetTo(at);
    if (labels != nullptr) labels->push_back(at);
  }
  for (const PageEntrySpec& e : entries) {
    for (int16_t field : {e.x, e.y, e.width, e.height, e.xOffset, e.yOffset, e.cropWidth, e.cropHeight,
                          e.originalWidth, e.originalHeight, e.page})
      chunk.U16(uint16_t(field));
  }
  // An odd number of 22-byte entries ends two bytes short of a 4-byte boundary.
  return chunk.Align4();
}

ChunkBuilder& WriteTexturePages(GameDataWriter& writer, const std::vector<TexturePageSpec>& pages) {
  ChunkBuilder& chunk = writer.AddChunk("TXTR");
  const size_t chunkIndex = chunk.Here().chunk;
  const uint32_t records = uint32_t(4 + 4 * pages.size());
  chunk.U32(uint32_t(pages.size()));
  for (size_t i = 0; i < pages.size(); ++i)
    chunk.OffsetTo(Label{chunkIndex, records + uint32_t(i) * kPageRecordBytes});
  std::vector<uint32_t> dataOffsetWords;
  for (const TexturePageSpec& page : pages) {
    chunk.U32(page.allowScale ? 1u : 0u).I32(page.mipLevels).U32(uint32_t(page.image.size()));
    chunk.I32(page.width).I32(page.height).I32(page.groupPage);
    // Remembers where the record's last word sits, since the image's position depends on the sizes
    // of the images before it.
    dataOffsetWords.push_back(chunk.Size());
    chunk.NullOffset();  // pointed at the image below when there is one
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i].image.empty()) continue;
    // Padding has to come before Here() is taken, or the offset would point at the padding instead
    // of the image.
    chunk.Align4();
    chunk.PatchOffset(dataOffsetWords[i], chunk.Here());
    chunk.Bytes(pages[i].image.data(), pages[i].image.size());
  }
  return chunk.Align4();
}

}  // namespace gamedata
