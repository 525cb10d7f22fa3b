// The resource group's registration: the names in their fixed order, each
// with its handler and registered argument count. Names whose handlers
// belong to modules not built yet hold their place with a handler that says
// so.
#include "Files/Function/Common/BuiltinNameTable.h"
#include "Files/Function/Common/FixedAnswerNames.h"
#include "Files/Function/Common/NotAvailableYet.h"
#include "Files/Function/Resource/AnimCurveBuiltins.h"
#include "Files/Function/Resource/FontBuiltins.h"
#include "Files/Function/Resource/ResourceFunctions.h"
#include "Files/Function/Resource/ResourceHandlers.h"
#include "Files/Function/Resource/SequenceBuiltins.h"
#include "Files/Function/Resource/SpriteBuiltins.h"
#include "Files/Function/Resource/SpritePrefetchBuiltins.h"
#include "Files/Function/Resource/TextureGroupBuiltins.h"

namespace {

// Shorthand for the placeholder handler, undefined again after the tables. A row holds the script
// name, the handler and the registered argument count. The placeholders fill the first 71 rows of
// kBeforeCurves: 54 sprite and texture names, then 17 font names. Changing the handler in a row
// leaves every position as it was, but adding, removing or moving a row shifts the names after it.
#define NOT_YET F_NotAvailableYet
// Sprites, textures, fonts, scripts, paths, timelines, objects, rooms and asset lookup.
const BuiltinName kBeforeCurves[] = {
    {"sprite_exists", NOT_YET, 1},
    {"sprite_get_name", NOT_YET, 1},
    {"sprite_get_number", NOT_YET, 1},
    {"sprite_get_width", NOT_YET, 1},
    {"sprite_get_height", NOT_YET, 1},
    {"sprite_get_xoffset", NOT_YET, 1},
    {"sprite_get_yoffset", NOT_YET, 1},
    {"sprite_get_bbox_mode", NOT_YET, 1},
    {"sprite_get_bbox_left", NOT_YET, 1},
    {"sprite_get_bbox_right", NOT_YET, 1},
    {"sprite_get_bbox_top", NOT_YET, 1},
    {"sprite_get_bbox_bottom", NOT_YET, 1},
    {"sprite_get_speed", NOT_YET, 1},
    {"sprite_get_speed_type", NOT_YET, 1},
    {"sprite_get_tpe", NOT_YET, 2},
    {"sprite_set_cache_size", NOT_YET, 2},
    {"sprite_set_cache_size_ext", NOT_YET, 3},
    {"sprite_set_offset", NOT_YET, 3},
    {"sprite_set_bbox_mode", NOT_YET, 2},
    {"sprite_set_bbox", NOT_YET, 5},
    {"sprite_collision_mask", NOT_YET, 9},
    {"sprite_set_alpha_from_sprite", NOT_YET, 2},
    {"sprite_set_speed", NOT_YET, 3},
    {"sprite_get_nineslice", NOT_YET, 1},
    {"sprite_set_nineslice", NOT_YET, 2},
    {"sprite_nineslice_create", NOT_YET, 0},
    {"sprite_add", NOT_YET, 6},
    {"sprite_add_ext", NOT_YET, 5},
    {"sprite_replace", NOT_YET, 7},
    {"sprite_create_from_surface", NOT_YET, 9},
    {"sprite_add_from_surface", NOT_YET, 8},
    {"sprite_delete", NOT_YET, 1},
    {"sprite_duplicate", NOT_YET, 1},
    {"sprite_assign", NOT_YET, 2},
    {"sprite_merge", NOT_YET, 2},
    {"sprite_save", NOT_YET, 3},
    {"sprite_save_strip", NOT_YET, 2},
    {"sprite_prefetch", NOT_YET, 1},
    {"sprite_prefetch_multi", NOT_YET, 1},
    {"sprite_flush", NOT_YET, 1},
    {"sprite_flush_multi", NOT_YET, 1},
    {"texture_is_ready", NOT_YET, 1},
    {"texture_prefetch", NOT_YET, 1},
    {"texture_flush", NOT_YET, 1},
    {"texturegroup_get_textures", NOT_YET, 1},
    {"texturegroup_get_sprites", NOT_YET, 1},
    {"texturegroup_get_fonts", NOT_YET, 1},
    {"texturegroup_get_tilesets", NOT_YET, 1},
    {"texturegroup_get_names", NOT_YET, 0},
    {"texturegroup_load", NOT_YET, -1},
    {"texturegroup_unload", NOT_YET, 1},
    {"texturegroup_get_status", NOT_YET, 1},
    {"texturegroup_set_mode", NOT_YET, -1},
    {"texture_debug_messages", NOT_YET, 1},
    {"font_exists", NOT_YET, 1},
    {"font_get_name", NOT_YET, 1},
    {"font_get_fontname", NOT_YET, 1},
    {"font_get_size", NOT_YET, 1},
    {"font_get_bold", NOT_YET, 1},
    {"font_get_italic", NOT_YET, 1},
    {"font_get_first", NOT_YET, 1},
    {"font_get_last", NOT_YET, 1},
    {"font_add_enable_aa", NOT_YET, 1},
    {"font_add_get_enable_aa", NOT_YET, 0},
    {"font_add", NOT_YET, 6},
    {"font_add_sprite", NOT_YET, 4},
    {"font_add_sprite_ext", NOT_YET, 4},
    {"font_replace_sprite", NOT_YET, 5},
    {"font_replace_sprite_ext", NOT_YET, 5},
    {"font_delete", NOT_YET, 1},
    {"font_set_cache_size", NOT_YET, 2},
    {"script_exists", F_ScriptExists, 1},
    {"script_get_name", F_ScriptGetName, 1},
    {"script_execute", F_ScriptExecute, -1},
    {"script_execute_ext", F_ScriptExecuteExt, -1},
    {"path_exists", F_PathExists, 1},
    {"path_get_name", F_PathGetName, 1},
    {"path_get_length", F_PathGetLength, 1},
    {"path_get_kind", F_PathGetKind, 1},
    {"path_get_closed", F_PathGetClosed, 1},
    {"path_get_precision", F_PathGetPrecision, 1},
    {"path_get_number", F_PathGetNumber, 1},
    {"path_get_point_x", F_PathGetPointX, 2},
    {"path_get_point_y", F_PathGetPointY, 2},
    {"path_get_point_speed", F_PathGetPointSpeed, 2},
    {"path_get_x", F_PathGetX, 2},
    {"path_get_y", F_PathGetY, 2},
    {"path_get_speed", F_PathGetSpeed, 2},
    {"path_set_kind", F_PathSetKind, 2},
    {"path_set_closed", F_PathSetClosed, 2},
    {"path_set_precision", F_PathSetPrecision, 2},
    {"path_add", F_PathAdd, 0},
    {"path_duplicate", F_PathDuplicate, 1},
    {"path_assign", F_PathAssign, 2},
    {"path_append", F_PathAppend, 2},
    {"path_delete", F_PathDelete, 1},
    {"path_add_point", F_PathAddPoint, 4},
    {"path_insert_point", F_PathInsertPoint, 5},
    {"path_change_point", F_PathChangePoint, 5},
    {"path_delete_point", F_PathDeletePoint, 2},
    {"path_clear_points", F_PathClearPoints, 1},
    {"path_reverse", F_PathReverse, 1},
    {"path_mirror", F_PathMirror, 1},
    {"path_flip", F_PathFlip, 1},
    {"path_rotate", F_PathRotate, 2},
    {"path_rescale", F_PathRescale, 3},
    {"path_shift", F_PathShift, 3},
    {"timeline_exists", F_TimelineExists, 1},
    {"timeline_get_name", F_TimelineGetName, 1},
    {"timeline_add", F_TimelineAdd, 0},
    {"timeline_delete", F_TimelineDelete, 1},
    {"timeline_moment_clear", F_TimelineMomentClear, 2},
    {"timeline_clear", F_TimelineClear, 1},
    {"timeline_moment_add_script", F_TimelineMomentAddScript, 3},
    {"timeline_size", F_TimelineSize, 1},
    {"timeline_max_moment", F_TimelineMaxMoment, 1},
    {"object_exists", F_ObjectExists, 1},
    {"object_get_name", F_ObjectGetName, 1},
    {"object_get_sprite", F_ObjectGetSprite, 1},
    {"object_get_solid", F_ObjectGetSolid, 1},
    {"object_get_visible", F_ObjectGetVisible, 1},
    {"object_get_persistent", F_ObjectGetPersistent, 1},
    {"object_get_mask", F_ObjectGetMask, 1},
    {"object_get_parent", F_ObjectGetParent, 1},
    {"object_get_physics", F_ObjectGetPhysics, 1},
    {"object_is_ancestor", F_ObjectIsAncestor, 2},
    {"object_set_sprite", F_ObjectSetSprite, 2},
    {"object_set_solid", F_ObjectSetSolid, 2},
    {"object_set_visible", F_ObjectSetVisible, 2},
    {"object_set_persistent", F_ObjectSetPersistent, 2},
    {"object_set_mask", F_ObjectSetMask, 2},
    {"room_exists", F_RoomExists, 1},
    {"room_get_name", F_RoomGetName, 1},
    {"room_get_info", F_RoomGetInfo, 1},
    {"room_set_width", F_RoomSetWidth, 2},
    {"room_set_height", F_RoomSetHeight, 2},
    {"room_set_persistent", F_RoomSetPersistent, 2},
    {"room_set_background_color", F_StubFuncReal, 3},
    {"room_set_background_colour", F_StubFuncReal, 3},
    {"room_set_viewport", F_RoomSetViewport, 7},
    {"room_get_viewport", F_RoomGetViewport, 2},
    {"room_set_view_enabled", F_RoomSetViewEnabled, 2},
    {"room_get_camera", F_RoomGetCamera, 2},
    {"room_set_camera", F_RoomSetCamera, 3},
    {"room_add", F_RoomAdd, 0},
    {"room_duplicate", F_RoomDuplicate, 1},
    {"room_assign", F_RoomAssign, 2},
    {"room_instance_add", F_RoomInstanceAdd, 4},
    {"room_instance_clear", F_RoomInstanceClear, 1},
    {"asset_get_index", F_AssetGetIndex, 1},
    {"asset_get_type", F_AssetGetType, 1},
    {"asset_get_ids", F_AssetGetIds, 1},
};

// Effects and layer effects (the sequence built-ins come first).
const BuiltinName kAfterCurves[] = {
    {"fx_create", F_FXCreate, 1},
    {"fx_get_name", F_FXGetName, 1},
    {"fx_get_parameter_names", F_FXGetParameterNames, 1},
    {"fx_get_parameter", F_FXGetParameter, 2},
    {"fx_get_parameters", F_FXGetParameters, 1},
    {"fx_get_single_layer", F_FXGetSingleLayer, 1},
    {"fx_set_parameter", F_FXSetParameter, -1},
    {"fx_set_parameters", F_FXSetParameters, 2},
    {"fx_set_single_layer", F_FXSetSingleLayer, 2},
    {"layer_set_fx", F_LayerSetFX, 2},
    {"layer_get_fx", F_LayerGetFX, 1},
    {"layer_clear_fx", F_LayerClearFX, 1},
    {"layer_enable_fx", F_LayerEnableFX, 2},
    {"layer_fx_is_enabled", F_LayerFXIsEnabled, 1},
};

// Asset tags.
const BuiltinName kAssetTags[] = {
    {"tag_get_asset_ids", F_TagGetAssetIds, 2},   {"tag_get_assets", F_TagGetAssets, 1},
    {"asset_get_tags", F_AssetGetTags, -1},       {"asset_add_tags", F_AssetAddTags, -1},
    {"asset_remove_tags", F_AssetRemoveTags, -1}, {"asset_has_tags", F_AssetHasTags, -1},
    {"asset_has_any_tag", F_AssetHasAnyTag, -1},  {"asset_clear_tags", F_AssetClearTags, -1},
};

#undef NOT_YET

}  // namespace

// Works in two phases: the first five calls lay down the names in order, and the Install calls
// then work on names that already have their place. Since registry indices follow from the order,
// the calls of the first phase must not be swapped. Counted from the group's first name,
// sprite_exists is 1st, script_exists 72nd, path_exists 76th and object_exists 117th.
void InitResourceFunctions() {
  // Registers 152 names, from sprite_exists to asset_get_ids. Script, path, timeline, object and
  // asset lookup rows carry their final handlers at once, as do the room rows, except that
  // room_set_background_color and its other spelling share F_StubFuncReal, which
  // ResourceHandlers.h does not declare. The counts must match what the handlers read:
  // path_insert_point has 5 because its handler reads arguments 0 to 4.
  RegisterBuiltinNames(kBeforeCurves);
  // The curve names belong between the two tables, which is why the big table stops after asset
  // lookup. Calling this later would move the indices of all names that follow.
  InitAnimCurveFunctions();
  // Sequences come after curves and before effects, so this call has to stay between its
  // neighbours. Names added inside it would push fx_create and everything after it to higher
  // indices.
  InitSequenceFunctions();
  // Adds 14 effect names. The position of fx_create is therefore not fixed by this source alone:
  // it follows the 152 names of the first table plus however many the curve and sequence calls
  // register.
  RegisterBuiltinNames(kAfterCurves);
  // Adds the 8 tag names, the last table of the group. A new name put at the end of this table
  // leaves the indices of the earlier names in the group alone.
  RegisterBuiltinNames(kAssetTags);
  // Must follow the first table, because it replaces the placeholders of names that are already
  // registered, "font_exists" to "font_set_cache_size". It adds no names, so the indices stay as
  // they were. Until it has run, those 17 names still lead to the placeholder.
  InstallFontFunctions();
  // Kept with the other Install calls, after the whole name order is settled. The sprite rows in
  // the table above hold only the placeholder, so this file gives them no working handler of its
  // own.
  InstallSpriteFunctions();
  // The prefetch and flush names sit among the sprite rows in the table, yet have their own
  // Install call. The grouping of Install calls thus need not follow the grouping of rows.
  InstallSpritePrefetchFunctions();
  // The texture group rows, from texturegroup_get_textures to texturegroup_set_mode, also start as
  // placeholders, so dropping a call from this last phase would not shift any index set by the
  // tables above.
  InstallTextureGroupFunctions();
}
