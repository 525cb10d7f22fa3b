#include "Files/Event/EventInit.h"

#include "Files/Code/InstanceTarget.h"
#include "Files/Code/ReportNames.h"
#include "Files/Event/EventNames.h"
#include "Files/Event/WithIterator.h"

void Event_Init() {
  InstanceTarget_SetLookup(QJKZL_GetObject);
  ReportNames_SetEventSource(Get_Event_Name);
}
