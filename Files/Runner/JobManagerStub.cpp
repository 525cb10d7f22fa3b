// Replaced when the job manager, ROM disk and texture loader land.
#include "Files/Runner/StartupStubs.h"

void RomDisk_Init() {}
void JobManager_CreateInitStart() {}
void TextureLoadManager_CreateInit() {}
