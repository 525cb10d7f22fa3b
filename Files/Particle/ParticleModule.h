// The particle module's place in the runner: what it installs in the step,
// the room changes and the handle checks.
#pragma once

// Installs the step's particle phase (every system with automatic update)
// and its depth-change phase, the room start and end entries of the game
// flow, and the handle checks' slot counts.
void Particle_Init();
// Every type and system destroyed and every entry Particle_Init installed
// emptied again (tests, exit).
void Particle_Reset();

// The hooks sequences make, place, draw and destroy their particle tracks'
// systems through (part of Particle_Init and Particle_Reset).
void Particle_InstallSequenceHooks();
void Particle_RemoveSequenceHooks();
