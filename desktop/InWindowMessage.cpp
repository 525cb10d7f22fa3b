/*
 * Runs a modal message or text-entry box inside the game's own window. The two entry points fill
 * the one shared box and then loop, each pass delivering input, drawing the box and applying that
 * input, until Enter or a button takes the box down. Painting and frame handling go through
 * installed callbacks; unless all of them are set, the message goes to the console and the call
 * returns without waiting. The game's pause flag is held while the box is up.
 */
#include "desktop/InWindowMessage.h"

#include <array>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/PlatformInput.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Tileset/Tileset.h"

namespace {

enum BoxMode { kModeMessage = 0, kModeEntry = 1 };

constexpr double kFrameSleep = 0.05;
constexpr size_t kMessageDrawLimit = 249;  // bytes of the message and the entry drawn
constexpr size_t kLabelDrawLimit = 99;
constexpr int kMessageInsetX = 30, kMessageInsetY = 50;
constexpr int kMessageSeparation = 20, kLabelSeparation = 10;
constexpr int kFieldInset = 40, kFieldHalfHeight = 10, kFieldHeight = 20, kFieldTextInset = 10;
constexpr int kCaretWidth = 2, kCaretHeight = 16, kCaretDrop = 2;
constexpr int kSpriteNormal = 0, kSpriteHover = 1, kSpritePressed = 2;

// The background and button sprite outlast a single box, since Enter leaves them alone. They are
// borrowed pointers, which nothing here deletes.
struct Box {
  bool up = false;
  int mode = kModeMessage;
  int positionX = 0, positionY = 0, width = 0, height = 0;
  CTileset* background = nullptr;
  CSprite* buttonSprite = nullptr;
  std::string message;
  std::string entry;
  std::array<std::string, 3> labels;
  std::array<bool, 3> wasDown = {};
  int frame = 0;
  bool pausedBefore = false;
};

Box s_box;
MessageBoxFrame s_frame;

// RunFrames and the drawing code call these without further checks, so a box may start only when
// all five are set.
bool FrameInstalled() {
  return s_frame.painter != nullptr && s_frame.beginFrame != nullptr && s_frame.endFrame != nullptr &&
         s_frame.sleep != nullptr && s_frame.renderSize != nullptr;
}

const char* TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

// At most limit bytes, never half a UTF-8 character.
std::string CutAtCharacter(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text;
  // The byte at end is the first one dropped. If it continues a character, the cut moves back to
  // that character's lead byte: "abc" plus a two-byte character, cut at 4, gives "abc".
  size_t end = limit;
  while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// The texts of the last box stay until the next one starts.
void Enter(int mode, const char* text) {
  s_box.mode = mode;
  s_box.message = TextOrEmpty(text);
  // Entry and labels are wiped here, so callers must set them after Enter, not before.
  s_box.entry.clear();
  s_box.labels = {};
  s_box.wasDown = {};
  s_box.frame = 0;
  s_box.up = true;
  // The box holds the game still; a pause the game had before comes back.
  s_box.pausedBefore = Run_Paused;
  Run_Paused = true;
}

// Lowering the flag is what ends RunFrames. A game that was already paused stays paused.
void Exit() {
  s_box.up = false;
  Run_Paused = s_box.pausedBefore;
  PlatformInput_ClearKeys();
}

// Blocks the caller until Message_UpdateFrame takes the box down. Input is delivered before the
// update because drawing the buttons and entry reads it. The flag is tested only between passes,
// so the closing frame still gets its endFrame.
void RunFrames() {
  while (s_box.up) {
    s_frame.sleep(kFrameSleep);
    s_frame.beginFrame();
    InputSource_Get()->Deliver();
    int width = 0, height = 0;
    s_frame.renderSize(&width, &height);
    Message_UpdateFrame(width, height);
    s_frame.endFrame();
  }
}

void DrawBackground(const BoxRect& box) {
  if (s_box.background != nullptr)
    s_frame.painter->Stretch(s_box.background->GetTexture(), box);
  else
    s_frame.painter->Fill(box, 128, 128, 128);
}

void DrawMessage(const BoxRect& box) {
  const BoxRect inset = {box.x + kMessageInsetX, box.y + kMessageInsetY, box.width - 2 * kMessageInsetX,
                         box.height - 2 * kMessageInsetY};
  const std::string text = CutAtCharacter(s_box.message, kMessageDrawLimit);
  const int textWidth = s_frame.painter->TextWidth(text, kMessageSeparation, inset.width);
  // Centres the text by its measured width: in a box 400 wide at x 0 the inset is 340, so text 100
  // wide starts at 30 + 170 - 50 = 150.
  s_frame.painter->Text(inset.x + inset.width / 2 - textWidth / 2, inset.y, text, kMessageSeparation,
                        inset.width);
}

// The entry field, then this frame's key edges applied to it; true on Enter.
bool DrawAndEditEntry(const BoxRect& box) {
  // The field straddles the middle of the box: with a height of 200 it covers 90 to 110 below the
  // top.
  const BoxRect field = {box.x + kFieldInset, box.y + box.height / 2 - kFieldHalfHeight,
                         box.width - 2 * kFieldInset, kFieldHeight};
  s_frame.painter->Fill(field, 192, 192, 192);
  const std::string text = CutAtCharacter(s_box.entry, kMessageDrawLimit);
  const int textX = field.x + kFieldTextInset;
  const int textWidth = field.width - 2 * kFieldTextInset;
  s_frame.painter->Text(textX, field.y, text, kMessageSeparation, textWidth);
  if (MessageBox_CaretShown(s_box.frame)) {
    const int caretX = textX + s_frame.painter->TextWidth(text, kMessageSeparation, textWidth);
    s_frame.painter->Fill({caretX, field.y + kCaretDrop, kCaretWidth, kCaretHeight}, 0, 0, 0);
  }
  ++s_box.frame;
  PlatformInputState& platform = PlatformInput();
  bool edges[kInputKeyCount];
  // The edges are copied before the wipe, so this frame's presses still reach
  // MessageBox_EditEntry, while the next pass starts with none. Editing follows drawing, so a
  // typed character first shows one pass later.
  for (int key = 0; key < kInputKeyCount; ++key) edges[key] = platform.keysDownEdge[key] != 0;
  // The box's frames stand in for the game's steps, which would consume them.
  std::memset(platform.keysDownEdge, 0, sizeof platform.keysDownEdge);
  return MessageBox_EditEntry(s_box.entry, edges);
}

// Draws one button and answers whether it was chosen this frame.
bool DrawButton(const BoxButton& button, const std::string& label) {
  const PlatformInputState& platform = PlatformInput();
  const BoxRect& r = button.rect;
  // The right and bottom edges are excluded, so buttons that touch never both contain the pointer.
  const bool inside = platform.mouseX >= r.x && platform.mouseX < r.x + r.width && platform.mouseY >= r.y &&
                      platform.mouseY < r.y + r.height;
  const bool down = platform.buttons != 0;
  if (s_box.buttonSprite != nullptr) {
    int frame = !inside ? kSpriteNormal : down ? kSpritePressed : kSpriteHover;
    // A sprite with fewer than three images falls back to the first: with two, hover has its own
    // image but pressed shows image 0.
    if (frame >= s_box.buttonSprite->GetCount()) frame = kSpriteNormal;
    s_frame.painter->Stretch(int64_t(s_box.buttonSprite->GetTexture(frame)), r);
  } else {
    if (!inside)
      s_frame.painter->Fill(r, 64, 64, 64);
    else if (!down)
      s_frame.painter->Fill(r, 192, 192, 255);
    else
      s_frame.painter->Fill(r, 192, 192, 192);
    s_frame.painter->Outline(r);
  }
  const std::string text = CutAtCharacter(label, kLabelDrawLimit);
  const int textWidth = s_frame.painter->TextWidth(text, kLabelSeparation, r.width);
  s_frame.painter->Text(r.x + r.width / 2 - textWidth / 2, r.y, text, kLabelSeparation, r.width);
  // The button's index picks its slot in wasDown, so it must stay below 3.
  return MessageBox_ButtonHit(s_box.wasDown[size_t(button.index)], inside, down);
}

bool DrawButtons(const BoxRect& box) {
  const int spriteWidth = s_box.buttonSprite != nullptr ? s_box.buttonSprite->i_width : 0;
  const int spriteHeight = s_box.buttonSprite != nullptr ? s_box.buttonSprite->i_height : 0;
  bool hit = false;
  for (const BoxButton& button :
       MessageBox_Buttons(box, s_box.labels, s_box.mode == kModeEntry, spriteWidth, spriteHeight)) {
    const std::string& label = s_box.labels[size_t(button.index)];
    // A hit does not stop the loop, so the remaining buttons are still drawn in the closing frame.
    if (DrawButton(button, label.empty() ? std::string("OK") : label)) hit = true;
  }
  return hit;
}

}  // namespace

void Message_InstallFrame(const MessageBoxFrame& frame) { s_frame = frame; }

// The result is 0 whichever button was chosen.
int Message_ShowMessage(const char* text, const char* button1, const char* button2, const char* button3) {
  if (!Run_Running) {
    dbg_csol->Output("Messages are disabled whilst game is quitting on Mac (%s)\n", TextOrEmpty(text));
    return 0;
  }
  if (!FrameInstalled()) {
    dbg_csol->Output("Message: %s\n", TextOrEmpty(text));
    return 0;
  }
  Enter(kModeMessage, text);
  s_box.labels = {TextOrEmpty(button1), TextOrEmpty(button2), TextOrEmpty(button3)};
  RunFrames();
  return 0;
}

void Message_GetString(const char* text, const char* defaultText, char* out, size_t outSize) {
  // The default text is both the entry's starting value and the answer when no box can be shown.
  std::string answer = TextOrEmpty(defaultText);
  if (FrameInstalled()) {
    Enter(kModeEntry, text);
    s_box.entry = answer;
    s_box.labels = {"Ok", "", ""};
    RunFrames();
    dbg_csol->Output("Exiting message loop\n");
    answer = s_box.entry;
  } else {
    dbg_csol->Output("Message: %s\n", TextOrEmpty(text));
  }
  if (out == nullptr || outSize == 0) return;
  // One byte is kept for the terminator: an outSize of 8 leaves at most 7 bytes of text.
  const std::string cut = CutAtCharacter(answer, outSize - 1);
  std::memcpy(out, cut.c_str(), cut.size() + 1);
}

void Message_SetBackground(CTileset* background) { s_box.background = background; }

void Message_SetButtonSprite(CSprite* sprite) { s_box.buttonSprite = sprite; }

bool Message_BoxUp() { return s_box.up; }

void Message_UpdateFrame(int renderWidth, int renderHeight) {
  if (!s_box.up || s_frame.painter == nullptr) return;
  const BoxRect box =
      MessageBox_Rect(renderWidth, renderHeight, s_box.positionX, s_box.positionY, s_box.width, s_box.height);
  DrawBackground(box);
  DrawMessage(box);
  // Both results are gathered before Exit, so pressing Enter does not skip drawing the buttons.
  const bool entered = s_box.mode == kModeEntry && DrawAndEditEntry(box);
  const bool hit = DrawButtons(box);
  if (entered || hit) Exit();
}

// This drops the callbacks too, so later messages go to the console until Message_InstallFrame is
// called again.
void Message_Reset() {
  s_box = Box();
  s_frame = MessageBoxFrame();
}
