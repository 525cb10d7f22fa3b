// The system clipboard's text, behind an interface: the SDL back end for the
// runner, and an in-memory one (the default) that tests and a runner without
// video use.
#pragma once

#include <string>

class IClipboard {
 public:
  virtual ~IClipboard() = default;
  virtual bool HasText() = 0;
  // False (out untouched) when the clipboard offers no text.
  virtual bool GetText(std::string& out) = 0;
  // Replaces the clipboard's text; "" empties it. False: nothing was set.
  virtual bool SetText(const char* text) = 0;
};

IClipboard* Clipboard_Get();            // never null
void Clipboard_Set(IClipboard* board);  // null: back to the in-memory one
// Installs the SDL back end; it opens SDL's video subsystem on first use and
// closes it in Clipboard_Quit.
void Clipboard_Init();
void Clipboard_Quit();
