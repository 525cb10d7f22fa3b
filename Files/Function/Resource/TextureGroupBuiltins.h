// The texture page and texture group built-ins ("texture_is_ready" ...
// "texture_debug_messages"): pages are named by texture id, groups by name in
// any case; unknown groups are told on the console, never raised.
#pragma once

// Registers the thirteen names; run from the "Resource.." group entry.
void InitTextureGroupFunctions();
