// Tuning lookups of the renderer. There is no backing store: every key
// answers with the caller's default, so the built-in speaker arrangement is
// used, stereo duplication is off and the matrix is not scaled.
#pragma once

const char* GetConfigValue(const char* section, const char* key, const char* def);
int ConfigValueExists(const char* section, const char* key);
int GetConfigValueInt(const char* section, const char* key, int def);
float GetConfigValueFloat(const char* section, const char* key, float def);
int GetConfigValueBool(const char* section, const char* key, int def);
