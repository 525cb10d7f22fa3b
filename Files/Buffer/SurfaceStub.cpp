// Replaced when the rendering core's surfaces land.
#include "Files/Buffer/SurfaceStub.h"

bool GR_Surface_Exists(int) { return false; }
int GR_Surface_Get_Width(int) { return 0; }
int GR_Surface_Get_Height(int) { return 0; }
int GR_Surface_Get_Texture(int) { return -1; }
int GR_Surface_Get_DepthTexture(int) { return -1; }
