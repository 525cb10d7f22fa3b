/*
 * Splits text into lines, measures it and draws it with the current font and alignment, which live
 * in one shared state. The measuring and drawing calls that take text decode it into a buffer of
 * code points, where a line is a start offset and ends at a 0 written over the break. The draws
 * then go through InPasses, which repeats the drawing for a drop shadow and brackets each pass
 * with the SDF shader calls. GR_StringList_Draw_IDEstyle differs in that it takes a list already
 * laid out by the caller.
 */
#include "Files/Font/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Font/BuiltinFont.h"
#include "Files/Font/Font.h"
#include "Files/Font/FontSDF.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/TextCodes.h"
#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Support/NumberCasts.h"
#include "Files/Support/UTF8.h"

namespace {

using namespace text_codes;
constexpr int kUnwrapped = 10000000;  // a width no line reaches

struct TextState {
  // -1 selects the default font.
  int fontId = -1;
  int halign = 0;
  int valign = 0;
  std::unique_ptr<CFontKZ> deffont;
};

TextState& Text() {
  static TextState state;
  return state;
}

enum { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2, kAlignJustify = 3 };
enum { kAlignTop = 0, kAlignMiddle = 1, kAlignBottom = 2 };

// Built on first need and kept until FINALIZE_Graphics_Text; a later call would build it again.
CFontKZ* MakeDefaultFont() {
  TextState& state = Text();
  if (state.deffont == nullptr) state.deffont = std::make_unique<CFontKZ>(Font_BuiltinRecord());
  return state.deffont.get();
}

void Decode(const char* text, TStringList* list) {
  list->Clear();
  // Every code point takes one byte at least: room for all of them, written
  // in place.
  std::vector<uint32_t>& b = list->buffer;
  b.resize(std::strlen(text) + 1);
  uint32_t* out = b.data();
  for (const char* p = text; *p != 0;) {
    // Plain ASCII needs no decoding.
    const char* ascii = p;
    // Stops at the terminator or at the first byte of a multi-byte sequence, which is then decoded
    // below before this scan resumes.
    for (unsigned char c; (c = static_cast<unsigned char>(*ascii)) != 0 && c < 0x80; ++ascii) *out++ = c;
    p = ascii;
    if (*p != 0) *out++ = utf8_extract_char(&p);
  }
  *out++ = 0;
  // The splitters take size() - 1 as the text length, so the unused room has to go. "aé" is 3
  // bytes: 4 entries are reserved and 3 remain, the two characters and the 0.
  b.resize(size_t(out - b.data()));
}

void AddLine(TStringList* list, size_t start) {
  TStringLine line;
  // An offset rather than a pointer, so it does not depend on where the buffer's memory lies.
  line.text = uint32_t(start);
  list->lines.push_back(line);
}

void SplitUnwrapped(TStringList* list) {
  std::vector<uint32_t>& b = list->buffer;
  // Empty text has length 0 and therefore yields no line at all.
  const size_t length = b.size() - 1;
  size_t p = 0;
  while (p < length) {
    const size_t start = p;
    while (p < length && !IsNewline(b[p])) ++p;
    AddLine(list, start);
    if (p >= length) break;
    // The opposite newline characters directly after a break belong to it, so CR LF ends one line.
    // Two LFs end two, so "a\n\nb" gives three lines with an empty one in the middle. A break at
    // the end of the text adds no further line.
    const uint32_t other = OtherNewline(b[p]);
    b[p++] = 0;
    while (p < length && b[p] == other) b[p++] = 0;
  }
}

std::string CallStackText() {
  std::string text;
  // Walks the linked frames from s_pStart and puts one name on each row; a frame without a name
  // leaves its row empty.
  for (const SQJStackTrace* frame = SQJStackTrace::s_pStart; frame != nullptr; frame = frame->pNext) {
    if (!text.empty()) text += "\n";
    text += frame->pName != nullptr ? frame->pName : "";
  }
  return text;
}

// Greedy wrapping on the sum of GetShift values, with no scale factor applied. With a shift of 10
// per character and width 80, "hello world" stops at index 8 inside the second word, backs up to
// the space at 5 and gives the lines "hello" and "world".
void SplitWrapped(const char* text, int width, CFontKZ* font, TStringList* list) {
  std::vector<uint32_t>& b = list->buffer;
  const size_t length = b.size() - 1;
  size_t s = 0;
  uint32_t ended = 0;  // the newline that ended the previous line, 0 for none
  while (s < length) {
    // Skips the second half of a CR LF or LF CR pair. `ended` stays set, so a run of that
    // character is skipped too.
    if (ended != 0 && b[s] == OtherNewline(ended)) {
      b[s++] = 0;
      continue;
    }
    int64_t w = 0;
    size_t p = s;
    while (p < length && b[p] == kSpace && w < width) w += font->GetShift(int(b[p++]));
    while (w < width && p < length && !IsNewline(b[p])) w += font->GetShift(int(b[p++]));
    // The last character added went over the width, so it is given back. With shifts of 4 and
    // width 10, three characters reach 12 and two are kept; at width 12 all three stay.
    if (w > width) --p;
    if (p < length && IsNewline(b[p])) {
      AddLine(list, s);
      // Read before the newline is overwritten, because the next round compares against it.
      ended = b[p];
      b[p] = 0;
      s = p + 1;
      continue;
    }
    ended = 0;
    // Not even one character fits. Without this exit s would not advance properly, so splitting
    // stops here; the lines found so far stay in the list.
    if (p == s) {
      dbg_csol->Output("string \"%s\" with width %d - unable to fit\ncallstack - %s\n", text, width,
                       CallStackText().c_str());
      return;
    }
    size_t e = p;
    // The scan stopped inside a word, so the break has to move. If p is at a breakable character
    // or at the end of the text, the line can end right there.
    if (p < length && !IsBreakableCharacter(b[p])) {
      size_t space = p;
      while (space > s && b[space - 1] != kSpace) --space;
      if (space > s) {
        // Index of the last space before the word; the word itself starts the next line.
        e = space - 1;
      } else {
        e = p + 1;  // a word longer than the width stays whole
        while (e < length && !IsBreakableCharacter(b[e])) ++e;
      }
    }
    // Only the overlong-word path can end at a newline here. It is noted before being overwritten,
    // so the other half of a pair is still skipped.
    if (e < length && IsNewline(b[e])) ended = b[e];
    size_t end = e;
    while (end > s && IsBreakableCharacter(b[end - 1])) --end;
    // Trailing blanks are cut from the line by ending it at `end`, while the next line starts
    // after `e`. At the end of the text the buffer's own 0 does the job.
    if (end < length) b[end] = 0;
    if (e < length) b[e] = 0;
    AddLine(list, s);
    s = e + 1;
  }
}

// The pieces every multi-line draw shares.
struct Block {
  CFontKZ* font;
  TStringList& list;
  int h;  // the font's scaled line height
  int s;  // the separation in force
};

// One list for every measure and draw keeps its buffers between calls; no
// operation here runs inside another.
TStringList& Scratch() {
  static TStringList list;
  return list;
}

Block Prepare(const char* text, int separation, int width) {
  Block block{GR_Text_Font(), Scratch(), 0, 0};
  // Split_TextBlock returns early for null text, so without this the lines of the previous call
  // would be drawn or measured again.
  block.list.Clear();
  Split_TextBlock(text, width, &block.list);
  block.h = block.font->TextHeight(nullptr);
  // Any negative separation means the font's line height; 0 is taken as it is and puts the lines
  // on top of each other.
  block.s = separation < 0 ? block.h : separation;
  return block;
}

// Runs the drop-shadow pass (when the font has one) and the normal pass.
template <typename DrawPass>
void InPasses(CFontKZ* font, const FontEffectParams* params, DrawPass draw) {
  const bool shadow = Font_Should_Render_Drop_Shadow(font, params);
  // Pass 0 is the shadow and pass 1 the text, in that order so that the text lies over its shadow.
  // Without a shadow the loop starts at 1.
  for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
    const bool shadowPass = pass == 0;
    // Start and End enclose each pass separately, because Start binds nothing while an SDF shader
    // is still in use and the two passes can need different ones.
    if (font->sdfEnabled) Font_Start_Rendering_SDF(font, shadowPass, params);
    draw(shadowPass);
    if (font->sdfEnabled) Font_End_Rendering_SDF();
  }
}

int64_t LineOffset(CFontKZ* font, const uint32_t* line) {
  switch (Text().halign) {
    case kAlignCentre:
      // Halved as an integer, so an untransformed line starts a whole number of pixels from x:
      // width 15 gives -7.
      return -(int64_t(font->TextWidth(line, 0)) / 2);
    case kAlignRight:
      return -int64_t(font->TextWidth(line, 0));
    default:
      return 0;
  }
}

float TransformedLineOffset(CFontKZ* font, const uint32_t* line, float xscale) {
  switch (Text().halign) {
    case kAlignCentre:
      // Halved as a float, unlike LineOffset: width 15 at xscale 1 gives -7.5.
      return -float(font->TextWidth(line, 0)) * xscale * 0.5f;
    case kAlignRight:
      return -float(font->TextWidth(line, 0)) * xscale;
    default:
      return 0;
  }
}

// Rotates a block about (x, y) by stepping from line to line at right angles to the text
// direction. drawLine gets the start of a line and the combined font and caller scales.
template <typename DrawLine>
void DrawTransformedBlock(float x, float y, const char* text, int separation, int width, float xscale,
                          float yscale, float angle, DrawLine drawLine) {
  Block block = Prepare(text, separation, width);
  const float a = angle * kPi / 180.0f, sn = std::sin(a), cs = std::cos(a);
  // The vector from one line to the next. At angle 0 it points straight down; at 90 the sine is 1,
  // so text runs upwards and later lines lie further right.
  const float stepX = float(block.s) * yscale * sn, stepY = float(block.s) * yscale * cs;
  const float n = float(block.list.Count());
  // The block counts as n separations high, and the start moves back along the step vector so that
  // the alignment turns with the text.
  if (Text().valign == kAlignMiddle) {
    x -= stepX * n / 2;
    y -= stepY * n / 2;
  } else if (Text().valign == kAlignBottom) {
    x -= stepX * n;
    y -= stepY * n;
  }
  CFontKZ* font = block.font;
  const float sx = font->scaleX * xscale, sy = font->scaleY * yscale;
  InPasses(font, nullptr, [&](bool shadowPass) {
    float ox = x, oy = y;
    if (shadowPass) {
      // The offset is scaled like the glyphs and then rotated, so the shadow keeps its place
      // relative to the turned text.
      const float dx = font->effectParams.dropShadowOffsetX * sx,
                  dy = font->effectParams.dropShadowOffsetY * sy;
      ox += dx * cs + dy * sn;
      oy += -dx * sn + dy * cs;
    }
    for (int i = 0; i < block.list.Count(); ++i) {
      const uint32_t* line = block.list.Text(i);
      const float h = TransformedLineOffset(font, line, xscale);
      drawLine(font, line, ox + h * cs, oy - h * sn, sx, sy);
      ox += stepX;
      oy += stepY;
    }
  });
}

}  // namespace

bool IsBreakableCharacter(uint32_t ch) {
  if (ch == 0 || (ch >= 0x09 && ch <= 0x0D) || ch == 0x20 || ch == 0x85 || ch == 0x1680 || ch == 0x180E)
    return true;
  // U+2007 is left out here, as is U+00A0 above: the figure space and the no-break space hold
  // their neighbours together.
  if ((ch >= 0x2000 && ch <= 0x2006) || (ch >= 0x2008 && ch <= 0x200D)) return true;
  return ch == 0x2028 || ch == 0x2029 || ch == 0x205F || ch == 0x3000;
}

void Split_TextBlock(const char* text, int width, TStringList* list) {
  if (text == nullptr || list == nullptr) return;
  Decode(text, list);
  // Negative widths all mean no wrapping, and so does passing kUnwrapped itself.
  if (width < 0) width = kUnwrapped;
  if (width == kUnwrapped)
    SplitUnwrapped(list);
  else
    SplitWrapped(text, width, GR_Text_Font(), list);
}

void GR_Text_Set_Font(int font) {
  // An index without a font selects the default font instead of keeping the previous choice.
  if (Font_Exists(font)) {
    Text().fontId = font;
    return;
  }
  MakeDefaultFont();
  Text().fontId = -1;
}

int GR_Text_Get_Font() { return Text().fontId; }

// Only 1 and 2 are stored; other values, 3 included, become 0.
void GR_Text_Set_HAlign(int align) { Text().halign = align == 1 || align == 2 ? align : 0; }
int GR_Text_Get_HAlign() { return Text().halign; }
void GR_Text_Set_VAlign(int align) { Text().valign = align == 1 || align == 2 ? align : 0; }
int GR_Text_Get_VAlign() { return Text().valign; }

CFontKZ* GR_Text_Font() {
  // Looked up on each call, so a font deleted after it was selected falls back to the default font
  // instead of leaving a dangling pointer.
  CFontKZ* font = Font_Data(Text().fontId);
  return font != nullptr ? font : MakeDefaultFont();
}

int GR_Text_Width(const char* text, int, int width) {
  CFontKZ* font = GR_Text_Font();
  TStringList& list = Scratch();
  list.Clear();
  Split_TextBlock(text, width, &list);
  int widest = 0;
  // The width of a block is that of its widest line; with no lines it is 0.
  for (int i = 0; i < list.Count(); ++i) widest = std::max(widest, font->TextWidth(list.Text(i), 0));
  return widest;
}

int GR_Text_Height(const char* text, int separation, int width) {
  Block block = Prepare(text, separation, width);
  if (block.list.Count() == 0) return 0;
  // The last line adds its own height and not a separation: 3 lines with separation 20 and height
  // 16 give 56. The product is formed in 64 bits and saturated on the way back to int.
  return SaturatingTruncToInt32(double(int64_t(block.s) * (block.list.Count() - 1) + block.h));
}

void GR_Text_Draw(float x, float y, const char* text, int separation, int width) {
  Block block = Prepare(text, separation, width);
  const int64_t n = block.list.Count(), s = block.s;
  // Uses the same height as GR_Text_Height, halved in integer steps for the middle: height 17,
  // separation 20 and 2 lines move y up by 8 + 10 = 18.
  if (Text().valign == kAlignMiddle)
    y -= float(block.h / 2 + s * (n - 1) / 2);
  else if (Text().valign == kAlignBottom)
    y -= float(block.h + s * (n - 1));
  CFontKZ* font = block.font;
  const uint32_t colour = Draw_Color;
  const float alpha = GR_Draw_Get_Alpha();
  InPasses(font, nullptr, [&](bool shadowPass) {
    const float ox = x + (shadowPass ? font->effectParams.dropShadowOffsetX : 0);
    const float oy = y + (shadowPass ? font->effectParams.dropShadowOffsetY : 0);
    for (int64_t i = 0; i < n; ++i) {
      const uint32_t* line = block.list.Text(int(i));
      // An empty line draws nothing but still counts in i, so its row stays blank.
      if (*line == 0) continue;
      font->Draw_String(ox + float(LineOffset(font, line)), oy + float(i * s), line, colour, alpha);
    }
  });
}

void GR_Text_Draw_Color(float x, float y, const char* text, int separation, int width, uint32_t c1,
                        uint32_t c2, uint32_t c3, uint32_t c4, float alpha) {
  Block block = Prepare(text, separation, width);
  const int64_t n = block.list.Count(), s = block.s;
  // Counts n full separations, unlike GR_Text_Draw. With 2 lines, separation 20 and height 16,
  // bottom moves y by 40 here and by 36 there.
  if (Text().valign == kAlignMiddle)
    y -= float(s * n / 2);
  else if (Text().valign == kAlignBottom)
    y -= float(s * n);
  CFontKZ* font = block.font;
  InPasses(font, nullptr, [&](bool shadowPass) {
    const float ox = x + (shadowPass ? font->effectParams.dropShadowOffsetX : 0);
    const float oy = y + (shadowPass ? font->effectParams.dropShadowOffsetY : 0);
    for (int64_t i = 0; i < n; ++i) {
      const uint32_t* line = block.list.Text(int(i));
      if (*line == 0) continue;
      font->Draw_String_Color(ox + float(LineOffset(font, line)), oy + float(i * s), line, c1, c2, c3, c4,
                              alpha);
    }
  });
}

void GR_Text_Draw_Transformed(float x, float y, const char* text, int separation, int width, float xscale,
                              float yscale, float angle) {
  // Colour and alpha are read once up front, so both passes and all lines receive the same values.
  const uint32_t colour = Draw_Color;
  const float alpha = GR_Draw_Get_Alpha();
  DrawTransformedBlock(x, y, text, separation, width, xscale, yscale, angle,
                       [&](CFontKZ* font, const uint32_t* line, float lx, float ly, float sx, float sy) {
                         font->Draw_String_Transformed(lx, ly, line, sx, sy, angle, colour, alpha);
                       });
}

void GR_Text_Draw_Transformed_Color(float x, float y, const char* text, int separation, int width,
                                    float xscale, float yscale, float angle, uint32_t c1, uint32_t c2,
                                    uint32_t c3, uint32_t c4, float alpha) {
  DrawTransformedBlock(x, y, text, separation, width, xscale, yscale, angle,
                       [&](CFontKZ* font, const uint32_t* line, float lx, float ly, float sx, float sy) {
                         font->Draw_String_Transformed_Color(lx, ly, line, sx, sy, angle, c1, c2, c3, c4,
                                                             alpha);
                       });
}

void GR_StringList_Draw_IDEstyle(float x, float y, const TStringList* list, float charSpacing,
                                 const FontEffectParams* params, bool baseline) {
  if (list == nullptr) return;
  CFontKZ* font = GR_Text_Font();
  // Null params mean the font's own settings, the same rule the shadow test and the SDF start
  // apply to the raw pointer passed on below.
  const FontEffectParams& e = params != nullptr ? *params : font->effectParams;
  const uint32_t colour = Draw_Color;
  const float alpha = GR_Draw_Get_Alpha();
  InPasses(font, params, [&](bool shadowPass) {
    const float dx = shadowPass ? e.dropShadowOffsetX : 0, dy = shadowPass ? e.dropShadowOffsetY : 0;
    for (int i = 0; i < list->Count(); ++i) {
      const TStringLine& line = list->lines[size_t(i)];
      // line.text is an offset into the list's buffer; a 0 there means an empty line.
      if (list->buffer[line.text] == 0) continue;
      // Position and extra word spacing come from the layout stored in the line, so the current
      // alignment settings play no part here.
      font->Draw_String_IDEstyle(x + line.x + dx, y + line.y + dy, list->Text(i), colour, alpha, charSpacing,
                                 line.spacing, baseline);
    }
  });
}

void GR_Text_ResetToDefault() {
  TextState& state = Text();
  state.fontId = -1;
  state.halign = state.valign = 0;
  // Keeps the low 24 bits and forces the top byte to 0xFF: 0x00123456 becomes 0xFF123456.
  Draw_Color = (g_InitialDrawColor & 0xFFFFFFu) | 0xFF000000u;
  Draw_Alpha = 255;
}

void FINALIZE_Graphics_Text() {
  GR_Text_ResetToDefault();
  // Frees the default font. The selection is already back at -1, so a later GR_Text_Font builds a
  // new one.
  Text().deffont.reset();
}
