// Whether the file-name layer's sandbox is off: names outside the bundle and
// the save area are then used as they are. The game options set it.
#pragma once

extern bool option_disablesandbox;
