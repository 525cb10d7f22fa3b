// obj_input_text's Draw GUI: the field keeps its text and its selection's
// rectangles on two surfaces, redrawn only when the Step or a script asked
// for it (or when a surface was lost), and composites them each frame
// through its world matrix: the selection through the selection shader (or
// as a tinted copy), then the text, then the blinking cursor. The texture
// filter and the world matrix are put back as they were.
#include <algorithm>

#include "game/code/presentation/Presentation.h"
#include "game/code/textfield/TextField.h"

using namespace game_code;
using namespace text_field;

namespace {

QJBuiltin s_drawGetTexfilter("gpu_get_texfilter");
QJBuiltin s_drawSetTexfilter("gpu_set_texfilter");
QJBuiltin s_drawSurfaceExists("surface_exists");
QJBuiltin s_drawSurfaceCreate("surface_create");
QJBuiltin s_drawSurfaceSetTarget("surface_set_target");
QJBuiltin s_drawSurfaceResetTarget("surface_reset_target");
QJBuiltin s_drawSurfaceGetTexture("surface_get_texture");
QJBuiltin s_drawSurface("draw_surface");
QJBuiltin s_drawSurfaceExt("draw_surface_ext");
QJBuiltin s_drawClearAlpha("draw_clear_alpha");
QJBuiltin s_drawFieldSetFont("draw_set_font");
QJBuiltin s_drawSetHalign("draw_set_halign");
QJBuiltin s_drawSetValign("draw_set_valign");
QJBuiltin s_drawSetColour("draw_set_colour");
QJBuiltin s_drawSetAlpha("draw_set_alpha");
QJBuiltin s_drawTextExt("draw_text_ext");
QJBuiltin s_drawRectangle("draw_rectangle");
QJBuiltin s_drawSpriteExt("draw_sprite_ext");
QJBuiltin s_drawMatrixSet("matrix_set");
QJBuiltin s_drawShaderSet("shader_set");
QJBuiltin s_drawShaderReset("shader_reset");
QJBuiltin s_drawSetStage("texture_set_stage");
QJBuiltin s_drawUniformF("shader_set_uniform_f");
QJBuiltin s_drawStringWidth("string_width");
QJBuiltin s_drawStringCopy("string_copy");
QJBuiltin s_drawCharAt("string_char_at");
QJBuiltin s_drawListValue("ds_list_find_value");

constexpr double kWorldMatrix = 2;
constexpr double kWhiteColour = 16777215;

void DrawScript(RValue& (*script)(CInstance*, CInstance*, RValue&, int, RValue**), const Field& field,
                QJRValue argument) {
  QJRValue ignored;
  RValue* args[] = {&argument};
  script(field.Instance(), field.Instance(), ignored, 1, args);
}

void DrawSetWorld(const Field& field, QJMemberName& matrix) {
  FieldCall(s_drawMatrixSet, field, {QJRValue(kWorldMatrix), field.Get(matrix)});
}

// A surface can vanish between frames, so a stored handle has to be tested before it is drawn or
// drawn to.
bool DrawSurfaceMissing(const Field& field, QJMemberName& surface) {
  return !FieldCall(s_drawSurfaceExists, field, {field.Get(surface)}).asBool();
}

// An existing surface is kept with the size it has; a new one is wider than the field by the line
// feed's width, so 200 and 8 give 208, which leaves room for a selected line feed at the right
// edge.
void DrawCreateSurface(const Field& field, QJMemberName& surface) {
  if (!DrawSurfaceMissing(field, surface)) return;
  field.Set(surface, FieldCall(s_drawSurfaceCreate, field,
                               {field.Get(kWidth) + field.Get(kEolnWidth), field.Get(kHeight)}));
}

// Text positions count from 1, so a selection start of 0 stands for no selection.
bool DrawSelectionLive(const Field& field) {
  return field.Is(kSelectionEnabled) && field.Get(kSelectionStart) != 0;
}

// The width depends on the font set at the time, which is why DrawRedraw sets the field's font
// before any rectangle is measured.
QJRValue DrawWidthOf(const Field& field, const QJRValue& text, const QJRValue& from, const QJRValue& count) {
  return FieldCall(s_drawStringWidth, field, {FieldCall(s_drawStringCopy, field, {text, from, count})});
}

// One selected line's rectangle: from the first selected character's left
// edge to the last one's right edge, a line feed that ends a line before
// the last one adding the width the field keeps for it.
void DrawSelectedLine(const Field& field, const QJRValue& line, const QJRValue& first, const QJRValue& last) {
  const QJRValue text = field.Get(kText);
  const QJRValue one(1.0);
  QJRValue w, s, x1, e;
  QJRValue lineStart, lineEnd;
  if (field.Is(kMultiline)) {
    const QJRValue list = field.Get(kNewLineList);
    lineStart = FieldCall(s_drawListValue, field, {list, line});
    lineEnd = FieldCall(s_drawListValue, field, {list, line + 1});
    w = DrawWidthOf(field, text, lineStart + 1, lineEnd - lineStart);
    if (line == first) {
      s = field.Get(kSelectionStartOrdered);
      // The characters of this line before the selection: with a line start of 3 and a selection
      // start of 5, one character is measured.
      x1 = DrawWidthOf(field, text, lineStart + 1, s - lineStart - 1);
    } else {
      s = lineStart + 1;
      x1 = QJRValue(0.0);
    }
  } else {
    // lineEnd stays unset in a single-line field, so its end has to come from the last-line case
    // below.
    w = field.Get(kTextWidth);
    s = field.Get(kSelectionStartOrdered);
    x1 = DrawWidthOf(field, text, one, s - 1);
  }
  x1 += field.Get(kOffsetX);
  const QJRValue hAlign = field.Get(kHAlign);
  // The offset is the alignment anchor, so a centred line begins half its width to the left of it
  // and a right-aligned one its whole width.
  if (hAlign == 1) x1 -= QJRValue(Halved(w));
  if (hAlign == 2) x1 -= w;
  // The ordered selection end is the position after the last selected character, hence the 1 taken
  // off; earlier lines run to their own end.
  e = line != last ? lineEnd : field.Get(kSelectionEndOrdered) - 1;
  // A line between the first and the last is selected whole, so the width already measured serves
  // again.
  QJRValue x2 = line != first && line != last ? x1 + w : x1 + DrawWidthOf(field, text, s, e - s + 1);
  // A wrapped line ends in an ordinary character and gets no extra width.
  if (line < last && Equal(FieldCall(s_drawCharAt, field, {text, e}), QJRValue("\n")))
    x2 += field.Get(kEolnWidth);
  if (x1 == x2) return;
  const QJRValue add = field.Get(kDrawRectangleAdd);
  const QJRValue separation = field.Get(kLineSeparation), charHeight = field.Get(kCharHeight);
  const QJRValue dh = (separation > charHeight ? separation : charHeight) - 1 + add;
  const QJRValue y1 = field.Get(kOffsetY) + field.Get(kVAlignOffset) + separation * line;
  FieldCall(s_drawRectangle, field, {x1, y1, x2 + (add - 1), y1 + dh, QJRValue(false)});
}

// The rectangles are white so that a later tint gives exactly the highlight colour. The surface is
// cleared first, or the previous selection would still show.
void DrawSelection(const Field& field) {
  FieldCall(s_drawSurfaceSetTarget, field, {field.Get(kSfSelection)});
  FieldCall(s_drawClearAlpha, field, {QJRValue(0.0), QJRValue(0.0)});
  FieldCall(s_drawSetColour, field, {QJRValue(kWhiteColour)});
  const QJRValue first = field.Get(kSelectionStartLineOrdered), last = field.Get(kSelectionEndLineOrdered);
  for (QJRValue line = first; line <= last; line = line + 1) DrawSelectedLine(field, line, first, last);
  FieldCall(s_drawSurfaceResetTarget, field);
}

// The text drawn opaque where it has any coverage: without blending, on a
// cleared transparent surface, so the composite alone decides how it blends.
void DrawText(const Field& field) {
  FieldCall(s_drawSurfaceSetTarget, field, {field.Get(kSfMain)});
  // With blending off, the empty pixels of one glyph's box would overwrite its neighbour, so the
  // alpha test drops pixels with zero alpha.
  DrawScript(kzl_Script_draw_enable_alphablend, field, QJRValue(false));
  DrawScript(kzl_Script_draw_set_alpha_test, field, QJRValue(true));
  DrawScript(kzl_Script_draw_set_alpha_test_ref_value, field, QJRValue(0.0));
  FieldCall(s_drawClearAlpha, field, {QJRValue(0.0), QJRValue(0.0)});
  FieldCall(s_drawSetHalign, field, {field.Get(kHAlign)});
  // Top alignment, because the vertical alignment is already contained in the offset added to y.
  FieldCall(s_drawSetValign, field, {QJRValue(0.0)});
  FieldCall(s_drawSetColour, field, {field.Get(kColor)});
  FieldCall(s_drawSetAlpha, field, {field.Get(kAlpha)});
  // A width of -1 turns off the built-in wrapping; the layout has already put its line breaks into
  // the text.
  FieldCall(s_drawTextExt, field,
            {field.Get(kOffsetX), field.Get(kOffsetY) + field.Get(kVAlignOffset), field.Get(kTextDraw),
             field.Get(kLineSeparation), QJRValue(-1.0)});
  // Alpha, alpha test and blending go back to fixed values, not saved ones, before the surfaces
  // are composited.
  FieldCall(s_drawSetAlpha, field, {QJRValue(1.0)});
  DrawScript(kzl_Script_draw_set_alpha_test, field, QJRValue(false));
  DrawScript(kzl_Script_draw_enable_alphablend, field, QJRValue(true));
  FieldCall(s_drawSurfaceResetTarget, field);
}

void DrawRedraw(const Field& field) {
  // Lowered before the drawing, so the surfaces are redrawn once for each request.
  field.Set(kUpdateSurfaces, QJRValue(false));
  FieldCall(s_drawFieldSetFont, field, {field.Get(kFont)});
  DrawSetWorld(field, kMatrixLocal);
  if (field.Is(kSelectionEnabled)) {
    // Created even with no selection, since Draw would otherwise find it missing and redraw the
    // field every frame. Its contents do not matter then, as it is composited only for a live
    // selection.
    DrawCreateSurface(field, kSfSelection);
    if (field.Get(kSelectionStart) != 0) DrawSelection(field);
  }
  DrawCreateSurface(field, kSfMain);
  DrawText(field);
}

// The selection under the text: through the shader, which then also draws
// the text, or as the highlight colour's tinted copy of the rectangles.
void DrawSelectionComposite(const Field& field, const QJRValue& left, const QJRValue& top) {
  // The shader is still set on return: the caller draws the text with it and must reset it
  // afterwards.
  if (field.Is(kShaders)) {
    FieldCall(s_drawShaderSet, field, {QJRValue(double(kSelectionShader))});
    FieldCall(s_drawSetStage, field,
              {field.Get(kUniformSfSelection),
               FieldCall(s_drawSurfaceGetTexture, field, {field.Get(kSfSelection)})});
    FieldCall(
        s_drawUniformF, field,
        {field.Get(kUniformSelectionColorText), field.Get(kSelectionRedText), field.Get(kSelectionGreenText),
         field.Get(kSelectionBlueText), field.Get(kSelectionAlphaText)});
    FieldCall(s_drawUniformF, field,
              {field.Get(kUniformSelectionColorBackground), field.Get(kSelectionRedBackground),
               field.Get(kSelectionGreenBackground), field.Get(kSelectionBlueBackground),
               field.Get(kSelectionAlphaBackground)});
    FieldCall(s_drawUniformF, field, {field.Get(kUniformAlpha), field.Get(kAlpha)});
    FieldCall(s_drawSurface, field, {field.Get(kSfSelection), left, top});
    return;
  }
  FieldCall(s_drawSurfaceExt, field,
            {field.Get(kSfSelection), left, top, QJRValue(1.0), QJRValue(1.0), QJRValue(0.0),
             field.Get(kSelectionColorBackground), field.Get(kSelectionAlphaBackground)});
}

}  // namespace

namespace text_field {

// ObjBlink counts the timer down from time and restarts it once it reaches -time, so for a
// positive time t falls from 1 towards -1 in each blink.
double CursorAlpha(double style, double timer, double time) {
  const double t = timer / time;
  // Full for the first quarter of the blink, then fading: t = 0.5 gives 1, t = 0 gives 0.25, and
  // from t = -0.5 on the cursor is hidden. Earlier values exceed 1 and are not capped here.
  if (style == 1) {
    const double rising = std::max(0.0, t + 0.5);
    return rising * rising;
  }
  // Fades out and in again: 1 at t = 1, 0 at t = 0, and near 1 at t = -1, so the restart makes no
  // jump.
  if (style == 2) return t * t;
  // Style 0, and any style the field does not know, blinks on and off.
  return timer > 0 ? 1 : 0;
}

}  // namespace text_field

void kzl_Object_obj_input_text_Draw_64(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_input_text_Draw_64", 1);
  const Field field(self);
  const QJRValue filter = FieldCall(s_drawGetTexfilter, field);
  FieldCall(s_drawSetTexfilter, field, {QJRValue(true)});
  frame.Line(2);
  // Decided before the redraw below, so that a lost surface is rebuilt in the same frame it is
  // needed.
  if (DrawSurfaceMissing(field, kSfMain) ||
      (field.Is(kSelectionEnabled) && DrawSurfaceMissing(field, kSfSelection)))
    field.Set(kUpdateSurfaces, QJRValue(true));
  frame.Line(3);
  if (field.Is(kUpdateSurfaces)) DrawRedraw(field);
  frame.Line(4);
  // Set only after the redraw, which leaves the local matrix in place.
  DrawSetWorld(field, kMatrixGlobal);
  const QJRValue zero(0.0);
  // Shifting by the origin puts that point of the surface on the matrix's anchor, about which the
  // field turns and scales.
  const QJRValue left = zero - field.Get(kOriginX), top = zero - field.Get(kOriginY);
  const bool selected = DrawSelectionLive(field);
  if (selected) DrawSelectionComposite(field, left, top);
  FieldCall(s_drawSurface, field, {field.Get(kSfMain), left, top});
  // Reset only now because the text surface had to pass through the shader too.
  if (selected && field.Is(kShaders)) FieldCall(s_drawShaderReset, field);
  frame.Line(5);
  // A live selection replaces the cursor, and a field without the focus shows none.
  if (field.Is(kEnabled) && !selected) {
    const double alpha = CursorAlpha(field.Get(kCursorStyle).asReal(), field.Get(kCursorTimer).asReal(),
                                     field.Get(kCursorTime).asReal());
    if (alpha > 0) {
      DrawSetWorld(field, kMatrixCursor);
      const QJRValue scale = field.Get(kCursorScale);
      FieldCall(s_drawSpriteExt, field,
                {field.Get(kCursor), zero, field.Get(kCursorOffsetX), field.Get(kCursorOffsetY), scale, scale,
                 zero, field.Get(kColor), QJRValue(alpha)});
    }
  }
  frame.Line(6);
  // The world matrix is set to the identity, whereas the filter gets back the value read at the
  // start.
  DrawSetWorld(field, kMatrixIdentity);
  FieldCall(s_drawSetTexfilter, field, {filter});
}
