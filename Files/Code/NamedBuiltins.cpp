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

}  // namespace

void Code_NoteNamedBuiltin(const char* name) {
  if (name != nullptr) Names().push_back(name);
}

bool Code_NamesBuiltin(const char* name) {
  if (name == nullptr) return false;
  for (const char* named : Names())
    if (std::strcmp(named, name) == 0) return true;
  return false;
}

void Code_NoteReadsOnlyThroughBuiltins() { s_onlyThroughBuiltins = true; }

bool Code_ReadsFrames() {
  return !s_onlyThroughBuiltins || Code_NamesBuiltin("screen_save") || Code_NamesBuiltin("screen_save_part");
}
