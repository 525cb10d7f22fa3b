// input_text_create(multiline, x, y, width, height, font, color, alpha,
// wrapping_width, max_length, max_lines, line_separation, h_align, v_align,
// selection_enabled, fit_style): makes one text field at depth -1100, sets
// what it needs to edit and draw, lays out its empty text by running its
// Step once and answers its id. Arguments are stored as given.
#include "game/code/textfield/TextField.h"

using namespace game_code;
using namespace text_field;

namespace {

QJMemberName s_createName("input_text_create");
QJMemberName s_createClipboardLocal("clipboard_local");
QJMemberName s_createSetText("input_text_set_text");
QJBuiltin s_createInstanceCreateDepth("instance_create_depth");
QJBuiltin s_createDrawSetFont("draw_set_font");
QJBuiltin s_createStringHeight("string_height");
QJBuiltin s_createListCreate("ds_list_create");
QJBuiltin s_createSamplerIndex("shader_get_sampler_index");
QJBuiltin s_createUniform("shader_get_uniform");

// The stored arguments 0 and 3 to 15, in the order of the call.
QJMemberName* const s_createArguments[] = {
    &kMultiline, nullptr,          nullptr,  &kWidth,         &kHeight,
    &kFont,      &kColor,          &kAlpha,  &kWrappingWidth, &kMaxLength,
    &kMaxLines,  &kLineSeparation, &kHAlign, &kVAlign,        &kSelectionEnabled,
    &kFitStyle};

// The anchor's place along one side of the box: 0, half the size or all of it.
QJRValue CreateOrigin(const QJRValue& size, const QJRValue& align) {
  // For a width of 200, align 1 gives 100, align 2 gives 200 and any other value, such as 0, gives
  // 0.
  if (align == 1) return QJRValue(Halved(size));
  if (align == 2) return QJRValue(0.0) + size;
  return QJRValue(0.0);
}

// Called only for a field with selection switched on. For other fields the shader handles and
// mouse history are not set here, so code that reads them has to check kSelectionEnabled first.
void CreateSelection(const Field& field) {
  field.Set(kSfSelection, QJRValue(-1.0));
  field.Set(kSelectionStart, QJRValue(0.0));
  field.Set(kSelectionEnd, QJRValue(0.0));
  field.Set(kSelectionColorBackground, QJRValue(0.0));
  field.Set(kSelectionAlphaBackground, QJRValue(0.6));
  field.Set(kSelectionColorText, QJRValue(16777215.0));
  field.Set(kSelectionAlphaText, QJRValue(1.0));
  field.Set(kMXPrevious, QJRValue(0.0));
  field.Set(kMYPrevious, QJRValue(0.0));
  field.Set(kDoubleClickTime, QJRValue(500000.0));
  // Reads back the time set just above and gives -500000. A first press at time 0 or later is thus
  // already a full double-click time away from this made-up previous one.
  field.Set(kMousePressedPrevious, QJRValue(0.0) - field.Get(kDoubleClickTime));
  const QJRValue shader(static_cast<double>(kSelectionShader));
  // The handles are looked up once and kept in the field. The quoted names must match those
  // declared in the shader, and the sampler needs its own lookup, apart from the uniforms.
  field.Set(kUniformSfSelection, FieldCall(s_createSamplerIndex, field, {shader, QJRValue("sf_selection")}));
  field.Set(kUniformSelectionColorText,
            FieldCall(s_createUniform, field, {shader, QJRValue("selection_color_text")}));
  field.Set(kUniformSelectionColorBackground,
            FieldCall(s_createUniform, field, {shader, QJRValue("selection_color_background")}));
  field.Set(kUniformAlpha, FieldCall(s_createUniform, field, {shader, QJRValue("alpha")}));
  // Comes after the selection colours are stored; input_text_set_misc likewise calls it again
  // after replacing them.
  SetColourComponents(field);
}

}  // namespace

RValue& kzl_Script_input_text_create(CInstance* self, CInstance* other, RValue& result, int argc,
                                     RValue** args) {
  QJStackFrame frame("kzl_Script_input_text_create", 1);
  QJRValue x(QJArgument(argc, args, 1)), y(QJArgument(argc, args, 2));
  QJRValue depth(kFieldDepth), object(static_cast<double>(kFieldObject));
  const QJRValue id = Call(s_createInstanceCreateDepth, self, other, {&x, &y, &depth, &object});
  CInstance* instance = FieldInstance(self, other, id);
  // If the new id leads to no instance, the caller still gets the id, but nothing has been set up.
  if (instance == nullptr) return Return(result, id);
  const Field field(instance);
  frame.Line(2);
  // Slots 1 and 2 are null because x and y already went to instance_create_depth. The index serves
  // both table and call, so the table must keep the argument order.
  for (int i = 0; i < 16; ++i)
    if (s_createArguments[i] != nullptr)
      field.Set(*s_createArguments[i], QJRValue(QJArgument(argc, args, i)));
  frame.Line(3);
  field.Set(kEnabled, QJRValue(0.0));
  field.Set(kEnabledPrevious, QJRValue(0.0));
  field.Set(kSfMain, QJRValue(-1.0));
  field.Set(kUpdateSurfaces, QJRValue(false));
  field.Set(kCursorStyle, QJRValue(0.0));
  field.Set(kCursorTime, QJRValue(700000.0));
  // Positions count from 1, so in an empty text 1 is also the place after its end.
  field.Set(kCursorPosition, QJRValue(1.0));
  field.Set(kCursorPositionPrevious, field.Get(kCursorPosition));
  field.Set(kActionPrevious, QJRValue(static_cast<double>(kFromOutside)));
  field.Set(kText, QJRValue(""));
  frame.Line(4);
  // string_height measures with the font currently selected for drawing, so the field's font must
  // be selected first. It stays selected afterwards.
  FieldCall(s_createDrawSetFont, field, {field.Get(kFont)});
  field.Set(kCharHeight, FieldCall(s_createStringHeight, field, {QJRValue(" ")}));
  field.Set(kEolnWidth, QJRValue(6.0));
  frame.Line(5);
  field.Set(kCursor, QJRValue(static_cast<double>(kCursorSprite)));
  SetCursorScale(field);
  frame.Line(6);
  // A separation of -1 asks for the font's own height, so this must follow the measuring above:
  // with a height of 18, -1 becomes 18.
  if (field.Get(kLineSeparation) == -1) field.Set(kLineSeparation, field.Get(kCharHeight));
  // Only a one-line field has a height of -1 replaced; a multiline field keeps the -1 it was
  // given.
  if (!field.Is(kMultiline) && field.Get(kHeight) == -1) field.Set(kHeight, field.Get(kCharHeight));
  frame.Line(7);
  field.Set(kClipboardPastingEnabled, QJRValue(true));
  // This is a global, not a member of the field, so creating another field empties it for all of
  // them.
  SetGlobal(s_createClipboardLocal, QJRValue(""));
  frame.Line(8);
  for (QJMemberName* scale : {&kGlobalScaleX, &kGlobalScaleY, &kLocalScaleX, &kLocalScaleY})
    field.Set(*scale, QJRValue(1.0));
  field.Set(kTransformationWasChanged, QJRValue(false));
  field.Set(kOffsetX, QJRValue(0.0));
  field.Set(kOffsetY, QJRValue(0.0));
  frame.Line(9);
  // Both origins depend on the final size, so they follow the replacement of a -1 height. A
  // one-line field 18 high with v_align 2 gets a vertical origin of 18, not -1.
  field.Set(kOriginX, CreateOrigin(field.Get(kWidth), field.Get(kHAlign)));
  field.Set(kOriginY, CreateOrigin(field.Get(kHeight), field.Get(kVAlign)));
  frame.Line(10);
  field.Set(kMatrixIdentity,
            BuildMatrix(field, QJRValue(0.0), QJRValue(0.0), QJRValue(0.0), QJRValue(1.0), QJRValue(1.0)));
  // Only fit style 0 gets its local matrix here, built from the origin just computed. For another
  // style this script stores none.
  if (field.Get(kFitStyle) == 0)
    field.Set(kMatrixLocal, BuildMatrix(field, field.Get(kOriginX), field.Get(kOriginY), QJRValue(0.0),
                                        QJRValue(1.0), QJRValue(1.0)));
  field.Set(kMatrixGlobal,
            BuildMatrix(field, field.Get(kX), field.Get(kY), QJRValue(0.0), QJRValue(1.0), QJRValue(1.0)));
  field.Set(kMatrixCursor, field.Get(kMatrixGlobal));
  frame.Line(11);
  field.Set(kDrawRectangleAdd, QJRValue(0.0));
  field.Set(kShaders, QJRValue(true));
  frame.Line(12);
  // A starting depth; input_text_set_misc can replace it.
  field.Set(kMaxUndoRedoStates, QJRValue(32.0));
  // The two lists belong together, one for texts and one for cursor positions. A list is not freed
  // with the instance that holds its id; it lives until it is destroyed explicitly.
  field.Set(kUndoRedoTextList, FieldCall(s_createListCreate, field));
  field.Set(kUndoRedoCursorPositionList, FieldCall(s_createListCreate, field));
  field.Set(kUndoRedoPosition, QJRValue(0.0));
  frame.Line(13);
  // A one-line field gets neither of these members here, so code using them must first check
  // kMultiline.
  if (field.Is(kMultiline)) {
    field.Set(kNewLineList, FieldCall(s_createListCreate, field));
    field.Set(kNewLineOffset, QJRValue(0.0));
  }
  frame.Line(14);
  if (field.Is(kSelectionEnabled)) CreateSelection(field);
  frame.Line(15);
  // This must stay last: setting the text runs the field's Step, which works on the members,
  // matrices and lists prepared above.
  QJRValue fieldId(id);
  QJRValue empty("");
  CallGlobal(self, other, s_createSetText, {&fieldId, &empty});
  return Return(result, id);
}

RValue& kzl_GlobalScript_input_text_create(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_input_text_create", 1);
  BindGlobalFunction(self, s_createName, kzl_Script_input_text_create);
  return result;
}
