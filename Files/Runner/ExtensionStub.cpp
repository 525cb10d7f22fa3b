// Replaced when extension packages land.
#include "Files/Runner/StartupStubs.h"

bool Extension_Load(uint8_t*, uint32_t, uint8_t*) { return true; }
void Extension_PrePrepare() {}
