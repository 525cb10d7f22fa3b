// The routines behind the view variables of the current room (view_visible,
// view_xport, view_camera ...): the subscript picks the view, any other
// subscript (or none) view 0. Without a room getters give -1 (view_camera
// 0) and setters do nothing. The view built-ins call the same routines, so
// the function and the variable behave alike.
#pragma once

struct RValue;
class CInstance;

bool GV_ViewEnabled(CInstance* self, int arrayIndex, RValue* value);
bool SV_ViewEnabled(CInstance* self, int arrayIndex, RValue* value);
bool GV_ViewCurrent(CInstance* self, int arrayIndex, RValue* value);
bool GV_ViewVisible(CInstance* self, int arrayIndex, RValue* value);
bool SV_ViewVisible(CInstance* self, int arrayIndex, RValue* value);
bool GV_ViewXView(CInstance* self, int arrayIndex, RValue* value);
bool SV_ViewXView(CInstance* self, int arrayIndex, RValue* value);
bool GV_ViewYView(CInstance* self, int arrayIndex, RValue* value);
bool SV_ViewYView(CInstance* self, int arrayIndex, RValue* value);
bool GV_ViewWView(CInstance* self, int arrayIndex, RValue* value);
bool SV_ViewWView(CInstance* self, int arrayIndex, RValue* value);
bool GV_ViewHView(CInstance* self, int arrayIndex, RValue* value);
bool SV_ViewHView(CInstance* self, int arrayIndex, RValue* value);
bool GV_ViewXPort(CInstance* self, int arrayIndex, RValue* value);
bool SV_ViewXPort(CInstance* self, int arrayIndex, RValue* value);
bool GV_ViewYPort(CInstance* self, int arrayIndex, RValue* value);
bool SV_ViewYPort(CInstance* self, int arrayIndex, RValue* value);
bool GV_ViewWPort(CInstance* self, int arrayIndex, RValue* value);
bool SV_ViewWPort(CInstance* self, int arrayIndex, RValue* value);
bool GV_ViewHPort(CInstance* self, int arrayIndex, RValue* value);
bool SV_ViewHPort(CInstance* self, int arrayIndex, RValue* value);
bool GV_ViewAngle(CInstance* self, int arrayIndex, RValue* value);
bool SV_ViewAngle(CInstance* self, int arrayIndex, RValue* value);
bool GV_ViewHBorder(CInstance* self, int arrayIndex, RValue* value);
bool SV_ViewHBorder(CInstance* self, int arrayIndex, RValue* value);
bool GV_ViewVBorder(CInstance* self, int arrayIndex, RValue* value);
bool SV_ViewVBorder(CInstance* self, int arrayIndex, RValue* value);
bool GV_ViewHSpeed(CInstance* self, int arrayIndex, RValue* value);
bool SV_ViewHSpeed(CInstance* self, int arrayIndex, RValue* value);
bool GV_ViewVSpeed(CInstance* self, int arrayIndex, RValue* value);
bool SV_ViewVSpeed(CInstance* self, int arrayIndex, RValue* value);
bool GV_ViewObject(CInstance* self, int arrayIndex, RValue* value);
bool SV_ViewObject(CInstance* self, int arrayIndex, RValue* value);
bool GV_ViewSurfaceId(CInstance* self, int arrayIndex, RValue* value);
bool SV_ViewSurfaceId(CInstance* self, int arrayIndex, RValue* value);
bool GV_ViewCamera(CInstance* self, int arrayIndex, RValue* value);
bool SV_ViewCamera(CInstance* self, int arrayIndex, RValue* value);

// Gives the view variables of the variable table these routines (the
// variable table must be registered); false when a name is missing.
bool ViewVariables_Install();
