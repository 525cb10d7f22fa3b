// What stands behind a Session: one backend per started session (single
// player, sync test, peer-to-peer, spectator). The slots below are the whole
// set the session forwards to; a backend overrides what it offers, and the
// defaults give the answers a backend without the operation gives.
#pragma once

#include "Files/Multiplayer/Session/SessionTypes.h"

namespace rollback_session {

class Backend {
 public:
  virtual ~Backend() = default;

  virtual SessionResult DoPoll() = 0;
  // `queue` receives player_num - 1.
  virtual SessionResult AddPlayer(Player& player, int& queue) = 0;
  virtual SessionResult AddLocalInput(int queue, void* values, int size) = 0;
  // Fills `values` (capacity `size` bytes) with every player's input of the
  // current frame, one input size per player in queue order; bit i of
  // `disconnect_flags` marks a player whose input is zero because it is
  // disconnected or not present yet.
  virtual SessionResult SyncInput(void* values, int size, int& disconnect_flags) = 0;
  virtual SessionResult IncrementFrame() = 0;

  virtual SessionResult DisconnectPlayer(int queue);
  virtual SessionResult GetNetworkStats(NetworkStats& stats, int queue);
  virtual SessionResult SetFrameDelay(int frames);
  virtual SessionResult SetDisconnectTimeout(int ms);
  virtual SessionResult SetDisconnectNotifyStart(int ms);
  virtual SessionResult SetReportChecksum(bool report);
  virtual SessionResult UseRandomInput(bool random);
  virtual SessionResult SyncOnFrame(bool reset);
  virtual SessionResult StartGame();
  virtual SessionResult SendChatMsg(const char* text, int recipient);
  virtual SessionResult SetPlayerPrefs(char* data, unsigned size);
  virtual SessionResult SetPlayerPrefs(char* data, unsigned size, unsigned queue);
  virtual SessionResult SetPlayerToken(const char* token);
  virtual SessionResult SetExtraNetworkLatency(int ms);
  // -1 when the backend confirms no frames.
  virtual int GetLastConfirmedFrame();
  virtual void UpdateStats(Stats& stats);
};

}  // namespace rollback_session
