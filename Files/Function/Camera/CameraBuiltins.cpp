/*
 * Gives scripts the camera_* functions over the cameras held by g_CM, and the view_* functions
 * over the view variables. Handlers that act on a camera named by an argument mostly start in
 * CameraArgument, then call the CCamera's own setters and getters. Changing position, size or
 * angle only marks the camera dirty, and the handlers that read or replace a matrix rebuild a
 * dirty camera first. The view_* handlers touch no camera themselves: they hand the view index to
 * the GV_ and SV_ variable routines. InitCameraFunctions ties the names to the handlers.
 */
#include "Files/Function/Camera/CameraBuiltins.h"

#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Camera/ViewVariables.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Variable/BuiltInVariables.h"

namespace {

// A 4 by 4 matrix passes to and from scripts as one flat array of this length, in the entry order
// of qjMatrix::m.
constexpr int kMatrixEntries = 16;

// The common start of the camera handlers: -1 as the result, the registered
// count checked, then the camera named by argument 0 (null when none).
CCamera* CameraArgument(RValue& result, int argumentCount, RValue* arguments, int expected,
                        const char* name) {
  // Set first so that every early return leaves -1. The setters never replace it, so for them -1
  // comes back after success too and is no sign of failure.
  SetRealResult(result, -1.0);
  // Tested before argument 0 is read, since the array may hold fewer arguments than the handler
  // expects.
  if (argumentCount != expected) {
    QJError("%s() - wrong number of arguments", name);
    return nullptr;
  }
  // An unknown ID gives null without a script error; callers that want one raise it themselves, as
  // camera_copy_transforms does.
  return g_CM.GetCamera(QJGetInt32(arguments, 0));
}

// Builds a new array for each call, so a script that changes the returned entries does not change
// the camera's matrix.
void SetMatrixResult(RValue& result, const qjMatrix& matrix) {
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(kMatrixEntries);
  // Marks the new array as belonging to the array owner current at the time of the call.
  array->m_Owner = g_CurrentArrayOwner;
  for (int i = 0; i < kMatrixEntries; ++i) RValue_SetReal(&array->m_Array[i], matrix.m[i]);
  // The old result is released only once the array is filled, then replaced by it.
  FREE_RValue(&result);
  RValue_SetArray(&result, array);
}

// Releases the -1 left by CameraArgument, then copies the stored value, so the camera keeps its
// own.
void SetCopyResult(RValue& result, const RValue* stored) {
  FREE_RValue(&result);
  COPY_RValue(&result, stored);
}

// The 16 entries of argument 1, or false after the script error.
bool MatrixArgument(RValue* arguments, const char* name, qjMatrix* matrix) {
  // The kind has to be tested before pRefArray is looked at, as the pointer means something only
  // for an array value.
  if (arguments[1].Kind() != VALUE_ARRAY || arguments[1].pRefArray == nullptr) {
    QJError("%s() - array invalid (has it been created properly?)", name);
    return false;
  }
  RefDynamicArrayOfRValue* array = arguments[1].pRefArray;
  // The length must be exactly 16; a longer array is refused too, not cut short.
  if (array->m_length != kMatrixEntries) {
    QJError("%s() - must be %d entries in array", name, kMatrixEntries);
    return false;
  }
  // Reads the array's entries as if they were an argument list, so they are converted to float the
  // same way as a handler's own arguments.
  for (int i = 0; i < kMatrixEntries; ++i) matrix->m[i] = QJGetFloat(array->m_Array, i);
  return true;
}

// Returns the new camera's ID. No view values are set here, unlike in camera_create_view.
void F_CameraCreate(RValue& result, CInstance*, CInstance*, int argumentCount, RValue*) {
  SetRealResult(result, -1.0);
  if (argumentCount != 0) {
    QJError("camera_create() - doesn't take any arguments");
    return;
  }
  SetRealResult(result, g_CM.CreateCamera()->GetID());
}

// Takes x, y, width and height, then up to six optional values in fixed order: angle, target
// instance, x and y speed, x and y border. The count alone decides what is defaulted, so a border
// can be given only along with everything before it.
void F_CameraCreateView(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (argumentCount < 4) {
    QJError("camera_create_view() - must have at least 4 arguments");
    return;
  }
  CCamera* camera = g_CM.CreateCamera();
  SetRealResult(result, camera->GetID());
  camera->SetViewX(QJGetFloat(arguments, 0));
  camera->SetViewY(QJGetFloat(arguments, 1));
  camera->SetViewWidth(QJGetFloat(arguments, 2));
  camera->SetViewHeight(QJGetFloat(arguments, 3));
  // Defaults when left out: angle 0, target -1 (no instance), both speeds -1, both borders 0.
  camera->SetViewAngle(argumentCount > 4 ? QJGetFloat(arguments, 4) : 0.0f);
  camera->SetTargetInstance(argumentCount > 5 ? QJGetInt32(arguments, 5) : -1);
  camera->SetViewSpeedX(argumentCount > 6 ? QJGetFloat(arguments, 6) : -1.0f);
  camera->SetViewSpeedY(argumentCount > 7 ? QJGetFloat(arguments, 7) : -1.0f);
  camera->SetViewBorderX(argumentCount > 8 ? QJGetFloat(arguments, 8) : 0.0f);
  camera->SetViewBorderY(argumentCount > 9 ? QJGetFloat(arguments, 9) : 0.0f);
  // The view is stored by its corner but built around its centre: x 100, y 50 and size 640 by 480
  // give the centre (420, 290). Building at once means the new camera has its matrices without
  // waiting for a dirty rebuild.
  camera->Build2DView(camera->GetViewX() + camera->GetViewWidth() / 2,
                      camera->GetViewY() + camera->GetViewHeight() / 2);
}

// Destroys the named camera; an unknown ID does nothing.
void F_CameraDestroy(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  CCamera* camera = CameraArgument(result, argumentCount, arguments, 1, "camera_destroy");
  if (camera == nullptr) return;
  // The active camera is cleared before its object goes, so that the manager is not left with a
  // destroyed camera as the active one.
  if (camera == g_CM.GetActiveCamera()) g_CM.SetActiveCamera(-1);
  g_CM.DestroyCamera(camera->GetID());
}

// Puts the camera's matrices into use through ApplyMatrices. The result remains -1 either way.
void F_CameraApply(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  CCamera* camera = CameraArgument(result, argumentCount, arguments, 1, "camera_apply");
  if (camera != nullptr) camera->ApplyMatrices();
}

// Copies view values and matrices from the camera in argument 1 to the one in argument 0.
void F_CameraCopyTransforms(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  CCamera* destination = CameraArgument(result, argumentCount, arguments, 2, "camera_copy_transforms");
  // CameraArgument returns null both for a wrong count and for an unknown camera. The first has
  // been reported already, so testing the count again keeps a second error from following it.
  if (argumentCount != 2) return;
  if (destination == nullptr) {
    QJError("camera_copy_transforms() - camera to copy to doesn't exist");
    return;
  }
  CCamera* source = g_CM.GetCamera(QJGetInt32(arguments, 1));
  if (source == nullptr) {
    QJError("camera_copy_transforms() - camera to copy from doesn't exist");
    return;
  }
  if (source == destination) {
    QJError("camera_copy_transforms() - source and destination cameras are the same");
    return;
  }
  // Position, size, speed, border, angle and both matrices are carried over. The target instance
  // and the three scripts are not, so the destination keeps its own.
  destination->SetViewX(source->GetViewX());
  destination->SetViewY(source->GetViewY());
  destination->SetViewWidth(source->GetViewWidth());
  destination->SetViewHeight(source->GetViewHeight());
  destination->SetViewSpeedX(source->GetViewSpeedX());
  destination->SetViewSpeedY(source->GetViewSpeedY());
  destination->SetViewBorderX(source->GetViewBorderX());
  destination->SetViewBorderY(source->GetViewBorderY());
  destination->SetViewAngle(source->GetViewAngle());
  // The matrices are copied as the source holds them, with no rebuild and no change to the
  // destination's dirty mark.
  destination->SetViewMat(source->GetViewMat());
  destination->SetProjMat(source->GetProjMat());
}

// Takes no notice of its arguments. With no active camera, the answer is -1.
void F_CameraGetActive(RValue& result, CInstance*, CInstance*, int, RValue*) {
  const CCamera* camera = g_CM.GetActiveCamera();
  SetRealResult(result, camera == nullptr ? -1 : camera->GetID());
}

// Looks the default ID up instead of returning it directly, so an ID whose camera no longer exists
// reads as -1.
void F_CameraGetDefault(RValue& result, CInstance*, CInstance*, int, RValue*) {
  const CCamera* camera = g_CM.GetCamera(g_DefaultCameraID);
  SetRealResult(result, camera == nullptr ? -1 : camera->GetID());
}

// Stores only the ID of a camera that exists; an unknown one leaves the previous default in place
// without an error. The result is left as the caller passed it.
void F_CameraSetDefault(RValue&, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (argumentCount != 1) {
    QJError("camera_set_default() - wrong number of arguments");
    return;
  }
  const CCamera* camera = g_CM.GetCamera(QJGetInt32(arguments, 0));
  if (camera != nullptr) g_DefaultCameraID = camera->GetID();
}

// Shared body of camera_set_view_mat and camera_set_proj_mat; the template argument picks which
// matrix is replaced. The array is checked before the camera is touched, so a bad one changes
// nothing. The matrix given lasts until the position, size or angle is next set, since that marks
// the camera dirty and a rebuild writes the matrices anew.
template <bool viewMatrix>
void SetCameraMatrix(RValue& result, int argumentCount, RValue* arguments, const char* name) {
  CCamera* camera = CameraArgument(result, argumentCount, arguments, 2, name);
  if (camera == nullptr) return;
  qjMatrix matrix;
  if (!MatrixArgument(arguments, name, &matrix)) return;
  // A pending rebuild would overwrite the new matrix later.
  if (camera->IsViewDirty()) camera->BuildView();
  if (viewMatrix) {
    camera->SetViewMat(matrix);
  } else {
    camera->SetProjMat(matrix);
  }
}

void F_CameraSetViewMat(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetCameraMatrix<true>(result, argumentCount, arguments, "camera_set_view_mat");
}

void F_CameraSetProjMat(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetCameraMatrix<false>(result, argumentCount, arguments, "camera_set_proj_mat");
}

// Passes the script value on as it came, with no check of its kind here; the begin and end script
// setters do the same.
void F_CameraSetUpdateScript(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  CCamera* camera = CameraArgument(result, argumentCount, arguments, 2, "camera_set_update_script");
  if (camera != nullptr) camera->SetUpdateScript(&arguments[1]);
}

void F_CameraSetBeginScript(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  CCamera* camera = CameraArgument(result, argumentCount, arguments, 2, "camera_set_begin_script");
  if (camera != nullptr) camera->SetBeginScript(&arguments[1]);
}

void F_CameraSetEndScript(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  CCamera* camera = CameraArgument(result, argumentCount, arguments, 2, "camera_set_end_script");
  if (camera != nullptr) camera->SetEndScript(&arguments[1]);
}

// Setters of two values (x and y, width and height ...) and whether the
// change needs a rebuild.
using CameraFloatSetter = void (CCamera::*)(float);

// Common body of the setters that take a camera and two numbers. `first` receives argument 1 and
// `second` argument 2, so the order of the member pointers in each caller has to follow the
// script's argument order.
void SetCameraPair(RValue& result, int argumentCount, RValue* arguments, const char* name,
                   CameraFloatSetter first, CameraFloatSetter second, bool dirty) {
  CCamera* camera = CameraArgument(result, argumentCount, arguments, 3, name);
  if (camera == nullptr) return;
  (camera->*first)(QJGetFloat(arguments, 1));
  (camera->*second)(QJGetFloat(arguments, 2));
  // Marked after both values are stored, so the pair costs one rebuild, not two.
  if (dirty) camera->SetViewDirty();
}

// Position enters the matrices, hence the dirty mark; the size setter below needs it for the same
// reason.
void F_CameraSetViewPos(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetCameraPair(result, argumentCount, arguments, "camera_set_view_pos", &CCamera::SetViewX,
                &CCamera::SetViewY, true);
}

void F_CameraSetViewSize(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetCameraPair(result, argumentCount, arguments, "camera_set_view_size", &CCamera::SetViewWidth,
                &CCamera::SetViewHeight, true);
}

// Speed is stored without a dirty mark, as the matrices do not have to be rebuilt for it. The
// border setter follows the same rule.
void F_CameraSetViewSpeed(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetCameraPair(result, argumentCount, arguments, "camera_set_view_speed", &CCamera::SetViewSpeedX,
                &CCamera::SetViewSpeedY, false);
}

void F_CameraSetViewBorder(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetCameraPair(result, argumentCount, arguments, "camera_set_view_border", &CCamera::SetViewBorderX,
                &CCamera::SetViewBorderY, false);
}

// The angle is a single value, so this does by hand what SetCameraPair does for two, including the
// dirty mark.
void F_CameraSetViewAngle(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  CCamera* camera = CameraArgument(result, argumentCount, arguments, 2, "camera_set_view_angle");
  if (camera == nullptr) return;
  camera->SetViewAngle(QJGetFloat(arguments, 1));
  camera->SetViewDirty();
}

// Stores the instance to follow, where a negative number means none. No rebuild is requested.
void F_CameraSetViewTarget(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  CCamera* camera = CameraArgument(result, argumentCount, arguments, 2, "camera_set_view_target");
  if (camera != nullptr) camera->SetTargetInstance(QJGetInt32(arguments, 1));
}

void F_CameraGetViewMat(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  CCamera* camera = CameraArgument(result, argumentCount, arguments, 1, "camera_get_view_mat");
  if (camera == nullptr) return;
  // Brings the matrix up to date first. Without this, a script that sets a position and then reads
  // the matrix would get the one from before the change.
  if (camera->IsViewDirty()) camera->BuildView();
  SetMatrixResult(result, camera->GetViewMat());
}

void F_CameraGetProjMat(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  CCamera* camera = CameraArgument(result, argumentCount, arguments, 1, "camera_get_proj_mat");
  if (camera == nullptr) return;
  if (camera->IsViewDirty()) camera->BuildView();
  // Returns what RendererProjection gives, not the stored GetProjMat that camera_copy_transforms
  // carries over, so the two need not be the same matrix.
  SetMatrixResult(result, camera->RendererProjection());
}

using CameraScriptGetter = const RValue* (CCamera::*)() const;

// Shared by the three script getters, which differ only in the member function they pass. For an
// unknown camera the result stays at the real -1.
void GetCameraScript(RValue& result, int argumentCount, RValue* arguments, const char* name,
                     CameraScriptGetter getter) {
  const CCamera* camera = CameraArgument(result, argumentCount, arguments, 1, name);
  if (camera != nullptr) SetCopyResult(result, (camera->*getter)());
}

void F_CameraGetUpdateScript(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  GetCameraScript(result, argumentCount, arguments, "camera_get_update_script", &CCamera::GetUpdateScript);
}

void F_CameraGetBeginScript(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  GetCameraScript(result, argumentCount, arguments, "camera_get_begin_script", &CCamera::GetBeginScript);
}

void F_CameraGetEndScript(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  GetCameraScript(result, argumentCount, arguments, "camera_get_end_script", &CCamera::GetEndScript);
}

using CameraFloatGetter = float (CCamera::*)() const;

// Shared by the getters of a single float. A stored value of -1, such as the default speed, cannot
// be told from the -1 for an unknown camera.
void GetCameraFloat(RValue& result, int argumentCount, RValue* arguments, const char* name,
                    CameraFloatGetter getter) {
  const CCamera* camera = CameraArgument(result, argumentCount, arguments, 1, name);
  if (camera != nullptr) SetRealResult(result, (camera->*getter)());
}

// Makes one handler per float value. `getter` is pasted after &CCamera::, so it must be the bare
// name of a const member function returning float.
#define CAMERA_FLOAT_GETTER(handler, name, getter)                                             \
  void handler(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) { \
    GetCameraFloat(result, argumentCount, arguments, name, &CCamera::getter);                  \
  }
CAMERA_FLOAT_GETTER(F_CameraGetViewX, "camera_get_view_x", GetViewX)
CAMERA_FLOAT_GETTER(F_CameraGetViewY, "camera_get_view_y", GetViewY)
CAMERA_FLOAT_GETTER(F_CameraGetViewWidth, "camera_get_view_width", GetViewWidth)
CAMERA_FLOAT_GETTER(F_CameraGetViewHeight, "camera_get_view_height", GetViewHeight)
CAMERA_FLOAT_GETTER(F_CameraGetViewSpeedX, "camera_get_view_speed_x", GetViewSpeedX)
CAMERA_FLOAT_GETTER(F_CameraGetViewSpeedY, "camera_get_view_speed_y", GetViewSpeedY)
CAMERA_FLOAT_GETTER(F_CameraGetViewBorderX, "camera_get_view_border_x", GetViewBorderX)
CAMERA_FLOAT_GETTER(F_CameraGetViewBorderY, "camera_get_view_border_y", GetViewBorderY)
CAMERA_FLOAT_GETTER(F_CameraGetViewAngle, "camera_get_view_angle", GetViewAngle)
#undef CAMERA_FLOAT_GETTER

void F_CameraGetViewTarget(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  const CCamera* camera = CameraArgument(result, argumentCount, arguments, 1, "camera_get_view_target");
  if (camera == nullptr) return;
  const int target = camera->GetTargetInstance();
  // A negative target names no instance, so it is returned as a plain number. Only a real target
  // becomes an instance reference.
  if (target < 0) {
    SetRealResult(result, target);
    return;
  }
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_INSTANCE, target);
}

// The view handlers check nothing of their own: the variable routines answer
// for a missing room, and a bad argument raises in the reader.
void GetViewVariable(RValue& result, int argumentCount, RValue* arguments, BuiltInRoutine getter) {
  // Pads to one argument, so that a call without any reads undefined instead of going past the
  // array.
  PaddedArguments<1> padded(argumentCount, arguments);
  // The view number serves as the array index of the variable, and the routine writes straight
  // into the result. No instance is involved, hence the null.
  getter(nullptr, QJGetInt32(padded, 0), &result);
}

// The counterpart for writing: argument 0 is the view and argument 1 the new value. Both are read
// before the setter runs.
void SetViewVariable(int argumentCount, RValue* arguments, BuiltInRoutine setter) {
  PaddedArguments<2> padded(argumentCount, arguments);
  const int view = QJGetInt32(padded, 0);
  RValue value;
  // Whatever the script gave is turned into a real first, so the variable setters always receive a
  // real from here, for camera and surface as well as for the ports. A real holds nothing that
  // must be released afterwards.
  RValue_SetReal(&value, QJGetReal(padded, 1));
  setter(nullptr, view, &value);
}

// Makes the get and set handler of one view variable together. The set handler leaves its result
// untouched.
#define VIEW_VARIABLE_BUILTINS(getHandler, setHandler, getter, setter)                            \
  void getHandler(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) { \
    GetViewVariable(result, argumentCount, arguments, getter);                                    \
  }                                                                                               \
  void setHandler(RValue&, CInstance*, CInstance*, int argumentCount, RValue* arguments) {        \
    SetViewVariable(argumentCount, arguments, setter);                                            \
  }
// Each line pairs a GV_ reader with the SV_ writer of the same variable; a mismatch would still
// compile, since all of them have the same type.
VIEW_VARIABLE_BUILTINS(F_ViewGetCamera, F_ViewSetCamera, GV_ViewCamera, SV_ViewCamera)
VIEW_VARIABLE_BUILTINS(F_ViewGetVisible, F_ViewSetVisible, GV_ViewVisible, SV_ViewVisible)
VIEW_VARIABLE_BUILTINS(F_ViewGetXPort, F_ViewSetXPort, GV_ViewXPort, SV_ViewXPort)
VIEW_VARIABLE_BUILTINS(F_ViewGetYPort, F_ViewSetYPort, GV_ViewYPort, SV_ViewYPort)
VIEW_VARIABLE_BUILTINS(F_ViewGetWPort, F_ViewSetWPort, GV_ViewWPort, SV_ViewWPort)
VIEW_VARIABLE_BUILTINS(F_ViewGetHPort, F_ViewSetHPort, GV_ViewHPort, SV_ViewHPort)
VIEW_VARIABLE_BUILTINS(F_ViewGetSurfaceId, F_ViewSetSurfaceId, GV_ViewSurfaceId, SV_ViewSurfaceId)
#undef VIEW_VARIABLE_BUILTINS

}  // namespace

// Ties each script name to its handler. The number is the registered argument count, but the
// registry does not hold callers to it, which is why the handlers check the count or pad their
// arguments. For a handler going through CameraArgument, the count here and the one it expects
// have to change together.
void InitCameraFunctions() {
  Function_Add("camera_create", F_CameraCreate, 0, true);
  // Registered with the four required arguments, though the handler reads up to ten.
  Function_Add("camera_create_view", F_CameraCreateView, 4, true);
  Function_Add("camera_destroy", F_CameraDestroy, 1, true);
  Function_Add("camera_apply", F_CameraApply, 1, true);
  Function_Add("camera_copy_transforms", F_CameraCopyTransforms, 2, true);
  Function_Add("camera_get_active", F_CameraGetActive, 0, true);
  Function_Add("camera_get_default", F_CameraGetDefault, 0, true);
  Function_Add("camera_set_default", F_CameraSetDefault, 1, true);
  Function_Add("camera_set_view_mat", F_CameraSetViewMat, 2, true);
  Function_Add("camera_set_proj_mat", F_CameraSetProjMat, 2, true);
  Function_Add("camera_set_update_script", F_CameraSetUpdateScript, 2, true);
  Function_Add("camera_set_begin_script", F_CameraSetBeginScript, 2, true);
  Function_Add("camera_set_end_script", F_CameraSetEndScript, 2, true);
  Function_Add("camera_set_view_pos", F_CameraSetViewPos, 3, true);
  Function_Add("camera_set_view_size", F_CameraSetViewSize, 3, true);
  Function_Add("camera_set_view_speed", F_CameraSetViewSpeed, 3, true);
  Function_Add("camera_set_view_border", F_CameraSetViewBorder, 3, true);
  Function_Add("camera_set_view_angle", F_CameraSetViewAngle, 2, true);
  Function_Add("camera_set_view_target", F_CameraSetViewTarget, 2, true);
  Function_Add("camera_get_view_mat", F_CameraGetViewMat, 1, true);
  Function_Add("camera_get_proj_mat", F_CameraGetProjMat, 1, true);
  Function_Add("camera_get_update_script", F_CameraGetUpdateScript, 1, true);
  Function_Add("camera_get_begin_script", F_CameraGetBeginScript, 1, true);
  Function_Add("camera_get_end_script", F_CameraGetEndScript, 1, true);
  Function_Add("camera_get_view_x", F_CameraGetViewX, 1, true);
  Function_Add("camera_get_view_y", F_CameraGetViewY, 1, true);
  Function_Add("camera_get_view_width", F_CameraGetViewWidth, 1, true);
  Function_Add("camera_get_view_height", F_CameraGetViewHeight, 1, true);
  Function_Add("camera_get_view_speed_x", F_CameraGetViewSpeedX, 1, true);
  Function_Add("camera_get_view_speed_y", F_CameraGetViewSpeedY, 1, true);
  Function_Add("camera_get_view_border_x", F_CameraGetViewBorderX, 1, true);
  Function_Add("camera_get_view_border_y", F_CameraGetViewBorderY, 1, true);
  Function_Add("camera_get_view_angle", F_CameraGetViewAngle, 1, true);
  Function_Add("camera_get_view_target", F_CameraGetViewTarget, 1, true);
  // These counts match the padding in GetViewVariable and SetViewVariable: one argument to read,
  // two to write.
  Function_Add("view_get_camera", F_ViewGetCamera, 1, true);
  Function_Add("view_get_visible", F_ViewGetVisible, 1, true);
  Function_Add("view_get_xport", F_ViewGetXPort, 1, true);
  Function_Add("view_get_yport", F_ViewGetYPort, 1, true);
  Function_Add("view_get_wport", F_ViewGetWPort, 1, true);
  Function_Add("view_get_hport", F_ViewGetHPort, 1, true);
  Function_Add("view_get_surface_id", F_ViewGetSurfaceId, 1, true);
  Function_Add("view_set_camera", F_ViewSetCamera, 2, true);
  Function_Add("view_set_visible", F_ViewSetVisible, 2, true);
  Function_Add("view_set_xport", F_ViewSetXPort, 2, true);
  Function_Add("view_set_yport", F_ViewSetYPort, 2, true);
  Function_Add("view_set_wport", F_ViewSetWPort, 2, true);
  Function_Add("view_set_hport", F_ViewSetHPort, 2, true);
  Function_Add("view_set_surface_id", F_ViewSetSurfaceId, 2, true);
}
