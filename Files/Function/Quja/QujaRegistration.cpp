// The platform-service group ("Quja..") and the Windows tile names: the
// services of this platform with their handlers, every name other platforms
// provide with its fixed answer, and the runtime's object-model built-ins
// last. The order fixes the registry indices.
#include <initializer_list>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Common/BuiltinNameTable.h"
#include "Files/Function/Common/FixedAnswerNames.h"
#include "Files/Function/Common/PlatformRegistration.h"
#include "Files/Function/Interaction/InputBuiltins.h"
#include "Files/Function/Quja/GuiSpaceBuiltins.h"
#include "Files/Function/Quja/JavaScriptFunctions.h"
#include "Files/Function/Quja/PlatformServices.h"
#include "Files/Function/Quja/TextDigests.h"
#include "Files/Function/Quja/VideoBuiltins.h"
#include "Files/Step/StepHooks.h"

namespace {

// A row holds the script name, the handler and the argument count. Rows are registered from top to
// bottom, so inserting one shifts the index of everything registered later.
const BuiltinName kVirtualKeys[] = {
    {"virtual_key_add", F_VirtualKeyAdd, 5},
    {"virtual_key_delete", F_VirtualKeyDelete, 1},
    {"virtual_key_show", F_VirtualKeyShow, 1},
    {"virtual_key_hide", F_VirtualKeyHide, 1},
};

// The cloud handlers check for exactly two arguments themselves, so the counts here and in
// CloudArgumentsValid have to change together. The three url_open names end in the same helper,
// which uses only the first argument.
const BuiltinName kCloudAndUrls[] = {
    {"cloud_file_save", F_CloudFileSave, 2},
    {"cloud_string_save", F_CloudStringSave, 2},
    {"cloud_synchronise", F_CloudSynchronise, 0},
    {"url_open", F_UrlOpen, 1},
    {"url_open_ext", F_UrlOpenExt, 2},
    {"url_open_full", F_UrlOpenFull, 3},
    {"url_get_domain", F_UrlGetDomain, 1},
};

// Both spellings of display_set_gui_maximise lead to one handler, so a change to it reaches both
// names. Each spelling still takes its own place in the order.
const BuiltinName kSystemAndGui[] = {
    {"shop_leave_rating", F_ShopLeaveRating, 4},
    {"get_timer", F_GetTimer, 0},
    {"os_get_config", F_OsGetConfig, 0},
    {"os_get_info", F_OsGetInfo, 0},
    {"os_get_language", F_OsGetLanguage, 0},
    {"os_get_region", F_OsGetRegion, 0},
    {"os_request_permission", F_OsRequestPermission, 1},
    {"os_check_permission", F_OsCheckPermission, 1},
    {"code_is_compiled", F_CodeIsCompiled, 0},
    {"display_get_dpi_x", F_DisplayGetDpiX, 0},
    {"display_get_dpi_y", F_DisplayGetDpiY, 0},
    {"display_set_gui_size", F_DisplaySetGuiSize, 2},
    {"display_get_gui_width", F_DisplayGetGuiWidth, 0},
    {"display_get_gui_height", F_DisplayGetGuiHeight, 0},
    {"display_set_gui_maximise", F_DisplaySetGuiMaximise, 2},
    {"display_set_gui_maximize", F_DisplaySetGuiMaximise, 2},
};

// analytics_event_ext has -1 because its handler takes a name and then however many key and value
// pairs the script passes. The two keypad names share one handler. The base64, md5 and sha1 rows
// bind the same handlers and counts as InitTextDigestFunctions, so a change to one list has to be
// made in the other.
const BuiltinName kDevicesDigestsAndServices[] = {
    {"Quja_IsKeypadOpen", F_IsKeypadOpen, 0},
    {"device_mouse_check_button", F_Quja_MouseCheckButton, 2},
    {"device_mouse_check_button_pressed", F_Quja_MouseCheckButtonPressed, 2},
    {"device_mouse_check_button_released", F_Quja_MouseCheckButtonReleased, 2},
    {"device_mouse_x", F_Quja_MouseX, 1},
    {"device_mouse_y", F_Quja_MouseY, 1},
    {"device_mouse_raw_x", F_DeviceMouseRawX, 1},
    {"device_mouse_raw_y", F_DeviceMouseRawY, 1},
    {"device_mouse_x_to_gui", F_DeviceMouseXToGui, 1},
    {"device_mouse_y_to_gui", F_DeviceMouseYToGui, 1},
    {"device_get_tilt_x", F_DeviceGetTiltX, 0},
    {"device_get_tilt_y", F_DeviceGetTiltY, 0},
    {"device_get_tilt_z", F_DeviceGetTiltZ, 0},
    {"device_is_keypad_open", F_IsKeypadOpen, 0},
    {"os_is_paused", F_OsIsPaused, 0},
    {"window_has_focus", F_WindowHasFocus, 0},
    {"base64_encode", F_Base64Encode, 1},
    {"base64_decode", F_Base64Decode, 1},
    {"md5_string_unicode", F_MD5StringUnicode, 1},
    {"md5_string_utf8", F_MD5StringUTF8, 1},
    {"md5_file", F_MD5File, 1},
    {"sha1_string_unicode", F_SHA1StringUnicode, 1},
    {"sha1_string_utf8", F_SHA1StringUTF8, 1},
    {"sha1_file", F_SHA1File, 1},
    {"os_is_network_connected", F_OsIsNetworkConnected, 0},
    {"os_powersave_enable", F_OsPowersaveEnable, 1},
    {"os_lock_orientation", F_OsLockOrientation, 1},
    {"os_set_orientation_lock", F_OsSetOrientationLock, 2},
    {"analytics_event", F_AnalyticsEvent, 1},
    {"analytics_event_ext", F_AnalyticsEventExt, -1},
};

// A table of its own because the tile family is registered between the previous table and this
// one; joining the two would change the order.
const BuiltinName kReleaseAndSurface[] = {
    {"kzl_release_mode", F_KzlReleaseMode, 1},
    {"application_surface_draw_enable", F_ApplicationSurfaceDrawEnable, 1},
    {"application_get_position", F_ApplicationGetPosition, 0},
    {"application_surface_enable", F_ApplicationSurfaceEnable, 1},
    {"application_surface_is_enabled", F_ApplicationSurfaceIsEnabled, 0},
};

// Kept apart for the same reason: these names come after the long run of console and store
// families and before the PlayStation 5 names.
const BuiltinName kInputRecording[] = {
    {"debug_input_record", F_DebugInputRecord, 1},
    {"debug_input_save", F_DebugInputSave, 1},
    {"debug_input_playback", F_DebugInputPlayback, 1},
};

// Registered between the PlayStation 5 and Switch families. The handlers are the ones
// VideoBuiltins.h declares.
const BuiltinName kVideo[] = {
    {"video_open", F_VideoOpen, 1},
    {"video_close", F_VideoClose, 0},
    {"video_draw", F_VideoDraw, 0},
    {"video_set_volume", F_VideoSetVolume, 1},
    {"video_pause", F_VideoPause, 0},
    {"video_resume", F_VideoResume, 0},
    {"video_enable_loop", F_VideoEnableLoop, 1},
    {"video_seek_to", F_VideoSeekTo, 1},
    {"video_get_duration", F_VideoGetDuration, 0},
    {"video_get_position", F_VideoGetPosition, 0},
    {"video_get_status", F_VideoGetStatus, 0},
    {"video_get_format", F_VideoGetFormat, 0},
    {"video_is_looping", F_VideoIsLooping, 0},
    {"video_get_volume", F_VideoGetVolume, 0},
};

}  // namespace

// Alternates between tables with real handlers and families of fixed answers. Since position
// decides the index, a new name moves every later one, and reordering these calls changes indices
// even though the set of names stays the same.
void InitQujaFunctions() {
  RegisterBuiltinNames(kVirtualKeys);
  FixedAnswerNames_Register(FAMILY_PUSH_ACHIEVEMENT);
  RegisterBuiltinNames(kCloudAndUrls);
  FixedAnswerNames_Register(FAMILY_CLICKABLE);
  RegisterBuiltinNames(kSystemAndGui);
  FixedAnswerNames_Register(FAMILY_ACHIEVEMENT_LOGIN);
  RegisterBuiltinNames(kDevicesDigestsAndServices);
  FixedAnswerNames_Register(FAMILY_WINPHONE_TILE);
  RegisterBuiltinNames(kReleaseAndSurface);
  FixedAnswerNames_Register(FAMILY_EXTENSION_STUB);
  // Added by hand straight after its family, because it has a handler of its own; its place here
  // fixes its index.
  Function_Add("extension_stubfunc_string", F_StubFuncString, 0, true);
  // The list is walked from left to right, so the order of the families inside the braces matters
  // as much as the order of the calls around it.
  for (NameFamily family : {FAMILY_PS4, FAMILY_XBOXONE, FAMILY_XBOXSERIESXS, FAMILY_XBOXLIVE, FAMILY_UWP,
                            FAMILY_PSN, FAMILY_MATCHMAKING, FAMILY_WVQ_RECORDING, FAMILY_WVQ_REAL})
    FixedAnswerNames_Register(family);
  RegisterBuiltinNames(kInputRecording);
  // The second PlayStation block: the PlayStation 5 names and the pad's
  // account id once more (the first registration is the one found).
  FixedAnswerNames_Register(FAMILY_PS5);
  FixedAnswerNames_RegisterAgain("psn_account_id_for_pad");
  RegisterBuiltinNames(kVideo);
  FixedAnswerNames_Register(FAMILY_SWITCH);
  // Comes after all the platform names, so that a name added to the object-model group does not
  // move any of them.
  InitJavaScriptFunctions();
  // Adds no functions and so does not affect the indices. It swaps getters into variables that
  // exist already, so the variable table has to be built before InitQujaFunctions runs.
  PlatformServices_InstallVariables();
  // Connects the step loop to the input module: until this assignment, the startInput hook does
  // not lead to Input_StartStep.
  Step_Hooks().startInput = Input_StartStep;
}

// A separate entry point, so the indices of these names depend on when it is called relative to
// InitQujaFunctions. The Windows 8 names come before the tile names.
void InitMetroFunctions() {
  FixedAnswerNames_Register(FAMILY_WIN8);
  FixedAnswerNames_Register(FAMILY_UWP_TILE);
}
