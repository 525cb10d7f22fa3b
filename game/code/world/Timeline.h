// What the timeline's files share (no script of the game): the periods and
// their background tints, the turn table's cells, and the steps the start of
// a battle and the turn change both take.
#pragma once

#include "Files/Code/GameCodeApi.h"

namespace game_code {

inline constexpr int kTimelineTurns = 30;
inline constexpr double kTimelineCampRoom = 2;
inline constexpr double kTimelineDayTint = 13626879;  // red 255, green 237, blue 207
inline constexpr double kTimelineNightTint = 987415;  // red 23, green 17, blue 15

// Cells of a turn entry.
inline constexpr int kTurnPeriod = 0;
inline constexpr int kTurnEvent = 1;
inline constexpr int kTurnCooldown = 3;

// The entry of the current turn, a turn outside the table read as its
// nearest end.
QJRValue TimelineTurnEntry();

// The background of the room's "Background" layer tinted with colour; a room
// without that layer or its background is left as it is.
void TimelineTint(CInstance* self, CInstance* other, double colour);

// Registers the instance for depth sorting (which hides it from the room's
// own pass) through the global depth_add_instance.
void TimelineDepthAdd(CInstance* self, CInstance* other, const RValue& instance);

// The instance of player i for the period ("Dia" or "Noite"), as
// player_get_instancia answers.
QJRValue TimelineCharacter(CInstance* self, CInstance* other, int player, const char* period);

// multiplayer_n_jogadores truncated to a whole number.
int TimelinePlayers();

// The view's top-left corner in the room: the camera's centre less half the
// view, so the HUD stays in place on the screen.
QJRValue TimelineViewLeft();
QJRValue TimelineViewTop();

// A battle sprite set drawn at frame 0 at (x, y), as draw_sprite_peleja draws it.
void TimelineDrawSet(CInstance* self, CInstance* other, const RValue& set, const QJRValue& x,
                     const QJRValue& y);

}  // namespace game_code
