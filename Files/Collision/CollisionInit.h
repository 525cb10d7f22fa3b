// Start-up of the collision module: instances and the room reach the
// collision trees, and the step its collision phase, through what this
// installs.
#pragma once

// Safe to call again.
void Collision_Init();
