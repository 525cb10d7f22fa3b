// The developer overlay's frame: the display flags other modules read and
// write, the frame's timing blocks (named, coloured intervals the frame loop
// opens and closes), the frame-rate statistics and the frame brackets the
// graphics frame calls. What the overlay draws (Dear ImGui, its windows,
// the texture-group display) sits in a module above and plugs in through
// GraphicsPerf_SetHooks. Main thread only.
#pragma once

#include <cstdint>

// Display-flag bits (ms_DisplayFlags; the window bits also in ms_MinimisedFlags).
constexpr uint32_t kPerfOverlayOpen = 0x40000000;  // menu bar, windows, input capture
constexpr uint32_t kPerfWindowFps = 0x2;
constexpr uint32_t kPerfWindowLog = 0x4;
constexpr uint32_t kPerfVersionLines = 0x8;  // the version banner prints the FPS and audio lines
constexpr uint32_t kPerfWindowAudio = 0x10;
constexpr uint32_t kPerfTexGroupDisplay = 0x80;  // drawn at the end of every frame
constexpr uint32_t kPerfWindowDebugView = 0x100;
constexpr uint32_t kPerfWindowMemory = 0x200;
constexpr uint32_t kPerfWindowTexture = 0x400;
constexpr uint32_t kPerfWindowFlexPanel = 0x1000;

namespace GraphicsPerf {

constexpr int kMaxTimingRecords = 1024;
constexpr int kMaxTimingDepth = 20;
constexpr uint32_t kTotalColour = 0xff000080;

struct TimingRecord {
  int64_t start = 0;
  int64_t end = 0;
  uint32_t colour = 0;
  const char* name = nullptr;  // the caller's text, kept by pointer
};

extern uint32_t ms_DisplayFlags;
extern uint32_t ms_MinimisedFlags;
extern float ms_frameScale;  // the overlay display is the device size divided by it
extern float ms_debugAlpha;  // background alpha of every overlay window
extern int64_t ms_Time;      // clock at the start of the frame
extern float ms_Resolution;  // microseconds across a timing graph's width
// Frames ended so far; the glyph and camera caches stamp their slots with it.
extern uint32_t ms_frameCount;
extern int32_t ms_minFPS;
extern int32_t ms_maxFPS;
extern int32_t ms_avgFPS;
extern float ms_heightFont;  // line height of the overlay's bitmap font

void Init();
void Quit();
void HandleInput();
// Opens record 0, "Total", after the overlay's own frame start.
void BeginFrame();
// Opens a block (beginning the frame first when needed); answers the new
// depth. Nothing is recorded once the frame's records or the stack are full.
int Push(uint32_t colour, const char* name);
// Closes the innermost open block; nothing at depth 0.
void Pop();
// Closes block 0, updates the statistics and draws the overlay.
void EndFrame();

// The frame as recorded (tests, the timing graph).
int RecordCount();
const TimingRecord& Record(int index);
int Depth();
bool FrameBegun();

}  // namespace GraphicsPerf

// The frame rate of the last frame, from block 0's duration; kept from the
// frame before when block 0 took no time.
extern float g_curRoomFPS;
// Microseconds the room drawing spent waiting for the GPU this frame; the
// frame's end sets it back to 0.
extern int64_t g_GLSleepTime;

// What the overlay module adds to the frame. Unset entries do nothing.
struct GraphicsPerfHooks {
  void (*beginFrame)() = nullptr;    // first: the Dear ImGui frame
  void (*drawOverlay)() = nullptr;   // at the end, while the overlay is open
  void (*endDebugDraw)() = nullptr;  // at the end, always (the texture-group display)
};
void GraphicsPerf_SetHooks(const GraphicsPerfHooks& hooks);

// Every value of this file back to its start (tests).
void GraphicsPerf_Reset();
