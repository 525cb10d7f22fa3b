// texture_global_scale and texture_get_uvs.
#pragma once

void InitTextureUVFunctions();
