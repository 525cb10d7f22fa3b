#include "desktop/AboutBox.h"

#include <SDL2/SDL.h>

#include <cstdio>

#include "Files/IO/GameTitle.h"
#include "Files/Runner/PlatformSetup.h"

namespace {
constexpr const char* kDefaultCopyright = "All rights reserved.";
}  // namespace

AboutText AboutBox_Text() {
  char version[64];
  // Three 32-bit ints and two dots take at most 35 characters, so 64 bytes hold them uncut.
  std::snprintf(version, sizeof version, "%d.%d.%d", g_MajorVersion, g_MinorVersion, g_BuildVersion);
  const std::string name = Platform_DisplayedGameName();
  if (name.empty()) return {"About", std::string("Version ") + version};
  std::string copyright = Platform_DisplayedCopyright();
  if (copyright.empty()) copyright = kDefaultCopyright;
  return {"About " + name, name + "\nVersion " + version + "\n" + copyright};
}

void AboutBox_Show(SDL_Window* parent) {
  const AboutText about = AboutBox_Text();
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, about.title.c_str(), about.text.c_str(), parent) !=
      0)
    std::fprintf(stderr, "%s\n%s\n", about.title.c_str(), about.text.c_str());
}
