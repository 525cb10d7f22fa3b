// The anti-aliasing fringe of SWF and vector sprites: whether it is drawn
// and the factor on its width. Scripts set them; the vector drawing reads
// them. Main thread only.
#pragma once

extern bool g_SWF_AA;
extern bool g_SVG_AA;
// 0 to 1; the setters clamp.
extern float g_SWF_AA_extrascale;
extern float g_SVG_AA_extrascale;

// Clamped to 0 to 1; not a number counts as 0.
float ClampAntiAliasLevel(float level);

// The switches to their start values: off, level 1 (tests).
void VectorAntiAlias_Reset();
