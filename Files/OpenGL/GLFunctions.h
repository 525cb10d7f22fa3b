// The OpenGL entry points the back end calls, as one table of function
// pointers (g_GL). The runner fills it from the current context
// (GLFunctions_Load); tests install a recording table instead, so the batch,
// state and shader logic can be checked call by call without a driver.
// Main thread only, like every OpenGL call.
#pragma once

#include "Files/OpenGL/GLFunctionList.h"

struct GLFunctions {
#define GL_FUNCTION_MEMBER(name, ret, params) ret(*name) params = nullptr;
  GL_FUNCTION_LIST(GL_FUNCTION_MEMBER)
#undef GL_FUNCTION_MEMBER
};

extern GLFunctions g_GL;

// Fills g_GL through the loader (a name -> address lookup such as
// SDL_GL_GetProcAddress) for the context that is current. False, naming the
// first missing entry point on the debug console, when any is absent; the
// table is then left as it was.
using GLAddressLookup = void* (*)(const char* name);
bool GLFunctions_Load(GLAddressLookup lookup);
// Fills g_GL from the current SDL OpenGL context.
bool GLFunctions_LoadFromSDL();
// Whether a table has been loaded or installed.
bool GLFunctions_Ready();
