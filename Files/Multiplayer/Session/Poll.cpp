#include "Files/Multiplayer/Session/Poll.h"

namespace rollback_session {

void Poll::RegisterLoop(IPollSink* sink) { _sinks.push_back(sink); }

bool Poll::Pump() {
  bool attention = false;
  // By index: a sink may register another one while it is polled.
  for (size_t i = 0; i < _sinks.size(); ++i) {
    if (_sinks[i] != nullptr && !_sinks[i]->OnLoopPoll()) attention = true;
  }
  return attention;
}

}  // namespace rollback_session
