// The instance built-in variables: position and motion, identity and flags,
// alarms, depth, the bounding box, sprite and image, path and timeline, the
// layer and the sequence links, served from the instance a script names.
// The physics ones (phy_*) belong to the physics module.
#pragma once

// Gives the built-in variable table these routines (after
// INITIALIZE_Variable_BuiltIn); false when a name was not registered.
bool InstanceVariables_Install();
