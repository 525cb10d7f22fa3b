// The game's layer filters: their definitions as the FEDS chunk carries them,
// and the value count of each parameter, which the room chunk needs to write
// an effect layer's parameters as the filter reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/EffectDefsWriter.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamemanifest/Manifest.h"

namespace gamebuild {

// "_filter_linear_blur", "_filter_distort" and "_filter_large_blur"; each
// filter's shader is its name followed by "_shader" (game/data/shaders.json).
// A parameter whose shader states its identity there carries it as
// "identity": the runner skips a filter whose parameters all hold theirs.
std::vector<gamedata::EffectDefSpec> GameFilterDefinitions(const manifest::Manifest& manifest);

// How many floats a parameter of a filter takes; -1 for a filter or a
// parameter the definitions do not name.
int32_t FilterParameterElements(const std::string& filter, const std::string& parameter);

void WriteEffectChunk(gamedata::GameDataWriter& writer, const manifest::Manifest& manifest);

}  // namespace gamebuild
