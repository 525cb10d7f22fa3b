// The world scripts other folders call directly: depth sorting
// (scr_depth) and the battle ground's scenery (scr_geracao_procedural). The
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

#undef WORLD_SCRIPT
