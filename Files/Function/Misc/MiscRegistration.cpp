/*
 * Registers the group's script-callable names through Function_Add, each paired with its handler,
 * an argument count and a flag. One call to InitMiscFunctions walks the list from top to bottom
 * and hands over to helper registrars at fixed points on the way. The order of the calls carries
 * meaning, so a helper's position matters as much as that of a direct registration. Several script
 * names share one handler, which keeps the instance and struct families behaving alike.
 */
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Common/NotAvailableYet.h"
#include "Files/Function/Interaction/InputBuiltins.h"
#include "Files/Function/Misc/ClipboardBuiltins.h"
#include "Files/Function/Misc/CollectorBuiltins.h"
#include "Files/Function/Misc/DateBuiltins.h"
#include "Files/Function/Misc/DebugBuiltins.h"
#include "Files/Function/Misc/EventBuiltins.h"
#include "Files/Function/Misc/ExtensionQueries.h"
#include "Files/Function/Misc/ExternalCalls.h"
#include "Files/Function/Misc/GameControlBuiltins.h"
#include "Files/Function/Misc/GifRecording.h"
#include "Files/Function/Misc/MiscFunctions.h"
#include "Files/Function/Misc/FlexPanelBuiltins.h"
#include "Files/Function/Misc/VariableBuiltins.h"
#include "Files/Function/Misc/VariableClone.h"
#include "Files/GameReader/HeaderFields.h"

void InitMiscFunctions() {
  // Runs ahead of the direct registrations, so whatever it adds comes before event_inherited in
  // the registry.
  InitYogaFunctions();
  Function_Add("event_inherited", F_EventInherited, 0, true);
  Function_Add("event_perform", F_EventPerform, 2, true);
  Function_Add("event_perform_async", F_EventPerformAsync, 2, true);
  Function_Add("event_user", F_EventUser, 1, true);
  Function_Add("event_perform_object", F_EventObject, 3, true);
  // Skipping this block also shifts what follows: in workshop mode window_handle and the names
  // after it are registered three places earlier than otherwise.
  if (!g_bSteamWorkshop) {
    // -1 is passed where no single argument count is stated, as for the debug output calls and
    // gif_open further down.
    Function_Add("external_define", F_ExternalDefine, -1, true);
    Function_Add("external_call", F_ExternalCall, -1, true);
    Function_Add("external_free", F_ExternalFree, 1, true);
  }
  Function_Add("window_handle", F_WindowHandle, 0, true);
  Function_Add("window_device", F_WindowD3DDevice, 0, true);
  Function_Add("window_post_message", F_WindowPostMessage, 1, true);
  Function_Add("show_debug_message", F_ShowDebugMessage, -1, true);
  Function_Add("show_debug_message_ext", F_ShowDebugMessageExt, 2, true);
  Function_Add("show_debug_overlay", F_ShowDebugOverlay, -1, true);
  Function_Add("is_debug_overlay_open", F_IsDebugOverlayOpen, 0, true);
  Function_Add("show_debug_log", F_ShowDebugLog, 1, true);
  Function_Add("debug_event", F_DebugEvent, -1, true);
  Function_Add("debug_get_callstack", F_VMGetCallStack, -1, true);
  // gif_open is registered after the calls that work on an open GIF; the order here is that of the
  // registry, not the order in which a script uses them.
  Function_Add("gif_add_surface", F_GifAddSurface, 3, true);
  Function_Add("gif_save", F_GifSave, 2, true);
  Function_Add("gif_save_buffer", F_GifSaveBuffer, 1, true);
  Function_Add("gif_open", F_GifOpen, -1, true);
  Function_Add("alarm_set", F_AlarmSet, 2, true);
  Function_Add("alarm_get", F_AlarmGet, 1, true);
  Function_Add("variable_global_exists", F_VariableGlobalExists, 1, true);
  Function_Add("variable_global_get", F_VariableGlobalGet, 1, true);
  Function_Add("variable_global_set", F_VariableGlobalSet, 2, true);
  Function_Add("variable_instance_exists", F_VariableInstanceExists, 2, true);
  Function_Add("variable_instance_get", F_VariableInstanceGet, 2, true);
  Function_Add("variable_instance_set", F_VariableInstanceSet, 3, true);
  Function_Add("variable_instance_get_names", F_VariableInstanceGetNames, 1, true);
  Function_Add("variable_instance_names_count", F_VariableInstanceNamesCount, 1, true);
  // From here struct names reuse the instance handlers, so a change to F_VariableInstanceGet
  // reaches variable_instance_get, variable_struct_get and struct_get together.
  Function_Add("variable_struct_exists", F_VariableInstanceExists, 2, true);
  Function_Add("variable_struct_get", F_VariableInstanceGet, 2, true);
  Function_Add("variable_struct_set", F_VariableInstanceSet, 3, true);
  // Both take the same three arguments as the plain set and differ in their answer: pre gives the
  // value written, post the value it replaced.
  Function_Add("variable_struct_set_pre", F_VariableInstanceSetPre, 3, true);
  Function_Add("variable_struct_set_post", F_VariableInstanceSetPost, 3, true);
  Function_Add("variable_struct_get_names", F_VariableInstanceGetNames, 1, true);
  Function_Add("variable_struct_names_count", F_VariableInstanceNamesCount, 1, true);
  Function_Add("variable_struct_remove", F_VariableInstanceRemove, 2, true);
  // Called in the middle of the list to keep its registration between variable_struct_remove and
  // variable_get_hash; moving it would renumber the names in between.
  AddVariableCloneFunction();
  // The number this answers is the slot that the _from_hash names below take in place of a name.
  Function_Add("variable_get_hash", F_VariableGetHash, 1, true);
  Function_Add("struct_exists", F_VariableInstanceExists, 2, true);
  Function_Add("struct_exists_from_hash", F_VariableInstanceExistsFromHash, 2, true);
  Function_Add("struct_get", F_VariableInstanceGet, 2, true);
  Function_Add("struct_get_from_hash", F_VariableInstanceGetFromHash, 2, true);
  Function_Add("struct_set", F_VariableInstanceSet, 3, true);
  Function_Add("struct_set_from_hash", F_VariableInstanceSetFromHash, 3, true);
  Function_Add("struct_get_names", F_VariableInstanceGetNames, 1, true);
  Function_Add("struct_names_count", F_VariableInstanceNamesCount, 1, true);
  Function_Add("struct_remove", F_VariableInstanceRemove, 2, true);
  Function_Add("struct_remove_from_hash", F_VariableInstanceRemoveFromHash, 2, true);
  Function_Add("struct_foreach", F_VariableInstanceForeach, 2, true);
  Function_Add("static_get", F_StaticGet, 1, true);
  Function_Add("static_set", F_StaticSet, 2, true);
  // The three helpers register their own names here, ahead of game_set_speed; swapping them
  // changes the ids of their names.
  AddCollectorFunctions();
  AddClipboardFunctions();
  AddDateFunctions();
  Function_Add("game_set_speed", F_GameSetSpeed, 2, true);
  Function_Add("game_get_speed", F_GameGetSpeed, 2, true);
  Function_Add("extension_exists", F_ExtensionExists, 1, true);
  Function_Add("extension_get_version", F_ExtensionGetVersion, 1, true);
  Function_Add("extension_get_options", F_ExtensionGetOptions, 1, true);
  Function_Add("extension_get_option_count", F_ExtensionGetOptionCount, 1, true);
  Function_Add("extension_get_option_names", F_ExtensionGetOptionNames, 1, true);
  Function_Add("extension_get_option_value", F_ExtensionGetOptionValue, 2, true);
}
