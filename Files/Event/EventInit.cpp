#include "Files/Event/EventInit.h"

#include "Files/Code/InstanceTarget.h"
#include "Files/Event/WithIterator.h"

void Event_Init() { InstanceTarget_SetLookup(QJKZL_GetObject); }
