#pragma once

// Applies a "name=angle, name=angle" speaker layout to a speaker list
// (angles in radians and their channels move together), then sorts the list
// by ascending angle. An empty layout changes nothing.
void ApplySpeakerLayout(const char* layout, float* angles, int* channels, int count);
