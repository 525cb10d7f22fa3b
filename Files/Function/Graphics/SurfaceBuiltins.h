// The surface built-ins: creating, resizing, querying and freeing surfaces,
// targets, drawing, saving, pixel reads and copies.
#pragma once

// Binds their handlers to the names InitGraphicFunctions has registered.
void InstallSurfaceFunctions();
