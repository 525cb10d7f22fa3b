// The conversion ds_grid_to_mp_grid runs: fills motion-planning grid mpGrid
// from the ds_grid in slot dsGrid (function: a callable deciding each cell,
// or null). Start-up installs the motion module's Motion_Grid_from_dsGrid
// here while it loads the game (the built-ins do not link the motion module);
// with none installed there is no motion grid, and every conversion raises
// "ds_grid_to_mp_grid :: Invalid source or destination grid".
#pragma once

struct RValue;

using MotionGridFromDsGridRoutine = void (*)(int mpGrid, int dsGrid, RValue* function);

// Null puts the default back.
void DsGrid_SetMotionGridConversion(MotionGridFromDsGridRoutine routine);
void DsGrid_ConvertToMotionGrid(int mpGrid, int dsGrid, RValue* function);
