// The battle ground's measures (no script of the game): the scenery cells,
// their sub-squares and the chances of what a sub-square holds, shared by
// scr_geracao_procedural and obj_geracao_procedural_cell.
#pragma once

namespace game_code {

// A cell's home square, from its start position.
inline constexpr double kSceneryCellSize = 6000;
inline constexpr double kSceneryHalfCell = 3000;
// Each 500 x 500 sub-square holds at most one thing, at least 125 inside it.
inline constexpr double kScenerySubSquare = 500;
inline constexpr double kSceneryMargin = 125;
// A cell wraps when the camera is in the outer quarter of the room opposite
// its home half.
inline constexpr double kSceneryQuarter = 0.25;
inline constexpr double kSceneryMiddle = 0.5;
inline constexpr double kSceneryThreeQuarters = 0.75;

}  // namespace game_code
