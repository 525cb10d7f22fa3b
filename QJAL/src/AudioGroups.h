// What the assets and voices ask of the audio groups: whether a group exists
// and is loaded, and its gain.
#pragma once

bool Audio_GroupExists(int group);
bool Audio_GroupIsLoaded(int group);
float Audio_GroupGetGain(int group);
// Once a tick: ramps, loads and unloads in progress.
void Audio_GroupsUpdate();
// At shutdown: every group destroyed.
void Audio_GroupsDestroyAll();
