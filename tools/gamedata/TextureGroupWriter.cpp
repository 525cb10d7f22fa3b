/*
 * Emits the chunks that describe texture groups and embedded images, and stores pages that live
 * outside the data file. Group records have a fixed size, so their offsets are computed up front,
 * while the lists behind them vary in length and are reached through words patched later.
 */
#include "tools/gamedata/TextureGroupWriter.h"

#include <filesystem>

#include "Files/GameReader/PageFileName.h"

namespace gamedata {

namespace {
// Three text offsets, the load type and four list offsets: eight words.
constexpr uint32_t kGroupRecordBytes = 32;
}  // namespace

ChunkBuilder& WriteTextureGroups(GameDataWriter& writer, const std::vector<TextureGroupSpec>& groups,
                                 int32_t version) {
  ChunkBuilder& chunk = writer.AddChunk("TGIN");
  const size_t chunkIndex = chunk.Here().chunk;
  // With two groups the records start at 8 + 8 = 16, and the second one at 48.
  const uint32_t records = uint32_t(8 + 4 * groups.size());
  chunk.I32(version).U32(uint32_t(groups.size()));
  for (size_t i = 0; i < groups.size(); ++i)
    chunk.OffsetTo(Label{chunkIndex, records + uint32_t(i) * kGroupRecordBytes});
  std::vector<uint32_t> listWords;  // four per group, pointed at the lists below
  for (const TextureGroupSpec& group : groups) {
    chunk.OffsetToString(group.name)
        .OffsetToStringOrNull(group.directory)
        .OffsetToStringOrNull(group.extension);
    chunk.I32(group.loadType);
    for (int list = 0; list < 4; ++list) {
      listWords.push_back(chunk.Size());
      chunk.NullOffset();
    }
  }
  // Consumes listWords in the order it was filled, so groups and lists must be visited in record
  // order, or a record would point at another list.
  size_t word = 0;
  for (const TextureGroupSpec& group : groups) {
    for (const std::vector<int32_t>* list :
         {&group.textures, &group.sprites, &group.fonts, &group.tilesets}) {
      chunk.PatchOffset(listWords[word++], chunk.Here());
      chunk.U32(uint32_t(list->size()));
      for (int32_t value : *list) chunk.I32(value);
    }
  }
  return chunk;
}

ChunkBuilder& WriteEmbeddedImages(GameDataWriter& writer, const std::vector<EmbeddedImageSpec>& images) {
  ChunkBuilder& chunk = writer.AddChunk("EMBI");
  chunk.U32(1).U32(uint32_t(images.size()));
  for (const EmbeddedImageSpec& image : images) chunk.OffsetToString(image.name).OffsetTo(image.entry);
  return chunk;
}

bool WriteTexturePageFile(const std::string& root, const TextureGroupSpec* group, int groupPage,
                          int pageIndex, const std::vector<uint8_t>& image) {
  std::string name;
  const bool fits = group != nullptr
                        ? TexturePageFileName(group->directory.c_str(), group->name.c_str(),
                                              group->extension.c_str(), groupPage, pageIndex, name)
                        : TexturePageFileName(nullptr, nullptr, nullptr, groupPage, pageIndex, name);
  if (!fits) return false;
  const std::filesystem::path path = std::filesystem::path(root) / name;
  std::error_code error;
  // The error_code overload keeps a failure here from throwing; the result then rests on WriteFile
  // alone.
  std::filesystem::create_directories(path.parent_path(), error);
  return WriteFile(path.string(), image);
}

}  // namespace gamedata
