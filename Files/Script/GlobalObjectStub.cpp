// Replaced when the variable tables and the global object land.
#include "Files/Script/GlobalObjectStub.h"

CInstance* g_pGlobal = nullptr;
