// The in-window message box's placement, buttons, entry editing and caret.
#include <gtest/gtest.h>

#include "desktop/MessageBoxLayout.h"

namespace {

// A width and height of 0 ask for the default box, half the view and centred: 800 / 2 = 400 wide,
// starting at (800 - 400) / 2 = 200. A given size and place are taken as they are.
TEST(MessageBoxLayout, DefaultBoxAndButtonPlacesOnAnEightHundredBySixHundredView) {
  const BoxRect box = MessageBox_Rect(800, 600, 0, 0, 0, 0);
  EXPECT_EQ(box.x, 200);
  EXPECT_EQ(box.y, 150);
  EXPECT_EQ(box.width, 400);
  EXPECT_EQ(box.height, 300);
  const BoxRect placed = MessageBox_Rect(800, 600, 10, 20, 100, 50);
  EXPECT_EQ(placed.x, 10);
  EXPECT_EQ(placed.height, 50);

  struct Case {
    std::array<std::string, 3> labels;
    bool entry;
    // n buttons sit at equal steps of width / (n + 1), rounded down: two in a 400-wide box are
    // centred at 133 and 266. A single button beside an entry moves to 300. The index is the
    // label's slot, so leaving out the middle label gives 0 and 2.
    std::vector<int> indices, centres;  // centres relative to the box
  };
  const Case cases[] = {
      {{"OK", "", ""}, false, {0}, {200}},
      {{"", "", ""}, false, {0}, {200}},  // no labels: one button, not a division by zero
      {{"Ok", "", ""}, true, {0}, {300}},
      {{"Yes", "No", ""}, false, {0, 1}, {133, 266}},
      {{"A", "", "C"}, false, {0, 2}, {133, 266}},
      {{"A", "B", "C"}, false, {0, 1, 2}, {100, 200, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels[0] + "|" + c.labels[1] + "|" + c.labels[2]);
    const std::vector<BoxButton> buttons = MessageBox_Buttons(box, c.labels, c.entry);
    ASSERT_EQ(buttons.size(), c.indices.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
      const BoxRect& r = buttons[i].rect;
      EXPECT_EQ(buttons[i].index, c.indices[i]);
      EXPECT_GE(r.width, 50) << "clickable";
      EXPECT_EQ(r.x + r.width / 2 - box.x, c.centres[i]);
      // The first 20 is the margin under the button, the second its default height: 150 + 300 - 40
      // = 410.
      EXPECT_EQ(r.y, box.y + box.height - 20 - 20);
      if (i > 0) {
        EXPECT_LE(buttons[i - 1].rect.x + buttons[i - 1].rect.width, r.x) << "no overlap";
      }
    }
  }
  // The last two arguments are a sprite's size and replace the default button size; the bottom
  // margin stays 20, so y is 398.
  const std::vector<BoxButton> sprite = MessageBox_Buttons(box, {"OK", "", ""}, false, 64, 32);
  EXPECT_EQ(sprite[0].rect.width, 64);
  EXPECT_EQ(sprite[0].rect.y, box.y + box.height - 20 - 32);
}

// Only the pointer's place at the release counts, not where the press began.
TEST(MessageBoxLayout, OnlyAReleaseOverTheButtonChoosesIt) {
  struct Frame {
    bool inside, down, hit;
  };
  const std::vector<std::vector<Frame>> sequences = {
      {{false, true, false}, {true, false, true}},    // pressed outside, released over it
      {{false, true, false}, {false, false, false}},  // pressed and released outside
      {{true, true, false}, {false, false, false}},   // pressed over it, released outside
      {{true, false, false}, {true, false, false}},   // hovering only
  };
  for (size_t s = 0; s < sequences.size(); ++s) {
    SCOPED_TRACE(s);
    // The call updates this from frame to frame: the release in the first sequence and the hover
    // in the last pass the same inside and down values and differ only here. It must start false
    // for each sequence.
    bool wasDown = false;
    for (const Frame& f : sequences[s]) EXPECT_EQ(MessageBox_ButtonHit(wasDown, f.inside, f.down), f.hit);
  }
}

// The arrays are indexed by key code, and the result is true only when Enter (13) is among the
// edges. Keys arriving together are added letters first, then digits, then the space, not in code
// order.
TEST(MessageBoxLayout, OnlyLettersDigitsSpaceDeleteAndEnterEditTheEntry) {
  bool edges[256] = {};
  std::string text = "AB";
  edges[67] = true;   // C: the capital, whatever the shift state
  edges[55] = true;   // 7
  edges[32] = true;   // space
  edges[190] = true;  // punctuation keys are ignored
  edges[27] = true;
  EXPECT_FALSE(MessageBox_EditEntry(text, edges));
  EXPECT_EQ(text, "ABC7 ");
  bool del[256] = {};
  del[46] = true;
  del[13] = true;
  // Delete still takes effect in the frame that Enter closes, here removing the trailing space.
  EXPECT_TRUE(MessageBox_EditEntry(text, del));
  EXPECT_EQ(text, "ABC7");
  std::string empty;
  del[13] = false;
  EXPECT_FALSE(MessageBox_EditEntry(empty, del));
  EXPECT_EQ(empty, "");
  // A preset entry's last character goes whole, not its last byte.
  std::string preset = "A\xE2\x82\xAC";
  EXPECT_FALSE(MessageBox_EditEntry(preset, del));
  EXPECT_EQ(preset, "A");
  EXPECT_TRUE(MessageBox_CaretShown(0));
  EXPECT_FALSE(MessageBox_CaretShown(1));
  EXPECT_FALSE(MessageBox_CaretShown(2));
  EXPECT_TRUE(MessageBox_CaretShown(3));
}

}  // namespace
