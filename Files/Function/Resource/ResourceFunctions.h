// The resource group: sprites, textures, fonts, scripts, paths, timelines,
// objects, rooms, asset lookup, curves, sequences, effects and asset tags.
#pragma once

// Registers the group's names in their order (registry indices follow from it).
void InitResourceFunctions();
