// What the room drawing asks of modules that come later: the surface target
// stack and the application surface, layer shaders, layer effects, the
// UI-layer layout and the raw mouse positions. Each owner installs its entry
// from its own init; an empty entry means the feature is absent: no surface
// is ever set (the frame draws straight into the window at the device size),
// a layer shader is ignored (logged once), a layer has no effect to call, UI
// layers keep their layout and every mouse stands at (0, 0).
#pragma once

class CLayer;

struct RoomDrawHooks {
  // Depth of the surface target stack.
  int (*surfaceStackDepth)() = nullptr;
  // First thing in the pass: creates, resizes or frees the application
  // surface as the scripts asked and decides g_bUsingAppSurface.
  void (*applicationSurfaceUpkeep)() = nullptr;
  // The surface as the stage-0 target with its own depth, and back.
  bool (*setSurfaceTarget)(int surface) = nullptr;
  bool (*resetSurfaceTarget)() = nullptr;
  // The colour texture and size of a surface; null when it does not exist.
  void* (*surfaceTexture)(int surface, int* width, int* height) = nullptr;
  // Draws the application surface into the rectangle of the window,
  // letterboxed to the aspect of `surface` when `keepAspect`.
  void (*renderSurfaceAspectAdjusted)(int surface, int x, int y, int width, int height, bool keepAspect,
                                      bool unused, bool setStates) = nullptr;
  // Whether that drawing, with setStates, would replace every pixel of the
  // window; nothing is drawn.
  bool (*surfaceCoversWindow)(int surface, int x, int y, int width, int height, bool keepAspect) = nullptr;
  // shader_set with the shader id, and shader_reset.
  void (*setShader)(int shader) = nullptr;
  void (*resetShader)() = nullptr;
  // Calls the named function ("layer_begin", "layer_end") of the effect the
  // layer's effect value names, with the layer id as its one argument;
  // false when the value names no effect.
  bool (*callLayerEffect)(CLayer* layer, const char* name) = nullptr;
  // Lays out the UI layers of the type mask inside the rectangle.
  void (*layoutUILayers)(const float rect[4], int typeMask) = nullptr;
  // The raw position in window pixels of mouse device 0-10; false for
  // another device.
  bool (*rawMouse)(int device, int* x, int* y) = nullptr;
};

RoomDrawHooks& RoomDraw_Hooks();
// Every entry back to empty (tests).
void RoomDraw_ResetHooks();

// Raw mouse positions of devices 0-10 (0 for any other device or without a
// source).
int GetRawMouseX(int device);
int GetRawMouseY(int device);
