// What the OpenGL context says about itself, added to a script map: the
// version, vendor, renderer, extension and shading-language strings and the
// largest texture size.
#pragma once

class CDS_Map;
struct RValue;
class CInstance;

// Adds "GL_VERSION", "GL_VENDOR", "GL_RENDERER", "GL_EXTENSIONS" and
// "GL_SHADING_LANGUAGE_VERSION" as strings (empty without a context) and
// "GL_MAX_TEXTURE_SIZE" as a number (1024 when the context does not answer).
// Nothing for a null map.
void AddGraphicsInfo(CDS_Map* map);

// The body of shader built-ins this back end has no work for: the result is
// the number -1.
void F_Dummy_Shader_Func(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                         RValue* arguments);
