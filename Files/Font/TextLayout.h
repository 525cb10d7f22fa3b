// Text as lines drawn with the current font: the text drawing state (font,
// alignments), the built-in default font, breaking UTF-8 text into lines at
// newlines and, given a width, at breakable characters, measuring and drawing
// the lines plainly, transformed, with corner colours or both, and the box
// layout of room text elements (letter, line and paragraph spacing, word
// collapsing, justification). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class CFontKZ;
struct FontEffectParams;

// One line: `text` indexes the list's buffer and runs to the next 0. The box
// layout fills the other fields; plain splitting leaves them 0.
struct TStringLine {
  uint32_t text = 0;
  float x = 0;
  float y = 0;
  float spacing = 0;  // extra advance after each space (justification)
  float width = 0;
  bool last = false;  // ends its paragraph
  int32_t words = 0;
};

struct TStringList {
  std::vector<uint32_t> buffer;  // the text as code points with a 0 after it; breaks written as 0
  std::vector<TStringLine> lines;
  int Count() const { return int(lines.size()); }
  const uint32_t* Text(int line) const { return buffer.data() + lines[size_t(line)].text; }
  void Clear() {
    buffer.clear();
    lines.clear();
  }
};

bool IsBreakableCharacter(uint32_t ch);

// Breaks text into lines with the current font; width < 0: no wrapping. A
// null text leaves the list untouched. A character that does not fit the
// width at a line start stops the split with a console message.
void Split_TextBlock(const char* text, int width, TStringList* list);
// The box layout. `align` holds the horizontal alignment in bits 0-7 (0 none,
// 1 centre, 2 right, 3 justify) and the vertical one above (1 middle, 2 bottom).
void Split_TextBlock_IDEstyle(const char* text, TStringList* list, int boxWidth, int boxHeight, int align,
                              bool wrap, float charSpacing, float lineSpacing, float paragraphSpacing,
                              float* outWidth, float* outHeight);

void GR_Text_Set_Font(int font);
int GR_Text_Get_Font();  // -1: the built-in font
void GR_Text_Set_HAlign(int align);
int GR_Text_Get_HAlign();
void GR_Text_Set_VAlign(int align);
int GR_Text_Get_VAlign();
// The font the next operation uses: the current one, else the built-in font.
CFontKZ* GR_Text_Font();

// `separation` is the distance between line tops (< 0: the font's line
// height), `width` the wrap width (< 0: none); angles in degrees.
int GR_Text_Width(const char* text, int separation, int width);
int GR_Text_Height(const char* text, int separation, int width);
void GR_Text_Draw(float x, float y, const char* text, int separation, int width);
void GR_Text_Draw_Transformed(float x, float y, const char* text, int separation, int width, float xscale,
                              float yscale, float angle);
void GR_Text_Draw_Color(float x, float y, const char* text, int separation, int width, uint32_t c1,
                        uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
void GR_Text_Draw_Transformed_Color(float x, float y, const char* text, int separation, int width,
                                    float xscale, float yscale, float angle, uint32_t c1, uint32_t c2,
                                    uint32_t c3, uint32_t c4, float alpha);
// Draws a box-layout list; params null: the font's own effect settings.
void GR_StringList_Draw_IDEstyle(float x, float y, const TStringList* list, float charSpacing,
                                 const FontEffectParams* params, bool baseline);

// At game end: font -1, alignments 0, draw colour and alpha to their start.
void GR_Text_ResetToDefault();
// At quit: the same, and the built-in font is destroyed.
void FINALIZE_Graphics_Text();
