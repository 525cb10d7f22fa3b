// Platform questions and jobs that mean nothing on the desktop: other
// platforms fill them; here they answer fixed values or do nothing.
#pragma once

int GetOrientation();  // 0
void RestrictOrientation(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped);
void QJLockOrientation(bool locked);
int GetDeviceM();             // -1
int AdDisplayWidth(int ad);   // 0
int AdDisplayHeight(int ad);  // 0
void QJPowersaveEnable(bool enable);
void QJAnalyticsEvent(const char* event);
void UpdateQujaFunctionsM();
void QuitQujaFunctionsM();
void InitQujaConstantsM();
