// The vertex-format built-ins ("vertex_format_begin" ...
// "vertex_format_get_info"): scripts begin a format, add elements, and end
// it to register it (Files/Vertex/VertexFormat.h).
#pragma once

// Registers the 12 names in their order and installs the back end's format
// lookup; run from the "Shaders.." group entry.
void InitVertexFormats();
