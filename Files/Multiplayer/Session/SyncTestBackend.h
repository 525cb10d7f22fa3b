// One machine checking the game for determinism: after every frame it loads
// the previous frame's state, re-simulates that frame with the same inputs
// through the listener, and compares the two saved states' checksums. A
// mismatch is written to the error stream with both state dumps and the
// difference report, then the debugger break; the run goes on. The first
// frame and the two frames at a synchronisation point are not checked.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Multiplayer/Session/Backend.h"
#include "Files/Multiplayer/Session/GameInput.h"
#include "Files/Multiplayer/Session/LocalStart.h"
#include "Files/Multiplayer/Session/SessionListener.h"
#include "Files/Multiplayer/Session/Sync.h"

namespace rollback_session {

class SyncTestBackend : public Backend {
 public:
  // num_players 1 to kMaxPlayers, input_size 1 to kGameInputMaxBytes (a
  // violation is the assertion report). `game` is ignored.
  SyncTestBackend(SessionListener* listener, const char* game, int num_players, int input_size,
                  bool manual_start, bool use_prefs);

  SessionResult DoPoll() override;
  SessionResult AddPlayer(Player& player, int& queue) override;
  // ORs the bytes (at most one input size) into the queue's input of the
  // current frame; BadPlayerNumber for a queue outside the players.
  SessionResult AddLocalInput(int queue, void* values, int size) override;
  // Every player's input, one input size each in player order, as far as
  // `size` holds them; flags 0. Players after the first get random bytes
  // unless UseRandomInput(false).
  SessionResult SyncInput(void* values, int size, int& disconnect_flags) override;
  SessionResult IncrementFrame() override;
  SessionResult UseRandomInput(bool random) override;
  SessionResult SyncOnFrame(bool reset) override;
  SessionResult StartGame() override;
  SessionResult SendChatMsg(const char* text, int recipient) override;
  SessionResult SetPlayerPrefs(char* data, unsigned size) override;
  SessionResult SetPlayerPrefs(char* data, unsigned size, unsigned queue) override;
  int GetLastConfirmedFrame() override;

 private:
  // What the last frame produced, compared against its re-simulation.
  struct SavedInfo {
    std::vector<GameInput> inputs;
    int frame = -1;
    uint32_t checksum = 0;
    std::vector<unsigned char> state;
  };

  void CheckFrame(int frame);

  SessionListener* _listener;
  Sync _sync;
  int _num_players;
  int _input_size;
  int _last_verified = 0;
  int _sync_frame = -1;
  bool _rollingback = false;
  bool _random_input = true;
  LocalStart _start;
  std::vector<GameInput> _current_input;
  std::vector<GameInput> _last_input;
  SavedInfo _saved;
};

}  // namespace rollback_session
