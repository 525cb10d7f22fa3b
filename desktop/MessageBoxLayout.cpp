/*
 * Pure arithmetic and state rules for the in-window message box: given sizes, labels, mouse state
 * and key edges, it returns rectangles, hits and edited text. It draws nothing and keeps no state
 * of its own; the caller holds the previous mouse state and the entry string between frames.
 */
#include "desktop/MessageBoxLayout.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kButtonHeight = 20;
constexpr int kButtonBottomGap = 20;
constexpr int kKeyEnter = 13, kKeySpace = 32, kKeyDelete = 46;

}  // namespace

BoxRect MessageBox_Rect(int renderWidth, int renderHeight, int x, int y, int width, int height) {
  const float w = float(renderWidth), h = float(renderHeight);
  // With a 640x480 render size and all zeros the box is 320x240 at (160, 120).
  return {x != 0 ? x : int(w / 4), y != 0 ? y : int(h / 4), width != 0 ? width : int(w / 2),
          height != 0 ? height : int(h / 2)};
}

std::vector<BoxButton> MessageBox_Buttons(const BoxRect& box, const std::array<std::string, 3>& labels,
                                          bool entryMode, int spriteWidth, int spriteHeight) {
  std::vector<int> shown;
  for (int i = 0; i < 3; ++i)
    if (!labels[size_t(i)].empty()) shown.push_back(i);
  if (shown.empty()) shown.push_back(0);
  const int n = int(shown.size());
  const int w = box.width;
  const int spacing = n == 1 ? w / 4 : w / (n + 1);
  // For a box 320 wide, one button has spacing 80 and width 160. Two have spacing 106, where the
  // even split leaves 1 pixel, so the floor of 79 applies.
  int buttonWidth = std::max((w - (n + 1) * spacing) / n, spacing * 3 / 4);
  int buttonHeight = kButtonHeight;
  if (spriteWidth > 0) {
    buttonWidth = spriteWidth;
    buttonHeight = spriteHeight;
  }
  const int y = box.y + box.height - kButtonBottomGap - buttonHeight;
  std::vector<BoxButton> buttons;
  for (int slot = 0; slot < n; ++slot) {
    int centre;
    if (entryMode)
      centre = 3 * w / 4;
    else if (n == 1)
      centre = w / 2;
    else
      centre = w / (n + 1) * (slot + 1);
    // The index is the label's, not the slot's: with only the first and third labels set, the
    // second button carries index 2.
    buttons.push_back(
        {shown[size_t(slot)], {box.x + centre - buttonWidth / 2, y, buttonWidth, buttonHeight}});
  }
  return buttons;
}

bool MessageBox_ButtonHit(bool& wasDown, bool inside, bool mouseDown) {
  const bool hit = !mouseDown && wasDown && inside;
  wasDown = mouseDown;
  return hit;
}

bool MessageBox_EditEntry(std::string& text, const bool* keyEdges) {
  if (keyEdges[kKeyDelete] && !text.empty()) {
    // A whole character, when a preset entry holds more than ASCII.
    size_t last = text.size() - 1;
    while (last > 0 && (uint8_t(text[last]) & 0xC0) == 0x80) --last;
    text.erase(last);
  }
  for (int key = 'A'; key <= 'Z'; ++key)
    if (keyEdges[key]) text.push_back(char(key));
  for (int key = '0'; key <= '9'; ++key)
    if (keyEdges[key]) text.push_back(char(key));
  if (keyEdges[kKeySpace]) text.push_back(' ');
  // Reported after the edits, so a letter pressed in the same frame as Enter is kept.
  return keyEdges[kKeyEnter];
}
