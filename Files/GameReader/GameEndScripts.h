// The game-end scripts: the code indices the data file lists to run once
// when the game is asked to end. Start-up's loader fills them (views into the
// loaded file); ending the game runs them.
#pragma once

#include <cstdint>

// -1 once they have run: they never run again in this process.
extern int32_t g_numGameEndScripts;
// g_numGameEndScripts little-endian 32-bit code indices.
extern const uint8_t* g_pGameEndScripts;
