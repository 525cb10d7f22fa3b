// The sprite resource built-ins ("sprite_exists" ... "sprite_save_strip"):
// sprites are named by a sprite reference or a plain number, read strictly
// (an empty slot or an index outside the table raises the reference error),
// leniently (any index; a missing sprite gives the fallback) or quietly (any
// other value reads as -1).
#pragma once

// Puts the sprite handlers in place of the resource group's placeholders for
// their names (the group registers the names, in its fixed order).
void InstallSpriteFunctions();

// Sets the box-dirty flag of every instance of the running room, active or
// deactivated, whose collision sprite (its mask, else its sprite) is
// `sprite`, and marks its collision-tree entry dirty.
void MarkInstancesAsDirty(int sprite);
