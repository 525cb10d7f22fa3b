// Stream sounds: Ogg Vorbis files outside the game data, decoded while they
// play (ids 300000 + slot). The file is opened again for every voice.
#pragma once

#include <cstdint>

#include "QJAL/src/QJAL.h"

// A file that cannot be read still yields a sound, of duration -1 (logged).
qjal_result_t QJAL_StreamCreate(const char* path, int32_t* id);
// Stops the sound's voices at once.
qjal_result_t QJAL_StreamFree(int32_t id);
