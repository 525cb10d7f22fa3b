// The "Math.." group of built-ins: type tests, methods, arrays, random
// numbers, maths, conversions, strings, geometry and weak references,
// registered in one fixed order that gives each its registry index.
#pragma once

void InitMathFunctions();
