// Stands in for the font module's text drawing, which replaces this file:
// every text is as wide as 8 pixels a byte, and the draws are only recorded
// so callers can be checked.
#pragma once

#include <string>
#include <vector>

// Draws text at (x, y) in the current font, colour and alignment; separation
// and wrap width below 0 mean the font's own line height and no wrapping.
void GR_Text_Draw(float x, float y, const char* text, int separation, int width);
// The width of the text as drawn.
float GR_Text_Width(const char* text, int separation, int width);

struct TextDrawCall {
  float x;
  float y;
  std::string text;
};
const std::vector<TextDrawCall>& TextDrawStub_Calls();
void TextDrawStub_Reset();
