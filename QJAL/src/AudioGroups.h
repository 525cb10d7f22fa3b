// What the assets, voices and the library's lifecycle ask of the audio
// groups (the manager itself is in AudioGroup.h).
#pragma once

#include <cstdint>

class cAudio_Sound;

bool Audio_GroupExists(int group);
// Group 0 always counts as loaded.
bool AudioGroups_IsLoaded(int group);
// 1 for a group that does not exist.
float AudioGroups_GetGain(int group);
// Once a tick: ramps, loads and unloads in progress.
void Audio_GroupsUpdate();
// At shutdown: every group destroyed.
void Audio_GroupsDestroyAll();
// Before the device goes away: no loader may still be building buffers.
void Audio_GroupsJoinLoaders();
// Start-up: the default group's sounds prepared here and the group loaded.
void Audio_GroupsStartDefault();
// The asset joins (or leaves) the list of its group, when that exists.
void Audio_GroupAddSound(cAudio_Sound* sound);
void Audio_GroupRemoveSound(cAudio_Sound* sound);
// Every active voice of the group fades out.
void Audio_StopGroupNoises(int32_t group);
