// The filter host: the owner object (object kind 21) of a filter's effect
// instance. Around a layer it either draws the layer alone into a temporary
// surface and back through the filter's shader (single-layer mode), or
// redraws everything on the current target through the shader (whole-target
// mode). The shader gets six common uniforms and one uniform (or texture
// stage) per parameter, read from the host's own members. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Base/qjMatrix.h"
#include "Files/Code/QJObjectBase.h"

struct EffectInfo;
struct Shader;

class FilterHost : public QJObjectBase {
 public:
  // The methods "cleanup", "step", "layer_begin", "layer_end", "room_start",
  // "room_end" and "@@Dispose@@" become members; the uniform handles are
  // looked up once.
  FilterHost(Shader* shader, EffectInfo* info);
  ~FilterHost() override;

  void Free(bool keepMap) override;
  void ThreadFree(bool keepMap, GCContext* context) override;

  void Cleanup() { m_tempSurface = -1; }
  // First call: the clock starts; later calls: the time since then.
  void Step();
  void RoomStart() {}
  // Frees the temporary surface itself (not through the pool).
  void RoomEnd();
  // Both act only inside the draw event 0 the layer drawing runs them in.
  void LayerBegin(int layer);
  void LayerEnd(int layer);

  int32_t TempSurface() const { return m_tempSurface; }
  // True when every parameter holds the value its definition states as the
  // identity: the filter would leave every pixel as it was, so the layer is
  // drawn as if the effect were off. Never for a definition that states none.
  bool AtIdentity() const;
  int64_t ElapsedTime() const { return m_elapsed; }
  void SetElapsedTime(int64_t microseconds) { m_elapsed = microseconds; }  // tests

 private:
  void GetCommonShaderConstants();
  void GetCustomShaderConstants();
  void SetCommonUniforms(int width, int height, float camX, float camY, bool singleLayer);
  void SetParameterUniforms();

  Shader* m_pShader;
  EffectInfo* m_pInfo;
  int32_t m_tempSurface = -1;
  // LayerBegin found the filter at its identity in single-layer mode: the
  // layer drew straight onto the target and LayerEnd has nothing to do.
  bool m_skippedBegin = false;
  int64_t m_startTime = -1;
  int64_t m_elapsed = 0;
  enum { kTime, kPhaseTime, kDimensions, kTexelSize, kCamOffset, kPreMultiply, kCommonCount };
  int32_t m_common[kCommonCount];
  std::vector<int32_t> m_handles, m_dimensionHandles, m_texelHandles;
  // Array parameters are converted here; kept so a frame allocates nothing.
  std::vector<int> m_intScratch;
  std::vector<float> m_floatScratch;
  qjMatrix m_savedWorld{}, m_savedView{}, m_savedProjection{};
};

// Filter time: v (a speed in cycles per second) turned into a phase in
// [0, 1) at t seconds when m > 0 and v is not 0, negative for a negative
// speed; v unchanged otherwise.
float FilterHost_TimeModulated(float value, float m, double seconds);
