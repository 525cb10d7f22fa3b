/*
 * Lets scripts set and read the size, scale and offset of the GUI layer, turn mouse positions into
 * GUI coordinates and switch the application surface. The setters store their values in globals
 * shared with the GUI view and recompute the scale at once only while the GUI is being drawn. The
 * size getters derive their answer from those same globals on each call, so they reflect a setter
 * immediately. Script arguments mostly pass through PaddedArguments first, which lets the code
 * read a fixed number of them however many were given.
 */
#include "Files/Function/Quja/GuiSpaceBuiltins.h"

#include <cmath>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/RefArray.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/IO/SystemInfo.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/RoomDraw/GuiView.h"
#include "Files/RoomDraw/RoomDrawHooks.h"

namespace {

// Device indices 0 to 9 are accepted by the GUI mouse conversions.
constexpr int kGuiMouseDevices = 10;

// A size of 0 or less follows the device in maximise mode, else the
// application surface (the device without one), as the GUI view does; a
// scale of 0, or one that is not finite, counts as 1, as there too.
double GuiExtent(int32_t set, bool width) {
  double base = set;
  if (set <= 0) {
    const int device = width ? g_DeviceWidth : g_DeviceHeight;
    const int surface = width ? g_ApplicationWidth : g_ApplicationHeight;
    // The condition groups as maximise, or no application surface; either one alone selects the
    // device size.
    base = g_GUI_Maximise || g_ApplicationSurface == kNoApplicationSurface ? device : surface;
  }
  const float scale = width ? g_GUI_X_Scale : g_GUI_Y_Scale;
  // Cuts towards zero to a whole number: a base of 1280 at scale 1.5 is 853.33 and gives 853.
  return std::trunc(base / double(GuiUsableScale(scale)));
}

// Outside GUI drawing the new settings just stay in the globals, and no scale is computed here.
void RecomputeInGui() {
  if (g_InGUI_Zone) Calc_GUI_Scale();
}

// Both raw axes are read even though one is returned, because each conversion takes the pair. A
// device out of range leaves the result untouched. Rounding goes down, so -0.5 becomes -1 rather
// than 0.
void MouseToGui(RValue& result, int count, RValue* given, bool x) {
  PaddedArguments<1> arguments(count, given);
  const int device = QJGetInt32(arguments, 0);
  if (device < 0 || device >= kGuiMouseDevices) return;
  const float rawX = float(GetRawMouseX(device)), rawY = float(GetRawMouseY(device));
  SetRealResult(result, std::floor(x ? mouse_x_to_gui(rawX, rawY) : mouse_y_to_gui(rawX, rawY)));
}

}  // namespace

void F_DisplayGetDpiX(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, GetDPIX());
}

void F_DisplayGetDpiY(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, GetDPIY());
}

// An explicit size cancels maximise mode and any scale or offset set earlier, so GuiExtent then
// returns a positive size unchanged.
void F_DisplaySetGuiSize(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  g_GUI_Width = QJGetInt32(arguments, 0);
  g_GUI_Height = QJGetInt32(arguments, 1);
  g_GUI_Maximise = false;
  g_GUI_Xoffset = g_GUI_Yoffset = kGuiOffsetNotGiven;
  g_GUI_X_Scale = g_GUI_Y_Scale = 1.0f;
  RecomputeInGui();
  SetRealResult(result, 0);
}

void F_DisplaySetGuiMaximise(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<4> arguments(count, given);
  g_GUI_Maximise = true;
  g_GUI_Xoffset = g_GUI_Yoffset = kGuiOffsetNotGiven;
  g_GUI_X_Scale = g_GUI_Y_Scale = 1.0f;
  // A negative size makes GuiExtent fall back to its base, which is the device size here because
  // maximise is already on.
  g_GUI_Width = g_GUI_Height = -1;
  // These branches test the number of arguments really given, not the padded list, so an omitted
  // one keeps the default set above. One argument scales x alone and leaves y at 1.
  if (count == 2) {
    const float xscale = float(QJGetReal(arguments, 0)), yscale = float(QJGetReal(arguments, 1));
    // Only the pair -1, -1 means keep the default scale of 1. If either value differs, both are
    // stored as given.
    if (xscale != -1.0f || yscale != -1.0f) g_GUI_X_Scale = xscale, g_GUI_Y_Scale = yscale;
  } else if (count == 1) {
    g_GUI_X_Scale = float(QJGetReal(arguments, 0));
  } else if (count >= 3) {
    g_GUI_X_Scale = float(QJGetReal(arguments, 0));
    g_GUI_Y_Scale = float(QJGetReal(arguments, 1));
    g_GUI_Xoffset = float(QJGetReal(arguments, 2));
    // With exactly three arguments the y offset stays marked as not given.
    if (count >= 4) g_GUI_Yoffset = float(QJGetReal(arguments, 3));
  }
  RecomputeInGui();
}

void F_DisplayGetGuiWidth(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, GuiExtent(g_GUI_Width, true));
}

void F_DisplayGetGuiHeight(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, GuiExtent(g_GUI_Height, false));
}

void F_DeviceMouseRawX(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetRealResult(result, GetRawMouseX(QJGetInt32(arguments, 0)));
}

void F_DeviceMouseRawY(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetRealResult(result, GetRawMouseY(QJGetInt32(arguments, 0)));
}

void F_DeviceMouseXToGui(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  MouseToGui(result, count, given, true);
}

void F_DeviceMouseYToGui(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  MouseToGui(result, count, given, false);
}

void F_ApplicationSurfaceDrawEnable(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // Script truth starts above one half: 0.5 counts as false and 1 as true.
  g_Application_Surface_Autodraw = QJGetReal(arguments, 0) > 0.5;
}

void F_ApplicationSurfaceEnable(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // The size is saved before the flag changes, and only if the surface was enabled until now.
  // Repeated disabling therefore doesn't overwrite the saved size.
  if (g_AppSurfaceEnabled) {
    g_OldApplicationWidth = g_ApplicationWidth;
    g_OldApplicationHeight = g_ApplicationHeight;
  }
  g_AppSurfaceEnabled = QJGetReal(arguments, 0) > 0.5;
}

void F_ApplicationSurfaceIsEnabled(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, g_AppSurfaceEnabled ? 1 : 0);
}

void F_ApplicationGetPosition(RValue& result, CInstance*, CInstance*, int, RValue*) {
  int corners[4];
  Get_FullScreenOffset(&corners[0], &corners[1], &corners[2], &corners[3]);
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(4);
  // The array takes the current owner before it is filled, and the old result is released only
  // once the new array is complete.
  array->m_Owner = g_CurrentArrayOwner;
  for (int i = 0; i < 4; ++i) RValue_SetReal(&array->m_Array[i], corners[i]);
  FREE_RValue(&result);
  RValue_SetArray(&result, array);
}
