// sprite_prefetch, sprite_prefetch_multi, sprite_flush and sprite_flush_multi:
// the texture pages of a sprite (or of every sprite of an array) made
// resident ahead of drawing, or dropped from the device again.
#pragma once

// Puts these handlers in place of the resource group's placeholders for
// their names (the group registers the names, in its fixed order).
void InstallSpritePrefetchFunctions();
