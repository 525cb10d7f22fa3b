// The names scripts and messages give surface formats.
#pragma once

// "surface_rgba8unorm" for format 6 and so on; "surface_unknown" for any
// format a surface cannot have.
const char* GetSurfaceFormatName(int format);
