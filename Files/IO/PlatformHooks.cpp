/*
 * Gives the hooks bodies that keep no state and ignore their arguments, so they can be called in
 * any order.
 */
#include "Files/IO/PlatformHooks.h"

int GetOrientation() { return 0; }
void RestrictOrientation(bool, bool, bool, bool) {}
void QJLockOrientation(bool) {}
int GetDeviceM() { return -1; }
int AdDisplayWidth(int) { return 0; }
int AdDisplayHeight(int) { return 0; }
void QJPowersaveEnable(bool) {}
void QJAnalyticsEvent(const char*) {}
void UpdateQujaFunctionsM() {}
void QuitQujaFunctionsM() {}
void InitQujaConstantsM() {}
