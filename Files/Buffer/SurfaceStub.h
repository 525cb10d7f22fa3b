// Surface services the buffers transfer pixels through. Replaced when the
// rendering core's surfaces land: until then no surface exists.
#pragma once

bool GR_Surface_Exists(int surface);
int GR_Surface_Get_Width(int surface);
int GR_Surface_Get_Height(int surface);
// Colour and depth texture ids of a surface (-1 when none).
int GR_Surface_Get_Texture(int surface);
int GR_Surface_Get_DepthTexture(int surface);
