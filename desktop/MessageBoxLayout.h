// The rules of the message box drawn inside the game window, apart from the
// drawing: where the box and its buttons lie, when a button is chosen, how
// keys edit the entry text and when the caret shows.
#pragma once

#include <array>
#include <string>
#include <vector>

struct BoxRect {
  int x, y, width, height;
};

// A position or size of 0 takes the default: a quarter of the render size
// in, half of it large.
BoxRect MessageBox_Rect(int renderWidth, int renderHeight, int x, int y, int width, int height);

struct BoxButton {
  int index;  // 0 to 2: which label
  BoxRect rect;
};

// The buttons with labels, in order; all labels empty gives one button for
// the first (labelled "OK" by the caller). An entry box centres its button at
// three quarters of the box width. Text buttons are never narrower than three
// quarters of their spacing, so two or three stay clickable; a sprite's size
// replaces the text buttons' size when spriteWidth > 0.
std::vector<BoxButton> MessageBox_Buttons(const BoxRect& box, const std::array<std::string, 3>& labels,
                                          bool entryMode, int spriteWidth = 0, int spriteHeight = 0);

// One frame of a button: chosen when the mouse is up now, was down over the
// box last frame and the pointer is inside (only the release position
// counts). wasDown becomes whether the mouse is down now.
bool MessageBox_ButtonHit(bool& wasDown, bool inside, bool mouseDown);

// Edits the entry from this frame's key-down edges (256 key codes): Delete
// (46) removes the last character, letters (65-90) append capitals, digits
// (48-57) and space (32) themselves; nothing else. True when Enter (13) has
// an edge.
bool MessageBox_EditEntry(std::string& text, const bool* keyEdges);

// The caret shows in every third frame.
inline bool MessageBox_CaretShown(int frame) { return frame % 3 == 0; }
