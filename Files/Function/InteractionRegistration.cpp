/*
 * Registers the same kind of name table for dialogs, high scores and input, with the dialog and
 * high score names bound to their own handlers and the keyboard, mouse and other input names bound
 * to one shared routine. InitInteractionFunctions sets the dialog caption from the game's display
 * name, registers the table and then calls AddGestureFunctions, which adds nothing here. The
 * display name must be filled in before that call.
 */
#include "Files/Code/FunctionRegistry.h"
#include "Files/Dialog/InputQuery.h"
#include "Files/Function/BuiltinNameTable.h"
#include "Files/Function/DialogBuiltins.h"
#include "Files/Function/HighScoreBuiltins.h"
#include "Files/Function/PlatformFunctionsStub.h"
#include "Files/Function/PlatformRegistration.h"
#include "Files/GameReader/HeaderFields.h"

namespace {

// One constant feeds every row from "keyboard_get_numlock" to "browser_input_capture", so changing
// it rebinds them all. Those rows declare 0, 1, 2 or 4 arguments, so a routine put here cannot
// count on a fixed number of them.
constexpr TRoutine kInputNotBuilt = F_PlatformNotAvailableYet;

// The anonymous namespace keeps this table private to the file, so another source file may use the
// same table name. To give one input name its own handler, replace the constant in that row and
// leave the string and the count alone.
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
    {"keyboard_get_numlock", kInputNotBuilt, 0},
    {"keyboard_set_numlock", kInputNotBuilt, 1},
    {"keyboard_key_press", kInputNotBuilt, 1},
    {"keyboard_key_release", kInputNotBuilt, 1},
    {"keyboard_set_map", kInputNotBuilt, 2},
    {"keyboard_get_map", kInputNotBuilt, 1},
    {"keyboard_unset_map", kInputNotBuilt, 0},
    {"keyboard_check", kInputNotBuilt, 1},
    {"keyboard_check_pressed", kInputNotBuilt, 1},
    {"keyboard_check_released", kInputNotBuilt, 1},
    {"keyboard_check_direct", kInputNotBuilt, 1},
    {"mouse_check_button", kInputNotBuilt, 1},
    {"mouse_check_button_pressed", kInputNotBuilt, 1},
    {"mouse_check_button_released", kInputNotBuilt, 1},
    {"mouse_wheel_up", kInputNotBuilt, 0},
    {"mouse_wheel_down", kInputNotBuilt, 0},
    {"keyboard_virtual_show", kInputNotBuilt, 4},
    {"keyboard_virtual_hide", kInputNotBuilt, 0},
    {"keyboard_virtual_status", kInputNotBuilt, 0},
    {"keyboard_virtual_height", kInputNotBuilt, 0},
    {"keyboard_clear", kInputNotBuilt, 1},
    {"mouse_clear", kInputNotBuilt, 1},
    {"io_clear", kInputNotBuilt, 0},
    {"device_mouse_dbclick_enable", kInputNotBuilt, 0},
    {"browser_input_capture", kInputNotBuilt, 1},
};

}  // namespace

// Empty, so no gesture name is registered from here; the function exists so that the call in
// InitInteractionFunctions has something to link to.
void AddGestureFunctions() {}

void InitInteractionFunctions() {
  Dialog_SetWindowCaption(g_pGameDisplayName.c_str());
  RegisterBuiltinNames(kInteractionNames);
  AddGestureFunctions();
}
