/*
 * Builds the function table in a local copy, looking up each listed name, and publishes it to g_GL
 * only once the last lookup has succeeded.
 */
#include "Files/OpenGL/GLFunctions.h"

#include <SDL2/SDL.h>

#include "Files/Graphics/GraphicsLog.h"

// Starts with null pointers from the member initialisers, so a call through it before a load or
// install is a null call.
GLFunctions g_GL;

bool GLFunctions_Load(GLAddressLookup lookup) {
  GLFunctions loaded;
#define GL_FUNCTION_LOAD(name, ret, params)                          \
  loaded.name = reinterpret_cast<ret(*) params>(lookup("gl" #name)); \
  if (loaded.name == nullptr) {                                      \
    GraphicsLog("OpenGL: entry point gl%s not found\n", #name);      \
    return false;                                                    \
  }
  // Each expansion can return false from this function, which leaves the local table behind and
  // g_GL untouched.
  GL_FUNCTION_LIST(GL_FUNCTION_LOAD)
#undef GL_FUNCTION_LOAD
  g_GL = loaded;
  return true;
}

// The lambda captures nothing, so it converts to the plain function pointer that GLAddressLookup
// is.
bool GLFunctions_LoadFromSDL() {
  return GLFunctions_Load([](const char* name) { return SDL_GL_GetProcAddress(name); });
}

// One member can answer for the table because a load assigns all pointers or none; a table
// installed by hand must set DrawArrays to count as ready.
bool GLFunctions_Ready() { return g_GL.DrawArrays != nullptr; }
