// Replaced when the engine and its end-of-playback events land: until then
// there is no manager and finished sources are only dropped.
#include "QJAL/src/EndOfPlaybackManager.h"

EndOfPlaybackManager* g_EndOfPlaybackManager = nullptr;

void EndOfPlaybackManager::QueueFinishedSources(std::vector<unsigned>& names) { names.clear(); }
