// Text with a selection: where the selection mask is set, the text takes the
// selection's text colour over the selection's background colour; elsewhere
// the text keeps its own colour. Everything is multiplied by alpha. The
// runner binds the drawn texture to kz_BaseTexture and its matrices to
// kz_Matrices; the source declares both, as the data file holds whole programs.
varying vec2 v_vTexcoord;
varying vec4 v_vColour;
uniform sampler2D kz_BaseTexture;
uniform sampler2D sf_selection;
uniform vec4 selection_color_text;
uniform vec4 selection_color_background;
uniform float alpha;
void main() {
  vec4 text = v_vColour * texture2D(kz_BaseTexture, v_vTexcoord);
  float selected = texture2D(sf_selection, v_vTexcoord).a;
  vec4 inside = mix(selection_color_background, selection_color_text, text.a);
  vec4 result = mix(text, inside, selected);
  gl_FragColor = vec4(result.rgb, result.a * alpha);
}
