// Plane geometry in single precision, as scripts see it: angles in degrees,
// the y axis growing downwards, so directions run counter-clockwise on screen
// (0 right, 90 up, 180 left, 270 down). The float results are part of the
// behaviour; motion and particles call these too.
#pragma once

constexpr float kGeometryPi = 3.14159274f;  // the float nearest to pi

// Direction from (x1, y1) to (x2, y2) in [0, 360]; a target straight to the
// right gives -0, equal points 0.
float Geometry_PointDirection(float x1, float y1, float x2, float y2);
// The x and y parts of a vector of that length and direction. A result just
// past a whole number in magnitude (by less than 0.0001) snaps to it.
float Geometry_LengthDirX(float length, float direction);
float Geometry_LengthDirY(float length, float direction);
// a - b brought into [-180, 180).
float Geometry_AngleDifference(float a, float b);
float Geometry_PointDistance(float x1, float y1, float x2, float y2);
float Geometry_PointDistance3D(float x1, float y1, float z1, float x2, float y2, float z2);
// The dot product over the product of the lengths; NaN for a zero-length vector.
float Geometry_DotNormalised(float x1, float y1, float x2, float y2);
float Geometry_DotNormalised3D(float x1, float y1, float z1, float x2, float y2, float z2);

// Barycentric test in double precision: the first vertex and the edges from
// it count as inside, the edge between the second and third vertices as
// outside, so the answer depends on the vertex order. A triangle of no area
// contains nothing.
bool Point_In_Triangle(double px, double py, double x1, double y1, double x2, double y2, double x3,
                       double y3);
