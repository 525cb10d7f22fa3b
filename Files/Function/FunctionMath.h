// The maths group of built-ins: type tests and conversions, method values,
// arrays, random numbers, maths, strings, geometry and weak references.
#pragma once

// Registers the group's built-ins in their fixed order; the order gives each
// its registry index.
void InitMathFunctions();
