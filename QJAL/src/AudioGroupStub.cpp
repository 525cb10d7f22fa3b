// Replaced by the audio group manager: until it lands group 0, the default
// group, is the only group and is always loaded at unit gain.
#include "QJAL/src/AudioGroups.h"

bool Audio_GroupExists(int group) { return group == 0; }
bool Audio_GroupIsLoaded(int group) { return group == 0; }
float Audio_GroupGetGain(int) { return 1.0f; }
void Audio_GroupsUpdate() {}
void Audio_GroupsDestroyAll() {}
