// The pieces shared by the games a program writes whole (make_game's default
// game, the fixture game, the bunnymark): the header of a game whose rooms
// run in order, the code records of code compiled into the runner program,
// one page of art cut into untrimmed entries, sprites of one frame, the
// usual room layers, and the chunks that close the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SpriteWriter.h"
#include "tools/gamedata/TextureWriter.h"

namespace gamedata {

// The header of a game in a width x height window whose `roomCount` rooms
// run in their written order; every other field keeps its default.
HeaderSpec GameHeader(const std::string& projectName, const std::string& displayName, uint32_t width,
                      uint32_t height, uint32_t roomCount);

// Adds the code chunk (newer layout) of a game whose code is compiled into
// its runner program: one record per name and no instructions, since the
// runner finds each compiled function by its record's name.
void WriteCompiledCodeNames(GameDataWriter& writer, std::span<const char* const> names);

// The entry showing the width x height area at (x, y) of page 0 as it is:
// no trimming, no offset.
PageEntrySpec WholeEntry(int16_t x, int16_t y, int16_t width, int16_t height);

// Adds the page entries and the one width x height page they lie on, whose
// image is `png`; returns the entries' labels, for sprite frames.
std::vector<Label> WriteOnePage(GameDataWriter& writer, const std::vector<PageEntrySpec>& entries,
                                int32_t width, int32_t height, std::vector<uint8_t> png);

// A sprite of one frame (page entry `entry`) whose bounding box is its whole
// width x height area, animated one frame per game frame.
SpriteSpec OneFrameSprite(const std::string& name, int32_t width, int32_t height, int entry);

// A background layer named "Background" of one colour.
LayerSpec ColourLayer(int32_t id, int32_t depth, uint32_t colour);
// An instance layer named "Instances" holding the placed instances `ids`.
LayerSpec InstanceLayer(int32_t id, int32_t depth, std::vector<int32_t> ids);
// An asset layer named "Assets" holding sprite elements.
LayerSpec AssetLayer(int32_t id, int32_t depth, std::vector<LayerSpriteSpec> sprites);
// A sprite element at (x, y), its sprite drawn `scale` times its size both ways.
LayerSpriteSpec SpriteElement(const std::string& name, int32_t spriteIndex, int32_t x, int32_t y,
                              float scale);

// Closes the file: an empty global initialisation list ("GLOB"), the string
// table, then the laid-out bytes.
std::vector<uint8_t> FinishGame(GameDataWriter& writer);

}  // namespace gamedata
