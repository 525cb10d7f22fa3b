/*
 * Callers reach the clipboard through one atomic pointer, which starts at the in-memory board and
 * never holds null. Clipboard_Init only switches the pointer; the SDL board opens the video
 * subsystem when a method first needs it. Each board has its own mutex, which guards the text in
 * one and the open flag in the other.
 */
#include "Files/IO/Clipboard.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <mutex>

namespace {

class MemoryClipboard : public IClipboard {
 public:
  bool HasText() override {
    std::lock_guard<std::mutex> hold(m_lock);
    return !m_text.empty();
  }
  bool GetText(std::string& out) override {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_text.empty()) return false;
    out = m_text;
    return true;
  }
  bool SetText(const char* text) override {
    std::lock_guard<std::mutex> hold(m_lock);
    m_text = text != nullptr ? text : "";
    return true;
  }

 private:
  std::mutex m_lock;
  std::string m_text;
};

// SDL's clipboard needs the video subsystem; it is opened on first use and
// counted, so another module's use of video is not disturbed.
class SdlClipboard : public IClipboard {
 public:
  bool HasText() override {
    if (!Open()) return false;
    if (SDL_HasClipboardText() == SDL_TRUE) return true;
    // Some drivers answer only through the text itself.
    char* text = SDL_GetClipboardText();
    const bool has = text != nullptr && *text != '\0';
    // SDL hands over a string the caller must release, also when it is empty.
    SDL_free(text);
    return has;
  }
  bool GetText(std::string& out) override {
    if (!Open()) return false;
    char* text = SDL_GetClipboardText();
    const bool has = text != nullptr && *text != '\0';
    // The copy has to be made before the free below, and out keeps its old value when there is no
    // text.
    if (has) out = text;
    SDL_free(text);
    return has;
  }
  bool SetText(const char* text) override {
    return Open() && SDL_SetClipboardText(text != nullptr ? text : "") == 0;
  }
  void Close() {
    std::lock_guard<std::mutex> hold(m_lock);
    // Gives back only the one reference that Open took; without the flag a second Close would take
    // away a reference held by other code.
    if (m_open) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    m_open = false;
  }

 private:
  bool Open() {
    std::lock_guard<std::mutex> hold(m_lock);
    // A failed start leaves the flag false, so the next call tries again.
    if (!m_open) m_open = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return m_open;
  }

  std::mutex m_lock;
  bool m_open = false;
};

MemoryClipboard g_memoryClipboard;
SdlClipboard g_sdlClipboard;
std::atomic<IClipboard*> g_clipboard{&g_memoryClipboard};

}  // namespace

IClipboard* Clipboard_Get() { return g_clipboard.load(); }

void Clipboard_Set(IClipboard* board) { g_clipboard.store(board != nullptr ? board : &g_memoryClipboard); }

void Clipboard_Init() { Clipboard_Set(&g_sdlClipboard); }

void Clipboard_Quit() {
  // The pointer goes back to the in-memory board before the subsystem closes, so a later
  // Clipboard_Get does not return the SDL board, whose next use would open video again.
  Clipboard_Set(nullptr);
  g_sdlClipboard.Close();
}
