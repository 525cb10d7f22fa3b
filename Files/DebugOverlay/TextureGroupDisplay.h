// The texture groups and their load states as outlined bitmap text at the
// top left: drawn at the end of every frame while the display flags ask
// for it (texturegroup_set_mode). Groups whose names start "__QJ__" are the
// runner's own and not listed.
#pragma once

void TextureGroupInfo_DrawDebugDisplay();

// The status word of a TextureGroupInfo_GetStatus answer: "Unloaded",
// "Loading", "Loaded", "Fetched", else "Unknown".
const char* TextureGroupDisplay_StatusText(int status);
