// obj_input_text's Step: the text block's size, where the cursor stands, and
// how the block sits in the box: scrolled just enough to keep the cursor
// inside and never leaving room on its aligned side, or (with a fit style)
// scaled down until it fits, which rebuilds the field's scale and cursor
// matrix.
#include "game/code/system/Utilitarios.h"
#include "game/code/textfield/TextField.h"

using namespace game_code;

namespace text_field {

namespace {

// Measure works relative to the field's origin: it sets the block's width and height, finds the
// cursor's x and y from the text before it, then shifts them for the alignment. The results pass
// to the helpers through the field's own members, so the sizes and the unscrolled cursor offset
// must be stored before either helper runs. MetricsScroll reads that cursor offset back and adds
// the scroll to it, while MetricsFit zeroes the scroll and leaves the cursor offset as it is.
QJBuiltin s_metricsWidth("string_width");
QJBuiltin s_metricsCopy("string_copy");
QJBuiltin s_metricsClamp("clamp");
QJBuiltin s_metricsListValue("ds_list_find_value");

QJRValue MetricsClamp2(const Field& field, const QJRValue& value, const QJRValue& low, const QJRValue& high) {
  QJRValue v(value), l(low), h(high), answer;
  RValue* args[] = {&v, &l, &h};
  kzl_Script_clamp2(field.Instance(), field.Instance(), answer, 3, args);
  return answer;
}

// The block held against its aligned side along one axis: a block smaller
// than the box gets offset 0; a larger one scrolls at most by its overhang.
QJRValue MetricsHold(const Field& field, const QJRValue& offset, const QJRValue& box, const QJRValue& block,
                     const QJRValue& align) {
  // With box 100 and block 150 the offset may range from -50 to 0. With block 60 the bounds cross,
  // low 40 above high 0, so the result for a small block rests on how clamp2 treats crossed
  // bounds.
  if (align == 0) return MetricsClamp2(field, offset, box - block, QJRValue(0.0));
  if (align == 2) return MetricsClamp2(field, offset, QJRValue(0.0), block - box);
  return MetricsClamp2(field, offset, QJRValue(Halved(box - block)), QJRValue(Halved(block - box)));
}

void MetricsScroll(const Field& field) {
  const QJRValue originX = field.Get(kOriginX), originY = field.Get(kOriginY);
  const QJRValue width = field.Get(kWidth), height = field.Get(kHeight);
  const QJRValue cursorX = field.Get(kCursorOffsetX), cursorY = field.Get(kCursorOffsetY);
  const QJRValue zero(0.0);
  // Origin plus offset plus cursor must land between 0 and the width, which gives both bounds.
  // With origin 0, width 100, cursor x 130 and an old offset of 0, the range is -130 to -30 and
  // the offset becomes -30.
  QJRValue offsetX =
      FieldCall(s_metricsClamp, field,
                {field.Get(kOffsetX), zero - originX - cursorX, zero - originX + width - cursorX});
  // The upper bound also gives up one character height, so that the cursor's full height fits and
  // not just its top.
  QJRValue offsetY = FieldCall(s_metricsClamp, field,
                               {field.Get(kOffsetY), zero - originY - cursorY,
                                zero - originY + height - cursorY - field.Get(kCharHeight)});
  // Holding comes after the cursor clamp, so the aligned side wins where the two limits disagree.
  offsetX = MetricsHold(field, offsetX, width, field.Get(kTextWidth), field.Get(kHAlign));
  offsetY = MetricsHold(field, offsetY, height, field.Get(kTextHeight), field.Get(kVAlign));
  field.Set(kOffsetX, offsetX);
  field.Set(kOffsetY, offsetY);
  field.Set(kCursorOffsetX, cursorX + offsetX);
  field.Set(kCursorOffsetY, cursorY + offsetY);
}

void MetricsFit(const Field& field) {
  const QJRValue width = field.Get(kWidth), height = field.Get(kHeight);
  const QJRValue textWidth = field.Get(kTextWidth), textHeight = field.Get(kTextHeight);
  // Text 200 wide in a box 100 wide gets 0.5; text that already fits keeps 1 and is not enlarged.
  QJRValue scaleX = textWidth > width ? width / textWidth : QJRValue(1.0);
  QJRValue scaleY = textHeight > height ? height / textHeight : QJRValue(1.0);
  // Style 1 keeps the proportions by using the smaller scale on both axes; any other style that
  // gets here scales each axis on its own.
  if (field.Get(kFitStyle) == 1) {
    const QJRValue smaller = scaleY < scaleX ? scaleY : scaleX;
    scaleX = smaller;
    scaleY = smaller;
  }
  field.Set(kLocalScaleX, scaleX);
  field.Set(kLocalScaleY, scaleY);
  field.Set(kMatrixLocal,
            BuildMatrix(field, field.Get(kOriginX), field.Get(kOriginY), QJRValue(0.0), scaleX, scaleY));
  field.Set(kOffsetX, QJRValue(0.0));
  field.Set(kOffsetY, QJRValue(0.0));
}

}  // namespace

void Measure(const Field& field) {
  const QJRValue text = field.Get(kText);
  const QJRValue textDraw = field.Get(kTextDraw);
  QJRValue textWidth;
  if (!KeptDrawnWidth(field, textDraw, textWidth)) textWidth = FieldCall(s_metricsWidth, field, {textDraw});
  field.Set(kTextWidth, textWidth);
  const QJRValue cursor = field.Get(kCursorPosition);
  QJRValue cx, cy, w;
  if (field.Is(kMultiline)) {
    const QJRValue list = field.Get(kNewLineList);
    const QJRValue line = field.Get(kCursorLine);
    // The last line counts its character height instead of a full separation: 3 lines, separation
    // 20 and character height 16 give 56.
    field.Set(kTextHeight, field.Get(kLineSeparation) * (field.Get(kLines) - 1) + field.Get(kCharHeight));
    cy = field.Get(kLineSeparation) * line;
    // An entry is the number of characters before its line, so the line's text begins at start +
    // 1. The entry after it is read even for the last line, so the list needs a closing entry.
    const QJRValue start = FieldCall(s_metricsListValue, field, {list, line});
    const QJRValue end = FieldCall(s_metricsListValue, field, {list, line + 1});
    w = FieldCall(s_metricsWidth, field, {FieldCall(s_metricsCopy, field, {text, start + 1, end - start})});
    // A negative cursor marks the end of its line, so it stands at the full line width. Otherwise
    // start 5 and cursor 8 measure characters 6 and 7.
    cx = cursor < 0 ? w
                    : FieldCall(s_metricsWidth, field,
                                {FieldCall(s_metricsCopy, field, {text, start + 1, cursor - start - 1})});
  } else {
    field.Set(kTextHeight, field.Get(kCharHeight));
    cy = QJRValue(0.0);
    cx = FieldCall(s_metricsWidth, field,
                   {FieldCall(s_metricsCopy, field, {text, QJRValue(1.0), cursor - 1})});
    w = textWidth;
  }
  const QJRValue hAlign = field.Get(kHAlign), vAlign = field.Get(kVAlign);
  QJRValue vAlignOffset(0.0);
  QJRValue cursorX = cx;
  if (hAlign == 1) cursorX -= QJRValue(Halved(w));
  if (hAlign == 2) cursorX -= w;
  if (vAlign == 1) vAlignOffset -= QJRValue(Halved(field.Get(kTextHeight)));
  if (vAlign == 2) vAlignOffset -= field.Get(kTextHeight);
  field.Set(kVAlignOffset, vAlignOffset);
  field.Set(kCursorOffsetX, cursorX);
  field.Set(kCursorOffsetY, cy + vAlignOffset);
  // Taken before the fit can overwrite them, so that the scales and the cursor matrix are rebuilt
  // only after a change.
  const QJRValue scaleX = field.Get(kLocalScaleX), scaleY = field.Get(kLocalScaleY);
  if (field.Get(kFitStyle) == 0)
    MetricsScroll(field);
  else
    MetricsFit(field);
  if (field.Get(kLocalScaleX) != scaleX || field.Get(kLocalScaleY) != scaleY) {
    field.Set(kImageXscale, field.Get(kGlobalScaleX) * field.Get(kLocalScaleX));
    field.Set(kImageYscale, field.Get(kGlobalScaleY) * field.Get(kLocalScaleY));
    field.Set(kMatrixCursor, ScaledPlacement(field, field.Get(kImageXscale), field.Get(kImageYscale)));
  }
}

}  // namespace text_field
