// What the text field's scripts and its object's events share (no script of
// the game): the names of the field's instance variables, a view of one
// field's members, the working values of one run of its Step, and the
// phases of that Step, each in its own file.
#pragma once

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

namespace text_field {

// The field's object, its cursor sprite, its selection shader and its depth.
inline constexpr int kFieldObject = 97;
inline constexpr int kCursorSprite = 405;
inline constexpr int kSelectionShader = 0;
inline constexpr double kFieldDepth = -1100;

// Key codes the Step reads.
inline constexpr double kBackspaceKey = 8;
inline constexpr double kReturnKey = 13;
inline constexpr double kShiftKey = 16;
inline constexpr double kControlKey = 17;
inline constexpr double kEndKey = 35;
inline constexpr double kHomeKey = 36;
inline constexpr double kLeftKey = 37;
inline constexpr double kRightKey = 39;
inline constexpr double kDeleteKey = 46;
inline constexpr double kSelectAllKey = 65;
inline constexpr double kCopyKey = 67;
inline constexpr double kPasteKey = 86;
inline constexpr double kCutKey = 88;
inline constexpr double kRedoKey = 89;
inline constexpr double kUndoKey = 90;

// Action kinds of one Step; 0 is none.
enum Action : int {
  kNoAction = 0,
  kTyped = 1,
  kDeleted = 2,
  kMoved = 3,
  kLineBreak = 4,
  kUndoRedo = 5,
  kCut = 6,
  kPaste = 7,
  kFromOutside = 8,
  kRepositioned = 9,
};

// The creation arguments, in their order in input_text_create.
inline QJMemberName kMultiline("multiline");
inline QJMemberName kX("x");
inline QJMemberName kY("y");
inline QJMemberName kWidth("width");
inline QJMemberName kHeight("height");
inline QJMemberName kFont("font");
inline QJMemberName kColor("color");
inline QJMemberName kAlpha("alpha");
inline QJMemberName kWrappingWidth("wrapping_width");
inline QJMemberName kMaxLength("max_length");
inline QJMemberName kMaxLines("max_lines");
inline QJMemberName kLineSeparation("line_separation");
inline QJMemberName kHAlign("h_align");
inline QJMemberName kVAlign("v_align");
inline QJMemberName kSelectionEnabled("selection_enabled");
inline QJMemberName kFitStyle("fit_style");

// Text, layout and metrics.
inline QJMemberName kText("text");
inline QJMemberName kTextDraw("text_draw");
inline QJMemberName kTextChangeFromOutside("text_change_from_outside");
inline QJMemberName kTextWidth("text_width");
inline QJMemberName kTextHeight("text_height");
inline QJMemberName kLines("lines");
inline QJMemberName kCursorLine("cursor_line");
inline QJMemberName kNewLineList("new_line_list");
inline QJMemberName kNewLineOffset("new_line_offset");
inline QJMemberName kDeltaPosition1("delta_position_1");
inline QJMemberName kCharHeight("char_height");
inline QJMemberName kEolnWidth("eoln_width");
inline QJMemberName kOriginX("origin_x");
inline QJMemberName kOriginY("origin_y");
inline QJMemberName kOffsetX("offset_x");
inline QJMemberName kOffsetY("offset_y");
inline QJMemberName kVAlignOffset("v_align_offset");

// Cursor, focus and keys.
inline QJMemberName kCursorPosition("cursor_position");
inline QJMemberName kCursorPositionPrevious("cursor_position_previous");
inline QJMemberName kCursor("cursor");
inline QJMemberName kCursorScale("cursor_scale");
inline QJMemberName kCursorStyle("cursor_style");
inline QJMemberName kCursorTime("cursor_time");
inline QJMemberName kCursorTimer("cursor_timer");
inline QJMemberName kCursorOffsetX("cursor_offset_x");
inline QJMemberName kCursorOffsetY("cursor_offset_y");
inline QJMemberName kCursorX("cursor_x");
inline QJMemberName kCursorY("cursor_y");
inline QJMemberName kEnabled("enabled");
inline QJMemberName kEnabledPrevious("enabled_previous");
inline QJMemberName kEnabledStep("enabled_step");
inline QJMemberName kKeyPressed("key_pressed");
inline QJMemberName kKeyDown("key_down");
inline QJMemberName kKeyPressedTimer("key_pressed_timer");
inline QJMemberName kClipboardPastingEnabled("clipboard_pasting_enabled");
inline QJMemberName kTecladoYOffset("teclado_y_offset");

// Selection.
inline QJMemberName kSelectionStart("selection_start");
inline QJMemberName kSelectionEnd("selection_end");
inline QJMemberName kSelectionStartOrdered("selection_start_ordered");
inline QJMemberName kSelectionEndOrdered("selection_end_ordered");
inline QJMemberName kSelectionStartLine("selection_start_line");
inline QJMemberName kSelectionEndLine("selection_end_line");
inline QJMemberName kSelectionStartLineOrdered("selection_start_line_ordered");
inline QJMemberName kSelectionEndLineOrdered("selection_end_line_ordered");
inline QJMemberName kSelectionColorBackground("selection_color_background");
inline QJMemberName kSelectionAlphaBackground("selection_alpha_background");
inline QJMemberName kSelectionColorText("selection_color_text");
inline QJMemberName kSelectionAlphaText("selection_alpha_text");
inline QJMemberName kSelectionRedText("selection_red_text");
inline QJMemberName kSelectionGreenText("selection_green_text");
inline QJMemberName kSelectionBlueText("selection_blue_text");
inline QJMemberName kSelectionRedBackground("selection_red_background");
inline QJMemberName kSelectionGreenBackground("selection_green_background");
inline QJMemberName kSelectionBlueBackground("selection_blue_background");
inline QJMemberName kDrawRectangleAdd("draw_rectangle_add");
inline QJMemberName kDoubleClickTime("double_click_time");
inline QJMemberName kMousePressedPrevious("mouse_pressed_previous");
inline QJMemberName kMXPrevious("m_x_previous");
inline QJMemberName kMYPrevious("m_y_previous");

// Undo, surfaces, shader and transformation.
inline QJMemberName kMaxUndoRedoStates("max_undo_redo_states");
inline QJMemberName kUndoRedoTextList("undo_redo_text_list");
inline QJMemberName kUndoRedoCursorPositionList("undo_redo_cursor_position_list");
inline QJMemberName kUndoRedoPosition("undo_redo_position");
inline QJMemberName kActionPrevious("action_previous");
inline QJMemberName kSfMain("sf_main");
inline QJMemberName kSfSelection("sf_selection");
inline QJMemberName kUpdateSurfaces("update_surfaces");
inline QJMemberName kShaders("shaders");
inline QJMemberName kUniformSfSelection("uniform_sf_selection");
inline QJMemberName kUniformSelectionColorText("uniform_selection_color_text");
inline QJMemberName kUniformSelectionColorBackground("uniform_selection_color_background");
inline QJMemberName kUniformAlpha("uniform_alpha");
inline QJMemberName kGlobalScaleX("global_scale_x");
inline QJMemberName kGlobalScaleY("global_scale_y");
inline QJMemberName kLocalScaleX("local_scale_x");
inline QJMemberName kLocalScaleY("local_scale_y");
inline QJMemberName kTransformationWasChanged("transformation_was_changed");
inline QJMemberName kMatrixIdentity("matrix_identity");
inline QJMemberName kMatrixLocal("matrix_local");
inline QJMemberName kMatrixGlobal("matrix_global");
inline QJMemberName kMatrixCursor("matrix_cursor");
inline QJMemberName kImageAngle("image_angle");
inline QJMemberName kImageXscale("image_xscale");
inline QJMemberName kImageYscale("image_yscale");
inline QJMemberName kXprevious("xprevious");
inline QJMemberName kYprevious("yprevious");

// One field's members, read and written by name through the variable layer
// (built-ins such as x run their getters and setters).
class Field {
 public:
  explicit Field(CInstance* instance) : m_instance(instance), m_object(AsObject(instance)) {}
  QJRValue Get(QJMemberName& name) const { return QJMemberGet(m_object, name.Id()); }
  void Set(QJMemberName& name, const QJRValue& value) const { QJMemberSet(m_object, name.Id(), value); }
  bool Is(QJMemberName& name) const { return Get(name).asBool(); }
  CInstance* Instance() const { return m_instance; }

 private:
  CInstance* m_instance;
  QJObjectBase* m_object;
};

// The working values of one run of the Step; they live only while it runs.
struct StepWork {
  double pointerX = 0;
  double pointerY = 0;
  int action = kNoAction;
  QJRValue insertion{""};
  bool blinkReset = false;
  bool selectionMade = false;
  QJRValue previousText;
};

// The length of the well-formed UTF-8 sequence at text[at], 0 if there is
// none (a lead byte of 0, or past the end, is a one-byte sequence here).
size_t FieldSequenceLength(const std::string& text, size_t at);

// A built-in's answer, called as the field.
QJRValue FieldCall(QJBuiltin& builtin, const Field& field, std::initializer_list<QJRValue> arguments = {});

// The instance an id names, as a with statement over it visits it; null when
// there is none.
CInstance* FieldInstance(CInstance* self, CInstance* other, const RValue& id);

// input_text_create called through its global name with these sixteen
// arguments; its answer becomes the result.
RValue& CreateField(CInstance* self, CInstance* other, RValue& result, QJRValue (&arguments)[16]);

// A member of the field an id names, as `field.name` reads it; raises the
// runtime's error when no instance has that id.
QJRValue ReadField(CInstance* self, CInstance* other, const RValue& id, QJMemberName& name);

// The runner's typed-text buffer, keyboard_string.
QJRValue KeyboardString(const Field& field);
void SetKeyboardString(const Field& field, const QJRValue& text);

// matrix_build(x, y, 0, 0, 0, angle, scaleX, scaleY, 1).
QJRValue BuildMatrix(const Field& field, const QJRValue& x, const QJRValue& y, const QJRValue& angle,
                     const QJRValue& scaleX, const QJRValue& scaleY);
// A scale by (scaleX, scaleY), then the field's rotation by image_angle and
// its move to (x, y).
QJRValue ScaledPlacement(const Field& field, const QJRValue& scaleX, const QJRValue& scaleY);

// cursor_scale: the cursor sprite made one text line high.
void SetCursorScale(const Field& field);

// The selection colours as components from 0 to 1, for the shader.
void SetColourComponents(const Field& field);

// Runs the field's Step at once (event_perform of step 0 as the field).
void PerformStep(const Field& field);

// The value as a 64-bit integer (fraction dropped), shifted right by one bit.
double Halved(const QJRValue& value);

// The text with every byte that starts no well-formed UTF-8 sequence
// replaced by U+FFFD; a value that is no string is returned as it is. The
// string built-ins count a text's characters by its lead bytes but step
// through it by the lengths the lead bytes claim, so only well-formed text
// keeps the field's positions, line list and text in step.
QJRValue WellFormedText(const QJRValue& text);

// Whether a modifier key (16 Shift, 17 Control) is held now.
bool Held(const Field& field, double key);

// Whether the character (a one-character string, or "" past the text's end)
// is a word character: one that string_lettersdigits_universal keeps.
bool IsWordCharacter(const Field& field, const QJRValue& character);

// The Step's phases (ObjInputTextTyping.cpp, ObjInputTextEditing.cpp,
// ObjInputTextUndo.cpp, ObjInputTextCursorKeys.cpp, ObjInputTextSelection.cpp,
// ObjInputTextPointer.cpp,
// ObjInputTextLayout.cpp, ObjInputTextMetrics.cpp; the cursor's alpha in
// ObjInputTextDraw.cpp).
bool TakeOutsideText(const Field& field, StepWork& work);
bool TakeTypedText(const Field& field, StepWork& work);
bool TakeReturn(const Field& field, StepWork& work);
bool TakeDelete(const Field& field, StepWork& work);
bool TakeBackspace(const Field& field, StepWork& work);
bool TakeUndoRedo(const Field& field, StepWork& work);
bool TakeCursorKey(const Field& field, StepWork& work);
bool TakeCopyOrCut(const Field& field, StepWork& work);
bool TakeSelectAll(const Field& field, StepWork& work);
bool TakePointerOrVerticalKey(const Field& field, StepWork& work);
bool TakePaste(const Field& field, StepWork& work);
void KeepSelection(const Field& field, StepWork& work);
void RecordUndo(const Field& field, const StepWork& work);
void ApplyEdit(const Field& field, StepWork& work);
void LayOut(const Field& field, int action);
// The line of a multi-line field that holds a position, from the last
// layout's line list.
QJRValue LineOf(const Field& field, const QJRValue& position);
void Measure(const Field& field);
// The string_width of text_draw from the field's last layout, when it drew
// exactly that text with the current font; false otherwise.
bool KeptDrawnWidth(const Field& field, const QJRValue& textDraw, QJRValue& width);
// Drops the field's kept layout (its Destroy).
void ForgetLayout(const Field& field);

// The cursor's alpha for its style at a timer counting from time down to
// minus time: style 1 fades in, 2 pulses, 0 and any other blink on and off.
double CursorAlpha(double style, double timer, double time);

}  // namespace text_field
