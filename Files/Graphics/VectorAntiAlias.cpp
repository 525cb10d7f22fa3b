/*
 * Holds the fringe switches with their width factors, and limits a level.
 */
#include "Files/Graphics/VectorAntiAlias.h"

bool g_SWF_AA = false;
bool g_SVG_AA = false;
float g_SWF_AA_extrascale = 1.0f;
float g_SVG_AA_extrascale = 1.0f;

float ClampAntiAliasLevel(float level) {
  // Written negated so not-a-number, which fails every comparison, also gives 0.
  if (!(level > 0.0f)) return 0.0f;
  return level < 1.0f ? level : 1.0f;
}

void VectorAntiAlias_Reset() {
  g_SWF_AA = g_SVG_AA = false;
  g_SWF_AA_extrascale = g_SVG_AA_extrascale = 1.0f;
}
