// The convex-hull built-in of the graphics group.
#pragma once

// Binds "sprite_get_convex_hull", which InitGraphicFunctions has registered.
void InstallSpriteConvexHullFunctions();
