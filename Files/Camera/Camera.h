// A camera: the rectangle of the room a view shows (corner, size, rotation),
// how it follows a target instance (borders and largest moves per step), the
// scripts run around drawing the view and once per step, and the view and
// projection matrices built from all that. Cameras are numbered and owned by
// the camera manager (CameraManager.h).
//
// Matrices are rebuilt lazily: value changes made by the built-ins set the
// dirty flag, and the next apply, update or matrix query rebuilds them. The
// plain setters below never mark anything dirty.
#pragma once

#include <cstdint>

#include "Files/Base/qjMatrix.h"
#include "Files/Code/RValue.h"

class Camera_GCProxy;
class IBuffer;

class CCamera {
 public:
  CCamera();
  ~CCamera();
  CCamera(const CCamera&) = delete;
  CCamera& operator=(const CCamera&) = delete;

  // Rebuilds around the rectangle's centre: a perspective projection (its
  // element 11 non-zero) keeps a 3-D view, anything else gets a 2-D one.
  void BuildView();
  // Eye at z = -16000, orthographic projection of near 0 and far 32000, the
  // height kept positive (the window's flip happens in ApplyMatrices).
  void Build2DView(float cx, float cy);
  // Eye at z = -view width, a perspective that shows exactly the view's
  // width and height on the plane z = 0.
  void Build3DView(float cx, float cy);
  bool IsOrthoProj() const { return m_projection.m[11] == 0.0f; }

  // Rebuilds when dirty, sets the view area and extents, and hands view and
  // projection to the renderer (the projection y-flipped unless a surface is
  // the target).
  void ApplyMatrices();
  // The projection as ApplyMatrices hands it over.
  qjMatrix RendererProjection() const;

  bool IsViewDirty() const { return m_viewDirty; }
  void SetViewDirty() { m_viewDirty = true; }

  // The begin and end scripts; true when a script ran.
  bool Begin();
  bool End();
  // Runs a script value with the manager's script instance as self; false
  // for null or a script index of -1.
  bool ExecuteScript(RValue* script);
  // The per-step update: the update script, or else following the target
  // (borders, speeds, the room's edges); rebuilt when still dirty.
  void CameraUpdate();

  // Store the matrix and recompute the derived ones and the 2-D flag; the
  // dirty flag is left alone.
  void SetProjMat(const qjMatrix& matrix);
  void SetViewMat(const qjMatrix& matrix);
  qjMatrix GetProjMat() const { return m_projection; }
  qjMatrix GetViewMat() const { return m_view; }
  qjMatrix GetViewProjMat() const { return m_viewProjection; }
  qjMatrix GetInvProjMat() const { return m_inverseProjection; }
  qjMatrix GetInvViewMat() const { return m_inverseView; }
  qjMatrix GetInvViewProjMat() const { return m_inverseViewProjection; }
  qjVector3 GetCamPos() const;

  // No perspective, no skew between the axes, looking straight along z
  // (a rotation about z allowed).
  bool Update2D();
  bool Is2D() const { return m_is2D; }

  void SetID(int id) { m_id = id; }
  int GetID() const { return m_id; }
  void SetTargetInstance(int target) { m_target = target; }
  int GetTargetInstance() const { return m_target; }
  void SetViewX(float v) { m_viewX = v; }
  float GetViewX() const { return m_viewX; }
  void SetViewY(float v) { m_viewY = v; }
  float GetViewY() const { return m_viewY; }
  void SetViewWidth(float v) { m_viewWidth = v; }
  float GetViewWidth() const { return m_viewWidth; }
  void SetViewHeight(float v) { m_viewHeight = v; }
  float GetViewHeight() const { return m_viewHeight; }
  void SetViewSpeedX(float v) { m_speedX = v; }
  float GetViewSpeedX() const { return m_speedX; }
  void SetViewSpeedY(float v) { m_speedY = v; }
  float GetViewSpeedY() const { return m_speedY; }
  void SetViewBorderX(float v) { m_borderX = v; }
  float GetViewBorderX() const { return m_borderX; }
  void SetViewBorderY(float v) { m_borderY = v; }
  float GetViewBorderY() const { return m_borderY; }
  void SetViewAngle(float v) { m_angle = v; }
  float GetViewAngle() const { return m_angle; }

  // Validate (a script error names the setter), then store with the
  // runtime's copy rules. A method value gets the camera its proxy.
  void SetBeginScript(const RValue* value);
  void SetEndScript(const RValue* value);
  void SetUpdateScript(const RValue* value);
  const RValue* GetBeginScript() const { return &m_beginScript; }
  const RValue* GetEndScript() const { return &m_endScript; }
  const RValue* GetUpdateScript() const { return &m_updateScript; }

  // The six matrices, corner, size and angle; nothing else (the cache of
  // built cameras keeps its stamp in the target field).
  void CopyFrom(const CCamera* other);

  // The saved record (448 bytes): id, the six matrices, the view values,
  // target, the three scripts (a method is kept as -1) and the two flags.
  void Serialize(IBuffer* buffer);
  // Reads a record into this camera, which must be fresh; false when the
  // buffer runs out (the camera is then half-read and must be dropped).
  bool DeSerialize(IBuffer* buffer);

  // Queues the three script values for the collector on behalf of the proxy.
  void Mark4GC();
  // The proxy was freed (the last collection at shutdown frees it before
  // the camera): the camera stops pointing at it.
  void ProxyFreed() { m_proxy = nullptr; }

  bool m_roomOwned = false;     // a clone made for a room instance's view
  bool m_keptWithRoom = false;  // survives the end of its (persistent) room

 private:
  // The last two matrices inverted, with their inverses: surface targets
  // switch a camera between two views over and over, and each view comes
  // back without another inversion.
  struct InverseCache {
    qjMatrix matrix[2], inverse[2];
    int count = 0, next = 0;
    void Invert(const qjMatrix& value, qjMatrix* result);
  };

  void ViewProjectionChanged();
  void StoreScript(RValue* slot, const RValue* value, const char* name);
  bool FollowTarget();

  Camera_GCProxy* m_proxy = nullptr;
  qjMatrix m_projection;
  qjMatrix m_view;
  qjMatrix m_viewProjection;
  qjMatrix m_inverseProjection;
  qjMatrix m_inverseView;
  qjMatrix m_inverseViewProjection;
  InverseCache m_viewInverses, m_projectionInverses, m_viewProjectionInverses;
  float m_viewX = 0, m_viewY = 0, m_viewWidth = 0, m_viewHeight = 0;
  float m_speedX = 0, m_speedY = 0;
  float m_borderX = 0, m_borderY = 0;
  float m_angle = 0;
  int32_t m_target = -1;  // -1 none, below 100000 an object index, else an instance id
  int32_t m_id = -1;
  RValue m_beginScript;
  RValue m_endScript;
  RValue m_updateScript;
  bool m_is2D = true;
  bool m_viewDirty = false;
};

// The 16 elements in row-major order as f32.
void SerializeMatrix(const qjMatrix* matrix, IBuffer* buffer);
bool DeSerializeMatrix(qjMatrix* matrix, IBuffer* buffer);

// Accepts a number or bool (a script index, -1 for none), a callable method
// or a script reference; anything else raises "<name> :: invalid script
// reference" and answers false.
bool ValidateValidScriptValue(const RValue* value, const char* name);

// The target numbering: ids from here up name instances.
constexpr int kCameraFirstInstanceId = 100000;
