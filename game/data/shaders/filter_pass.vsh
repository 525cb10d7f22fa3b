// The filters' vertex stage: the runner draws the picture to filter as one
// quad covering the target, so position and texture coordinate pass through.
attribute vec3 in_Position;
attribute vec4 in_Colour;
attribute vec2 in_TextureCoord;
varying vec2 v_vTexcoord;
uniform mat4 kz_Matrices[5];
void main() {
  gl_Position = kz_Matrices[4] * vec4(in_Position, 1.0);
  v_vTexcoord = in_TextureCoord;
}
