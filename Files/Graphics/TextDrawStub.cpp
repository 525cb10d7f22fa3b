/*
 * Keeps text draws in call order in one program-wide list until the reset; measuring adds nothing
 * to it, and null text counts as empty with width 0.
 */
#include "Files/Graphics/TextDrawStub.h"

#include <cstring>

namespace {
constexpr float kStubPixelsPerByte = 8;
std::vector<TextDrawCall> s_textDraws;
}  // namespace

void GR_Text_Draw(float x, float y, const char* text, int, int) {
  s_textDraws.push_back({x, y, text != nullptr ? text : ""});
}

float GR_Text_Width(const char* text, int, int) {
  return text != nullptr ? kStubPixelsPerByte * float(std::strlen(text)) : 0;
}

const std::vector<TextDrawCall>& TextDrawStub_Calls() { return s_textDraws; }

void TextDrawStub_Reset() { s_textDraws.clear(); }
