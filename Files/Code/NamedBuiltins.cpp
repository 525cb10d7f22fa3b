#include <cstring>
#include <vector>

#include "Files/Code/FunctionRegistry.h"

namespace {

// Filled by the compiled code's static objects, before main: made on first
// use, whatever order those objects are made in.
std::vector<const char*>& Names() {
  static std::vector<const char*> names;
  return names;
}

bool s_onlyThroughBuiltins = false;
// Settled before main like the names; the shell asks every frame.
bool s_namesScreenRead = false;

bool ReadsTheScreen(const char* name) {
  return std::strcmp(name, "screen_save") == 0 || std::strcmp(name, "screen_save_part") == 0;
}

}  // namespace

void Code_NoteNamedBuiltin(const char* name) {
  if (name == nullptr) return;
  Names().push_back(name);
  if (ReadsTheScreen(name)) s_namesScreenRead = true;
}

bool Code_NamesBuiltin(const char* name) {
  if (name == nullptr) return false;
  for (const char* named : Names())
    if (std::strcmp(named, name) == 0) return true;
  return false;
}

void Code_NoteReadsOnlyThroughBuiltins() { s_onlyThroughBuiltins = true; }

bool Code_ReadsFrames() { return !s_onlyThroughBuiltins || s_namesScreenRead; }
