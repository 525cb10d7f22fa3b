// The motion-planning built-ins: straight and potential-field steps toward a
// goal, the same planners run into a path, and the grids with their
// breadth-first route search. Obstacles are every solid instance (every
// instance with check-all) for the plain forms, and the given object or
// instance for the _object forms. Grid coordinates and cells are read as
// numbers and saturate at the int range rather than wrapping.
#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Code/ScriptError.h"
#include "Files/Event/WithObjIterator.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Game/CollisionTargets.h"
#include "Files/Function/Game/GameBuiltins.h"
#include "Files/GameFlow/InstanceQueries.h"
#include "Files/Instance/Instance.h"
#include "Files/Motion/MotionDataGrids.h"
#include "Files/Motion/MotionGrid.h"
#include "Files/Motion/MotionPlanning.h"
#include "Files/Path/PathMain.h"
#include "Files/Support/NumberCasts.h"

namespace {

// The number is read as a double first, so a large value is still intact when it is cut to an int:
// 3.9 gives 3 and 1e12 gives the largest int.
int GridNumber(RValue* arguments, int index) { return SaturatingTruncToInt32(QJGetReal(arguments, index)); }

// The path of a path built-in; null, after the error, when there is none.
CPath* TargetPath(RValue* arguments, int index) {
  // Callers must test for null and return; they do so before setting a result, so a failed lookup
  // leaves the result as it was.
  CPath* path = Path_Data(QJGetInt32(arguments, index));
  if (path == nullptr) QJError("Trying to assign to a non-existing path.");
  return path;
}

using StepPlanner = bool (*)(CInstance*, float, float, float, int, bool);

// Arguments x, y, speed and check-all (ByObject false) or the target.
template <StepPlanner Plan, bool ByObject>
GAME_BUILTIN(F_MpStep) {
  // The planner is a template argument, so the linear and potential steps share this body and each
  // registered combination is a function of its own.
  PaddedArguments<4> a(argumentCount, arguments);
  const float x = QJGetFloat(a, 0), y = QJGetFloat(a, 1), speed = QJGetFloat(a, 2);
  // The fourth argument has two meanings: a target in the _object form, otherwise the check-all
  // flag.
  const int obstacle = ByObject ? QJGetInt32(a, 3) : kMotionObstacleAll;
  // With a target, check-all is forced on, and the short circuit keeps the target from being read
  // as a bool as well.
  const bool checkAll = ByObject || QJGetBool(a, 3);
  CInstance* instance = AsInstance(self);
  // The planner runs only for an instance; any other self gives 0, the same answer as a planner
  // returning false.
  SetRealResult(result, instance != nullptr && Plan(instance, x, y, speed, obstacle, checkAll) ? 1 : 0);
}

// No self is passed on, so the settings are not tied to the instance that calls.
GAME_BUILTIN(F_MpPotentialSettings) {
  PaddedArguments<4> a(argumentCount, arguments);
  Motion_Potential_Settings(QJGetFloat(a, 0), QJGetFloat(a, 1), QJGetFloat(a, 2), QJGetBool(a, 3));
}

// Arguments path, x goal, y goal, step size and check-all or the target.
template <bool ByObject>
GAME_BUILTIN(F_MpLinearPath) {
  PaddedArguments<5> a(argumentCount, arguments);
  // Looked up before the other arguments are read, so without a path nothing is planned.
  CPath* path = TargetPath(a, 0);
  if (path == nullptr) return;
  const float x = QJGetFloat(a, 1), y = QJGetFloat(a, 2), step = QJGetFloat(a, 3);
  const int obstacle = ByObject ? QJGetInt32(a, 4) : kMotionObstacleAll;
  const bool checkAll = ByObject || QJGetBool(a, 4);
  CInstance* instance = AsInstance(self);
  // A 0 can mean that the planner reported failure or that self is not an instance; a script
  // cannot tell the two apart.
  SetRealResult(
      result,
      instance != nullptr && Motion_Linear_Path(instance, path, x, y, step, obstacle, checkAll) ? 1 : 0);
}

// Arguments path, x goal, y goal, step size, factor and check-all or the target.
template <bool ByObject>
GAME_BUILTIN(F_MpPotentialPath) {
  PaddedArguments<6> a(argumentCount, arguments);
  CPath* path = TargetPath(a, 0);
  if (path == nullptr) return;
  // Differs from the linear form by the extra factor, which moves check-all or the target from
  // index 4 to index 5.
  const float x = QJGetFloat(a, 1), y = QJGetFloat(a, 2), step = QJGetFloat(a, 3), factor = QJGetFloat(a, 4);
  const int obstacle = ByObject ? QJGetInt32(a, 5) : kMotionObstacleAll;
  const bool checkAll = ByObject || QJGetBool(a, 5);
  CInstance* instance = AsInstance(self);
  const bool found =
      instance != nullptr && Motion_Potential_Path(instance, path, x, y, step, factor, obstacle, checkAll);
  SetRealResult(result, found ? 1 : 0);
}

GAME_BUILTIN(F_MpGridCreate) {
  PaddedArguments<6> a(argumentCount, arguments);
  int v[6];
  // Reading in a loop fixes the order from first to last; as arguments of one call, the order
  // would be unspecified in C++.
  for (int i = 0; i < 6; ++i) v[i] = GridNumber(a, i);
  SetRealResult(result, Motion_Grid_Create(v[0], v[1], v[2], v[3], v[4], v[5]));
}

using GridAction = void (*)(int);

// Wraps an action that needs only the grid index. Passing it as a template argument gives each one
// its own function with the signature that Function_Add takes; destroy, clear_all and draw use it.
template <GridAction Act>
GAME_BUILTIN(F_MpGridWhole) {
  PaddedArguments<1> a(argumentCount, arguments);
  Act(QJGetInt32(a, 0));
}

using CellAction = void (*)(int, int, int);

template <CellAction Act>
GAME_BUILTIN(F_MpGridCell) {
  PaddedArguments<3> a(argumentCount, arguments);
  // The grid index is read as an int, while the cell goes through GridNumber and so saturates. No
  // bounds are tested here; the cell reaches the action as given.
  Act(QJGetInt32(a, 0), GridNumber(a, 1), GridNumber(a, 2));
}

// Stands apart from F_MpGridCell because it hands a value back, while a CellAction returns
// nothing.
GAME_BUILTIN(F_MpGridGetCell) {
  PaddedArguments<3> a(argumentCount, arguments);
  SetRealResult(result, Motion_Grid_GetCell(QJGetInt32(a, 0), GridNumber(a, 1), GridNumber(a, 2)));
}

using RectangleAction = void (*)(int, int, int, int, int);

template <RectangleAction Act>
GAME_BUILTIN(F_MpGridRectangle) {
  PaddedArguments<5> a(argumentCount, arguments);
  // The four numbers are passed on in script order, without sorting the corners.
  Act(QJGetInt32(a, 0), GridNumber(a, 1), GridNumber(a, 2), GridNumber(a, 3), GridNumber(a, 4));
}

GAME_BUILTIN(F_MpGridAddInstances) {
  PaddedArguments<3> a(argumentCount, arguments);
  const int grid = QJGetInt32(a, 0), target = QJGetInt32(a, 1);
  const bool precise = QJGetBool(a, 2);
  // Checked once before the loop, so a grid that does not exist costs no walk over instances, and
  // the global target never reaches the iterator.
  if (Motion_Grid_Data(grid) == nullptr || target == kGlobalTarget) return;
  for (WithObjIterator it(target, self, other, false); *it != nullptr; ++it) {
    CInstance* candidate = *it;
    // Self is not skipped here, unlike in distance_to_object: when it matches the target, it is
    // added to the grid as well.
    if (candidate->m_kind == OBJECT_KIND_INSTANCE && Instance_IsLive(candidate))
      Motion_Grid_AddInstance(grid, candidate, precise);
  }
}

GAME_BUILTIN(F_MpGridPath) {
  PaddedArguments<7> a(argumentCount, arguments);
  const int grid = QJGetInt32(a, 0);
  CPath* path = TargetPath(a, 1);
  if (path == nullptr) return;
  int v[4];
  // Arguments 2 to 5 fill v[0] to v[3] in order; the bool after them is argument 6.
  for (int i = 0; i < 4; ++i) v[i] = GridNumber(a, 2 + i);
  // The result is set only once a path was found by TargetPath; from there a 0 means that the
  // search returned false.
  SetRealResult(result, Motion_Grid_Path(grid, path, v[0], v[1], v[2], v[3], QJGetBool(a, 6)) ? 1 : 0);
}

// Takes two indices and sets no result.
GAME_BUILTIN(F_MpGrid_to_DSGrid) {
  PaddedArguments<2> a(argumentCount, arguments);
  Motion_Grid_to_dsGrid(QJGetInt32(a, 0), QJGetInt32(a, 1));
}

}  // namespace

// Each count equals the padding size of its handler, so the two must change together. The plain
// and _object names differ only in the ByObject template argument, which decides how the last
// argument is read.
void InitMotionPlanningFunctions() {
  Function_Add("mp_linear_step", F_MpStep<Motion_Linear_Step, false>, 4, true);
  Function_Add("mp_linear_step_object", F_MpStep<Motion_Linear_Step, true>, 4, true);
  Function_Add("mp_potential_step", F_MpStep<Motion_Potential_Step, false>, 4, true);
  Function_Add("mp_potential_step_object", F_MpStep<Motion_Potential_Step, true>, 4, true);
  Function_Add("mp_potential_settings", F_MpPotentialSettings, 4, true);
  Function_Add("mp_linear_path", F_MpLinearPath<false>, 5, true);
  Function_Add("mp_linear_path_object", F_MpLinearPath<true>, 5, true);
  Function_Add("mp_potential_path", F_MpPotentialPath<false>, 6, true);
  Function_Add("mp_potential_path_object", F_MpPotentialPath<true>, 6, true);
  Function_Add("mp_grid_create", F_MpGridCreate, 6, true);
  Function_Add("mp_grid_destroy", F_MpGridWhole<Motion_Grid_Destroy>, 1, true);
  Function_Add("mp_grid_clear_all", F_MpGridWhole<Motion_Grid_ClearAll>, 1, true);
  Function_Add("mp_grid_clear_cell", F_MpGridCell<Motion_Grid_ClearCell>, 3, true);
  Function_Add("mp_grid_clear_rectangle", F_MpGridRectangle<Motion_Grid_ClearRectangle>, 5, true);
  Function_Add("mp_grid_add_cell", F_MpGridCell<Motion_Grid_AddCell>, 3, true);
  Function_Add("mp_grid_get_cell", F_MpGridGetCell, 3, true);
  Function_Add("mp_grid_add_rectangle", F_MpGridRectangle<Motion_Grid_AddRectangle>, 5, true);
  Function_Add("mp_grid_add_instances", F_MpGridAddInstances, 3, true);
  Function_Add("mp_grid_path", F_MpGridPath, 7, true);
  Function_Add("mp_grid_draw", F_MpGridWhole<Motion_Grid_Draw>, 1, true);
  Function_Add("mp_grid_to_ds_grid", F_MpGrid_to_DSGrid, 2, true);
}
