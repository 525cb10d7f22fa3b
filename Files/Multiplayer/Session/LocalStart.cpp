/*
 * Gates the start of a local game through three flags: _prefs_set lets StartGame succeed,
 * _game_started lets Poll go on, and _running ends both polling and preference changes.
 */
#include "Files/Multiplayer/Session/LocalStart.h"

#include <cstring>

namespace rollback_session {

void LocalStart::Poll() {
  if (_running) return;
  if ((_manual_start || _use_prefs) && !_game_started) return;
  // Set before the event, so a listener that polls from inside on_event does not raise GameRunning
  // twice.
  _running = true;
  Event event;
  event.code = GameRunning;
  if (_listener != nullptr) _listener->on_event(event);
}

SessionResult LocalStart::StartGame() {
  if (_use_prefs && !_prefs_set) return NotAllowedNow;
  _game_started = true;
  return Ok;
}

SessionResult LocalStart::SetPlayerPrefs(int player, const char* data, unsigned size) {
  if (!_use_prefs || _running) return NotAllowedNow;
  if (size > unsigned(kMaxPrefsBytes)) return PrefsTooLarge;
  Event event;
  event.code = PreferencesSet;
  event.player = player;
  event.u.preferences.size = int32_t(size);
  if (data != nullptr && size > 0) std::memcpy(event.u.preferences.data, data, size);
  // Set before the event, so a listener may call StartGame from it.
  _prefs_set = true;
  if (_listener != nullptr) _listener->on_event(event);
  return Ok;
}

SessionResult LocalStart::SendChat(const char* text, int recipient) {
  Event event;
  event.code = ChatMessage;
  event.player = 0;
  event.u.chat.recipient = recipient;
  if (text != nullptr) {
    std::strncpy(event.u.chat.text, text, kChatTextBytes - 1);
    // strncpy writes no terminator when the text fills the space.
    event.u.chat.text[kChatTextBytes - 1] = '\0';
  }
  if (_listener != nullptr) _listener->on_event(event);
  return Ok;
}

}  // namespace rollback_session
