// What a peer backend knows of each player's connection, shared with the
// synchronisation layer: whether the player is disconnected, and the last
// frame of theirs that counts. (On the wire it travels as 8 bytes; the
// message format writes it field by field.)
#pragma once

#include <cstdint>

namespace rollback_session {

struct ConnectStatus {
  bool disconnected = false;
  int32_t generation = 0;
  int32_t last_frame = -1;
};

}  // namespace rollback_session
