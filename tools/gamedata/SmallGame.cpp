/*
 * Offers ready-made pieces for writing a small game: some functions only fill in specs, others add
 * chunks to the writer they are given. WriteOnePage comes before the sprites are written, because
 * the labels it returns are what WriteSprites needs to turn a frame's entry index into an offset.
 * FinishGame comes last, since it produces the file's bytes.
 */
#include "tools/gamedata/SmallGame.h"

#include <utility>

#include "tools/gamedata/CodeWriter.h"
#include "tools/gamedata/ScriptWriter.h"

namespace gamedata {

namespace {

// The sprite's playback speed counts frames per game frame.
constexpr int32_t kFramesPerGameFrame = 1;

// Sets just the fields the layer kinds share; each builder below then fills the member that
// belongs to its kind.
LayerSpec Layer(const char* name, int32_t id, int32_t kind, int32_t depth) {
  LayerSpec layer;
  layer.name = name;
  layer.id = id;
  layer.kind = kind;
  layer.depth = depth;
  return layer;
}

}  // namespace

HeaderSpec GameHeader(const std::string& projectName, const std::string& displayName, uint32_t width,
                      uint32_t height, uint32_t roomCount) {
  HeaderSpec header;
  header.projectName = projectName;
  header.displayName = displayName;
  header.width = width;
  header.height = height;
  // Three rooms give the order 0, 1, 2; a count of 0 leaves the list as it was.
  for (uint32_t room = 0; room < roomCount; ++room) header.roomOrder.push_back(room);
  return header;
}

void WriteCompiledCodeNames(GameDataWriter& writer, std::span<const char* const> names) {
  std::vector<CodeRecordSpec> records;
  for (const char* name : names) records.push_back({name, {}});
  CodeChunkWriter code(writer, true, records);
}

PageEntrySpec WholeEntry(int16_t x, int16_t y, int16_t width, int16_t height) {
  // The size is given three times because an untrimmed entry has the same size throughout. A 16 x
  // 8 area at (32, 0) gives 32, 0, 16, 8, then offset 0, 0, then 16, 8, 16, 8, and page 0.
  return PageEntrySpec{x, y, width, height, 0, 0, width, height, width, height, 0};
}

std::vector<Label> WriteOnePage(GameDataWriter& writer, const std::vector<PageEntrySpec>& entries,
                                int32_t width, int32_t height, std::vector<uint8_t> png) {
  std::vector<Label> labels;
  WritePageEntries(writer, entries, &labels);
  TexturePageSpec page;
  page.width = width;
  page.height = height;
  page.image = std::move(png);
  WriteTexturePages(writer, {page});
  return labels;
}

SpriteSpec OneFrameSprite(const std::string& name, int32_t width, int32_t height, int entry) {
  SpriteSpec sprite;
  sprite.name = name;
  sprite.width = width;
  sprite.height = height;
  // The box's edges are inclusive: a sprite 32 wide has its right edge at 31.
  sprite.bboxRight = width - 1;
  sprite.bboxBottom = height - 1;
  // Version 1 selects the extended record, the one that carries the playback speed, but without
  // the sequence and nine-slice words that start at versions 2 and 3.
  sprite.version = 1;
  sprite.playbackSpeed = 1.0f;
  sprite.playbackSpeedType = kFramesPerGameFrame;
  sprite.frames = {entry};
  return sprite;
}

LayerSpec ColourLayer(int32_t id, int32_t depth, uint32_t colour) {
  LayerSpec layer = Layer("Background", id, kBackgroundLayer, depth);
  layer.background.colour = colour;
  return layer;
}

LayerSpec InstanceLayer(int32_t id, int32_t depth, std::vector<int32_t> ids) {
  LayerSpec layer = Layer("Instances", id, kInstanceLayer, depth);
  layer.instanceIds = std::move(ids);
  return layer;
}

LayerSpec AssetLayer(int32_t id, int32_t depth, std::vector<LayerSpriteSpec> sprites) {
  LayerSpec layer = Layer("Assets", id, kAssetLayer, depth);
  layer.sprites = std::move(sprites);
  return layer;
}

LayerSpriteSpec SpriteElement(const std::string& name, int32_t spriteIndex, int32_t x, int32_t y,
                              float scale) {
  LayerSpriteSpec element;
  element.name = name;
  element.spriteIndex = spriteIndex;
  element.x = x;
  element.y = y;
  element.xscale = element.yscale = scale;
  return element;
}

std::vector<uint8_t> FinishGame(GameDataWriter& writer) {
  WriteGlobalScripts(writer, {});
  writer.PlaceStringTable();
  return writer.Finish();
}

}  // namespace gamedata
