// The window's view records (slots 0-31): where each view of the current room
// shows which part of the room, its camera and the surface it draws into, as
// the view step defines them every frame. The conversions between window and
// room positions read them (Files/RoomDraw/WindowViewConvert.h).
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

// Every slot undefined.
void GR_View_Undefine_All();

// A slot's record (an undefined one keeps its last values); null outside 0-31.
const WindowViewRecord* WindowView_Get(int view);
// Number of defined slots.
int WindowView_Count();
// Every slot back to a fresh record (tests, start-up).
void WindowViews_Reset();
