// Start-up's hand-offs to the job manager and the built-in image disk.
#include "Files/Graphics/RomDisk.h"
#include "Files/Run/JobManager.h"
#include "Files/Runner/ScriptJobErrors.h"
#include "Files/Runner/StartupModules.h"

void RomDisk_Init() { RomDisk::Init(g_RomDisk); }

// Errors in jobs reach the game's error report from here on.
void JobManager_CreateInitStart() {
  JobErrors_Set(ScriptJobErrors());
  CreateJobManager();
}
