// obj_input_text's Step: the pointer and the vertical keys, one handler. It
// picks a target line (the pointer's, one up or down, a page, or with
// Control a paragraph or the first or last line in view), then walks that
// line to the character boundary nearest a target x (the pointer's, or the
// cursor's present x for the keys). A second press at the same place soon
// after the first selects the word at the cursor instead.
#include <cmath>
#include <cstdint>

#include "game/code/textfield/TextField.h"

using namespace game_code;

namespace text_field {

namespace {

// TakePointerOrVerticalKey decides whether this step has a press, a drag or a vertical key, and
// only then builds a PointerText to read characters, widths and line starts. A double click goes
// to PointerSelectWord; everything else goes to PointerMove, which asks PointerTargetLine for a
// line and walks along it. The previous pointer position is shared state: the drag and double
// click tests compare against it, so it is overwritten only after both have run. Cursor positions
// count from 1, and a negative one marks the end of a line that has no line feed there.
QJBuiltin s_pointerLength("string_length");
QJBuiltin s_pointerCharAt("string_char_at");
QJBuiltin s_pointerCopy("string_copy");
QJBuiltin s_pointerWidth("string_width");
QJBuiltin s_pointerListValue("ds_list_find_value");
QJBuiltin s_pointerMouseCheck("mouse_check_button");
QJBuiltin s_pointerMousePressed("mouse_check_button_pressed");
QJBuiltin s_pointerMouseClear("mouse_clear");
QJBuiltin s_pointerGetTimer("get_timer");

constexpr double kPointerButton = 1;
constexpr double kUpKey = 38;
constexpr double kDownKey = 40;
constexpr double kPageUpKey = 33;
constexpr double kPageDownKey = 34;
// Twice the comparison epsilon: how much farther a boundary may lie before
// the walk takes the one before it.
constexpr double kWalkTolerance = 0.00002;

// The scripting language's div: both sides as 64-bit integers, the quotient
// truncated toward 0.
double PointerDiv(const QJRValue& a, const QJRValue& b) {
  // Truncation means 45 over 20 gives 2, and -5 over 20 gives 0 rather than -1, so a point
  // slightly above the block still picks the first line.
  const int64_t divisor = b.asInt64();
  if (divisor == 0) {
    QJError("Divide by zero");
    return 0;
  }
  return static_cast<double>(a.asInt64() / divisor);
}

// The text and its length are read once, at construction, so an object of this class must not be
// kept across a change of the text. It holds the field by reference, which must outlive it.
class PointerText {
 public:
  explicit PointerText(const Field& field) : m_field(field), m_text(field.Get(kText)) {
    m_length = FieldCall(s_pointerLength, field, {m_text}).asReal();
  }
  QJRValue At(double i) const { return FieldCall(s_pointerCharAt, m_field, {m_text, QJRValue(i)}); }
  bool Word(double i) const { return IsWordCharacter(m_field, At(i)); }
  double Length() const { return m_length; }
  double Width(const QJRValue& text) const { return FieldCall(s_pointerWidth, m_field, {text}).asReal(); }
  double Width(double from, double count) const {
    return Width(FieldCall(s_pointerCopy, m_field, {m_text, QJRValue(from), QJRValue(count)}));
  }
  double LineStart(double line) const {
    return FieldCall(s_pointerListValue, m_field, {m_field.Get(kNewLineList), QJRValue(line)}).asReal();
  }

 private:
  const Field& m_field;
  QJRValue m_text;
  double m_length = 0;
};

bool PointerPressed(const Field& field) {
  return FieldCall(s_pointerMousePressed, field, {QJRValue(kPointerButton)}).asBool();
}

bool PointerDoubleClick(const Field& field, const StepWork& work, const PointerText& t) {
  if (!PointerPressed(field)) return false;
  const QJRValue now = FieldCall(s_pointerGetTimer, field);
  const double cursor = field.Get(kCursorPosition).asReal();
  // The cursor tested here is the one the earlier click left. The elapsed time comes from
  // get_timer, so the double click time has to be in microseconds.
  const bool twice = field.Get(kEnabledStep) > 1 && field.Get(kSelectionStart) == 0 &&
                     QJRValue(work.pointerX) == field.Get(kMXPrevious) &&
                     QJRValue(work.pointerY) == field.Get(kMYPrevious) &&
                     now - field.Get(kMousePressedPrevious) < field.Get(kDoubleClickTime) &&
                     (t.Word(cursor) || t.Word(cursor - 1));
  // Stored on a press that is no double click too, since it may be the first of a pair.
  field.Set(kMousePressedPrevious, now);
  return twice;
}

// The word around the cursor, or the one just before it.
void PointerSelectWord(const Field& field, StepWork& work, const PointerText& t) {
  // Clearing the button keeps the press, if still held, from being read as a drag that would move
  // the cursor off the word.
  FieldCall(s_pointerMouseClear, field, {QJRValue(kPointerButton)});
  double cursor = field.Get(kCursorPosition).asReal();
  // Undoes the end-of-line marker: -7 becomes 8, the position after character 7.
  if (field.Is(kMultiline) && cursor < 0) cursor = 1 - cursor;
  const auto before = [&](double i) { return i == 1 ? false : t.Word(i - 1); };
  double start = cursor;
  // Walks left to a word character with none before it. In "ab cd" with the cursor at 5, start
  // stops at 4.
  for (;;) {
    if (t.Word(start) && !before(start)) break;
    start -= 1;
    if (start <= 1) break;
  }
  // Walks right to the first position past the word, at most one past the text. In "ab cd" the
  // cursor goes from 5 to 6, so the selection spans 4 up to but not including 6.
  for (;;) {
    if (!t.Word(cursor) && before(cursor)) break;
    cursor += 1;
    if (cursor > t.Length()) break;
  }
  field.Set(kSelectionStart, QJRValue(start));
  field.Set(kCursorPosition, QJRValue(cursor));
  work.selectionMade = true;
}

// A line that starts a paragraph: the line before it is one character long
// and it does not start with a line feed.
bool PointerParagraphStart(const PointerText& t, double m) {
  // Line starts 6 and 7 show a line of one character before this one. The test reads line m - 1,
  // so m must be at least 1.
  return t.LineStart(m) - 1 == t.LineStart(m - 1) && t.At(t.LineStart(m) + 1) != QJRValue("\n");
}

double PointerTargetLine(const Field& field, const StepWork& work, const PointerText& t,
                         const QJRValue& key) {
  const bool control = Held(field, kControlKey);
  const double line = field.Get(kCursorLine).asReal();
  const double lines = field.Get(kLines).asReal();
  const QJRValue separation = field.Get(kLineSeparation), height = field.Get(kHeight);
  const double offsetY = field.Get(kOffsetY).asReal(), vAlign = field.Get(kVAlign).asReal();
  const double ls = separation.asReal(), h = height.asReal();
  if (key == kUpKey) {
    double m = line - 1;
    if (control)
      while (m > 0 && !PointerParagraphStart(t, m)) m -= 1;
    return m;
  }
  if (key == kDownKey) {
    double m = line + 1;
    if (control)
      while (m < lines - 1 && !PointerParagraphStart(t, m)) m += 1;
    return m;
  }
  if (key == kPageUpKey || key == kPageDownKey) {
    const bool up = key == kPageUpKey;
    if (control) {
      if (up) {
        if (vAlign == 0) return std::ceil(-offsetY / ls);
        if (vAlign == 2) return std::ceil(lines - (offsetY + h) / ls);
        return std::ceil(lines * 0.5 - (h * 0.5 + offsetY) / ls);
      }
      if (vAlign == 0) return std::floor((h - offsetY) / ls - 1);
      if (vAlign == 2) return std::floor(lines - offsetY / ls - 1);
      return std::floor(lines * 0.5 + (h * 0.5 - offsetY) / ls - 1);
    }
    const double n = PointerDiv(height, separation);
    // The scroll moves by the same number of lines as the cursor, so the cursor keeps its place in
    // the box until Measure clamps the offset.
    field.Set(kOffsetY, QJRValue(offsetY + (up ? n : -n) * ls));
    return up ? line - n : line + n;
  }
  return PointerDiv(QJRValue(work.pointerY - offsetY - field.Get(kVAlignOffset).asReal()), separation);
}

void PointerMove(const Field& field, const StepWork& work, const PointerText& t) {
  const QJRValue key = field.Get(kKeyPressed);
  const bool multiline = field.Is(kMultiline);
  double cursor = 1, lineEnd = t.Length() + 1, w = field.Get(kTextWidth).asReal();
  if (multiline) {
    const double lines = field.Get(kLines).asReal();
    const double m = std::min(std::max(PointerTargetLine(field, work, t, key), 0.0), lines - 1);
    cursor = t.LineStart(m) + 1;
    // The next line's entry is capped at the text length, so the closing entry may lie beyond the
    // text. Starts 0 and 6 in a text of 11 give positions 1 to 7.
    lineEnd = std::min(t.LineStart(m + 1), t.Length()) + 1;
    w = t.Width(cursor, lineEnd - cursor);
  }
  const bool vertical = multiline && (key == kUpKey || key == kDownKey);
  const bool page = multiline && (key == kPageUpKey || key == kPageDownKey);
  const double cursorX = field.Get(kCursorOffsetX).asReal() - field.Get(kOffsetX).asReal();
  // With Control the target is the start of the line: -w stays at or below 0 after any of the
  // alignment shifts below, so the walk is skipped. For w 80 they give -80, -40 and 0.
  double u = vertical ? (Held(field, kControlKey) ? -w : cursorX)
             : page   ? cursorX
                      : work.pointerX - field.Get(kOffsetX).asReal();
  const QJRValue hAlign = field.Get(kHAlign);
  if (hAlign == 1) u += Halved(QJRValue(w));
  if (hAlign == 2) u += w;
  if (u > 0) {
    double sum = 0, previous = -1;
    for (;;) {
      // The distance to the target shrinks and then grows, and the first growth means the boundary
      // before was nearest. With characters 10 wide and a target of 14 the distances are 14, 4 and
      // 6, so the cursor steps back from 3 to 2. A tie goes to the later boundary.
      if (previous != -1 && std::abs(u - sum) - previous > kWalkTolerance) {
        cursor -= 1;
        break;
      }
      previous = std::abs(u - sum);
      // Checked after the distance test, so that the line's last boundary is compared as well.
      if (cursor == lineEnd) break;
      sum += t.Width(t.At(cursor));
      cursor += 1;
    }
  }
  // The position past a line's end is also the first of the next line. From 8 the cursor steps
  // back to 7: before a line feed it stays there, otherwise it becomes -7, which Measure draws at
  // the end of this line.
  if (multiline && cursor == lineEnd && cursor - 1 < t.Length()) {
    cursor -= 1;
    if (t.At(cursor) != QJRValue("\n")) cursor = -cursor;
  }
  field.Set(kCursorPosition, QJRValue(cursor));
}

}  // namespace

bool TakePointerOrVerticalKey(const Field& field, StepWork& work) {
  const QJRValue key = field.Get(kKeyPressed);
  const bool selecting = field.Is(kSelectionEnabled);
  const bool pressed = PointerPressed(field);
  const bool dragged = selecting &&
                       FieldCall(s_pointerMouseCheck, field, {QJRValue(kPointerButton)}).asBool() &&
                       (QJRValue(work.pointerX) != field.Get(kMXPrevious) ||
                        QJRValue(work.pointerY) != field.Get(kMYPrevious));
  // Only a multiline field reacts to these keys; a single line one leaves them unhandled here.
  const bool keyed =
      field.Is(kMultiline) && (key == kUpKey || key == kDownKey || key == kPageUpKey || key == kPageDownKey);
  if (!pressed && !dragged && !keyed) return false;
  const PointerText t(field);
  if (selecting && PointerDoubleClick(field, work, t))
    PointerSelectWord(field, work, t);
  else
    PointerMove(field, work, t);
  field.Set(kMXPrevious, QJRValue(work.pointerX));
  field.Set(kMYPrevious, QJRValue(work.pointerY));
  work.action = kMoved;
  return true;
}

}  // namespace text_field
