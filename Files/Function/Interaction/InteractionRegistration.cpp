/*
 * Makes the message, question, file, high score, keyboard, mouse and gesture built-ins known to
 * the script function registry. InitInteractionFunctions is the entry point: it sets the caption
 * of the dialogs from the game's display name, registers the local table, installs the input
 * variables and finishes with the gesture names. The handlers live in the included built-in
 * headers, so the code here only ties script names to them. The display name has to be filled in
 * before the entry point runs, because its text is read during the call.
 */
#include "Files/Code/FunctionRegistry.h"
#include "Files/Dialog/InputQuery.h"
#include "Files/Function/Common/BuiltinNameTable.h"
#include "Files/Function/Common/PlatformRegistration.h"
#include "Files/Function/Interaction/DialogBuiltins.h"
#include "Files/Function/Interaction/GestureBuiltins.h"
#include "Files/Function/Interaction/HighScoreBuiltins.h"
#include "Files/Function/Interaction/InputBuiltins.h"
#include "Files/GameReader/HeaderFields.h"

namespace {

// Each row ties the name a script writes to its handler and argument count. The string is the
// script-facing part: F_CheckKeyDirect could be renamed without scripts noticing, but
// "keyboard_check_direct" could not. The table has no closing entry, so a new row can go anywhere
// between the braces.
const BuiltinName kInteractionNames[] = {
    {"show_message", F_ShowMessage, 1},
    {"show_question", F_ShowQuestion, 1},
    {"show_message_async", F_ShowMessageAsync, 1},
    {"show_question_async", F_ShowQuestionAsync, 1},
    {"show_error", F_ShowError, 2},
    {"show_info", F_ShowInfo, 0},
    {"load_info", F_LoadInfo, 1},
    {"highscore_clear", F_HighscoreClear, 0},
    {"highscore_add", F_HighscoreAdd, 2},
    {"highscore_value", F_HighscoreValue, 1},
    {"highscore_name", F_HighscoreName, 1},
    {"draw_highscore", F_DrawHighscore, 4},
    {"get_integer", F_GetInteger, 2},
    {"get_integer_async", F_GetIntegerAsync, 2},
    {"get_string", F_GetString, 2},
    {"get_string_async", F_GetStringAsync, 2},
    {"get_login_async", F_GetLoginAsync, 2},
    {"get_open_filename", F_GetOpenFileName, 2},
    {"get_save_filename", F_GetSaveFileName, 2},
    {"get_open_filename_ext", F_GetOpenFileNameExt, 4},
    {"get_save_filename_ext", F_GetSaveFileNameExt, 4},
    {"keyboard_get_numlock", F_KeyboardGetNumlock, 0},
    {"keyboard_set_numlock", F_KeyboardSetNumlock, 1},
    {"keyboard_key_press", F_KeyboardKeyPress, 1},
    {"keyboard_key_release", F_KeyboardKeyRelease, 1},
    {"keyboard_set_map", F_KeyboardSetMap, 2},
    {"keyboard_get_map", F_KeyboardGetMap, 1},
    {"keyboard_unset_map", F_KeyboardUnsetMap, 0},
    {"keyboard_check", F_KeyboardCheck, 1},
    {"keyboard_check_pressed", F_KeyboardCheckPressed, 1},
    {"keyboard_check_released", F_KeyboardCheckReleased, 1},
    {"keyboard_check_direct", F_CheckKeyDirect, 1},
    {"mouse_check_button", F_CheckMouseButton, 1},
    {"mouse_check_button_pressed", F_CheckMouseButtonPressed, 1},
    {"mouse_check_button_released", F_CheckMouseButtonReleased, 1},
    {"mouse_wheel_up", F_MouseWheelUp, 0},
    {"mouse_wheel_down", F_MouseWheelDown, 0},
    {"keyboard_virtual_show", F_KeyboardVirtualShow, 4},
    {"keyboard_virtual_hide", F_KeyboardVirtualHide, 0},
    {"keyboard_virtual_status", F_KeyboardVirtualGetStatus, 0},
    {"keyboard_virtual_height", F_KeyboardVirtualGetHeight, 0},
    {"keyboard_clear", F_KeyboardClear, 1},
    {"mouse_clear", F_MouseClear, 1},
    {"io_clear", F_IOClear, 0},
    {"device_mouse_dbclick_enable", F_MouseDbClickEnable, 0},
    {"browser_input_capture", F_BrowserInputCapture, 1},
};

}  // namespace

// The gesture names sit in a table of their own, kGestureNames, so they are registered by a second
// call and not through the table above.
void AddGestureFunctions() { RegisterBuiltinNames(kGestureNames); }

void InitInteractionFunctions() {
  // Passes the characters of the current display name; a name assigned later does not reach the
  // caption through this call.
  Dialog_SetWindowCaption(g_pGameDisplayName.c_str());
  RegisterBuiltinNames(kInteractionNames);
  InputVariables_Install();
  AddGestureFunctions();
}
