// The mixer source name of every voice slot; null while there is none
// (before start-up and while the voice count changes).
#pragma once

#include <vector>

extern std::vector<unsigned>* g_pAudioSources;
