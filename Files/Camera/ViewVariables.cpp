/*
 * Gives scripts read and write access to the views of the current room. A getter or setter takes
 * the array subscript, has SubscriptedView turn it into a view of Run_Room, and then copies one
 * field to or from the RValue. Two pairs of templates do this for plain float and int32 fields,
 * and the flags, the surface and the camera getter have bodies of their own. ViewVariables_Install
 * hooks the routines up by name from a table. The routines all answer true, even when there is no
 * room to act on.
 */
#include "Files/Camera/ViewVariables.h"

#include <cmath>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Instance/Room.h"
#include "Files/Variable/BuiltInVariableValues.h"
#include "Files/Variable/BuiltInVariables.h"

namespace {

using ViewFloat = float CViewKZ::*;
using ViewInt = int32_t CViewKZ::*;

// Finds the view a subscript means. A subscript outside 0 to kRoomViewCount - 1 falls back to view
// 0 instead of failing, so -1 (no subscript) and kRoomViewCount both give the first view. The
// result is null just when there is no current room, which is why callers test for null and not
// for a bad index. The pointer leads into the room's own array, so writes through it change the
// room directly.
CViewKZ* SubscriptedView(int arrayIndex) {
  if (Run_Room == nullptr) return nullptr;
  if (arrayIndex < 0 || arrayIndex >= kRoomViewCount) arrayIndex = 0;
  return &Run_Room->m_Views[arrayIndex];
}

// The member pointer is a template argument, so each field gets its own function with no lookup at
// run time.
template <ViewFloat field>
bool GetViewFloat(CInstance*, int arrayIndex, RValue* value) {
  const CViewKZ* view = SubscriptedView(arrayIndex);
  BuiltInReal(value, view == nullptr ? -1.0 : static_cast<double>(view->*field));
  return true;
}

// The number is narrowed to float, so a stored 0.1 reads back as about 0.1000000015.
template <ViewFloat field>
bool SetViewFloat(CInstance*, int arrayIndex, RValue* value) {
  CViewKZ* view = SubscriptedView(arrayIndex);
  if (view != nullptr) view->*field = static_cast<float>(BuiltInNumber(value));
  return true;
}

// Every int32 fits a double exactly, so nothing is lost on the way out.
template <ViewInt field>
bool GetViewInt(CInstance*, int arrayIndex, RValue* value) {
  const CViewKZ* view = SubscriptedView(arrayIndex);
  BuiltInReal(value, view == nullptr ? -1.0 : static_cast<double>(view->*field));
  return true;
}

// Unlike the float setter this goes through BuiltInRounded, since the field can hold whole numbers
// only.
template <ViewInt field>
bool SetViewInt(CInstance*, int arrayIndex, RValue* value) {
  CViewKZ* view = SubscriptedView(arrayIndex);
  if (view != nullptr) view->*field = BuiltInRounded(value);
  return true;
}

// One row of the install table. A null setter marks a variable that has a getter but no assignment
// routine.
struct ViewVariableRoutines {
  const char* name;
  BuiltInRoutine getter;
  BuiltInRoutine setter;
};

// The names must match those in the variable table, because ViewVariables_Install finds its
// entries by them. A new view variable needs a row here as well as its routines.
const ViewVariableRoutines kViewVariables[] = {
    {"view_enabled", GV_ViewEnabled, SV_ViewEnabled}, {"view_current", GV_ViewCurrent, nullptr},
    {"view_visible", GV_ViewVisible, SV_ViewVisible}, {"view_xview", GV_ViewXView, SV_ViewXView},
    {"view_yview", GV_ViewYView, SV_ViewYView},       {"view_wview", GV_ViewWView, SV_ViewWView},
    {"view_hview", GV_ViewHView, SV_ViewHView},       {"view_xport", GV_ViewXPort, SV_ViewXPort},
    {"view_yport", GV_ViewYPort, SV_ViewYPort},       {"view_wport", GV_ViewWPort, SV_ViewWPort},
    {"view_hport", GV_ViewHPort, SV_ViewHPort},       {"view_angle", GV_ViewAngle, SV_ViewAngle},
    {"view_hborder", GV_ViewHBorder, SV_ViewHBorder}, {"view_vborder", GV_ViewVBorder, SV_ViewVBorder},
    {"view_hspeed", GV_ViewHSpeed, SV_ViewHSpeed},    {"view_vspeed", GV_ViewVSpeed, SV_ViewVSpeed},
    {"view_object", GV_ViewObject, SV_ViewObject},    {"view_surface_id", GV_ViewSurfaceId, SV_ViewSurfaceId},
    {"view_camera", GV_ViewCamera, SV_ViewCamera},
};

}  // namespace

// The flag belongs to the room and not to a view, so the subscript is ignored. Three answers are
// possible: -1 without a room, otherwise 1 or 0.
bool GV_ViewEnabled(CInstance*, int, RValue* value) {
  BuiltInReal(value, Run_Room == nullptr ? -1.0 : Run_Room->m_enableViews ? 1.0 : 0.0);
  return true;
}

// Numbers above zero after rounding switch views on: 2 is stored as true and reads back as 1,
// while -1 is stored as false.
bool SV_ViewEnabled(CInstance*, int, RValue* value) {
  if (Run_Room != nullptr) Run_Room->m_enableViews = BuiltInRounded(value) > 0;
  return true;
}

// Reads the global Current_View without looking at Run_Room, so it has no -1 answer of its own for
// a missing room.
bool GV_ViewCurrent(CInstance*, int, RValue* value) {
  BuiltInReal(value, Current_View);
  return true;
}

bool GV_ViewVisible(CInstance*, int arrayIndex, RValue* value) {
  const CViewKZ* view = SubscriptedView(arrayIndex);
  BuiltInReal(value, view == nullptr ? -1.0 : view->visible ? 1.0 : 0.0);
  return true;
}

// Same rule as view_enabled, but for the one view the subscript picks.
bool SV_ViewVisible(CInstance*, int arrayIndex, RValue* value) {
  CViewKZ* view = SubscriptedView(arrayIndex);
  if (view != nullptr) view->visible = BuiltInRounded(value) > 0;
  return true;
}

// From here on each pair just binds a field to a template. The view rectangle and angle are floats
// and keep fractions, so 12.5 stays 12.5.
bool GV_ViewXView(CInstance* s, int i, RValue* v) { return GetViewFloat<&CViewKZ::xview>(s, i, v); }
bool SV_ViewXView(CInstance* s, int i, RValue* v) { return SetViewFloat<&CViewKZ::xview>(s, i, v); }
bool GV_ViewYView(CInstance* s, int i, RValue* v) { return GetViewFloat<&CViewKZ::yview>(s, i, v); }
bool SV_ViewYView(CInstance* s, int i, RValue* v) { return SetViewFloat<&CViewKZ::yview>(s, i, v); }
bool GV_ViewWView(CInstance* s, int i, RValue* v) { return GetViewFloat<&CViewKZ::wview>(s, i, v); }
bool SV_ViewWView(CInstance* s, int i, RValue* v) { return SetViewFloat<&CViewKZ::wview>(s, i, v); }
bool GV_ViewHView(CInstance* s, int i, RValue* v) { return GetViewFloat<&CViewKZ::hview>(s, i, v); }
bool SV_ViewHView(CInstance* s, int i, RValue* v) { return SetViewFloat<&CViewKZ::hview>(s, i, v); }
bool GV_ViewAngle(CInstance* s, int i, RValue* v) { return GetViewFloat<&CViewKZ::angle>(s, i, v); }
bool SV_ViewAngle(CInstance* s, int i, RValue* v) { return SetViewFloat<&CViewKZ::angle>(s, i, v); }
// Ports, borders, speeds and the followed object are int32 fields, so assignments to them are
// rounded.
bool GV_ViewXPort(CInstance* s, int i, RValue* v) { return GetViewInt<&CViewKZ::xport>(s, i, v); }
bool SV_ViewXPort(CInstance* s, int i, RValue* v) { return SetViewInt<&CViewKZ::xport>(s, i, v); }
bool GV_ViewYPort(CInstance* s, int i, RValue* v) { return GetViewInt<&CViewKZ::yport>(s, i, v); }
bool SV_ViewYPort(CInstance* s, int i, RValue* v) { return SetViewInt<&CViewKZ::yport>(s, i, v); }
bool GV_ViewWPort(CInstance* s, int i, RValue* v) { return GetViewInt<&CViewKZ::wport>(s, i, v); }
bool SV_ViewWPort(CInstance* s, int i, RValue* v) { return SetViewInt<&CViewKZ::wport>(s, i, v); }
bool GV_ViewHPort(CInstance* s, int i, RValue* v) { return GetViewInt<&CViewKZ::hport>(s, i, v); }
bool SV_ViewHPort(CInstance* s, int i, RValue* v) { return SetViewInt<&CViewKZ::hport>(s, i, v); }
bool GV_ViewHBorder(CInstance* s, int i, RValue* v) { return GetViewInt<&CViewKZ::hborder>(s, i, v); }
bool SV_ViewHBorder(CInstance* s, int i, RValue* v) { return SetViewInt<&CViewKZ::hborder>(s, i, v); }
bool GV_ViewVBorder(CInstance* s, int i, RValue* v) { return GetViewInt<&CViewKZ::vborder>(s, i, v); }
bool SV_ViewVBorder(CInstance* s, int i, RValue* v) { return SetViewInt<&CViewKZ::vborder>(s, i, v); }
bool GV_ViewHSpeed(CInstance* s, int i, RValue* v) { return GetViewInt<&CViewKZ::hspeed>(s, i, v); }
bool SV_ViewHSpeed(CInstance* s, int i, RValue* v) { return SetViewInt<&CViewKZ::hspeed>(s, i, v); }
bool GV_ViewVSpeed(CInstance* s, int i, RValue* v) { return GetViewInt<&CViewKZ::vspeed>(s, i, v); }
bool SV_ViewVSpeed(CInstance* s, int i, RValue* v) { return SetViewInt<&CViewKZ::vspeed>(s, i, v); }
bool GV_ViewObject(CInstance* s, int i, RValue* v) { return GetViewInt<&CViewKZ::object>(s, i, v); }
bool SV_ViewObject(CInstance* s, int i, RValue* v) { return SetViewInt<&CViewKZ::object>(s, i, v); }

// Without a room the surface reads as the real -1 and an assignment does
// nothing, as for the other view variables.
bool GV_ViewSurfaceId(CInstance*, int arrayIndex, RValue* value) {
  const CViewKZ* view = SubscriptedView(arrayIndex);
  // The old content is released before either branch overwrites it with a real or a reference.
  FREE_RValue(value);
  if (view == nullptr) {
    RValue_SetReal(value, -1.0);
  } else {
    RValue_SetRef(value, REFTYPE_SURFACE, view->surfaceId);
  }
  return true;
}

// The value is handed over as a one-element argument list, hence index 0. No validity callback is
// given and invalid ids are allowed, so -1 can be assigned to detach the surface. The cast gives
// the null the callback's type, which selects that overload.
bool SV_ViewSurfaceId(CInstance*, int arrayIndex, RValue* value) {
  CViewKZ* view = SubscriptedView(arrayIndex);
  if (view == nullptr) return true;
  view->surfaceId = QJGetRef(value, 0, REFTYPE_SURFACE, static_cast<bool (*)(int)>(nullptr), true);
  return true;
}

// Cannot use GetViewInt like its setter does, because the answer without a room is 0 here and not
// -1.
bool GV_ViewCamera(CInstance*, int arrayIndex, RValue* value) {
  const CViewKZ* view = SubscriptedView(arrayIndex);
  BuiltInReal(value, view == nullptr ? 0.0 : static_cast<double>(view->cameraID));
  return true;
}

bool SV_ViewCamera(CInstance* s, int i, RValue* v) { return SetViewInt<&CViewKZ::cameraID>(s, i, v); }

bool ViewVariables_Install() {
  bool all = true;
  for (const ViewVariableRoutines& routines : kViewVariables) {
    // The call stands to the left of && so that it runs for every row. With the operands swapped,
    // the first missing name would stop the remaining variables from being replaced.
    all = Variable_BuiltIn_Replace(routines.name, routines.getter, routines.setter) && all;
  }
  return all;
}
