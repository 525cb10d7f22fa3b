// The library's poll loop: the socket owner, every peer endpoint and the
// relay connection register as sinks, and the backends pump them every poll.
#pragma once

#include <vector>

namespace rollback_session {

class IPollSink {
 public:
  virtual ~IPollSink() = default;
  // false reports that the sink wants attention (Pump answers true).
  virtual bool OnLoopPoll() = 0;
};

class Poll {
 public:
  // Appends the sink; sinks are never removed, so each must outlive the Poll
  // or be pumped no more after it is gone.
  void RegisterLoop(IPollSink* sink);
  // Calls every non-null sink in registration order; true when one answered false.
  bool Pump();

 private:
  std::vector<IPollSink*> _sinks;
};

}  // namespace rollback_session
