// Weak references to structs and instances.
#pragma once

// Registers "weak_ref_create", "weak_ref_alive", "weak_ref_any_alive" at
// their place, the end of the maths group.
void AddWeakRefFunctions();
