#include "Files/GameReader/GameEndScripts.h"

int32_t g_numGameEndScripts = 0;
const uint8_t* g_pGameEndScripts = nullptr;
