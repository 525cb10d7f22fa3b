// The vertex stage of the test filters: the host draws the picture to filter
// as one quad covering the target, so position and texture coordinate pass
// through.
#pragma once

inline constexpr const char* kFilterTestVertex = R"(#version 120
attribute vec3 in_Position;
attribute vec4 in_Colour;
attribute vec2 in_TextureCoord;
uniform mat4 kz_Matrices[5];
varying vec2 v_uv;
void main() {
  v_uv = in_TextureCoord;
  gl_Position = kz_Matrices[4] * vec4(in_Position, 1.0);
}
)";
