// obj_input_text's Step: the line layout. A multi-line field breaks its text
// at line feeds and, with a wrapping width, after the last whole word that
// fits (or the last character, for a word wider than a line); it keeps the
// line starts in new_line_list, finds the cursor's line and keeps max_lines
// by removing text before the cursor. A single-line field draws its text as
// it is.
//
// Each paragraph's lines depend only on its own text, the wrapping width,
// the right alignment and the font, so the field keeps the last layout's
// paragraphs (their lines, drawn text and widest line) and lays out again
// only those it has not seen with the same width, alignment and font:
// typing redoes one paragraph, not the whole text.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/code/textfield/TextField.h"

using namespace game_code;

namespace text_field {

namespace {

QJBuiltin s_layoutLength("string_length");
QJBuiltin s_layoutPosExt("string_pos_ext");
QJBuiltin s_layoutDelete("string_delete");
QJBuiltin s_layoutCopy("string_copy");
QJBuiltin s_layoutCharAt("string_char_at");
QJBuiltin s_layoutSplit("string_split");
QJBuiltin s_layoutWidth("string_width");
QJBuiltin s_layoutListClear("ds_list_clear");
QJBuiltin s_layoutListAdd("ds_list_add");
QJBuiltin s_layoutListSize("ds_list_size");
QJBuiltin s_layoutListValue("ds_list_find_value");
QJBuiltin s_layoutGetFont("draw_get_font");

// The string calls of the layout, as the field.
class LayoutText {
 public:
  explicit LayoutText(const Field& field) : m_field(field) {}
  double Length(const QJRValue& text) const { return Number(s_layoutLength, {text}); }
  double PosFrom(const char* needle, const QJRValue& text, double from) const {
    return Number(s_layoutPosExt, {QJRValue(needle), text, QJRValue(from)});
  }
  QJRValue Delete(const QJRValue& text, double at, double count) const {
    return FieldCall(s_layoutDelete, m_field, {text, QJRValue(at), QJRValue(count)});
  }
  QJRValue Copy(const QJRValue& text, double at, double count) const {
    return FieldCall(s_layoutCopy, m_field, {text, QJRValue(at), QJRValue(count)});
  }
  QJRValue CharAt(const QJRValue& text, double at) const {
    return FieldCall(s_layoutCharAt, m_field, {text, QJRValue(at)});
  }
  QJRValue Width(const QJRValue& text) const { return FieldCall(s_layoutWidth, m_field, {text}); }

 private:
  double Number(QJBuiltin& builtin, std::initializer_list<QJRValue> arguments) const {
    return FieldCall(builtin, m_field, arguments).asReal();
  }
  const Field& m_field;
};

// How many characters of an over-wide segment stay on its line, 0 for all
// of them (the line is not wrapped).
// |delta| gets what the search last left in delta_position_1.
double LayoutWrapPoint(const Field& field, const LayoutText& s, const QJRValue& segment, const QJRValue& wrap,
                       double lineLength, double& delta) {
  const bool rightAligned = field.Get(kHAlign) == 2;
  const double segmentLength = s.Length(segment);
  // Whole words, each with the space after it; a word is measured without it.
  double v = 0;
  for (;;) {
    // The distance to the next space after the v characters taken.
    const double found = s.PosFrom(" ", segment, v + 1);
    const QJRValue next(found == 0 ? 0.0 : found - v);
    field.Set(kDeltaPosition1, next);
    delta = next.asReal();
    if (next == 0) break;
    if (s.Width(s.Copy(segment, 1, v + next.asReal() - 1)) > wrap) break;
    v += next.asReal();
  }
  if (rightAligned && v == 1 && s.CharAt(segment, 1) == QJRValue(" ")) v = 0;
  if (v == 0) {
    // Not even the first word fits: as many characters as fit. A font whose
    // pairs are wider than their characters may let every character fit;
    // the fill then ends at the segment's end and the line keeps them all.
    // The characters are read in one walk along the text and each distinct
    // one measured once (its width depends on it and the font alone). From a
    // byte that starts no well-formed sequence on, string_char_at reads them
    // as before; up to there the walk and its stepping agree.
    const std::string text = Text(field.Instance(), field.Instance(), segment);
    size_t at = 0;
    bool walking = true;
    std::unordered_map<std::string, QJRValue> widths;
    QJRValue sum(0.0);
    for (;;) {
      if (v >= segmentLength) return 0;
      v += 1;
      const size_t length =
          walking && at < text.size() && text[at] != '\0' ? FieldSequenceLength(text, at) : 0;
      if (length != 0) {
        std::string character = text.substr(at, length);
        auto found = widths.find(character);
        if (found == widths.end()) {
          QJRValue width = s.Width(StringValue(character));
          found = widths.emplace(std::move(character), std::move(width)).first;
        }
        sum += found->second;
        at += length;
      } else {
        walking = false;
        sum += s.Width(s.CharAt(segment, v));
      }
      if (sum > wrap) {
        v -= 1;
        break;
      }
    }
  }
  if (v == 0 && lineLength != 2) v = 1;
  return v;
}

// One paragraph laid out: the characters each of its lines takes (the last
// line's count takes in the place of the line feed after it), its lines as
// drawn with a line feed between them, and the widest of them. |searched|:
// a line was too wide and the wrap search ran, leaving |delta| in
// delta_position_1.
struct LaidParagraph {
  std::vector<double> lengths;
  std::string drawn;
  double widest = 0;
  bool searched = false;
  double delta = 0;
};

// Looked up by a paragraph's text in place, without a copy.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
using Paragraphs = std::unordered_map<std::string, LaidParagraph, TextHash, std::equal_to<>>;

// The last layout of one field: what it was made with, its paragraphs, and
// the text it drew with that text's width.
struct KeptLayout {
  double font = 0;
  double wrap = 0;
  bool rightAligned = false;
  Paragraphs paragraphs;
  bool drawnKept = false;
  std::string drawn;
  double drawnWidth = 0;
};

// Fields' kept layouts by instance. A destroyed field's goes in its Destroy;
// the bound catches fields destroyed without their event. An instance made
// later at the same address finds a kept layout that still answers only
// for the text, width, alignment and font it was made with.
constexpr size_t kKeptFields = 64;

std::unordered_map<CInstance*, KeptLayout>& KeptLayouts() {
  static std::unordered_map<CInstance*, KeptLayout> kept;
  return kept;
}

double DrawFont(const Field& field) { return FieldCall(s_layoutGetFont, field).asReal(); }

// A paragraph's lines: the widest piece that fits taken from its start, over
// and over; the rest goes on a line of its own once it fits (or once
// wrapping is off).
LaidParagraph LayoutParagraph(const Field& field, const LayoutText& s, const RValue& paragraph,
                              const QJRValue& wrap, bool wraps, bool rightAligned) {
  LaidParagraph laid;
  QJRValue rest(paragraph);
  for (;;) {
    const double restLength = s.Length(rest);
    double v = 0;
    if (wraps && s.Width(rest) > wrap) {
      laid.searched = true;
      v = LayoutWrapPoint(field, s, rest, wrap, restLength + 1, laid.delta);
    }
    if (v == 0) {
      laid.drawn += Text(field.Instance(), field.Instance(), rest);
      laid.lengths.push_back(restLength + 1);
      break;
    }
    double len = v;
    if (rightAligned && v != 1 && s.CharAt(rest, v) == QJRValue(" ")) len -= 1;
    laid.drawn += Text(field.Instance(), field.Instance(), s.Copy(rest, 1, len));
    laid.drawn += '\n';
    rest = s.Delete(rest, 1, len);
    laid.lengths.push_back(len);
  }
  laid.widest = s.Width(StringValue(laid.drawn)).asReal();
  return laid;
}

// One pass of the full layout: text_draw, the line starts and the line count.
// The text is taken paragraph by paragraph (the pieces between line feeds),
// so that each line is cut from its own paragraph rather than from the whole
// text: a paragraph's last line ends with its line feed (the last paragraph's
// with the place after the text), a wrapped line after its last character.
// Paragraphs the field's last layout holds are taken from it.
std::vector<double> LayoutLines(const Field& field, const LayoutText& s, const QJRValue& text) {
  const QJRValue wrap = field.Get(kWrappingWidth);
  const bool wraps = wrap != -1;
  const bool rightAligned = field.Get(kHAlign) == 2;
  const QJRValue paragraphs = FieldCall(s_layoutSplit, field, {text, QJRValue("\n")});
  const int count = Length(paragraphs);
  // Only a plain number as the width is kept: any other kind compares as it
  // always has, laid out afresh each time.
  std::unordered_map<CInstance*, KeptLayout>& fields = KeptLayouts();
  KeptLayout scratch;
  KeptLayout* kept = &scratch;
  if (wrap.Kind() == VALUE_REAL) {
    if (fields.size() >= kKeptFields && fields.count(field.Instance()) == 0) fields.clear();
    kept = &fields[field.Instance()];
    const double font = DrawFont(field);
    if (kept->font != font || kept->wrap != wrap.asReal() || kept->rightAligned != rightAligned) {
      *kept = KeptLayout{font, wrap.asReal(), rightAligned, {}, false, {}, 0};
    }
  }
  Paragraphs used;
  // Built in the kept layout's own buffer, which keeps its room from the
  // last layout.
  std::string& drawn = kept->drawn;
  drawn.clear();
  kept->drawnKept = false;
  double width = 0;
  const LaidParagraph* lastSearched = nullptr;
  std::vector<double> starts{0};
  double pos = 0;
  for (int p = 0; p < count; ++p) {
    const RValue& paragraph = paragraphs[p];
    const char* inPlace = paragraph.Kind() == VALUE_STRING ? RValue_StringText(&paragraph) : nullptr;
    std::string copy =
        inPlace == nullptr ? Text(field.Instance(), field.Instance(), paragraph) : std::string();
    const std::string_view key = inPlace != nullptr ? std::string_view(inPlace) : std::string_view(copy);
    auto found = used.find(key);
    if (found == used.end()) {
      // A kept paragraph moves over whole: a script error raised part way
      // leaves the kept layout without it, never with it emptied.
      const auto old = kept->paragraphs.find(key);
      if (old != kept->paragraphs.end())
        found = used.insert(kept->paragraphs.extract(old)).position;
      else
        found =
            used.emplace(std::string(key), LayoutParagraph(field, s, paragraph, wrap, wraps, rightAligned))
                .first;
    }
    const LaidParagraph& laid = found->second;
    for (double length : laid.lengths) {
      pos += length;
      starts.push_back(pos);
    }
    drawn += laid.drawn;
    if (p + 1 < count) drawn += '\n';
    width = std::max(width, laid.widest);
    if (laid.searched) lastSearched = &laid;
  }
  // Kept paragraphs ran no search now: the value the last search in text
  // order left.
  if (lastSearched != nullptr) field.Set(kDeltaPosition1, QJRValue(lastSearched->delta));
  field.Set(kTextDraw, StringValue(drawn));
  kept->paragraphs = std::move(used);
  kept->drawnKept = true;
  kept->drawnWidth = width;
  return starts;
}

void LayoutStoreLines(const Field& field, const std::vector<double>& starts) {
  const QJRValue list = field.Get(kNewLineList);
  FieldCall(s_layoutListClear, field, {list});
  for (double start : starts) FieldCall(s_layoutListAdd, field, {list, QJRValue(start)});
  field.Set(kLines, QJRValue(static_cast<double>(starts.size()) - 1));
}

// The line that holds |cursor_position|: the end-of-line marker -q stands at
// the end of the line holding character q.
void LayoutCursorLine(const Field& field) {
  const QJRValue cursor = field.Get(kCursorPosition);
  field.Set(kCursorLine, LineOf(field, cursor < 0 ? QJRValue(0.0) - cursor : cursor));
}

// Text beyond max_lines when nothing stands before the cursor: the lines
// after the limit go, with the line feed that ended the last kept line.
// Each call shortens the text, so the layout's repeat ends.
QJRValue LayoutCutAfterLimit(const LayoutText& s, const QJRValue& text, const std::vector<double>& starts,
                             int maxLines) {
  const double length = s.Length(text);
  double keep = starts[static_cast<size_t>(maxLines)];
  if (keep > 0 && s.CharAt(text, keep) == QJRValue("\n")) keep -= 1;
  if (keep >= length) keep = length - 1;
  return s.Copy(text, 1, std::max(keep, 0.0));
}

void LayoutFull(const Field& field) {
  const LayoutText s(field);
  const QJRValue maxLinesValue = field.Get(kMaxLines);
  // Any limit below 0 means none: only 0 and up can be met.
  const bool limited = maxLinesValue != -1 && maxLinesValue >= 0;
  const int maxLines = limited ? maxLinesValue.asInt32() : 0;
  for (;;) {
    const QJRValue text = field.Get(kText);
    const std::vector<double> starts = LayoutLines(field, s, text);
    LayoutStoreLines(field, starts);
    LayoutCursorLine(field);
    const int lines = static_cast<int>(starts.size()) - 1;
    if (!limited || QJRValue(static_cast<double>(lines)) <= maxLinesValue || text == QJRValue("")) return;
    const double cursor = field.Get(kCursorPosition).asReal();
    const int cursorLine = field.Get(kCursorLine).asInt32();
    const int above = cursorLine + maxLines + 2 - lines;
    if (lines > maxLines + 1 && above >= 1) {
      const double b = starts[static_cast<size_t>(above)];
      field.Set(kText, s.Delete(text, b, cursor - b));
      field.Set(kCursorPosition, QJRValue(b));
    } else if (lines == maxLines + 1 && cursor > 1) {
      field.Set(kCursorPosition, QJRValue(cursor - 1));
      field.Set(kText, s.Delete(text, cursor - 1, 1));
    } else {
      const QJRValue cut = LayoutCutAfterLimit(s, text, starts, maxLines);
      field.Set(kText, cut);
      field.Set(kCursorPosition, QJRValue(std::min(cursor, s.Length(cut) + 1)));
    }
  }
}

}  // namespace

bool KeptDrawnWidth(const Field& field, const QJRValue& textDraw, QJRValue& width) {
  const auto found = KeptLayouts().find(field.Instance());
  if (found == KeptLayouts().end() || !found->second.drawnKept || textDraw.Kind() != VALUE_STRING)
    return false;
  const KeptLayout& kept = found->second;
  const char* text = RValue_StringText(&textDraw);
  if (text == nullptr || std::strcmp(text, kept.drawn.c_str()) != 0 || DrawFont(field) != kept.font)
    return false;
  width = QJRValue(kept.drawnWidth);
  return true;
}

void ForgetLayout(const Field& field) { KeptLayouts().erase(field.Instance()); }

QJRValue LineOf(const Field& field, const QJRValue& position) {
  const QJRValue list = field.Get(kNewLineList);
  const int size = FieldCall(s_layoutListSize, field, {list}).asInt32();
  int i = 1;
  while (i < size && position > FieldCall(s_layoutListValue, field, {list, QJRValue(static_cast<double>(i))}))
    ++i;
  return QJRValue(static_cast<double>(i - 1));
}

void LayOut(const Field& field, int action) {
  if (!field.Is(kMultiline)) {
    field.Set(kTextDraw, field.Get(kText));
  } else if (action == kMoved) {
    LayoutCursorLine(field);
  } else {
    LayoutFull(field);
  }
}

}  // namespace text_field
