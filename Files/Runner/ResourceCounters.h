// The counters debug_event("ResourceCounts") reads from tables whose owners
// sit beside the built-ins rather than below them.
#pragma once

// Installs the vertex-buffer, surface, audio-emitter, sprite and font
// counters.
void ResourceCounters_Install();
