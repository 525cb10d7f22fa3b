// The start-of-game rules the two local backends share with the
// peer-to-peer one, so the game's flow is the same in every mode: with a
// manual start or player preferences the game waits for StartGame, which in
// turn waits for the preferences; the next poll then raises GameRunning.
// Also the chat and preference events the local backends raise themselves.
#pragma once

#include "Files/Multiplayer/Session/SessionListener.h"
#include "Files/Multiplayer/Session/SessionTypes.h"

namespace rollback_session {

class LocalStart {
 public:
  LocalStart(SessionListener* listener, bool manual_start, bool use_prefs)
      : _listener(listener), _manual_start(manual_start), _use_prefs(use_prefs) {}

  // Raises GameRunning once, as soon as nothing holds the start back.
  void Poll();
  SessionResult StartGame();
  // NotAllowedNow unless preferences are on and the game is not running;
  // PrefsTooLarge above kMaxPrefsBytes; otherwise raises PreferencesSet.
  SessionResult SetPlayerPrefs(int player, const char* data, unsigned size);
  // Raises ChatMessage from player 0 (the text cut to 127 characters).
  SessionResult SendChat(const char* text, int recipient);
  bool running() const { return _running; }

 private:
  SessionListener* _listener;
  bool _manual_start;
  bool _use_prefs;
  bool _running = false;
  bool _game_started = false;
  bool _prefs_set = false;
};

}  // namespace rollback_session
