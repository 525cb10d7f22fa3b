// The box layout of room text elements: paragraphs at newlines, words
// wrapped into the box with letter, line and paragraph spacing, runs of
// spaces collapsed, then the lines aligned in the box.
#include <algorithm>

#include "Files/Font/Font.h"
#include "Files/Font/TextCodes.h"
#include "Files/Font/TextLayout.h"
#include "Files/Support/UTF8.h"

namespace {

using namespace text_codes;
// Values of the low byte of `align`; with 0 a line keeps its x and spacing.
enum { kBoxCentre = 1, kBoxRight = 2, kBoxJustify = 3 };
enum { kBoxMiddle = 1, kBoxBottom = 2 };

// Paragraph starts; every break is overwritten with 0.
std::vector<size_t> Paragraphs(std::vector<uint32_t>& b) {
  std::vector<size_t> starts;
  // Leaves out the closing 0, which is not part of the text.
  const size_t length = b.size() - 1;
  size_t start = 0;
  for (size_t p = 0; p < length; ++p) {
    if (!IsNewline(b[p])) continue;
    const uint32_t other = OtherNewline(b[p]);
    b[p] = 0;
    starts.push_back(start);
    // A CR LF or LF CR pair is one break: "a\r\n\r\nb" gives the starts 0, 3 and 5, the middle one
    // being an empty paragraph.
    if (p + 1 < length && b[p + 1] == other) b[++p] = 0;
    start = p + 1;
  }
  // A break at the very end of the text adds no empty paragraph.
  if (start < length) starts.push_back(start);
  return starts;
}

struct BoxLayout {
  CFontKZ* font;
  TStringList* list;
  float boxWidth, charSpacing, lineStep, paragraphSpacing, gap;
  // The y of the next line before vertical alignment; Node and the paragraph ends move it down.
  float y = 0;

  void Node(size_t text, float width, int words) {
    TStringLine line;
    line.text = uint32_t(text);
    line.y = y;
    line.width = width;
    line.words = words;
    list->lines.push_back(line);
    y += lineStep;
  }

  // Lays one paragraph running from `start` to its 0.
  void Wrap(size_t start) {
    std::vector<uint32_t>& b = list->buffer;
    size_t p = start;
    while (b[p] == kSpace) ++p;
    // A paragraph that is empty or holds only spaces takes up height but gets no line.
    if (b[p] == 0) {
      y += lineStep + paragraphSpacing;
      return;
    }
    const size_t firstNode = list->lines.size();
    size_t lineStart = p;
    float lineWidth = 0;
    int words = 0;
    size_t previousEnd = p;
    while (b[p] != 0) {
      size_t end = p;
      while (b[end] != 0 && b[end] != kSpace) ++end;
      const float wordWidth = font->TextWidthN(&b[p], int(end - p), charSpacing);
      const float gapBefore = words > 0 ? gap : 0;
      if (lineWidth + gapBefore + wordWidth > boxWidth) {
        if (words > 0) {
          // previousEnd is the space after the last word that fitted. Ending the line there leaves
          // the word at p intact as the start of the next line.
          b[previousEnd] = 0;
          Node(lineStart, lineWidth, words);
          lineStart = p;
          lineWidth = wordWidth;
          words = 1;
        } else {
          // A first word wider than the box gets a line of its own. `more` is read before b[end]
          // is overwritten, since it tells a space from the paragraph's end.
          const bool more = b[end] != 0;
          Node(lineStart, wordWidth, 1);
          if (more) b[end] = 0;
          lineWidth = 0;
          words = 0;
          if (!more) break;
          p = end + 1;
          size_t run = p;
          while (b[run] == kSpace) ++run;
          // The remaining spaces go as well, so the next line starts at a word.
          Collapse(p, run);
          lineStart = p;
          continue;
        }
      } else {
        lineWidth += gapBefore + wordWidth;
        ++words;
      }
      previousEnd = end;
      if (b[end] == 0) {
        p = end;
        break;
      }
      // One space stays; the rest of the run goes.
      size_t run = end + 1;
      while (b[run] == kSpace) ++run;
      Collapse(end + 1, run);
      p = end + 1;
    }
    if (words > 0 && b[lineStart] != 0) {
      int n = 0;
      while (b[lineStart + size_t(n)] != 0) ++n;
      // The last line is measured as one run instead of taking the summed lineWidth.
      Node(lineStart, font->TextWidthN(&b[lineStart], n, charSpacing), words);
    }
    if (list->lines.size() > firstNode) {
      // Marks the paragraph's last line so that justification passes over it.
      list->lines.back().last = true;
      y += paragraphSpacing;
    }
  }

  // Moves the paragraph's rest at `from` (up to and with its 0) to `to`.
  void Collapse(size_t to, size_t from) {
    if (from == to) return;
    std::vector<uint32_t>& b = list->buffer;
    // Copying forwards works because `to` lies below `from`: in "a   b" the b and its 0 move from
    // index 4 to 2. Stopping at the paragraph's own 0 leaves later paragraphs in place, so their
    // start offsets stay valid.
    size_t i = 0;
    do {
      b[to + i] = b[from + i];
    } while (b[from + i++] != 0);
  }
};

}  // namespace

void Split_TextBlock_IDEstyle(const char* text, TStringList* list, int boxWidth, int boxHeight, int align,
                              bool wrap, float charSpacing, float lineSpacing, float paragraphSpacing,
                              float* outWidth, float* outHeight) {
  if (list == nullptr) return;
  list->Clear();
  for (const char* p = text != nullptr ? text : ""; *p != 0;) list->buffer.push_back(utf8_extract_char(&p));
  list->buffer.push_back(0);
  CFontKZ* font = GR_Text_Font();
  const std::vector<size_t> paragraphs = Paragraphs(list->buffer);
  BoxLayout box{font,
                list,
                float(boxWidth),
                charSpacing,
                float(font->lineHeight) + lineSpacing,
                paragraphSpacing,
                float(font->GetShift(int(kSpace))) * font->scaleX + charSpacing};
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    if (wrap) {
      box.Wrap(paragraphs[i]);
      continue;
    }
    const bool final = i + 1 == paragraphs.size();
    // A word count of 0 keeps the line out of justification, which needs at least 2.
    box.Node(paragraphs[i], float(font->TextWidth(list->buffer.data() + paragraphs[i], charSpacing)), 0);
    list->lines.back().last = final;
    if (final) box.y += paragraphSpacing;
  }
  float widest = 0;
  for (const TStringLine& line : list->lines) widest = std::max(widest, line.width);
  // Takes off the spacing added after the last line. With line height 20, spacings 4 and 10 and
  // one wrapped paragraph of two lines, y is 24 + 24 + 10 = 58 and the height is 44.
  const float height = box.y - lineSpacing - paragraphSpacing;
  // For example, 0x0102 means middle and right.
  const int vertical = align >> 8, horizontal = align & 0xFF;
  float shift = 0;
  // Text taller than the box gives a negative shift, so it sticks out equally above and below.
  if (wrap && vertical == kBoxMiddle) shift = (float(boxHeight) - height) * 0.5f;
  if (wrap && vertical == kBoxBottom) shift = float(boxHeight) - height;
  // Unwrapped lines align against the widest line, not the box.
  const float W = wrap ? float(boxWidth) : widest;
  for (TStringLine& line : list->lines) {
    line.y += shift;
    if (horizontal == kBoxCentre) line.x = (W - line.width) * 0.5f;
    if (horizontal == kBoxRight) line.x = W - line.width;
    // The width already includes the normal gaps, so this is the extra for each gap: W 200, width
    // 170 and 4 words give 30 / 3 = 10.
    if (horizontal == kBoxJustify && !line.last && line.words >= 2)
      line.spacing = (W - line.width) / float(line.words - 1);
  }
  if (outWidth != nullptr) *outWidth = widest;
  if (outHeight != nullptr) *outHeight = height;
}
