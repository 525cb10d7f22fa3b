/*
 * Each getter hands back the caller's own default, a string as the same pointer and not a copy.
 */
#include "QJAL/src/QJOpenAL/Config.h"

const char* GetConfigValue(const char*, const char*, const char* def) { return def; }
int ConfigValueExists(const char*, const char*) { return 0; }
int GetConfigValueInt(const char*, const char*, int def) { return def; }
float GetConfigValueFloat(const char*, const char*, float def) { return def; }
int GetConfigValueBool(const char*, const char*, int def) { return def; }
