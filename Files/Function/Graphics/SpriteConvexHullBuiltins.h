// The convex-hull built-in of the graphics group.
#pragma once

// Registers "sprite_get_convex_hull".
void InitSpriteConvexHullFunctions();
