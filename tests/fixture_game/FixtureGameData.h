// Writes the fixture game's data file with the game-data writer: two rooms
// with a background colour, a tiled background, an instance layer and a
// sprite element; a controller, a mover and a marker; three sprites on one
// PNG page; code records naming the compiled functions of FixtureGame.h.
#pragma once

#include <cstdint>
#include <vector>

namespace fixture_game {

// The frames the controller saves a screenshot in (its draw GUI end event,
// when the application surface is on the window), goes
// to room 1 in and ends the game in (its step event). With a load frame later
// than the save frame the game also makes a round trip: it saves the game
// at the end of the save frame and loads it at the end of the load frame, and
// the end frame then counts only after the load.
struct FixtureFrames {
  int shot = 3;
  int gotoSecond = 5;
  int end = 8;
  int save = 1;
  int load = 1;
};

std::vector<uint8_t> WriteFixtureGame(const FixtureFrames& frames);

}  // namespace fixture_game
