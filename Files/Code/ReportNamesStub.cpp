#include "Files/Code/ReportNamesStub.h"

void ExitFullScreen() {}
void IO_Clear() {}
