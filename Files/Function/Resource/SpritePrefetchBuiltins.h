// sprite_prefetch, sprite_prefetch_multi, sprite_flush and sprite_flush_multi:
// the texture pages of a sprite (or of every sprite of an array) made
// resident ahead of drawing, or dropped from the device again.
#pragma once

// Registers the four names; run from the "Resource.." group entry.
void InitSpritePrefetchFunctions();
