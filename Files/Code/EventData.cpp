/*
 * Defines the shared event_data index, which starts as no map.
 */
#include "Files/Code/EventData.h"

int32_t g_EventData = -1;
