/*
 * Fills a script map with what the OpenGL context reports about itself, using fixed fallback
 * values when no context can answer.
 */
#include "Files/Function/Graphics/GraphicsInfo.h"

#include "Files/DataStructures/DsMap.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/OpenGL/GLFunctions.h"

namespace {

// Both must hold before a g_GL pointer is called: the back end is up and the function table is
// loaded.
bool ContextAnswers() { return g_GraphicsInitialised && GLFunctions_Ready(); }

const char* ContextString(GLenum name) {
  const GLubyte* text = ContextAnswers() ? g_GL.GetString(name) : nullptr;
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

void AddGraphicsInfo(CDS_Map* map) {
  if (map == nullptr) return;
  static const struct {
    const char* key;
    GLenum name;
  } kStrings[] = {{"GL_VERSION", GL_VERSION},
                  {"GL_VENDOR", GL_VENDOR},
                  {"GL_RENDERER", GL_RENDERER},
                  {"GL_EXTENSIONS", GL_EXTENSIONS},
                  {"GL_SHADING_LANGUAGE_VERSION", GL_SHADING_LANGUAGE_VERSION}};
  // Every key is added even without a context, so scripts find the same set of keys either way.
  for (const auto& s : kStrings) map->Add(s.key, 0.0, ContextString(s.name));
  // Stays as the answer when the query below is skipped.
  GLint size = 1024;
  if (ContextAnswers()) g_GL.GetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  map->Add("GL_MAX_TEXTURE_SIZE", double(size), nullptr);
}

void F_Dummy_Shader_Func(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, -1.0);
}
