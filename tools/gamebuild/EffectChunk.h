// The game's layer filters: their definitions as the FEDS chunk carries them,
// and the value count of each parameter, which the room chunk needs to write
// an effect layer's parameters as the filter reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/EffectDefsWriter.h"
#include "tools/gamedata/GameDataWriter.h"

namespace gamebuild {

// "_filter_linear_blur", "_filter_distort" and "_filter_large_blur"; each
// filter's shader is its name followed by "_shader" (game/data/shaders.json).
const std::vector<gamedata::EffectDefSpec>& GameFilterDefinitions();

// How many floats a parameter of a filter takes; -1 for a filter or a
// parameter the definitions do not name.
int32_t FilterParameterElements(const std::string& filter, const std::string& parameter);

void WriteEffectChunk(gamedata::GameDataWriter& writer);

}  // namespace gamebuild
