// The distance, dot-product, direction and angle built-ins and the direct
// entries compiled code calls for direction and length-direction. Most work
// in single precision (Files/Support/Geometry.h); the plain dot products in
// double.
#pragma once

float QJKZL_point_direction(float x1, float y1, float x2, float y2);
float QJKZL_lengthdir_x(float length, float direction);
float QJKZL_lengthdir_y(float length, float direction);

// Registers point_distance ... lengthdir_y, the epsilon functions and
// angle_difference in their order.
void AddGeometryFunctions();
