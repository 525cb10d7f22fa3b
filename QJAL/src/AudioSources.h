// The core source name of every voice slot; null while there is none
// (before start-up and while the voice count changes).
#pragma once

#include <vector>

extern std::vector<unsigned>* g_pAudioSources;

// A table of count names with a core source generated for each.
void Audio_CreateSources(int count);
// Deletes every source of the table and the table itself.
void Audio_DeleteSources();
