// The window's view records (slots 0-31), which convert between window and
// room coordinates. Replaced when the window views land; until then the
// records are only kept, so tests can read what the view step defined.
#pragma once

struct WindowViewRecord {
  bool defined = false;
  float portX = 0, portY = 0, portW = 0, portH = 0;
  float viewX = 0, viewY = 0, viewW = 0, viewH = 0;
  float angle = 0;
  int surface = -1;
  int camera = -1;
};

constexpr int kWindowViewSlots = 32;

// Slots above 31 are ignored.
void GR_Window_View_Define(int view, float portX, float portY, float portW, float portH, float viewX,
                           float viewY, float viewW, float viewH, float angle, int surface, int camera);
void GR_Window_View_UnDefine(int view);

// A slot's record (an undefined one keeps its last values); null outside 0-31.
const WindowViewRecord* WindowViewsStub_Get(int view);
// Number of defined slots.
int WindowViewsStub_Count();
void WindowViewsStub_Reset();
