// Replaced when voices land (they own the source-name table); until then a
// host or test installs a table of its own, or there is none.
#include "QJAL/src/AudioSources.h"

std::vector<unsigned>* g_pAudioSources = nullptr;
