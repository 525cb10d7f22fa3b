// The ds_grid built-ins and the direct entries compiled scripts create grids
// and read and write cells with. No lock: grids live on the main thread.
//
// Cell access comes checking and fast. The checking forms print a console
// line for a cell outside the grid; the fast ones skip it silently. Neither
// ever touches memory outside the grid: the fast check is one unsigned
// compare per side (CDS_Grid::Find).
#include "Files/Base/Console.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/Function/DataStructures/DataStructureBuiltins.h"
#include "Files/Function/DataStructures/DataStructureHandles.h"
#include "Files/Function/DataStructures/MotionGridConversion.h"

namespace {

using Function_Data_Structures::thegrids;

// Turns script calls on grids into CDS_Grid calls. The usual handler pads its arguments, finds the
// grid through GridArgument, returns early when there is none, then reads the coordinates and lets
// the grid do the work. Operations and queries share templates whose parameter picks the operation
// or the member function. The QJKZL_ entries take plain integers instead and index the pool
// thegrids directly, with set and get consulting g_DebugMode only when the cell is not found.
// AddDsGridFunctions ties the handlers to their script names and records the two pairs that the
// debug switch exchanges.
constexpr const char* kGridWriteOutOfBounds =
    "Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n";
constexpr const char* kGridReadOutOfBounds =
    "Grid %d, index out of bounds reading [%d,%d] - size is [%d,%d]\n";
constexpr const char* kGridDoesNotExist = "Data structure with index does not exist.";

// The live grid a handle argument names (its slot in index), or null after
// the handle error when errors are suppressed.
CDS_Grid* GridArgument(RValue* arguments, int position, int& index) {
  // Passing the pool's items along with its count lets the reader refuse a free slot as well as an
  // index out of range.
  index = QJGetRef(arguments, position, REFTYPE_DS_GRID, thegrids.count,
                   reinterpret_cast<void**>(thegrids.items));
  return thegrids.At(index);
}

// For callers that have no use for the slot number; the other form hands it back for console lines
// and Cell_Operation.
CDS_Grid* GridArgument(RValue* arguments, int position) {
  int index = 0;
  return GridArgument(arguments, position, index);
}

// Two corners (arguments first .. first + 3, read as integers) and a disk
// (centre and radius, read as reals), in argument order.
struct GridCorners {
  int x1, y1, x2, y2;
};
// The corners are passed on as given, neither ordered nor clamped: 5, 5, 2, 2 reaches the grid in
// that order.
GridCorners ReadGridCorners(RValue* arguments, int first) {
  GridCorners corners{};
  corners.x1 = QJGetInt32(arguments, first);
  corners.y1 = QJGetInt32(arguments, first + 1);
  corners.x2 = QJGetInt32(arguments, first + 2);
  corners.y2 = QJGetInt32(arguments, first + 3);
  return corners;
}

struct GridDisk {
  double cx, cy, r;
};
// Reading reals keeps fractions, so a disk can be centred between cells and have a radius such as
// 1.5.
GridDisk ReadGridDisk(RValue* arguments, int first) {
  GridDisk disk{};
  disk.cx = QJGetReal(arguments, first);
  disk.cy = QJGetReal(arguments, first + 1);
  disk.r = QJGetReal(arguments, first + 2);
  return disk;
}

// The result first becomes the reference -1, which names no grid, and gets the real index only
// when creation succeeds. A refused size therefore still leaves a well-formed grid reference
// behind, and whatever result held before has been released.
void CreateGridInto(RValue& result, int width, int height) {
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_DS_GRID, -1);
  const int index = DsGrid_Create(width, height);
  if (index >= 0) RValue_SetRef(&result, REFTYPE_DS_GRID, index);
}

// Frees the old value before marking the result undefined. The query handlers also rely on it to
// hand over a result with nothing left to release.
void SetGridUndefinedResult(RValue& result) {
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
}

void F_DsGridCreate(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  // Read into a local so that width is converted before height; two reads inside one argument list
  // would have no fixed order in C++.
  const int width = QJGetInt32(arguments, 0);
  CreateGridInto(result, width, QJGetInt32(arguments, 1));
}

void F_DsGridDestroy(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  DsDestroyInPool(arguments, thegrids, REFTYPE_DS_GRID);
}

// The destination is the first argument and the source the second. A dead destination ends the
// call before the source handle is read.
void F_DsGridCopy(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  CDS_Grid* destination = GridArgument(arguments, 0);
  if (destination == nullptr) return;
  if (const CDS_Grid* source = GridArgument(arguments, 1)) destination->Assign(source);
}

void F_DsGridResize(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  CDS_Grid* grid = GridArgument(arguments, 0);
  if (grid == nullptr) return;
  const int width = QJGetInt32(arguments, 1);
  const int height = QJGetInt32(arguments, 2);
  // Resize itself decides which sizes are acceptable; its false becomes the script error, which
  // shows the sizes after conversion to integers.
  if (!grid->Resize(width, height)) QJError("ds_grid_resize :: invalid ds_grid size (%d, %d)", width, height);
}

// Without a live grid the result stays as the caller passed it; F_DsGridHeight does the same.
void F_DsGridWidth(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  if (const CDS_Grid* grid = GridArgument(arguments, 0)) SetRealResult(result, grid->Width());
}

void F_DsGridHeight(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  if (const CDS_Grid* grid = GridArgument(arguments, 0)) SetRealResult(result, grid->Height());
}

void F_DsGridClear(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  // The fill value goes on as the raw argument, without conversion to a number.
  if (CDS_Grid* grid = GridArgument(arguments, 0)) grid->Clear(&static_cast<RValue*>(arguments)[1]);
}

// The copies set_pre and set_post hand back.
enum class GridWriteResult { kNone, kNewValue, kOldValue };

// The checking write: a cell outside the grid is a console line, and the
// result is left as it stood.
void CheckedGridWrite(RValue& result, int count, RValue* given, GridWriteResult answer) {
  // Padding to four makes slot 3 readable below even when the script passed fewer arguments.
  PaddedArguments<4> arguments(count, given);
  int index = 0;
  CDS_Grid* grid = GridArgument(arguments, 0, index);
  if (grid == nullptr) return;
  const int x = QJGetInt32(arguments, 1);
  const int y = QJGetInt32(arguments, 2);
  // One lookup serves as the bounds test and as the source of the copies handed back below.
  RValue* cell = grid->Find(x, y);
  if (cell == nullptr) {
    // The index printed is the pool slot that GridArgument read from the handle, not the handle
    // value itself.
    rel_csol->Output(kGridWriteOutOfBounds, index, x, y, grid->Width(), grid->Height());
    return;
  }
  // Has to run before Set, which replaces the value the cell holds.
  if (answer == GridWriteResult::kOldValue) RValue_Assign(&result, cell);
  grid->Set(x, y, &static_cast<RValue*>(arguments)[3]);
  // Reads through the pointer found before the write, so it relies on Set changing the cell in
  // place and not moving the grid's storage.
  if (answer == GridWriteResult::kNewValue) RValue_Assign(&result, cell);
}

void F_DsGridSet_debug(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  CheckedGridWrite(result, count, given, GridWriteResult::kNone);
}

// Setting a cell that holds 5 to 8 gives 8 here.
void F_DsGridSetPre(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  CheckedGridWrite(result, count, given, GridWriteResult::kNewValue);
}

// Setting a cell that holds 5 to 8 gives 5 here, while the cell ends up holding 8.
void F_DsGridSetPost(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  CheckedGridWrite(result, count, given, GridWriteResult::kOldValue);
}

// Only the console line is dropped compared with the checking form: the handle still goes through
// GridArgument, so a dead grid is still a handle error.
void F_DsGridSet_release(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<4> arguments(count, given);
  CDS_Grid* grid = GridArgument(arguments, 0);
  if (grid == nullptr) return;
  const int x = QJGetInt32(arguments, 1);
  const int y = QJGetInt32(arguments, 2);
  if (grid->Find(x, y) != nullptr) grid->Set(x, y, &static_cast<RValue*>(arguments)[3]);
}

// A coordinate as the handlers read it, for the kinds that read without a
// conversion: a number (truncated), a 32-bit integer, a 64-bit one (its low
// 32 bits).
bool PlainCoordinate(const RValue& value, int& out) {
  switch (value.kind) {
    case VALUE_REAL:
      // Truncation goes toward zero: 2.9 gives 2, and -0.5 gives 0, which is the first column or
      // row and not a cell outside.
      out = static_cast<int32_t>(TruncToInt64(value.val));
      return true;
    case VALUE_INT32:
    case VALUE_INT64:
      // Both integer kinds share this read, so the 64-bit value 4294967297 (2 to the 32nd, plus 1)
      // gives 1.
      out = value.v32;
      return true;
    default:
      return false;
  }
}

// The write compiled code makes most (a frame's depth table is thousands):
// four arguments, a live grid by reference, plain coordinates inside it.
// Both handlers store the value alike there, so it is stored straight from
// the caller's value without copying the arguments. Anything else declines
// and takes the handler, with its console line or error.
bool Q_DsGridSet(RValue& result, CInstance*, CInstance*, int count, RValue** arguments) {
  // Four arguments are needed because arguments[3] is read below. A result that holds a reference
  // is declined because this path overwrites the result without releasing it.
  if (count != 4 || __builtin_expect(KindIsReference(result.kind), 0)) return false;
  const RValue& handle = *arguments[0];
  // A grid named by a plain number is left to the handler, as is a reference to another kind of
  // structure.
  if (handle.kind != VALUE_REF || RefTypeOf(handle.v64) != REFTYPE_DS_GRID) return false;
  CDS_Grid* grid = thegrids.At(RefIndexOf(handle.v64));
  int x = 0, y = 0;
  // The order matters: the grid is tested before it is used, and both coordinates are filled in
  // before Find reads them. Nothing has been written up to here, so after a false the handler can
  // start the whole call afresh.
  if (grid == nullptr || !PlainCoordinate(*arguments[1], x) || !PlainCoordinate(*arguments[2], y) ||
      grid->Find(x, y) == nullptr)
    return false;
  grid->Set(x, y, arguments[3]);
  // Overwrites without a free, which the test on result.kind at the top makes possible.
  RValue_SetUndefined(&result);
  return true;
}

void F_DsGridGet_debug(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  int index = 0;
  const CDS_Grid* grid = GridArgument(arguments, 0, index);
  if (grid == nullptr) return;
  const int x = QJGetInt32(arguments, 1);
  const int y = QJGetInt32(arguments, 2);
  const RValue* cell = grid->Find(x, y);
  if (cell == nullptr) {
    rel_csol->Output(kGridReadOutOfBounds, index, x, y, grid->Width(), grid->Height());
    // Clears the result after the console line, so the script reads undefined and not whatever the
    // result held before the call.
    SetGridUndefinedResult(result);
    return;
  }
  RValue_Assign(&result, cell);
}

void F_DsGridGet_release(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  const CDS_Grid* grid = GridArgument(arguments, 0);
  if (grid == nullptr) return;
  // Kept in a local so that x is converted before y, the same order as in the checking form.
  const int x = QJGetInt32(arguments, 1);
  const RValue* cell = grid->Find(x, QJGetInt32(arguments, 2));
  // Same undefined answer as the checking form, but with no console line, so the slot index is not
  // kept.
  if (cell == nullptr) {
    SetGridUndefinedResult(result);
    return;
  }
  RValue_Assign(&result, cell);
}

// The operation is a template argument, so each operation gets a handler of its own to register
// while the argument reading is written once.
template <int Op>
void F_DsGridCellOperation(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<4> arguments(count, given);
  int index = 0;
  CDS_Grid* grid = GridArgument(arguments, 0, index);
  if (grid == nullptr) return;
  const int x = QJGetInt32(arguments, 1);
  const int y = QJGetInt32(arguments, 2);
  // No Find here: x and y go on as read, together with the slot index, and the operand stays
  // unconverted.
  grid->Cell_Operation(index, Op, x, y, &static_cast<RValue*>(arguments)[3]);
}

// Argument 0 is the grid, 1 to 4 are the corners and 5 is the operand, which is passed on
// unconverted.
template <int Op>
void F_DsGridRegionOperation(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<6> arguments(count, given);
  CDS_Grid* grid = GridArgument(arguments, 0);
  if (grid == nullptr) return;
  const GridCorners c = ReadGridCorners(arguments, 1);
  grid->Region_Operation(Op, c.x1, c.y1, c.x2, c.y2, &static_cast<RValue*>(arguments)[5]);
}

// Argument 0 is the grid, 1 to 3 are the centre and radius, and 4 is the operand.
template <int Op>
void F_DsGridDiskOperation(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<5> arguments(count, given);
  CDS_Grid* grid = GridArgument(arguments, 0);
  if (grid == nullptr) return;
  const GridDisk d = ReadGridDisk(arguments, 1);
  grid->Disk_Operation(Op, d.cx, d.cy, d.r, &static_cast<RValue*>(arguments)[4]);
}

// Argument 0 is the grid written to, 1 the grid read from, 2 to 5 the corners, and 6 and 7 the
// position. Both grids must be live before the remaining arguments are read.
template <int Op>
void F_DsGridGridOperation(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<8> arguments(count, given);
  CDS_Grid* grid = GridArgument(arguments, 0);
  if (grid == nullptr) return;
  const CDS_Grid* source = GridArgument(arguments, 1);
  if (source == nullptr) return;
  const GridCorners c = ReadGridCorners(arguments, 2);
  // A local again, so that argument 6 is converted before argument 7.
  const int xpos = QJGetInt32(arguments, 6);
  grid->Grid_Operation(Op, source, c.x1, c.y1, c.x2, c.y2, xpos, QJGetInt32(arguments, 7));
}

using RectangleQuery = void (CDS_Grid::*)(RValue&, int, int, int, int) const;
using DiskQuery = void (CDS_Grid::*)(RValue&, double, double, double) const;
using RectangleSearch = void (CDS_Grid::*)(RValue&, int, int, int, int, const RValue*) const;
using DiskSearch = void (CDS_Grid::*)(RValue&, double, double, double, const RValue*) const;

// The member function is a template argument, so sum, max, min and mean share this body while each
// has its own handler to register.
template <RectangleQuery Query>
void F_DsGridRectangleQuery(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<5> arguments(count, given);
  const CDS_Grid* grid = GridArgument(arguments, 0);
  if (grid == nullptr) return;
  // Read before the result is cleared, so an error raised while converting a corner leaves the
  // result untouched.
  const GridCorners c = ReadGridCorners(arguments, 1);
  SetGridUndefinedResult(result);  // the queries write over it without releasing
  (grid->*Query)(result, c.x1, c.y1, c.x2, c.y2);
}

template <DiskQuery Query>
void F_DsGridDiskQuery(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<4> arguments(count, given);
  const CDS_Grid* grid = GridArgument(arguments, 0);
  if (grid == nullptr) return;
  const GridDisk d = ReadGridDisk(arguments, 1);
  // Needed for the same reason as in the rectangle query: the result must hold nothing that would
  // need releasing when the query writes to it.
  SetGridUndefinedResult(result);
  (grid->*Query)(result, d.cx, d.cy, d.r);
}

// Differs from the rectangle query by the value sought, argument 5, which reaches the grid
// unconverted. The same body answers whether the value exists and at which x or y.
template <RectangleSearch Query>
void F_DsGridRectangleSearch(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<6> arguments(count, given);
  const CDS_Grid* grid = GridArgument(arguments, 0);
  if (grid == nullptr) return;
  const GridCorners c = ReadGridCorners(arguments, 1);
  SetGridUndefinedResult(result);
  (grid->*Query)(result, c.x1, c.y1, c.x2, c.y2, &static_cast<RValue*>(arguments)[5]);
}

// The disk takes three arguments where the rectangle takes four, so the value sought is argument 4
// here.
template <DiskSearch Query>
void F_DsGridDiskSearch(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<5> arguments(count, given);
  const CDS_Grid* grid = GridArgument(arguments, 0);
  if (grid == nullptr) return;
  const GridDisk d = ReadGridDisk(arguments, 1);
  SetGridUndefinedResult(result);
  (grid->*Query)(result, d.cx, d.cy, d.r, &static_cast<RValue*>(arguments)[4]);
}

void F_DsGridShuffle(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  if (CDS_Grid* grid = GridArgument(arguments, 0)) grid->Shuffle();
}

void F_DsGridWrite(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const CDS_Grid* grid = GridArgument(arguments, 0);
  if (grid == nullptr) return;
  const char* text = nullptr;
  grid->WriteToString(text);
  // The result takes over the block the grid wrote, so it must not be freed here; a null text
  // leaves the result unchanged.
  SetDsTextResult(result, text);
}

// A text the grid refuses leaves it untouched; nothing is reported.
void F_DsGridRead(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  CDS_Grid* grid = GridArgument(arguments, 0);
  if (grid == nullptr) return;
  // count is the number of arguments given, before padding. With two arguments the flag is false
  // without being read; with three, 1 gives true while 0 and -1 give false.
  const bool legacy = count == 3 && QJGetInt32(arguments, 2) > 0;
  grid->ReadFromString(QJGetString(arguments, 1), legacy);
}

void F_DsGridSort(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  CDS_Grid* grid = GridArgument(arguments, 0);
  if (grid == nullptr) return;
  const int column = QJGetInt32(arguments, 1);
  // The grid takes a direction, not a flag: true becomes 1 and false becomes -1.
  grid->Sort(column, QJGetBool(arguments, 2) ? 1 : -1);
}

// A grid number is read as a real and truncated; a reference gives its index.
int GridNumberArgument(RValue* arguments, int position) {
  const RValue& value = arguments[position];
  if (value.Kind() == VALUE_REF) return RefIndexOf(value.v64);
  const double number = QJGetReal(arguments, position);
  // The range is tested before the cast because converting a double that does not fit an int is
  // undefined in C++. So 3.9 gives 3, 3000000000 gives -1, and NaN, which fails both comparisons,
  // gives -1 too.
  return number >= INT32_MIN && number <= INT32_MAX ? static_cast<int>(number) : -1;
}

// Takes two or three arguments. Only the two grid numbers are padded; the third is an optional
// function passed on to the conversion.
void F_DsGridToMpGrid(RValue&, CInstance* self, CInstance* other, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const int dsGrid = GridNumberArgument(arguments, 0);
  const int mpGrid = GridNumberArgument(arguments, 1);
  // Without a function the conversion receives null.
  if (count < 3) {
    DsGrid_ConvertToMotionGrid(mpGrid, dsGrid, nullptr);
    return;
  }
  RValue function;
  // Reads from given, since the padded copy holds only the first two arguments. The method is
  // looked up with the caller's self and other.
  RValue_SetObject(&function, QJGetMethod(given, 2, self, other));
  // The function value is a local, so the pointer is good only for the duration of this call.
  DsGrid_ConvertToMotionGrid(mpGrid, dsGrid, &function);
}

}  // namespace

void QJKZL_ds_grid_create(QJRValue& result, int width, int height) { CreateGridInto(result, width, height); }

void QJKZL_ds_grid_set(int grid, int x, int y, const QJRValue& value) {
  CDS_Grid* target = thegrids.At(grid);
  // A dead grid and a cell outside a live one both end up as a null cell, so a successful write
  // passes a single test and never looks at g_DebugMode.
  RValue* cell = target != nullptr ? target->Find(x, y) : nullptr;
  if (cell == nullptr) {
    if (!g_DebugMode) return;
    // Must come before the console line, which reads the size through target.
    if (target == nullptr) {
      QJError("%s", kGridDoesNotExist);
      // Needed because QJError can return when errors are suppressed, and target is null here.
      return;
    }
    rel_csol->Output(kGridWriteOutOfBounds, grid, x, y, target->Width(), target->Height());
    return;
  }
  target->Set(x, y, &value);
}

void QJKZL_ds_grid_get(QJRValue& result, int grid, int x, int y) {
  const CDS_Grid* source = thegrids.At(grid);
  // The grid is tested first, since Find needs a live one.
  if (source != nullptr && source->Find(x, y) != nullptr) {
    source->Get(x, y, &result);
    return;
  }
  // Set before anything is reported, so the result is already undefined if the error below ends
  // the call.
  SetGridUndefinedResult(result);
  if (!g_DebugMode) return;
  // As in the write entry, the dead grid is dealt with before the console line asks for its size.
  if (source == nullptr) {
    QJError("%s", kGridDoesNotExist);
    return;
  }
  rel_csol->Output(kGridReadOutOfBounds, grid, x, y, source->Width(), source->Height());
}

// Each name's place in this sequence decides its registry index, so an entry inserted in the
// middle shifts the ones after it. The number after the handler is the argument count.
void AddDsGridFunctions() {
  Function_Add("ds_grid_create", F_DsGridCreate, 2, true);
  Function_Add("ds_grid_destroy", F_DsGridDestroy, 1, true);
  Function_Add("ds_grid_copy", F_DsGridCopy, 2, true);
  Function_Add("ds_grid_resize", F_DsGridResize, 3, true);
  Function_Add("ds_grid_width", F_DsGridWidth, 1, true);
  Function_Add("ds_grid_height", F_DsGridHeight, 1, true);
  Function_Add("ds_grid_clear", F_DsGridClear, 2, true);
  // The checking form is the one registered, for set and for get alike, so it is in force until
  // the debug switch chooses otherwise.
  Function_Add("ds_grid_set", F_DsGridSet_debug, 4, true);
  Function_Add("ds_grid_set_pre", F_DsGridSetPre, 4, true);
  Function_Add("ds_grid_set_post", F_DsGridSetPost, 4, true);
  Function_Add("ds_grid_add", F_DsGridCellOperation<DS_GRID_ADD>, 4, true);
  Function_Add("ds_grid_multiply", F_DsGridCellOperation<DS_GRID_MULTIPLY>, 4, true);
  Function_Add("ds_grid_set_region", F_DsGridRegionOperation<DS_GRID_SET>, 6, true);
  Function_Add("ds_grid_add_region", F_DsGridRegionOperation<DS_GRID_ADD>, 6, true);
  Function_Add("ds_grid_multiply_region", F_DsGridRegionOperation<DS_GRID_MULTIPLY>, 6, true);
  Function_Add("ds_grid_set_disk", F_DsGridDiskOperation<DS_GRID_SET>, 5, true);
  Function_Add("ds_grid_add_disk", F_DsGridDiskOperation<DS_GRID_ADD>, 5, true);
  Function_Add("ds_grid_multiply_disk", F_DsGridDiskOperation<DS_GRID_MULTIPLY>, 5, true);
  Function_Add("ds_grid_set_grid_region", F_DsGridGridOperation<DS_GRID_SET>, 8, true);
  Function_Add("ds_grid_add_grid_region", F_DsGridGridOperation<DS_GRID_ADD>, 8, true);
  Function_Add("ds_grid_multiply_grid_region", F_DsGridGridOperation<DS_GRID_MULTIPLY>, 8, true);
  Function_Add("ds_grid_get", F_DsGridGet_debug, 3, true);
  Function_Add("ds_grid_get_sum", F_DsGridRectangleQuery<&CDS_Grid::Get_Sum>, 5, true);
  Function_Add("ds_grid_get_max", F_DsGridRectangleQuery<&CDS_Grid::Get_Max>, 5, true);
  Function_Add("ds_grid_get_min", F_DsGridRectangleQuery<&CDS_Grid::Get_Min>, 5, true);
  Function_Add("ds_grid_get_mean", F_DsGridRectangleQuery<&CDS_Grid::Get_Mean>, 5, true);
  Function_Add("ds_grid_get_disk_sum", F_DsGridDiskQuery<&CDS_Grid::Get_Disk_Sum>, 4, true);
  Function_Add("ds_grid_get_disk_max", F_DsGridDiskQuery<&CDS_Grid::Get_Disk_Max>, 4, true);
  Function_Add("ds_grid_get_disk_min", F_DsGridDiskQuery<&CDS_Grid::Get_Disk_Min>, 4, true);
  Function_Add("ds_grid_get_disk_mean", F_DsGridDiskQuery<&CDS_Grid::Get_Disk_Mean>, 4, true);
  Function_Add("ds_grid_value_exists", F_DsGridRectangleSearch<&CDS_Grid::Value_Exists>, 6, true);
  Function_Add("ds_grid_value_x", F_DsGridRectangleSearch<&CDS_Grid::Value_X>, 6, true);
  Function_Add("ds_grid_value_y", F_DsGridRectangleSearch<&CDS_Grid::Value_Y>, 6, true);
  Function_Add("ds_grid_value_disk_exists", F_DsGridDiskSearch<&CDS_Grid::Value_Disk_Exists>, 5, true);
  Function_Add("ds_grid_value_disk_x", F_DsGridDiskSearch<&CDS_Grid::Value_Disk_X>, 5, true);
  Function_Add("ds_grid_value_disk_y", F_DsGridDiskSearch<&CDS_Grid::Value_Disk_Y>, 5, true);
  Function_Add("ds_grid_shuffle", F_DsGridShuffle, 1, true);
  Function_Add("ds_grid_write", F_DsGridWrite, 1, true);
  Function_Add("ds_grid_read", F_DsGridRead, 2, true);
  Function_Add("ds_grid_sort", F_DsGridSort, 3, true);
  // Registered with -1 instead of a fixed count, because the handler accepts the call with or
  // without the function.
  Function_Add("ds_grid_to_mp_grid", F_DsGridToMpGrid, -1, true);
  // Comes after the names have been added above, since this call attaches the quick form to
  // ds_grid_set by name.
  AddDataStructureDebugVariant("ds_grid_set", F_DsGridSet_debug, F_DsGridSet_release, Q_DsGridSet);
  // No quick form is given for reads, so they go through whichever of the two handlers is
  // installed.
  AddDataStructureDebugVariant("ds_grid_get", F_DsGridGet_debug, F_DsGridGet_release);
}
