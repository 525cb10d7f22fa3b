// The surface built-ins: creating, resizing, querying and freeing surfaces,
// targets, drawing, saving, pixel reads and copies.
#pragma once

// Registers them in their registration order (surface_create first).
void InitSurfaceFunctions();
