// Distortion: the picture sways. Each pixel reads the one shifted by a wave
// of its row and column, phased by g_DistortAngle (radians) and
// g_DistortOffset, at most g_DistortRadius pixels away. The identity at a
// radius of 0.
varying vec2 v_vTexcoord;
uniform sampler2D kz_BaseTexture;
uniform vec2 kz_pSurfaceDimensions;
uniform vec2 kz_pSurfaceTexelSize;
uniform float g_DistortAngle;
uniform float g_DistortRadius;
uniform float g_DistortOffset;
void main() {
  vec2 pixel = v_vTexcoord * kz_pSurfaceDimensions;
  float phase = g_DistortAngle + g_DistortOffset;
  // A unit vector keeps the shift within the radius.
  vec2 wave = vec2(sin(phase + pixel.y * 0.05), cos(phase + pixel.x * 0.05)) * 0.70710678;
  vec2 lowest = 0.5 * kz_pSurfaceTexelSize;
  vec2 uv = clamp(v_vTexcoord + wave * g_DistortRadius * kz_pSurfaceTexelSize, lowest, vec2(1.0) - lowest);
  gl_FragColor = texture2D(kz_BaseTexture, uv);
}
