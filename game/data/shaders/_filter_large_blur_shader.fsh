// Large blur: each pixel is the mean over a disc of g_Radius pixels, taken
// as the centre and 8 rings of 12 samples at equal-area radii (each ring
// weighs its share of the disc). Nothing farther than g_Radius is read. The
// identity at a radius of 0.
varying vec2 v_vTexcoord;
uniform sampler2D kz_BaseTexture;
uniform vec2 kz_pSurfaceTexelSize;
uniform float g_Radius;
void main() {
  vec2 lowest = 0.5 * kz_pSurfaceTexelSize;
  vec2 highest = vec2(1.0) - lowest;
  vec4 sum = texture2D(kz_BaseTexture, v_vTexcoord);
  for (int ring = 1; ring <= 8; ++ring) {
    float radius = g_Radius * sqrt(float(ring) / 8.0);
    for (int k = 0; k < 12; ++k) {
      float angle = (float(k) + 0.5 * float(ring)) * 0.52359878;
      vec2 offset = vec2(cos(angle), sin(angle)) * radius * kz_pSurfaceTexelSize;
      sum += texture2D(kz_BaseTexture, clamp(v_vTexcoord + offset, lowest, highest));
    }
  }
  gl_FragColor = sum / 97.0;
}
