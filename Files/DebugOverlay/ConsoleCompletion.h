// Completion of the console's first word: every name of a built-in
// function, built-in variable, object or game-data string that contains the
// typed pattern, the names that begin with it first, then the shorter ones,
// then in byte order. The candidates point into the registries.
#pragma once

#include <vector>

// Empties candidates and fills them for pattern, sorted.
void Console_PopulateCandidates(std::vector<const char*>& candidates, const char* pattern);

// The order for pattern: true when a comes before b.
bool Console_CandidateBefore(const char* a, const char* b, const char* pattern);
