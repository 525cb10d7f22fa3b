/*
 * Answers script calls about the platform: some handlers do real work through SDL, LoadSave or the
 * input sink, while others give a constant or just hand out a request id. Opening URLs, analytics
 * and the debug switch go through one changeable table of function pointers, s_serviceHooks. A
 * pause waits in one flag after RaiseOSPauseEvent until UpdateOSEvents moves it to the flag
 * F_OsIsPaused reads, so the update has to run once per step. Several handlers write a default
 * result before checking their arguments, so that an early return still leaves an answer.
 */
#include "Files/Function/Quja/PlatformServices.h"

#include <SDL2/SDL.h>
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Quja/OsInfo.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/Graphics/PlatformWindow.h"
#include "Files/IO/LoadSave.h"
#include "Files/IO/PlatformHooks.h"
#include "Files/IO/SystemInfo.h"
#include "Files/IO/UrlOpener.h"
#include "Files/Input/InputSink.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Platform/Timing.h"

namespace {

constexpr int kCloudEventSubtype = 67;
constexpr int kNetworkConnected = 2;
// Longest udid text put in the os_get_info map; longer ones are cut.
constexpr size_t kMaxUdidLength = 2047;

// Fills the analyticsEventExt slot so that F_AnalyticsEventExt can call it without a null test;
// the pairs are dropped.
void NoAnalyticsPairs(const char*, int, const AnalyticsPair*) {}

// The initializers follow the field order of PlatformServiceHooks. The first three are called
// without a null test and must be set; only setDebugMode may be null, which F_KzlReleaseMode
// checks.
const PlatformServiceHooks kPlatformHooks = {OpenURL, QJAnalyticsEvent, NoAnalyticsPairs, nullptr};
// The live copy the built-ins call through. kPlatformHooks stays unchanged, so
// PlatformServices_Reset can copy it back.
PlatformServiceHooks s_serviceHooks = kPlatformHooks;

// Set by RaiseOSPauseEvent and cleared by the next UpdateOSEvents, so several raises between two
// updates count as one.
bool s_pauseEventRaised = false;  // g_OSPauseEventRaised
bool s_pauseEvent = false;        // g_OSPauseEvent: true for the step after
bool s_keypadOpen = false;        // nothing on the desktop opens one
// Nothing assigns these, so the three tilt built-ins answer 0.
float s_accelX = 0, s_accelY = 0, s_accelZ = 0;

// A text shorter than the prefix differs at its ending zero, so the answer is false and nothing
// past its end is read.
bool StartsWithIgnoringCase(const char* text, const char* prefix) {
  return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// The name as a file URL: the save area first, then the bundle; "" when
// neither has it.
std::string FileUrlOf(const char* name) {
  std::string path;
  if (LoadSave::SaveFileExists(name)) {
    path = LoadSave::GetSaveFileName(name);
  } else if (LoadSave::BundleFileExists(name)) {
    // GetBundleFileName is the fallback for when ExactFilePath has no answer. If both are empty,
    // the caller gets "" and treats the file as missing.
    path = LoadSave::ExactFilePath(name);
    if (path.empty()) path = LoadSave::GetBundleFileName(name);
  }
  if (path.empty()) return std::string();
  // An absolute path already begins with its slash: "file:/home/...", never
  // "file://home/...", which would name a host.
  return "file:" + path;
}

// Shared by the three url_open built-ins. The result is 0 on every path, since what the openUrl
// hook returns is not passed on to the script.
void OpenUrlText(RValue& result, int count, RValue* arguments) {
  SetRealResult(result, 0);
  if (count != 1) {
    QJError("Illegal argument count");
    return;
  }
  if (arguments[0].Kind() != VALUE_STRING) {
    QJError("Illegal argument type");
    return;
  }
  const char* text = QJGetString(arguments, 0);
  const char* colon = std::strchr(text, ':');
  // Without a colon, or with a single character before it, the text is taken as a file name:
  // "notes.html" and "c:notes.html" are both looked up by FileUrlOf, while "mailto:x" goes on as a
  // URL.
  if (colon == nullptr || colon == text + 1) {
    const std::string url = FileUrlOf(text);
    if (url.empty()) {
      QJError(
          "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or "
          "included "
          "file.");
      return;
    }
    // This "file:" URL goes straight to the hook. The protocol test below would refuse it, because
    // that test is meant for texts that came with their own protocol.
    s_serviceHooks.openUrl(url.c_str());
    return;
  }
  if (StartsWithIgnoringCase(text, "file:/") || StartsWithIgnoringCase(text, "javascript:")) {
    QJError("Requested URI protocol is not supported.");
    return;
  }
  s_serviceHooks.openUrl(text);
}

// Cloud calls answer the id the platform's request would take; this platform
// makes none, so no cloud event follows.
bool CloudArgumentsValid(int count, RValue* arguments) {
  if (count != 2) {
    QJError("Illegal argument count");
    return false;
  }
  if (arguments[0].Kind() != VALUE_STRING && arguments[1].Kind() != VALUE_STRING) {
    QJError("Illegal argument type");
    return false;
  }
  return true;
}

// The getters from here on share the signature Variable_BuiltIn_Replace takes. They ignore the
// instance and the int, write a number to value and return true.
bool OsTypeGetter(CInstance*, int, RValue* value) {
  RValue_SetReal(value, kPlatformLinux);
  return true;
}
bool OsDeviceGetter(CInstance*, int, RValue* value) {
  RValue_SetReal(value, GetDeviceM());
  return true;
}
bool OsVersionGetter(CInstance*, int, RValue* value) {
  RValue_SetReal(value, GetVersionM());
  return true;
}
// A constant -1: the desktop program does not run in a browser.
bool OsBrowserGetter(CInstance*, int, RValue* value) {
  RValue_SetReal(value, -1);
  return true;
}
// With no browser around the game, browser_width and browser_height answer the display's size.
bool BrowserWidthGetter(CInstance*, int, RValue* value) {
  RValue_SetReal(value, Graphics_DisplayWidth());
  return true;
}
bool BrowserHeightGetter(CInstance*, int, RValue* value) {
  RValue_SetReal(value, Graphics_DisplayHeight());
  return true;
}

}  // namespace

// Hands out the live table itself, so a hook assigned through the reference is used from the next
// built-in call on.
PlatformServiceHooks& PlatformServices_Hooks() { return s_serviceHooks; }

void PlatformServices_Reset() {
  // kPlatformHooks holds null for setDebugMode, so the installed switch is saved across the copy.
  // Without this, kzl_release_mode would do nothing after a reset.
  const auto setDebugMode = s_serviceHooks.setDebugMode;
  s_serviceHooks = kPlatformHooks;
  s_serviceHooks.setDebugMode = setDebugMode;
  s_pauseEventRaised = false;
  s_pauseEvent = false;
}

void F_UrlOpen(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  OpenUrlText(result, count, arguments);
}

// The target and options mean nothing here: only the URL is used.
void F_UrlOpenExt(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  // Passing 1 for any positive count gets the extra arguments past the check for exactly one in
  // OpenUrlText. A call with no arguments still passes 0 and raises the count error.
  OpenUrlText(result, count > 0 ? 1 : 0, arguments);
}

void F_UrlOpenFull(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  OpenUrlText(result, count > 0 ? 1 : 0, arguments);
}

void F_UrlGetDomain(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetStringResult(result, "localhost");
}

void F_ShopLeaveRating(RValue&, CInstance*, CInstance*, int, RValue*) {}

void F_GetTimer(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, double(Timing_Time()));
}

void F_OsGetInfo(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // Os_Get_Info takes and releases the data-structure lock itself. The block below takes it again
  // for the added keys and ends before the result is written.
  const int map = Os_Get_Info();
  {
    DS_AutoMutex lock;
    const std::string udid = GetUDID();
    // GetUDID can answer this marker text instead of an id; the "udid" key is then left out, so
    // scripts should test for it.
    if (udid != "NOT YET SUPPORTED") AddToDsMap(map, "udid", udid.substr(0, kMaxUdidLength).c_str());
    AddToDsMap(map, "is64bit", 1.0);
  }
  // Whatever result held is released before the map reference overwrites it.
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_DS_MAP, map);
}

void F_OsGetConfig(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetStringResult(result, g_pQujaConfig);
}

void F_OsGetLanguage(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetStringResult(result, GetLanguageString());
}

void F_OsGetRegion(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetStringResult(result, GetRegionString());
}

// Answers 0 without reading the permission name, as does os_check_permission.
void F_OsRequestPermission(RValue& result, CInstance*, CInstance*, int, RValue*) { SetRealResult(result, 0); }

void F_OsCheckPermission(RValue& result, CInstance*, CInstance*, int, RValue*) { SetRealResult(result, 0); }

void F_CodeIsCompiled(RValue& result, CInstance*, CInstance*, int, RValue*) { SetRealResult(result, 1); }

void F_IsKeypadOpen(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, s_keypadOpen ? 1 : 0);
}

void F_DeviceGetTiltX(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, s_accelX);
}
void F_DeviceGetTiltY(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, s_accelY);
}
void F_DeviceGetTiltZ(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, s_accelZ);
}

void F_OsIsPaused(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, s_pauseEvent ? 1 : 0);
}

// Whether the game window has the keyboard focus; 0 without a window.
void F_WindowHasFocus(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // The global is cast back to the SDL type here, and the null test has to come before
  // SDL_GetWindowFlags.
  auto* window = static_cast<SDL_Window*>(g_pMainWindow);
  const bool focused = window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  SetRealResult(result, focused ? 1 : 0);
}

// Every attempt mode only asks whether the network can be reached here.
void F_OsIsNetworkConnected(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  // The mode is optional. Values 0 to 3 all lead to the same query below; 4 or -1 sets false first
  // and then raises the error.
  if (count > 0) {
    const int32_t mode = QJGetInt32(arguments, 0);
    if (mode < 0 || mode > 3) {
      SetBoolResult(result, false);
      QJError("os_is_network_connected called with unsupported attempt_connection parameter (%d)\n", mode);
      return;
    }
  }
  const int state = GetIsNetworkConnected() ? kNetworkConnected : 0;
  SetBoolResult(result, state == kNetworkConnected);
}

void F_OsPowersaveEnable(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  // Index 0 is read whatever count the script passed, so the read goes through PaddedArguments
  // instead of the raw array. Other handlers here do the same.
  PaddedArguments<1> arguments(count, given);
  QJPowersaveEnable(QJGetBool(arguments, 0));
}

void F_OsLockOrientation(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetRealResult(result, 0);
  // A positive argument allows only the present orientation: if GetOrientation answers 2, the
  // flags are false, false, true, false. Zero or a negative number allows all four again.
  if (QJGetInt32(arguments, 0) > 0) {
    const int current = GetOrientation();
    RestrictOrientation(current == 0, current == 1, current == 2, current == 3);
  } else {
    RestrictOrientation(true, true, true, true);
  }
}

void F_OsSetOrientationLock(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const bool landscape = QJGetBool(arguments, 0);
  const bool portrait = QJGetBool(arguments, 1);
  // The flags stand for orientations 0 to 3 in order, as in F_OsLockOrientation, so landscape
  // covers 0 and 2 and portrait covers 1 and 3. With landscape true and portrait false, 0 and 2
  // remain allowed.
  RestrictOrientation(landscape, portrait, landscape, portrait);
  SetRealResult(result, 0);
}

void F_AnalyticsEvent(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  s_serviceHooks.analyticsEvent(QJGetString(arguments, 0));
}

// A lone last argument is ignored; any pair that is not a string key and a
// number value makes the whole call malformed.
void F_AnalyticsEventExt(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  // Only the name is read through the padding. The pairs come from given directly, where the
  // loop's bound on count keeps the index in range.
  PaddedArguments<1> arguments(count, given);
  const std::string name = QJGetString(arguments, 0);
  std::vector<AnalyticsPair> pairs;
  // Five arguments are a name and two pairs: (5 - 1) / 2 = 2. Four give 1, and the last argument
  // is left over. With one or none, the guard keeps the size at 0.
  pairs.reserve(size_t(count > 1 ? (count - 1) / 2 : 0));
  bool malformed = false;
  for (int key = 1; key + 1 < count; key += 2) {
    // val is read as a number, so the Kind test has to come first.
    if (given[key].Kind() == VALUE_STRING && given[key + 1].Kind() == VALUE_REAL) {
      pairs.push_back({QJGetString(given, key), given[key + 1].val});
    } else {
      malformed = true;
    }
  }
  // Checked after the loop, so several bad pairs raise one error and no part of the event is sent.
  if (malformed) {
    QJError("malformed analytics parameter must be string, number pair");
    return;
  }
  // An event without pairs goes through the plain hook. Otherwise the hook gets a pointer into the
  // local vector, valid only during the call, so a hook that keeps the pairs has to copy them.
  if (pairs.empty()) {
    s_serviceHooks.analyticsEvent(name.c_str());
  } else {
    s_serviceHooks.analyticsEventExt(name.c_str(), int(pairs.size()), pairs.data());
  }
}

// Answers an id only if the file can really be read, and 0 otherwise. The save area's copy is
// preferred to the bundle's, as in FileUrlOf.
void F_CloudFileSave(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetRealResult(result, 0);
  if (!CloudArgumentsValid(count, arguments)) return;
  const char* name = QJGetString(arguments, 0);
  int length = 0;
  char* data = nullptr;
  if (LoadSave::SaveFileExists(name)) {
    data = LoadSave::ReadSaveFile(name, &length);
  } else if (LoadSave::BundleFileExists(name)) {
    data = LoadSave::ReadBundleFile(name, &length);
  } else {
    dbg_csol->Output("ERROR!!! :: Failed to open file: %s\n", name);
    return;
  }
  if (data == nullptr) {
    dbg_csol->Output("ERROR!!! :: Failed to open file: %s\n", LoadSave::GetFullPathName(name).c_str());
    return;
  }
  // The contents are not sent anywhere; the read only proved that the file can be loaded, and its
  // buffer has to be released here.
  MemoryManager::Free(data);
  SetRealResult(result, HttpRequest_NextId());
}

void F_CloudStringSave(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetRealResult(result, 0);
  if (!CloudArgumentsValid(count, arguments)) return;
  SetRealResult(result, HttpRequest_NextId());
}

// Unlike the two save calls, this has no arguments to check, so every call takes an id.
void F_CloudSynchronise(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, HttpRequest_NextId());
}

void F_DebugInputRecord(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  g_pInputSink->StartRecording(QJGetInt32(arguments, 0));
}

void F_DebugInputSave(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  g_pInputSink->SaveRecording(QJGetString(arguments, 0));
}

void F_DebugInputPlayback(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // Loading comes first, so that playback starts from the recording just named.
  g_pInputSink->LoadPlaybackBuffer(QJGetString(arguments, 0));
  g_pInputSink->StartPlayback();
}

void F_KzlReleaseMode(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const double release = QJGetReal(arguments, 0);
  // The sense is reversed: release mode 1 turns debug mode off and 0 turns it on. Values from 0.5
  // up count as release.
  if (s_serviceHooks.setDebugMode != nullptr) s_serviceHooks.setDebugMode(release < 0.5);
}

int Quja_GetPlatform_DoWork() { return kPlatformLinux; }

// Only leaves a mark; scripts see no change until the next UpdateOSEvents.
void RaiseOSPauseEvent() { s_pauseEventRaised = true; }

// The first update after a raise sets s_pauseEvent, and the next one clears it. If another raise
// arrives in between, the first branch runs again and os_is_paused stays true for one more step.
void UpdateOSEvents() {
  if (s_pauseEventRaised) {
    dbg_csol->Output("Pause event has been registered for this frame\n");
    s_pauseEvent = true;
    s_pauseEventRaised = false;
  } else if (s_pauseEvent) {
    dbg_csol->Output("Pause event has been unregistered\n");
    s_pauseEvent = false;
  }
}

// A second call within one step would clear the pause event early. Since the platform's update
// runs first, a pause raised inside it is already visible in the same step.
void UpdateQujaFunctions() {
  UpdateQujaFunctionsM();
  UpdateOSEvents();
}

void QuitQujaFunctions() { QuitQujaFunctionsM(); }

void InitQujaFunctionConstants() { InitQujaConstantsM(); }

// Replaces entries that exist, so the variable table has to be filled before this runs. The null
// argument leaves the variables without a setter.
void PlatformServices_InstallVariables() {
  Variable_BuiltIn_Replace("os_type", OsTypeGetter, nullptr);
  Variable_BuiltIn_Replace("os_device", OsDeviceGetter, nullptr);
  Variable_BuiltIn_Replace("os_version", OsVersionGetter, nullptr);
  Variable_BuiltIn_Replace("os_browser", OsBrowserGetter, nullptr);
  Variable_BuiltIn_Replace("browser_width", BrowserWidthGetter, nullptr);
  Variable_BuiltIn_Replace("browser_height", BrowserHeightGetter, nullptr);
}

// A negative count becomes a huge size_t, so the comparison then runs to the end of the strings.
int qj_strnicmp(const char* a, const char* b, int count) { return strncasecmp(a, b, size_t(count)); }

// The data holds the description (received-length bytes), then the result.
int CloudFuncAsync(HTTP_REQ_CONTEXT* record, void*, int* mapIndex) {
  const char* data = reinterpret_cast<const char*>(record->m_pData);
  rel_csol->Output("CloudFuncAsync. nDownloadBufferSize: %d. nDownloadOffset: %d. Buffer: %s.\n",
                   record->m_Capacity, record->m_Received, data != nullptr ? data : "");
  // A negative received length counts as 0, which makes the whole buffer the result text.
  const int32_t split = record->m_Received < 0 ? 0 : record->m_Received;
  const bool hasData = data != nullptr && record->m_Capacity > 0;
  // The cut never passes the capacity. With capacity 20 and 5 received, the description has up to
  // 5 bytes and the result up to 15; with 30 received, the cut is 20 and no result is left.
  // Without data it is 0.
  const int32_t cut = hasData && split < record->m_Capacity ? split : (hasData ? record->m_Capacity : 0);
  // strnlen ends the text at a zero byte or at the cut, so this part needs no terminator of its
  // own. The result part is bounded the same way.
  const std::string description = hasData ? std::string(data, strnlen(data, size_t(cut))) : std::string();
  const bool hasResult = hasData && record->m_Capacity > cut;
  const std::string resultText =
      hasResult ? std::string(data + cut, strnlen(data + cut, size_t(record->m_Capacity - cut)))
                : std::string();
  // The status decides which texts are filled. Below zero, such as -1, the result text goes to
  // "errorString" and there is no description. Zero puts it in "resultString" with the
  // description, and a positive status passes the description alone.
  const int32_t status = record->m_HttpStatus;
  *mapIndex =
      CreateDsMap(5, "id", double(record->m_ID), nullptr, "errorString", 0.0,
                  status < 0 && hasResult ? resultText.c_str() : nullptr, "resultString", 0.0,
                  status == 0 && hasResult ? resultText.c_str() : nullptr, "status", double(status), nullptr,
                  "description", 0.0, status >= 0 && hasData ? description.c_str() : nullptr);
  return kCloudEventSubtype;
}
