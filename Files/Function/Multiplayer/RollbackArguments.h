// What the rollback built-ins share: the refusal of configuration calls made
// after the game was created, and whether an online game is still connecting.
#pragma once

#include "Files/Multiplayer/MultiplayerVars.h"

namespace Rollback {

// True (after raising "<name> must be called before ...") once the game was
// created or joined; the caller then stops.
bool RefusedAfterCreation(const char* name);

// What creating and joining share: managed objects on, the runner told,
// the configuration closed, random seeding refused.
void MarkGameCreated();

inline bool OnlineNotConnected() {
  return multiplayerVars.session_type == kOnline && !multiplayerVars.connected;
}

}  // namespace Rollback
