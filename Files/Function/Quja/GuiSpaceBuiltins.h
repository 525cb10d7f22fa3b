// The GUI-space built-ins: the GUI size and maximise mode, raw mouse
// positions and their GUI coordinates, the screen's resolution and the
// application surface switches. The platform group registers them in its
// own order.
#pragma once

struct RValue;
class CInstance;

void F_DisplayGetDpiX(RValue& result, CInstance*, CInstance*, int, RValue*);
void F_DisplayGetDpiY(RValue& result, CInstance*, CInstance*, int, RValue*);
void F_DisplaySetGuiSize(RValue& result, CInstance*, CInstance*, int count, RValue* arguments);
void F_DisplaySetGuiMaximise(RValue& result, CInstance*, CInstance*, int count, RValue* arguments);
void F_DisplayGetGuiWidth(RValue& result, CInstance*, CInstance*, int, RValue*);
void F_DisplayGetGuiHeight(RValue& result, CInstance*, CInstance*, int, RValue*);
void F_DeviceMouseRawX(RValue& result, CInstance*, CInstance*, int count, RValue* arguments);
void F_DeviceMouseRawY(RValue& result, CInstance*, CInstance*, int count, RValue* arguments);
void F_DeviceMouseXToGui(RValue& result, CInstance*, CInstance*, int count, RValue* arguments);
void F_DeviceMouseYToGui(RValue& result, CInstance*, CInstance*, int count, RValue* arguments);
void F_ApplicationSurfaceDrawEnable(RValue& result, CInstance*, CInstance*, int count, RValue* arguments);
void F_ApplicationSurfaceEnable(RValue& result, CInstance*, CInstance*, int count, RValue* arguments);
void F_ApplicationSurfaceIsEnabled(RValue& result, CInstance*, CInstance*, int, RValue*);
void F_ApplicationGetPosition(RValue& result, CInstance*, CInstance*, int, RValue*);
