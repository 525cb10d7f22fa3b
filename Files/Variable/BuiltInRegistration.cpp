// Registration of every built-in variable, in the order that fixes the ids:
// the instance built-ins first (ids 0 to 90), then the global ones. Each entry
// says whether the built-in is assignable; the modules that serve a built-in
// install its routines with Variable_BuiltIn_Replace, which keeps the id.
#include <cstddef>

#include "Files/Variable/BuiltInPlaceholders.h"
#include "Files/Variable/BuiltInVariables.h"

namespace {

// One row of a registration table. The row holds no id: the id is the number of records registered
// before it, so inserting, removing or moving a row renumbers each built-in that follows, in this
// table and in those registered later.
struct BuiltInName {
  const char* name;
  bool assignable;
};

// Registered into an empty table, row and id are the same number: x is 0, in_collision_tree 13, id
// 15 and drawn_by_sequence 90. A row added here also raises g_nStartGlobalVariables and with it
// each global id.
const BuiltInName kInstanceBuiltIns[] = {
    {"x", true},
    {"y", true},
    {"xprevious", true},
    {"yprevious", true},
    {"xstart", true},
    {"ystart", true},
    {"hspeed", true},
    {"vspeed", true},
    {"direction", true},
    {"speed", true},
    {"friction", true},
    {"gravity", true},
    {"gravity_direction", true},
    {"in_collision_tree", false},
    {"object_index", false},
    {"id", false},
    {"alarm", true},
    {"solid", true},
    {"visible", true},
    {"managed", false},
    {"persistent", true},
    {"depth", true},
    {"bbox_left", false},
    {"bbox_right", false},
    {"bbox_top", false},
    {"bbox_bottom", false},
    {"sprite_index", true},
    {"image_index", true},
    {"image_single", true},
    {"image_number", false},
    {"sprite_width", false},
    {"sprite_height", false},
    {"sprite_xoffset", false},
    {"sprite_yoffset", false},
    {"image_xscale", true},
    {"image_yscale", true},
    {"image_angle", true},
    {"image_alpha", true},
    {"image_blend", true},
    {"image_speed", true},
    {"mask_index", true},
    {"path_index", false},
    {"path_position", true},
    {"path_positionprevious", true},
    {"path_speed", true},
    {"path_scale", true},
    {"path_orientation", true},
    {"path_endaction", true},
    {"timeline_index", true},
    {"timeline_position", true},
    {"timeline_speed", true},
    {"timeline_running", true},
    {"timeline_loop", true},
    {"async_load", false},
    {"event_data", false},
    {"phy_rotation", true},
    {"phy_position_x", true},
    {"phy_position_y", true},
    {"phy_angular_velocity", true},
    {"phy_linear_velocity_x", true},
    {"phy_linear_velocity_y", true},
    {"phy_speed_x", true},
    {"phy_speed_y", true},
    {"phy_angular_damping", true},
    {"phy_linear_damping", true},
    {"phy_bullet", true},
    {"phy_fixed_rotation", true},
    {"phy_active", true},
    {"phy_mass", false},
    {"phy_inertia", false},
    {"phy_com_x", false},
    {"phy_com_y", false},
    {"phy_speed", false},
    {"phy_dynamic", false},
    {"phy_kinematic", false},
    {"phy_sleeping", false},
    {"phy_position_xprevious", false},
    {"phy_position_yprevious", false},
    {"phy_collision_points", false},
    {"phy_collision_x", false},
    {"phy_collision_y", false},
    {"phy_col_normal_x", false},
    {"phy_col_normal_y", false},
    {"display_aa", false},
    {"delta_time", false},
    {"webgl_enabled", false},
    {"layer", true},
    {"on_ui_layer", false},
    {"in_sequence", false},
    {"sequence_instance", false},
    {"drawn_by_sequence", true},
};

// With the 91 instance rows ahead of them, these 101 rows take ids 91 to 191: argument_relative is
// 91, room 116 and audio_bus_main 191. The rows argument0 to argument15 are consecutive, so
// argumentN has id 93 + N, up to 108 for argument15.
const BuiltInName kGlobalBuiltIns[] = {
    {"argument_relative", false},
    {"argument", true},
    {"argument0", true},
    {"argument1", true},
    {"argument2", true},
    {"argument3", true},
    {"argument4", true},
    {"argument5", true},
    {"argument6", true},
    {"argument7", true},
    {"argument8", true},
    {"argument9", true},
    {"argument10", true},
    {"argument11", true},
    {"argument12", true},
    {"argument13", true},
    {"argument14", true},
    {"argument15", true},
    {"argument_count", false},
    {"debug_mode", false},
    {"pointer_invalid", false},
    {"pointer_null", false},
    {"undefined", false},
    {"NaN", false},
    {"infinity", false},
    {"room", true},
    {"room_first", false},
    {"room_last", false},
    {"transition_kind", true},
    {"transition_steps", true},
    {"score", true},
    {"lives", true},
    {"health", true},
    {"game_id", false},
    {"game_display_name", false},
    {"game_project_name", false},
    {"game_save_id", false},
    {"working_directory", false},
    {"temp_directory", false},
    {"cache_directory", false},
    {"program_directory", false},
    {"instance_count", false},
    {"instance_id", false},
    {"room_width", true},
    {"room_height", true},
    {"room_caption", true},
    {"room_speed", true},
    {"room_persistent", true},
    {"view_enabled", true},
    {"view_current", false},
    {"view_visible", true},
    {"view_xview", true},
    {"view_yview", true},
    {"view_wview", true},
    {"view_hview", true},
    {"view_xport", true},
    {"view_yport", true},
    {"view_wport", true},
    {"view_hport", true},
    {"view_angle", true},
    {"view_hborder", true},
    {"view_vborder", true},
    {"view_hspeed", true},
    {"view_vspeed", true},
    {"view_object", true},
    {"view_surface_id", true},
    {"view_camera", true},
    {"mouse_x", false},
    {"mouse_y", false},
    {"mouse_button", true},
    {"mouse_lastbutton", true},
    {"keyboard_key", true},
    {"keyboard_lastkey", true},
    {"keyboard_lastchar", true},
    {"keyboard_string", true},
    {"cursor_sprite", true},
    {"show_score", true},
    {"show_lives", true},
    {"show_health", true},
    {"caption_score", true},
    {"caption_lives", true},
    {"caption_health", true},
    {"fps", false},
    {"fps_real", false},
    {"current_time", false},
    {"current_year", false},
    {"current_month", false},
    {"current_day", false},
    {"current_weekday", false},
    {"current_hour", false},
    {"current_minute", false},
    {"current_second", false},
    {"event_type", false},
    {"event_number", false},
    {"event_object", false},
    {"event_action", false},
    {"error_occurred", true},
    {"error_last", true},
    {"application_surface", false},
    {"font_texture_page_size", true},
    {"audio_bus_main", false},
};

// Rows run across each line before going down: os_type takes id 192, os_browser 195 and
// browser_height 197, straight after the last row of kGlobalBuiltIns.
const BuiltInName kQujaBuiltIns[] = {
    {"os_type", false},    {"os_device", false},     {"os_version", false},
    {"os_browser", false}, {"browser_width", false}, {"browser_height", false},
};

// Ids 198 to 203, again counted across: rollback_event_param, first on the second line, is 201.
const BuiltInName kMultiplayerBuiltIns[] = {
    {"rollback_current_frame", false}, {"rollback_confirmed_frame", false}, {"rollback_event_id", false},
    {"rollback_event_param", false},   {"rollback_game_running", false},    {"rollback_api_server", false},
};

// The last ids, 204 and 205. Registration therefore ends with builtin_numb at 206, well below
// MAX_BUILTIN_VARIABLES.
const BuiltInName kWallpaperBuiltIns[] = {
    {"wallpaper_config", false},
    {"wallpaper_subscription_data", false},
};

// Taking the array by reference lets the compiler deduce N, so the loop covers exactly the rows
// written and a new row needs no count changed. A plain pointer parameter would lose that length.
template <std::size_t N>
void RegisterAll(const BuiltInName (&names)[N]) {
  for (const BuiltInName& entry : names) {
    // A null setter is what makes a built-in read-only: the row for id passes nullptr, so f_canset
    // becomes false and assignment answers false, while x gets SV_Placeholder and assignment
    // answers true without effect. The assignable flag itself is not kept;
    // Variable_BuiltIn_Replace derives f_canset anew from the setter it is given.
    Variable_BuiltIn_Add(entry.name, GV_Placeholder, entry.assignable ? SV_Placeholder : nullptr);
  }
}

}  // namespace

// Has to run on an empty table and before InitGlobalVariables, or the instance rows would not
// start at id 0.
void InitLocalVariables() { RegisterAll(kInstanceBuiltIns); }

void InitGlobalVariables() {
  // Taken before the first global is added, so it equals the count of instance built-ins, 91 here.
  // Moved below any of the registrations, it would class those globals as instance built-ins.
  g_nStartGlobalVariables = builtin_numb;
  RegisterAll(kGlobalBuiltIns);
  // These three calls continue the numbering in this order. Swapping two of them would compile and
  // still find each name, but under different ids.
  InitQujaBuiltInVariables();
  Rollback::InitMultiplayerVariables();
  Wallpaper::InitWallpaperVariables();
}

// Repeating this call would not reuse the earlier records: Variable_BuiltIn_Add takes a new id for
// each row, even when the name is already registered.
void InitQujaBuiltInVariables() { RegisterAll(kQujaBuiltIns); }

void Rollback::InitMultiplayerVariables() { RegisterAll(kMultiplayerBuiltIns); }

void Wallpaper::InitWallpaperVariables() { RegisterAll(kWallpaperBuiltIns); }
