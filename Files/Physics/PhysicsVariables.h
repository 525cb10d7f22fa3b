// The instance built-ins phy_*: an instance's body and the collision being
// handled, in pixels, degrees and per-step speeds.
#pragma once

// Gives the 28 registered phy_* names their routines; false when a name is
// not registered.
bool PhysicsVariables_Install();
