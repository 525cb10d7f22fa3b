// A byte stream for the WebSocket client whose reads hand out scripted pieces
// in order (a read takes at most one piece) and whose writes are recorded,
// `writeLimit` bytes a call at most. Shared by the tests and a fuzz target.
#pragma once

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <string>

#include "Files/Networking/RawWebSocketClient.h"

namespace nettest {

struct ScriptedStream : RawWebSocketClient::Stream {
  std::deque<std::string> pieces;
  std::string written;
  bool ended = false;  // after the pieces, reads answer 0
  int writeLimit = INT_MAX;
  int connectResult = kWSConnected;

  int ProcessConnection() override { return connectResult; }
  int Read(void* buffer, int size) override {
    if (pieces.empty()) return ended ? 0 : -1;
    std::string& piece = pieces.front();
    const size_t count = std::min(piece.size(), static_cast<size_t>(size));
    std::memcpy(buffer, piece.data(), count);
    piece.erase(0, count);
    if (piece.empty()) pieces.pop_front();
    return static_cast<int>(count);
  }
  bool ReadWaiting() override { return !pieces.empty() || ended; }
  int Write(const void* data, int size) override {
    const int taken = std::min(size, writeLimit);
    written.append(static_cast<const char*>(data), static_cast<size_t>(taken));
    return taken;
  }
};

}  // namespace nettest
