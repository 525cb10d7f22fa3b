// The runner interface table as far as this module and the ones below it can
// fill it; start-up completes it (ShowMessage, HTTP, sprites, data-structure
// lists, extension options, the debugger link state) before installing it.
#pragma once

#include "Files/Extension/RunnerInterface.h"

QJRunnerInterface Extension_BaseRunnerInterface();
