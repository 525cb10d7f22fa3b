// One local player without network, prediction or saved states: the inputs
// given in a frame are OR-ed together and handed back as that frame's input.
#pragma once

#include <cstdint>

#include "Files/Multiplayer/Session/Backend.h"
#include "Files/Multiplayer/Session/GameInput.h"
#include "Files/Multiplayer/Session/LocalStart.h"
#include "Files/Multiplayer/Session/SessionListener.h"

namespace rollback_session {

class SinglePlayerBackend : public Backend {
 public:
  SinglePlayerBackend(SessionListener* listener, bool manual_start, bool use_prefs);

  SessionResult DoPoll() override;
  // Only player 1 (queue 0).
  SessionResult AddPlayer(Player& player, int& queue) override;
  // Any queue; bytes past the input buffer's 30 are ignored.
  SessionResult AddLocalInput(int queue, void* values, int size) override;
  // Copies the gathered input (at most 30 bytes, zeros past them); flags 0.
  SessionResult SyncInput(void* values, int size, int& disconnect_flags) override;
  SessionResult IncrementFrame() override;
  SessionResult SyncOnFrame(bool reset) override;
  SessionResult StartGame() override;
  SessionResult SendChatMsg(const char* text, int recipient) override;
  SessionResult SetPlayerPrefs(char* data, unsigned size) override;
  int GetLastConfirmedFrame() override { return _frame; }

 private:
  LocalStart _start;
  int _frame = -1;
  uint8_t _input[kGameInputMaxBytes] = {};
};

}  // namespace rollback_session
