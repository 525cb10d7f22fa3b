/*
 * Defines IO_Clear as an empty function, so calling it changes nothing.
 */
#include "Files/Code/ReportNamesStub.h"

void IO_Clear() {}
