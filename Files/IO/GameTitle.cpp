/*
 * Holds two strings behind one mutex: the setters strip quotes and replace a string, and the
 * getters return copies, so a caller's string stays unchanged by a later set or reset.
 */
#include "Files/IO/GameTitle.h"

#include <cstring>
#include <mutex>

namespace {

std::mutex g_titleLock;
std::string g_displayedGameName;
std::string g_displayedCopyright;

std::string WithoutQuotes(const char* text) {
  if (text == nullptr) return {};
  const size_t length = std::strlen(text);
  // "Pong" in quotes has length 6 and gives 4 characters from offset 1. A lone quote gives an
  // empty string; there length - 2 would wrap round.
  if (length > 0 && text[0] == '"') return std::string(text + 1, length > 1 ? length - 2 : 0);
  return text;
}

}  // namespace

void PropagateGameName(const char* name) {
  std::lock_guard<std::mutex> hold(g_titleLock);
  g_displayedGameName = WithoutQuotes(name);
}

void PropagateCopyright(const char* text) {
  std::lock_guard<std::mutex> hold(g_titleLock);
  g_displayedCopyright = WithoutQuotes(text);
}

std::string Platform_DisplayedGameName() {
  std::lock_guard<std::mutex> hold(g_titleLock);
  return g_displayedGameName;
}

std::string Platform_DisplayedCopyright() {
  std::lock_guard<std::mutex> hold(g_titleLock);
  return g_displayedCopyright;
}

void GameTitle_Reset() {
  std::lock_guard<std::mutex> hold(g_titleLock);
  g_displayedGameName.clear();
  g_displayedCopyright.clear();
}
