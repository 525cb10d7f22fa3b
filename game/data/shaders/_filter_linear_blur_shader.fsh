// Linear blur: each pixel is the mean of 11 samples at p + (i / 10 - 1/2) v
// pixels, i = 0 ... 10, along g_LinearBlurVector v (so v = (10, 0) averages
// the pixels x - 5 ... x + 5 of the row). Samples past an edge read the edge
// pixel. The identity at v = (0, 0).
varying vec2 v_vTexcoord;
uniform sampler2D kz_BaseTexture;
uniform vec2 kz_pSurfaceTexelSize;
uniform vec2 g_LinearBlurVector;
void main() {
  vec2 lowest = 0.5 * kz_pSurfaceTexelSize;
  vec2 highest = vec2(1.0) - lowest;
  vec2 stride = g_LinearBlurVector * kz_pSurfaceTexelSize;
  // At v = (0, 0) every sample is the pixel itself, so one read gives the
  // same. The count bounds a loop rather than choosing a branch: a software
  // renderer may run both sides of a branch for every pixel, while it leaves
  // a loop once no pixel goes on, and this bound is the same for all.
  int samples = g_LinearBlurVector == vec2(0.0) ? 1 : 11;
  vec4 sum = vec4(0.0);
  for (int i = 0; i < samples; ++i)
    sum += texture2D(kz_BaseTexture, clamp(v_vTexcoord + (float(i) / 10.0 - 0.5) * stride, lowest, highest));
  gl_FragColor = sum / float(samples);
}
