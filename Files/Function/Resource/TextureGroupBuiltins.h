// The texture page and texture group built-ins ("texture_is_ready" ...
// "texture_debug_messages"): pages are named by texture id, groups by name in
// any case; unknown groups are told on the console, never raised.
#pragma once

// Puts these handlers in place of the resource group's placeholders for
// their names (the group registers the names, in its fixed order).
void InstallTextureGroupFunctions();
