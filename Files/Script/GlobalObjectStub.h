// The global object global initialisation scripts run with as self and
// other. Replaced when the variable tables and the global object land.
#pragma once

class CInstance;

extern CInstance* g_pGlobal;
