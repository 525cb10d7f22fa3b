/*
 * Builds small matrices that move, scale or turn, and either puts them in place of the back end's
 * world matrix or multiplies them onto it. The world matrix is not stored here: each added
 * transformation, push and vertex transformation reads it back from Graphics, so a change made
 * elsewhere is picked up. The perspective cameras set the view and projection and record the
 * shared g_Proj values and the sprite culling switch along with them. Depth and the matrix stack
 * are plain globals without locking.
 */
#include "Files/Graphics/Transforms3D.h"

#include <algorithm>
#include <cmath>

#include "Files/Base/qjMatrix.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/ViewArea.h"

float GR_Depth = 0.0f;
bool g_SpriteIgnoreCull = false;

namespace {

constexpr float kDepthLimit = 16000.0f;
constexpr int kWorldStackEntries = 51;
constexpr float kTransformDegreeInRadians = 0.017453292f;
constexpr float kPerspectiveNear = 1.0f;
constexpr float kPerspectiveFar = 32000.0f;

// Entries 0 to g_worldStackTop are live: a top of -1 means empty and 50 means full.
qjMatrix g_worldStack[kWorldStackEntries];
int g_worldStackTop = -1;

qjMatrix World() {
  qjMatrix world;
  Graphics::GetMatrix(eMatrix_World, world.m);
  return world;
}

void SetWorld(const qjMatrix& world) { Graphics::SetMatrix(eMatrix_World, world.m); }

// The added matrix is the right factor, so it acts on points the world matrix has already moved.
// With a world translation of 10 in x and an added scaling of 2, a point at x = 1 goes to (1 + 10)
// * 2 = 22, not 12. The world matrix is a factor and the destination at once.
void AddToWorld(const qjMatrix& added) {
  qjMatrix world = World();
  world.Multiply(&world, &added);
  SetWorld(world);
}

// Elements 12 to 14 are the row GR_3D_TransformVertex adds after its products.
qjMatrix Translation(float x, float y, float z) {
  qjMatrix m;
  qjMatrix::SetIdentity(&m);
  m.m[12] = x;
  m.m[13] = y;
  m.m[14] = z;
  return m;
}

qjMatrix Scaling(float x, float y, float z) {
  qjMatrix m;
  qjMatrix::SetIdentity(&m);
  m.m[0] = x;
  m.m[5] = y;
  m.m[10] = z;
  return m;
}

qjMatrix Rotation(void (*build)(qjMatrix*, float), float angle) {
  qjMatrix m;
  build(&m, angle);
  return m;
}

// The builder's sign convention is the opposite of the axis rotations'.
qjMatrix AxisRotation(float x, float y, float z, float angle) {
  qjMatrix m;
  qjVector3 axis{x, y, z};
  qjMatrix::CreateRotationAxis(&m, &axis, -angle);
  return m;
}

}  // namespace

// Both limits are included: 20000 becomes 16000, while 500 passes unchanged.
float ClampDepth(float z) { return std::min(std::max(z, -kDepthLimit), kDepthLimit); }

void GR_3D_Set_Depth(float z) { GR_Depth = ClampDepth(z); }

void GR_3D_Transform_Set_Identity() { SetWorld(Translation(0, 0, 0)); }
void GR_3D_Transform_Set_Translation(float x, float y, float z) { SetWorld(Translation(x, y, z)); }
void GR_3D_Transform_Set_Scaling(float x, float y, float z) { SetWorld(Scaling(x, y, z)); }
void GR_3D_Transform_Set_Rotation_X(float angle) { SetWorld(Rotation(qjMatrix::SetXRotation, angle)); }
void GR_3D_Transform_Set_Rotation_Y(float angle) { SetWorld(Rotation(qjMatrix::SetYRotation, angle)); }
void GR_3D_Transform_Set_Rotation_Z(float angle) { SetWorld(Rotation(qjMatrix::SetZRotation, angle)); }
void GR_3D_Transform_Set_Rotation_Axis(float x, float y, float z, float angle) {
  SetWorld(AxisRotation(x, y, z, angle));
}

void GR_3D_Transform_Add_Translation(float x, float y, float z) { AddToWorld(Translation(x, y, z)); }
void GR_3D_Transform_Add_Scaling(float x, float y, float z) { AddToWorld(Scaling(x, y, z)); }
void GR_3D_Transform_Add_Rotation_X(float angle) { AddToWorld(Rotation(qjMatrix::SetXRotation, angle)); }
void GR_3D_Transform_Add_Rotation_Y(float angle) { AddToWorld(Rotation(qjMatrix::SetYRotation, angle)); }
void GR_3D_Transform_Add_Rotation_Z(float angle) { AddToWorld(Rotation(qjMatrix::SetZRotation, angle)); }
void GR_3D_Transform_Add_Rotation_Axis(float x, float y, float z, float angle) {
  AddToWorld(AxisRotation(x, y, z, angle));
}

void GR_3D_Transform_Stack_Clear() { g_worldStackTop = -1; }

bool GR_3D_Transform_Stack_Empty() { return g_worldStackTop < 0; }

bool GR_3D_Transform_Stack_Push() {
  // Tested before the index moves, so a push onto 51 entries leaves the stack as it was.
  if (g_worldStackTop >= kWorldStackEntries - 1) return false;
  g_worldStack[++g_worldStackTop] = World();
  return true;
}

bool GR_3D_Transform_Stack_Pop() {
  if (g_worldStackTop < 0) return false;
  SetWorld(g_worldStack[g_worldStackTop--]);
  return true;
}

bool GR_3D_Transform_Stack_Top() {
  if (g_worldStackTop < 0) return false;
  SetWorld(g_worldStack[g_worldStackTop]);
  return true;
}

bool GR_3D_Transform_Stack_Discard() {
  if (g_worldStackTop < 0) return false;
  --g_worldStackTop;
  return true;
}

void GR_3D_TransformVertex(float& x, float& y, float& z) {
  const qjMatrix m = World();
  // The parameters are references, so the old values are copied first; otherwise the y and z sums
  // would use the new x.
  const float inX = x, inY = y, inZ = z;
  x = m.m[0] * inX + m.m[4] * inY + m.m[8] * inZ + m.m[12];
  y = m.m[1] * inX + m.m[5] * inY + m.m[9] * inZ + m.m[13];
  z = m.m[2] * inX + m.m[6] * inY + m.m[10] * inZ + m.m[14];
}

void GR_3D_Projection_LookAt(float xFrom, float yFrom, float zFrom, float xTo, float yTo, float zTo,
                             float xUp, float yUp, float zUp) {
  qjMatrix view;
  const qjVector3 from{xFrom, yFrom, zFrom}, to{xTo, yTo, zTo}, up{xUp, yUp, zUp};
  qjMatrix::LookAtLH(&view, &from, &to, &up);
  Graphics::SetMatrix(eMatrix_View, view.m);
}

void GR_3D_Projection_LookAt_Ext(float xFrom, float yFrom, float zFrom, float xTo, float yTo, float zTo,
                                 float xUp, float yUp, float zUp, float angle, float aspect, float zNear,
                                 float zFar) {
  GR_3D_Projection_LookAt(xFrom, yFrom, zFrom, xTo, yTo, zTo, xUp, yUp, zUp);
  g_ProjIsOrtho = false;
  g_ProjNear = zNear;
  g_ProjFar = zFar;
  // The factor goes into both the angle and the aspect. In the usual field-of-view formula the y
  // scale is cot(angle / 2) and the x scale is that divided by the aspect, so a factor of -1 turns
  // y over while the two signs cancel in x.
  const float sign = float(g_RenderTargetActive);
  qjMatrix projection;
  qjMatrix::PerspectiveFovLH(&projection, angle * kTransformDegreeInRadians * sign, aspect * sign, zNear,
                             zFar);
  Graphics::SetMatrix(eMatrix_Projection, projection.m);
  g_SpriteIgnoreCull = false;
}

// The same view as the plain 2-D view of the rectangle.
void GR_3D_Projection_Ortho(float x, float y, float width, float height, float angle) {
  Set2DView(x, y, width, height, angle);
  g_SpriteIgnoreCull = true;
}

void GR_3D_Projection_Perspective(float x, float y, float width, float height, float angle) {
  // No width, no distance to look from and no aspect: the old view stays.
  if (width == 0.0f) return;
  qjMatrix view, projection;
  LookAtRectangleCentre(x, y, width, height, angle, -width, &view);
  g_ProjIsOrtho = false;
  g_ProjNear = kPerspectiveNear;
  g_ProjFar = kPerspectiveFar;
  // The view is 1 wide and height / width high at the near plane, which lies at distance 1, and
  // grows in proportion to distance. A 640 x 480 rectangle gives 1 x 0.75 there, and so exactly
  // 640 x 480 at distance 640, where the rectangle lies.
  qjMatrix::PerspectiveLH(&projection, width / width, float(g_RenderTargetActive) * height / width,
                          kPerspectiveNear, kPerspectiveFar);
  Graphics::SetMatrices(nullptr, view.m, projection.m);
  g_SpriteIgnoreCull = false;
}

// The back end's world, view and projection matrices are not touched.
void Transforms3D_Reset() {
  GR_Depth = 0.0f;
  g_SpriteIgnoreCull = false;
  g_worldStackTop = -1;
}
