#include "Files/Graphics/DisplaySyncHooks.h"

namespace {

DisplaySyncHooks s_displaySyncHooks;

}  // namespace

void DisplaySyncHooks_Set(const DisplaySyncHooks& hooks) { s_displaySyncHooks = hooks; }

const DisplaySyncHooks& DisplaySyncHooks_Get() { return s_displaySyncHooks; }
