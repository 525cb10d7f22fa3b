// The conversion ds_grid_to_mp_grid runs: fills motion-planning grid mpGrid
// from the ds_grid in slot dsGrid (function: a callable deciding each cell,
// or null). The motion module installs its Motion_Grid_from_dsGrid here from
// its init; with none installed there is no motion grid, and every
// conversion raises "ds_grid_to_mp_grid :: Invalid source or destination grid".
#pragma once

struct RValue;

using MotionGridFromDsGridRoutine = void (*)(int mpGrid, int dsGrid, RValue* function);

// Null puts the default back.
void DsGrid_SetMotionGridConversion(MotionGridFromDsGridRoutine routine);
void DsGrid_ConvertToMotionGrid(int mpGrid, int dsGrid, RValue* function);
