// The OpenGL strings the platform queries report (os_get_info, the machine
// description). The graphics device installs the source once a context
// exists; until then every string is empty.
#pragma once

#include <string>

struct PlatformGLStrings {
  std::string vendor;
  std::string renderer;
  std::string version;
};

using PlatformGLStringSource = PlatformGLStrings (*)();

// Null goes back to the empty answers.
void Platform_SetGLStringSource(PlatformGLStringSource source);
PlatformGLStrings Platform_GLStrings();

// The three entries os_get_info's map starts with ("gl_vendor_string",
// "gl_renderer_string", "gl_version_string"), each cut to 2047 bytes. The
// data-structure module builds the map from them.
struct OsInfoEntry {
  const char* key;
  std::string value;
};
void OsInfo_GLEntries(OsInfoEntry out[3]);
