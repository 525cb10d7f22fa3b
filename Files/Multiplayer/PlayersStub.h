// Stand-ins for the player objects and the preferences' value form, which
// come with the rollback built-ins: until then every game behaves as one
// without a player object (a console line, no object), and preferences read
// as undefined.
#pragma once

#include <cstdint>

#include "Files/Code/RValue.h"

class CLayer;

namespace Rollback {

struct PlayerPref;

void Create_Players();
void Create_Player(int player);
void Create_Player(CLayer* layer, int player);
// The preferences turned back into a script value.
RValue PlayerPrefToRValue(const PlayerPref& pref);

}  // namespace Rollback
