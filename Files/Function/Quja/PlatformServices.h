// The platform-service built-ins: opening URLs and files, the system
// information map, language and region, the timer, the network state, the
// one-step pause event, window focus, orientation and power settings,
// analytics, cloud saving, input recording, the release-mode switch and the
// read-only platform variables. Services with no work on the desktop answer
// the fixed values scripts expect. Main thread only.
#pragma once

struct RValue;
class CInstance;
class HTTP_REQ_CONTEXT;

// The platform code os_type and the profiler report: Linux.
constexpr int kPlatformLinux = 6;

struct AnalyticsPair {
  const char* key;
  double value;
};

// Where the services reach the platform; tests record through them.
struct PlatformServiceHooks {
  bool (*openUrl)(const char* url);  // OpenURL (xdg-open)
  void (*analyticsEvent)(const char* name);
  void (*analyticsEventExt)(const char* name, int pairCount, const AnalyticsPair* pairs);
  // Start-up's debug-mode switch, which "kzl_release_mode" turns; until it is
  // installed the built-in does nothing.
  void (*setDebugMode)(bool on);
};
PlatformServiceHooks& PlatformServices_Hooks();
// The hooks back to the platform's, no pause event (tests).
void PlatformServices_Reset();

#define PLATFORM_SERVICE(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments)
PLATFORM_SERVICE(F_UrlOpen);
PLATFORM_SERVICE(F_UrlOpenExt);
PLATFORM_SERVICE(F_UrlOpenFull);
PLATFORM_SERVICE(F_UrlGetDomain);
PLATFORM_SERVICE(F_ShopLeaveRating);
PLATFORM_SERVICE(F_GetTimer);
PLATFORM_SERVICE(F_OsGetInfo);
PLATFORM_SERVICE(F_OsGetConfig);
PLATFORM_SERVICE(F_OsGetLanguage);
PLATFORM_SERVICE(F_OsGetRegion);
PLATFORM_SERVICE(F_OsRequestPermission);
PLATFORM_SERVICE(F_OsCheckPermission);
PLATFORM_SERVICE(F_CodeIsCompiled);
PLATFORM_SERVICE(F_IsKeypadOpen);
PLATFORM_SERVICE(F_DeviceGetTiltX);
PLATFORM_SERVICE(F_DeviceGetTiltY);
PLATFORM_SERVICE(F_DeviceGetTiltZ);
PLATFORM_SERVICE(F_OsIsPaused);
PLATFORM_SERVICE(F_WindowHasFocus);
PLATFORM_SERVICE(F_OsIsNetworkConnected);
PLATFORM_SERVICE(F_OsPowersaveEnable);
PLATFORM_SERVICE(F_OsLockOrientation);
PLATFORM_SERVICE(F_OsSetOrientationLock);
PLATFORM_SERVICE(F_AnalyticsEvent);
PLATFORM_SERVICE(F_AnalyticsEventExt);
PLATFORM_SERVICE(F_CloudFileSave);
PLATFORM_SERVICE(F_CloudStringSave);
PLATFORM_SERVICE(F_CloudSynchronise);
PLATFORM_SERVICE(F_DebugInputRecord);
PLATFORM_SERVICE(F_DebugInputSave);
PLATFORM_SERVICE(F_DebugInputPlayback);
PLATFORM_SERVICE(F_KzlReleaseMode);
#undef PLATFORM_SERVICE

int Quja_GetPlatform_DoWork();
// The platform reports a pause (suspension) event: os_is_paused is true for
// the one step after it.
void RaiseOSPauseEvent();
// Once a step, from the step's input phase: the platform's hook, then the
// pause event's promotion.
void UpdateQujaFunctions();
void UpdateOSEvents();
void QuitQujaFunctions();
void InitQujaFunctionConstants();
// Gives the platform variables the variable table registers ("os_type",
// "os_device", "os_version", "os_browser", "browser_width"
// and "browser_height") their getters; they stay read-only.
void PlatformServices_InstallVariables();
int qj_strnicmp(const char* a, const char* b, int count);
// The completion callback of a platform's cloud service (Other event 67).
int CloudFuncAsync(HTTP_REQ_CONTEXT* record, void* userData, int* mapIndex);
