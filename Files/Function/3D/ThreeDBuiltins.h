// The "3D.." group: matrices and the scripts' matrix stack, lights, the GPU
// render and sampler states one by one and as a ds_map, and the two flush
// built-ins.
#pragma once

struct RValue;

// Registers the group's names in their order, makes the draw colour opaque
// white and the base of the matrix stack the identity.
void Init3DFunctions();

// The direct entry of matrix_set for compiled scripts: kind 0 view,
// 1 projection, 2 world; anything else, or a value that is not an array of 16
// elements, raises a script error and changes nothing.
void QJKZL_SetMatrix(int kind, RValue& matrix);

// The matrix stack, the script copy of the lights, the lighting switch and
// the ambient colour back to their start values (tests).
void ThreeDBuiltins_Reset();
