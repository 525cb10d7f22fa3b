// The path resource built-ins: queries, editing and the path table's add,
// copy, assign, append and delete. An index inside the table whose slot is
// empty passes the strict read and finds no path.
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Resource/ResourceArguments.h"
#include "Files/Function/Resource/ResourceHandlers.h"
#include "Files/Path/Path.h"
#include "Files/Path/PathMain.h"

namespace {

// The bound is asked of Path_Number() on each read and not kept, so it is the table size at the
// time of the call. Null means an empty slot, which PathQuery, PathEdit and F_PathAppend each
// handle in their own way.
CPath* PathArgument(RValue* arguments, int index) {
  return Path_Data(ReadAsset(arguments, index, REFTYPE_PATH, Path_Number()));
}

// A query answering from the path, or `missing` when there is none.
template <typename Query>
void PathQuery(RValue& result, RValue* arguments, double missing, Query query) {
  // The query runs only when a path was found, so arguments that a lambda reads for itself are not
  // read for an empty slot. The cast to double lets one helper serve queries of different numeric
  // types.
  const CPath* path = PathArgument(arguments, 0);
  SetRealResult(result, path != nullptr ? double(query(*path)) : missing);
}

// An empty slot makes the edit a silent no-op, and no result is written. The edit runs before this
// returns, so lambdas may capture the handler's arguments by reference.
template <typename Edit>
void PathEdit(RValue* arguments, Edit edit) {
  if (CPath* path = PathArgument(arguments, 0)) edit(*path);
}

}  // namespace

void F_PathExists(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // Quiet, so a value that is no path at all is tested as -1 and raises no error.
  SetRealResult(result, Path_Exists(ReadAsset(arguments, 0, REFTYPE_PATH, Path_Number(), AssetRead::kQuiet)));
}

void F_PathGetName(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // Lenient, so an index past the table is passed on to Path_Name instead of raising the reference
  // error.
  SetStringResult(result,
                  Path_Name(ReadAsset(arguments, 0, REFTYPE_PATH, Path_Number(), AssetRead::kLenient)));
}

void F_PathGetLength(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  PathQuery(result, arguments, -1, [](const CPath& path) { return path.GetPathLength(); });
}

void F_PathGetKind(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  PathQuery(result, arguments, -1, [](const CPath& path) { return path.GetKind(); });
}

void F_PathGetClosed(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // The one query here that answers 0 and not -1 when there is no path, so a missing path reads
  // the same as an open one.
  PathQuery(result, arguments, 0, [](const CPath& path) { return path.GetClosed() ? 1 : 0; });
}

void F_PathGetPrecision(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  PathQuery(result, arguments, -1, [](const CPath& path) { return path.GetPrecision(); });
}

void F_PathGetNumber(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  PathQuery(result, arguments, -1, [](const CPath& path) { return path.GetCount(); });
}

// Argument 1 is a whole point number handed to GetPoint. A point may itself lie at -1, so that
// answer alone does not prove the path is missing; path_exists does.
void F_PathGetPointX(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  PathQuery(result, arguments, -1,
            [&](const CPath& path) { return path.GetPoint(QJGetInt32(arguments, 1)).x; });
}

void F_PathGetPointY(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  PathQuery(result, arguments, -1,
            [&](const CPath& path) { return path.GetPoint(QJGetInt32(arguments, 1)).y; });
}

void F_PathGetPointSpeed(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  PathQuery(result, arguments, -1,
            [&](const CPath& path) { return path.GetPoint(QJGetInt32(arguments, 1)).speed; });
}

// Unlike F_PathGetPointX, argument 1 is a float position for the path to work out, not the number
// of a stored point.
void F_PathGetX(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  PathQuery(result, arguments, -1,
            [&](const CPath& path) { return path.XPosition(QJGetFloat(arguments, 1)); });
}

void F_PathGetY(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  PathQuery(result, arguments, -1,
            [&](const CPath& path) { return path.YPosition(QJGetFloat(arguments, 1)); });
}

void F_PathGetSpeed(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  PathQuery(result, arguments, -1, [&](const CPath& path) { return path.Speed(QJGetFloat(arguments, 1)); });
}

void F_PathSetKind(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  PathEdit(arguments, [&](CPath& path) { path.SetKind(QJGetInt32(arguments, 1)); });
}

void F_PathSetClosed(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  PathEdit(arguments, [&](CPath& path) { path.SetClosed(QJGetBool(arguments, 1)); });
}

void F_PathSetPrecision(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  PathEdit(arguments, [&](CPath& path) { path.SetPrecision(QJGetInt32(arguments, 1)); });
}

void F_PathAdd(RValue& result, CInstance*, CInstance*, int, RValue*) {
  const int index = Path_Add();
  // The new path is returned as a reference, while F_PathDuplicate returns its index as a plain
  // number. ReadAsset takes either form, so both can be passed back to the path built-ins.
  SetReferenceResult(result, REFTYPE_PATH, index);
}

void F_PathDuplicate(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const int index = ReadAsset(arguments, 0, REFTYPE_PATH, Path_Number());
  // Failure comes in two stages: an index outside the table raises the reference error in this
  // read, and an empty slot inside it is caught by the Path_Exists test below.
  SetRealResult(result, 0);
  if (!Path_Exists(index)) QJError("Trying to duplicate non-existing path.");
  SetRealResult(result, Path_Duplicate(index));
}

// The destination comes first and the source second. Both are read strictly before Path_Assign
// runs, so a bad source index raises its error before the destination is touched.
void F_PathAssign(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const int destination = ReadAsset(arguments, 0, REFTYPE_PATH, Path_Number());
  const int source = ReadAsset(arguments, 1, REFTYPE_PATH, Path_Number());
  if (!Path_Assign(destination, source)) QJError("Error assigning a path.");
}

void F_PathAppend(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  CPath* destination = PathArgument(arguments, 0);
  const CPath* source = PathArgument(arguments, 1);
  // Both arguments are already looked up here, so a source index outside the table raises the
  // reference error before an empty destination slot is reported. The Append call relies on
  // QJError not returning, since it uses the destination without another test.
  if (destination == nullptr) QJError("Appending to non-existing path.");
  if (source == nullptr) QJError("Appending a non-existing path.");
  destination->Append(source);
}

void F_PathDelete(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const int index = ReadAsset(arguments, 0, REFTYPE_PATH, Path_Number());
  // The result is set to 0 before the existence test, so it already holds a number when the error
  // is raised. Path_Delete then decides between 1 and 0.
  SetRealResult(result, 0);
  if (!Path_Exists(index)) QJError("Trying to delete non-existing path.");
  SetRealResult(result, Path_Delete(index) ? 1 : 0);
}

void F_PathAddPoint(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  PathEdit(arguments, [&](CPath& path) {
    // The floats are arguments 1 to 3, which is why the name is registered with four arguments.
    // C++ does not fix the order in which the three reads happen, so no code should count on which
    // bad argument is reported first.
    path.AddPoint(QJGetFloat(arguments, 1), QJGetFloat(arguments, 2), QJGetFloat(arguments, 3));
  });
}

void F_PathInsertPoint(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  PathEdit(arguments, [&](CPath& path) {
    // The point number takes argument 1, which moves the three floats up one place from
    // F_PathAddPoint, to arguments 2, 3 and 4. F_PathChangePoint uses the same layout.
    path.InsertPoint(QJGetInt32(arguments, 1), QJGetFloat(arguments, 2), QJGetFloat(arguments, 3),
                     QJGetFloat(arguments, 4));
  });
}

void F_PathChangePoint(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  PathEdit(arguments, [&](CPath& path) {
    path.ChangePoint(QJGetInt32(arguments, 1), QJGetFloat(arguments, 2), QJGetFloat(arguments, 3),
                     QJGetFloat(arguments, 4));
  });
}

void F_PathDeletePoint(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  PathEdit(arguments, [&](CPath& path) { path.DeletePoint(QJGetInt32(arguments, 1)); });
}

void F_PathClearPoints(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  PathEdit(arguments, [](CPath& path) { path.Clear(); });
}

void F_PathReverse(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  PathEdit(arguments, [](CPath& path) { path.Reverse(); });
}

void F_PathMirror(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  PathEdit(arguments, [](CPath& path) { path.Mirror(); });
}

void F_PathFlip(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  PathEdit(arguments, [](CPath& path) { path.Flip(); });
}

void F_PathRotate(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  PathEdit(arguments, [&](CPath& path) { path.Rotate(QJGetFloat(arguments, 1)); });
}

void F_PathRescale(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // Arguments 1 and 2 are handed to Scale in that order; F_PathShift lays out its arguments the
  // same way.
  PathEdit(arguments, [&](CPath& path) { path.Scale(QJGetFloat(arguments, 1), QJGetFloat(arguments, 2)); });
}

void F_PathShift(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  PathEdit(arguments, [&](CPath& path) { path.Shift(QJGetFloat(arguments, 1), QJGetFloat(arguments, 2)); });
}
