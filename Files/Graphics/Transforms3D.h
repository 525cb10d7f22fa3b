// The depth of 2-D drawing, the world matrix and its stack, and the view and
// projection of look-at, orthographic and perspective cameras.
//
// Matrices are row-major with points as row vectors (p' = p x M), so an
// added transformation applies after those already in the world matrix.
// Angles are in degrees. Every change goes through Graphics::SetMatrix.
#pragma once

// The depth following 2-D draws are placed at, within [-16000, 16000].
extern float GR_Depth;
// Sprite culling switched off (orthographic views of surfaces).
extern bool g_SpriteIgnoreCull;

float ClampDepth(float z);
void GR_3D_Set_Depth(float z);

// The world matrix replaced ...
void GR_3D_Transform_Set_Identity();
void GR_3D_Transform_Set_Translation(float x, float y, float z);
void GR_3D_Transform_Set_Scaling(float x, float y, float z);
void GR_3D_Transform_Set_Rotation_X(float angle);
void GR_3D_Transform_Set_Rotation_Y(float angle);
void GR_3D_Transform_Set_Rotation_Z(float angle);
// An axis of (1, 0, 0) gives the same matrix as the X rotation.
void GR_3D_Transform_Set_Rotation_Axis(float x, float y, float z, float angle);
// ... or extended (world x the new transformation).
void GR_3D_Transform_Add_Translation(float x, float y, float z);
void GR_3D_Transform_Add_Scaling(float x, float y, float z);
void GR_3D_Transform_Add_Rotation_X(float angle);
void GR_3D_Transform_Add_Rotation_Y(float angle);
void GR_3D_Transform_Add_Rotation_Z(float angle);
void GR_3D_Transform_Add_Rotation_Axis(float x, float y, float z, float angle);

// The world-matrix stack: 51 entries.
void GR_3D_Transform_Stack_Clear();
bool GR_3D_Transform_Stack_Empty();
bool GR_3D_Transform_Stack_Push();     // false when full
bool GR_3D_Transform_Stack_Pop();      // the world matrix from the top; false when empty
bool GR_3D_Transform_Stack_Top();      // the same without removing it
bool GR_3D_Transform_Stack_Discard();  // removes the top, world matrix kept

// The point times the world matrix, without the division by w.
void GR_3D_TransformVertex(float& x, float& y, float& z);

// View only.
void GR_3D_Projection_LookAt(float xFrom, float yFrom, float zFrom, float xTo, float yTo, float zTo,
                             float xUp, float yUp, float zUp);
// View and a perspective projection of `angle` degrees field of view.
void GR_3D_Projection_LookAt_Ext(float xFrom, float yFrom, float zFrom, float xTo, float yTo, float zTo,
                                 float xUp, float yUp, float zUp, float angle, float aspect, float zNear,
                                 float zFar);
// The rectangle seen orthographically from z = -16000, rotated about its centre.
void GR_3D_Projection_Ortho(float x, float y, float width, float height, float angle);
// The rectangle filling a perspective view from z = -width. A width of 0
// leaves the view and projection as they were.
void GR_3D_Projection_Perspective(float x, float y, float width, float height, float angle);

// Depth, stack and culling switch to their start values (tests).
void Transforms3D_Reset();
