#include "desktop/ShellTickHooks.h"

#include <cstddef>
#include <vector>

namespace {
std::vector<ShellTickHook> s_tickHooks;
}

void Shell_AddTickHook(ShellTickHook hook) {
  if (hook != nullptr) s_tickHooks.push_back(hook);
}

void Shell_RunTickHooks() {
  // By index: a hook may add another, which runs from the next tick on.
  const size_t count = s_tickHooks.size();
  for (size_t i = 0; i < count; ++i) s_tickHooks[i]();
}

void Shell_ClearTickHooks() { s_tickHooks.clear(); }
