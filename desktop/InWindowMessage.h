// The message box drawn inside the game window with the runner's own
// drawing: a text with up to three buttons, or a text with a one-line entry
// and an OK button. While a box is up the game is paused and the calling
// function runs the box's own frames (events, one drawn frame, a short sleep)
// until a button is released over or Enter ends the entry; then the key
// state is cleared so the dismissing key or click does not reach the game.
// The layout rules are MessageBoxLayout.h's. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "desktop/MessageBoxLayout.h"

class CSprite;
class CTileset;

// How a box is drawn; the runner's drawing functions in the game window, a
// recorder in tests. Colours are 0-255 red, green, blue at full opacity.
class IMessageBoxPainter {
 public:
  virtual ~IMessageBoxPainter() = default;
  virtual void Fill(const BoxRect& rect, int red, int green, int blue) = 0;
  virtual void Outline(const BoxRect& rect) = 0;                   // black
  virtual void Stretch(int64_t texture, const BoxRect& rect) = 0;  // white
  virtual int TextWidth(const std::string& text, int separation, int width) = 0;
  virtual void Text(int x, int y, const std::string& text, int separation, int width) = 0;  // black
};

// What a box's frame needs of the window; all set, or the box cannot show.
struct MessageBoxFrame {
  IMessageBoxPainter* painter = nullptr;
  void (*beginFrame)() = nullptr;  // the window's events taken, a drawing pass begun
  void (*endFrame)() = nullptr;    // the pass shown
  void (*sleep)(double seconds) = nullptr;
  void (*renderSize)(int* width, int* height) = nullptr;
};

// Installs the window's frame; an incomplete one (or none) leaves boxes
// unable to show: they answer at once with their text on the console.
void Message_InstallFrame(const MessageBoxFrame& frame);

// While the game runs: shows the text with the buttons whose labels are not
// empty (all empty: one "OK"), returns 0 once one is chosen. While the game
// is quitting it refuses with a console line and returns 0 at once.
int Message_ShowMessage(const char* text, const char* button1, const char* button2, const char* button3);
// Shows the text with an entry preset to the default and an "Ok" button;
// copies the entered text, cut at a character boundary to fit outSize bytes
// with its terminator, into out (outSize 0: nothing copied).
void Message_GetString(const char* text, const char* defaultText, char* out, size_t outSize);
// Null: the plain grey box, or the plain buttons.
void Message_SetBackground(CTileset* background);
void Message_SetButtonSprite(CSprite* sprite);

// A box is up (the debug controls refuse to pause or step then).
bool Message_BoxUp();
// One frame of the box up, drawn for this render size; nothing when none is
// up. Ends the box when a button is hit or Enter pressed.
void Message_UpdateFrame(int renderWidth, int renderHeight);
void Message_Reset();
