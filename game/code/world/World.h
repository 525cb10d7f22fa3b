// The world scripts other folders call directly: depth sorting
// (scr_depth), the battle ground's scenery (scr_geracao_procedural) and the
// battle's timeline (scr_linha_do_tempo). The
// game calls them through the global names their file-level scripts bind;
// code in C++ may call these declarations instead.
#pragma once

#include "Files/Code/CompiledCode.h"

#define WORLD_SCRIPT(name) \
  RValue& name(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)

// scr_depth
WORLD_SCRIPT(kzl_Script_is_instance_in_view);
WORLD_SCRIPT(kzl_Script_depth_update_instances_in_view);
WORLD_SCRIPT(kzl_Script_depth_add_instance);
WORLD_SCRIPT(kzl_Script_depth_remove_instance);

// scr_geracao_procedural
WORLD_SCRIPT(kzl_Script_spawn_ground);
WORLD_SCRIPT(kzl_Script_is_cell_in_view);
WORLD_SCRIPT(kzl_Script_generate_inner_cells);
WORLD_SCRIPT(kzl_Script_activate_inner_cenario);
WORLD_SCRIPT(kzl_Script_deactivate_inner_cenario);
WORLD_SCRIPT(kzl_Script_extend_room);

// scr_linha_do_tempo (its period getter is declared in Presentation.h)
WORLD_SCRIPT(kzl_Script_linha_do_tempo_set);
WORLD_SCRIPT(kzl_Script_linha_do_tempo_get_evento_agora);
WORLD_SCRIPT(kzl_Script_linha_do_tempo_get_cooldown_inimigos_agora);
WORLD_SCRIPT(kzl_Script_linha_do_tempo_start);
WORLD_SCRIPT(kzl_Script_linha_do_tempo_next);
WORLD_SCRIPT(kzl_Script_create_linha_do_tempo_events_hud);
WORLD_SCRIPT(kzl_Script_draw_linha_do_tempo);

// The methods obj_geracao_procedural_cell's Create event binds to each cell.
WORLD_SCRIPT(kzl_Script_move_self_left);
WORLD_SCRIPT(kzl_Script_move_self_top);
WORLD_SCRIPT(kzl_Script_move_self_right);
WORLD_SCRIPT(kzl_Script_move_self_bottom);
WORLD_SCRIPT(kzl_Script_return_home);
WORLD_SCRIPT(kzl_Script_extend_room_system_update_cell);
WORLD_SCRIPT(kzl_Script_update_cell_optimization_and_position);

#undef WORLD_SCRIPT
