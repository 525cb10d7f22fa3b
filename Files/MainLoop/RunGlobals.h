// The run module's globals: whether the game runs or is paused, the score,
// lives and health with their captions, the cursor, the application-surface
// settings. Built-in variables read and write most of them.
#pragma once

#include <cstdint>

#include "Files/Code/RValue.h"

class CRoom;

extern bool Run_Running;  // the game runs; cleared to end it
extern bool Run_Paused;   // steps are not run (the frame still ticks audio)
extern bool Run_Exit;
extern int32_t Transition_Kind;
extern int32_t Score;
extern bool Score_ShowCaption;
extern bool Score_ShowCaptionSet;
extern RefString* Score_Caption;  // none: null
extern int32_t Lives;
extern bool Lives_ShowCaption;
extern RefString* Lives_Caption;
extern double Health;
extern bool Health_ShowCaption;
extern RefString* Health_Caption;
// Current_View, the view being drawn, lives with the room (Files/Instance/Room.h).
extern bool Secure_Mode;
extern int32_t Cursor_Sprite;
// No application surface yet.
constexpr int32_t kNoApplicationSurface = int32_t(0xFEEEDEAD);
extern int32_t g_ApplicationSurface;
extern bool g_Application_Surface_Autodraw;
extern int32_t g_NewApplicationWidth;
extern int32_t g_NewApplicationHeight;
extern bool g_NewApplicationSize;
extern void* g_CurrViewSurfaceTexture;
extern int32_t g_MouseTimer;

// Start-up: every run global above (and the game id and application size of
// the header fields) to its start value.
void INITIALIZE_Run_Global();
// Exit: the captions freed, the game id, working directory and
// application-surface globals back to their start values, the global object
// and the collector's container forgotten, then a full collection and every
// pooled script object freed.
void FINALIZE_Run_Global();
// Start-up: the pending object-change and depth-change lists emptied,
// "HttpMutex" created (before any thread can post) and the asynchronous
// phase installed into the step.
void INITIALIZE_Main();
// Exit: without garbage collection, the carried persistent instances that
// still hold a slot are destroyed; with it, they leave their objects' lists
// (the last collection frees them after the objects are gone); the carried
// list (runtime memory) is freed.
void FINALIZE_Run_Main();

// The current room (StartRoom sets it).
void Run_Room_Set(CRoom* room);
