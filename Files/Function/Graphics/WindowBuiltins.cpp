// The game window under script control: full screen requests, size,
// position, caption, cursor, the colour outside the views, the displays'
// visible rectangles, and the pointer in the window, its lock and its
// position through the views. Settings this platform's window has no use for
// (border, icons, keeping on top) are accepted and read back as constants.
#include "Files/Function/Graphics/WindowBuiltins.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Code/RefArray.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Graphics/GraphicFamilies.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/Graphics/WindowSettings.h"
#include "Files/Input/InputDispatch.h"
#include "Files/RoomDraw/WindowViewConvert.h"

namespace {

// Puts the game window's functions within reach of scripts. Most handlers convert their arguments
// and make one call to the window module, which keeps the state that the getters read back, so
// almost nothing is stored here. Two places do more: the display rectangles are built into a new
// array, and the caption passes a version check first. Names the platform has no use for are bound
// to shared handlers that do nothing or answer zero, so scripts calling them still run.
// InstallWindowFunctions ties the names to the handlers and has to run before scripts use them.
constexpr int kDisplayValues = 8;

// Accepted and ignored; the getters answer the constant the window has.
void F_WindowIgnore(RValue&, CInstance*, CInstance*, int, RValue*) {}
// Shared by the getters for icons, staying on top and resizing, whose setters do nothing, so the
// answer cannot change.
void F_WindowAnswerZero(RValue& result, CInstance*, CInstance*, int, RValue*) { SetRealResult(result, 0); }
// The border has a getter of its own in the window module, although its setter is ignored like the
// others.
void F_WindowGetShowborder(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, GR_Window_Get_Showborder() ? 1 : 0);
}

void F_WindowGetVisible(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // Reads a flag kept outside these handlers. window_set_visible is bound to the handler that does
  // nothing, so calling it does not change this answer.
  SetRealResult(result, g_Visible ? 1 : 0);
}

void F_WindowSetFullscreen(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // A following window_get_fullscreen asks the window module again; the value requested here is
  // not remembered in the handler.
  GR_Window_Set_FullScreen(QJGetBool(arguments, 0));
}
void F_WindowGetFullscreen(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // The yes or no goes back as the number 1 or 0, as for the border, visibility and borderless
  // getters.
  SetRealResult(result, GR_Window_Get_FullScreen() ? 1 : 0);
}
void F_WindowEnableBorderlessFullscreen(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // Borderless full screen is a separate setting with its own getter; this call does not itself
  // ask for full screen.
  GR_Window_Enable_Borderless_Fullscreen(QJGetBool(arguments, 0));
}
void F_WindowGetBorderlessFullscreen(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, GR_Window_Get_Borderless_Fullscreen() ? 1 : 0);
}

void F_WindowSetCaption(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // Goes through the direct entry and not straight to the window module, so that the version check
  // there holds for script calls as well.
  QJKZL_window_set_caption(QJGetString(arguments, 0));
}
void F_WindowGetCaption(RValue& result, CInstance*, CInstance*, int, RValue*) {
  const char* caption = GR_Window_Get_Caption();
  // strlen must not be given a null pointer, so a window without a caption answers with an empty
  // string. The length passed on is in bytes, which for text beyond ASCII can be more than the
  // number of characters.
  if (caption == nullptr) caption = "";
  SetStringResult(result, caption, std::strlen(caption));
}

void F_WindowSetMinWidth(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // The four size limits are set one at a time, each by its own function, and none is compared
  // with the others here. A script that changes several makes several calls.
  GR_Window_Set_Min_Width(QJGetInt32(arguments, 0));
}
void F_WindowSetMaxWidth(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  GR_Window_Set_Max_Width(QJGetInt32(arguments, 0));
}
void F_WindowSetMinHeight(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  GR_Window_Set_Min_Height(QJGetInt32(arguments, 0));
}
void F_WindowSetMaxHeight(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  GR_Window_Set_Max_Height(QJGetInt32(arguments, 0));
}

void F_WindowSetCursor(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // The cursor is passed on as a plain number, and window_get_cursor answers with the number the
  // window module holds.
  GR_Window_Set_Cursor(QJGetInt32(arguments, 0));
}
void F_WindowGetCursor(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, GR_Window_Get_Cursor());
}

// Read as a signed number: -1 is white, as its low 24 bits say.
void F_WindowSetColor(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // The cast keeps all 32 bits, so -1 arrives as 0xFFFFFFFF and 255 stays 255.
  GR_Window_Set_Color(static_cast<uint32_t>(QJGetInt32(arguments, 0)));
}
void F_WindowGetColor(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, GR_Window_Get_Color());
}

void F_WindowSetPosition(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // Positions are whole numbers and may be negative; the handler sets no limits of its own.
  GR_Window_Set_Position(QJGetInt32(arguments, 0), QJGetInt32(arguments, 1));
}
void F_WindowSetSize(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // Only the size is handed over. A script that wants position and size changed in one step has
  // window_set_rectangle.
  GR_Window_Set_Size(QJGetInt32(arguments, 0), QJGetInt32(arguments, 1));
}
void F_WindowSetRectangle(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // All four numbers go over in a single call, so the window module sees the whole change at once
  // and not a move followed by a resize.
  GR_Window_Set_Rectangle(QJGetInt32(arguments, 0), QJGetInt32(arguments, 1), QJGetInt32(arguments, 2),
                          QJGetInt32(arguments, 3));
}
void F_WindowCenter(RValue&, CInstance*, CInstance*, int, RValue*) { GR_Window_Center(); }

void F_WindowGetX(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // Position and size are asked from the window module at each call, so the answer follows changes
  // that did not come from a script.
  SetRealResult(result, GR_Window_Get_X());
}
void F_WindowGetY(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, GR_Window_Get_Y());
}
void F_WindowGetWidth(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, GR_Window_Get_Width());
}
void F_WindowGetHeight(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, GR_Window_Get_Height());
}

// Per display: the part of the rectangle on it, then its own rectangle. A
// platform answering fewer values than it counts displays gives only the
// whole displays it filled.
void F_DisplayGetVisibleRects(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  std::vector<double> values;
  // The call answers in two ways: it returns the number of displays and fills values with their
  // numbers. The two need not agree, so both are checked before the array is sized.
  const int count = GR_Display_Get_Visible_Rects(QJGetReal(arguments, 0), QJGetReal(arguments, 1),
                                                 QJGetReal(arguments, 2), QJGetReal(arguments, 3), values);
  // A count of zero or less becomes 0 before the conversion, because a negative int turned into
  // size_t would be a huge number.
  size_t filled = count > 0 ? size_t(count) : 0;
  // Each display takes eight values, and the whole-number division drops an incomplete one: a
  // count of 3 with 20 values gives 20 / 8 = 2 displays, so 16 values are copied and the last 4
  // left out. This also keeps the copy below within values.
  if (values.size() / kDisplayValues < filled) filled = values.size() / kDisplayValues;
  const int length = int(filled * kDisplayValues);
  // With no displays the length is 0, and the script gets an empty array.
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(length);
  // The new array is marked with the current owner before it is handed to the script.
  array->m_Owner = g_CurrentArrayOwner;
  for (int i = 0; i < length; ++i) RValue_SetReal(&array->m_Array[i], values[size_t(i)]);
  // The old result is released only after the arguments have been read and the array filled, just
  // before the array takes its place.
  FREE_RValue(&result);
  RValue_SetArray(&result, array);
}

// Bound under both the British and the American spelling.
void F_WindowMinimise(RValue&, CInstance*, CInstance*, int, RValue*) { GR_Window_Minimise(); }
void F_WindowRestore(RValue&, CInstance*, CInstance*, int, RValue*) { GR_Window_Restore(); }

void F_WindowMouseGetX(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // The pointer's position within the window, with no view involved; the view functions further
  // down convert it.
  SetRealResult(result, GR_Window_Mouse_Get_X());
}
void F_WindowMouseGetY(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, GR_Window_Mouse_Get_Y());
}
void F_WindowMouseSet(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // Takes whole window positions. This is the one call here that moves the pointer, as the setters
  // that go through views are ignored.
  GR_Window_Mouse_Set(QJGetInt32(arguments, 0), QJGetInt32(arguments, 1));
}
void F_WindowMouseSetLocked(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  GR_Window_Mouse_Set_Locked(QJGetBool(arguments, 0));
}
void F_WindowMouseGetLocked(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // This answer is a real boolean value, unlike the other on/off getters here, which give 1 or 0
  // as a number.
  SetBoolResult(result, GR_Window_Mouse_Get_Locked());
}
void F_WindowMouseGetDeltaX(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // The movement comes ready from the window module; it is not worked out here from two positions,
  // so a script need not have called window_mouse_get_x before.
  SetRealResult(result, GR_Window_Mouse_Get_Delta_X());
}
void F_WindowMouseGetDeltaY(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, GR_Window_Mouse_Get_Delta_Y());
}

void F_WindowViewMouseGetX(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // The argument is the number of the view to convert through, passed on as it is; whether such a
  // view exists is not tested here.
  SetRealResult(result, GR_Window_View_Mouse_Get_X(QJGetInt32(arguments, 0)));
}
void F_WindowViewMouseGetY(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, GR_Window_View_Mouse_Get_Y(QJGetInt32(arguments, 0)));
}
void F_WindowViewsMouseGetX(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // The form for all views takes nothing from the script, so a fixed 0 is passed.
  SetRealResult(result, GR_Window_Views_Mouse_Get_X(0));
}
void F_WindowViewsMouseGetY(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, GR_Window_Views_Mouse_Get_Y(0));
}

}  // namespace

// With any other version than 2 or 3 the text is dropped without an error, and the caption stays
// as it was.
void QJKZL_window_set_caption(const char* text) {
  if (g_IDE_Version == 2 || g_IDE_Version == 3) GR_Window_Set_Caption(text);
}

// Handlers that read arguments are bound through Padded with the number they read, up to four for
// the rectangle functions. Those that read none, including the ignored setters, are bound directly
// whatever a script passes.
void InstallWindowFunctions() {
  Function_Replace("window_set_visible", F_WindowIgnore);
  Function_Replace("window_get_visible", F_WindowGetVisible);
  Function_Replace("window_set_fullscreen", Padded<1, F_WindowSetFullscreen>);
  Function_Replace("window_get_fullscreen", F_WindowGetFullscreen);
  Function_Replace("window_enable_borderless_fullscreen", Padded<1, F_WindowEnableBorderlessFullscreen>);
  Function_Replace("window_get_borderless_fullscreen", F_WindowGetBorderlessFullscreen);
  Function_Replace("window_set_showborder", F_WindowIgnore);
  Function_Replace("window_get_showborder", F_WindowGetShowborder);
  Function_Replace("window_set_showicons", F_WindowIgnore);
  Function_Replace("window_set_stayontop", F_WindowIgnore);
  Function_Replace("window_set_sizeable", F_WindowIgnore);
  // These three getters share one handler, so giving one of them a real answer means binding it to
  // a handler of its own.
  Function_Replace("window_get_showicons", F_WindowAnswerZero);
  Function_Replace("window_get_stayontop", F_WindowAnswerZero);
  Function_Replace("window_get_sizeable", F_WindowAnswerZero);
  Function_Replace("window_set_caption", Padded<1, F_WindowSetCaption>);
  Function_Replace("window_get_caption", F_WindowGetCaption);
  Function_Replace("window_set_min_width", Padded<1, F_WindowSetMinWidth>);
  Function_Replace("window_set_max_width", Padded<1, F_WindowSetMaxWidth>);
  Function_Replace("window_set_min_height", Padded<1, F_WindowSetMinHeight>);
  Function_Replace("window_set_max_height", Padded<1, F_WindowSetMaxHeight>);
  Function_Replace("window_set_cursor", Padded<1, F_WindowSetCursor>);
  Function_Replace("window_get_cursor", F_WindowGetCursor);
  // One call binds the handler under both spellings of the name, so the two cannot drift apart.
  ReplaceBothSpellings("window_set_color", "window_set_colour", Padded<1, F_WindowSetColor>);
  ReplaceBothSpellings("window_get_color", "window_get_colour", F_WindowGetColor);
  Function_Replace("window_set_position", Padded<2, F_WindowSetPosition>);
  Function_Replace("window_set_size", Padded<2, F_WindowSetSize>);
  Function_Replace("window_set_rectangle", Padded<4, F_WindowSetRectangle>);
  Function_Replace("window_center", F_WindowCenter);
  // Accepted without effect: it does not put back the size, position or other settings a script
  // has changed.
  Function_Replace("window_default", F_WindowIgnore);
  Function_Replace("window_get_x", F_WindowGetX);
  Function_Replace("window_get_y", F_WindowGetY);
  Function_Replace("window_get_width", F_WindowGetWidth);
  Function_Replace("window_get_height", F_WindowGetHeight);
  Function_Replace("window_get_visible_rects", Padded<4, F_DisplayGetVisibleRects>);
  // The two spellings are bound by separate lines here, so a change of handler has to be made in
  // both.
  Function_Replace("window_minimise", F_WindowMinimise);
  Function_Replace("window_minimize", F_WindowMinimise);
  Function_Replace("window_restore", F_WindowRestore);
  Function_Replace("window_mouse_get_x", F_WindowMouseGetX);
  Function_Replace("window_mouse_get_y", F_WindowMouseGetY);
  Function_Replace("window_mouse_set", Padded<2, F_WindowMouseSet>);
  Function_Replace("window_mouse_set_locked", Padded<1, F_WindowMouseSetLocked>);
  Function_Replace("window_mouse_get_locked", F_WindowMouseGetLocked);
  Function_Replace("window_mouse_get_delta_x", F_WindowMouseGetDeltaX);
  Function_Replace("window_mouse_get_delta_y", F_WindowMouseGetDeltaY);
  Function_Replace("window_view_mouse_get_x", Padded<1, F_WindowViewMouseGetX>);
  Function_Replace("window_view_mouse_get_y", Padded<1, F_WindowViewMouseGetY>);
  // Reading the pointer through a view works, but setting it does nothing; the same holds for the
  // form for all views at the end.
  Function_Replace("window_view_mouse_set", F_WindowIgnore);
  Function_Replace("window_views_mouse_get_x", F_WindowViewsMouseGetX);
  Function_Replace("window_views_mouse_get_y", F_WindowViewsMouseGetY);
  Function_Replace("window_views_mouse_set", F_WindowIgnore);
}
