// The ds_map scripts read as event_data: set by whatever delivers an event
// that carries a map (gestures, sequence and sprite messages, skeleton
// events) for the length of that delivery; -1 otherwise. One index for all
// of them: only one such event runs at a time.
#pragma once

#include <cstdint>

extern int32_t g_EventData;
