// Drawing a block of text in a frame: the text elements of layers and the
// text tracks of sequences. Wrapped text that overflows its frame is clipped
// to it through the stencil, and every state it changes is put back.
#pragma once

#include <cstdint>

struct FontEffectParams;
class CLayer;
class CLayerElementBase;

struct TextItem {
  const char* text = nullptr;
  int font = -1;
  uint32_t colour = 0xFFFFFF;
  float alpha = 1.0f;
  float frameWidth = -1.0f, frameHeight = -1.0f;
  int alignment = 0;  // bits 0-7 horizontal, 8-15 vertical
  bool wrap = false;
  float characterSpacing = 0, lineSpacing = 0, paragraphSpacing = 0;
  const FontEffectParams* effects = nullptr;
  bool sequenceText = false;
};

// Draws the text at (0, 0) of the world matrix, restoring the font, draw
// colour and alpha after. Returns whether the text was clipped to its frame.
bool DrawTextItem(const TextItem& item);

// The drawer of text elements: the element's transform on the world matrix
// (left alone for an element at (0, 0), scale 1, angle 0 and origin (0, 0)).
void DrawLayerTextElement(const float rect[4], CLayer* layer, CLayerElementBase* element);
