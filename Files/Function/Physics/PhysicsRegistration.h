#pragma once

// Registers the 100 physics built-ins in their fixed order (registry
// indices follow from it) and puts the physics world in place of the seams
// of instances, rooms and the step. Forces, queries, joints and debug
// drawing, and the liquid particles, are not built: their names hold their
// places bound to F_NotAvailableYet.
void InitPhysicsFunctions();
