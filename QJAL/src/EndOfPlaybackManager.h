// Carries the end of every played sound from the render thread to the game
// thread.
#pragma once

#include <vector>

class EndOfPlaybackManager {
 public:
  // Render thread: reports the listed mixer sources finished, then empties
  // the list.
  void QueueFinishedSources(std::vector<unsigned>& names);
};

// Made by the library's start-up; null until then.
extern EndOfPlaybackManager* g_EndOfPlaybackManager;
