/*
 * Forwards each conversion through one replaceable pointer, which is never null: NoMotionGrids
 * fills it at the start and again whenever null is set, so the call needs no check.
 */
#include "Files/Function/DataStructures/MotionGridConversion.h"

#include "Files/Code/ScriptError.h"

namespace {

void NoMotionGrids(int, int, RValue*) { QJError("ds_grid_to_mp_grid :: Invalid source or destination grid"); }

MotionGridFromDsGridRoutine s_motionGridFromDsGrid = NoMotionGrids;

}  // namespace

void DsGrid_SetMotionGridConversion(MotionGridFromDsGridRoutine routine) {
  s_motionGridFromDsGrid = routine != nullptr ? routine : NoMotionGrids;
}

void DsGrid_ConvertToMotionGrid(int mpGrid, int dsGrid, RValue* function) {
  s_motionGridFromDsGrid(mpGrid, dsGrid, function);
}
