/*
 * Times a frame as nested blocks and derives the frame rate from the outermost one. BeginFrame
 * opens block 0, Push and Pop nest further blocks through a stack of pointers into a fixed record
 * array, and EndFrame computes the statistics and then calls the drawing hooks. s_begun tells
 * whether a frame is open; Push and EndFrame begin one themselves when it is not.
 */
#include "Files/Graphics/GraphicsPerf.h"

#include "Files/Graphics/GraphicsFrame.h"
#include "Files/Graphics/PerfDebugDraw.h"
#include "Files/Graphics/RomDisk.h"
#include "Platform/Timing.h"

float g_curRoomFPS = 0.0f;
int64_t g_GLSleepTime = 0;

namespace GraphicsPerf {

uint32_t ms_DisplayFlags = 0;
uint32_t ms_MinimisedFlags = 0;
float ms_frameScale = 1.0f;
float ms_debugAlpha = 0.8f;
int64_t ms_Time = 0;
float ms_Resolution = 66666.664f;
uint32_t ms_frameCount = 0;
// The extremes start at opposite ends of the range, so the first measured rate replaces both.
int32_t ms_minFPS = 2147483647;
int32_t ms_maxFPS = -2147483647 - 1;
int32_t ms_avgFPS = 30;
float ms_heightFont = 14.0f;

namespace {

constexpr int kFramesBeforeStatistics = 100;
constexpr float kDefaultResolution = 66666.664f;

TimingRecord s_records[kMaxTimingRecords];
TimingRecord* s_stack[kMaxTimingDepth];
int s_depth = 0;
int s_used = 0;
bool s_begun = false;
GraphicsPerfHooks s_hooks;

void Call(void (*hook)()) {
  if (hook != nullptr) hook();
}

// With a total of 16000 and a swap of 4000 microseconds, g_curRoomFPS becomes 62.5 while the
// statistics take 1000000 / 20000 = 50, moving an average of 30 to 40.
void UpdateStatistics(int64_t total) {
  // A frame measured as taking no time says nothing about the rate; the
  // last rate stands rather than an infinity.
  if (total <= 0) return;
  g_curRoomFPS = 1000000.0f / float(total);
  // The counter is raised after this call, so the first 101 frames stay out of the minimum,
  // maximum and average.
  if (ms_frameCount <= kFramesBeforeStatistics) return;
  const int64_t withSwap = total + g_FlipTimeMicroseconds;
  if (withSwap <= 0) return;
  const int32_t fps = int32_t(1000000 / withSwap);
  if (fps < ms_minFPS) ms_minFPS = fps;
  if (fps > ms_maxFPS) ms_maxFPS = fps;
  ms_avgFPS = (fps + ms_avgFPS) / 2;
}

}  // namespace

void Init() {
  ms_Resolution = kDefaultResolution;
  s_depth = 0;
  s_begun = false;
  PerfDebugDraw_LoadFont();
  // A line of the bitmap font: the height of "@" and two pixels.
  ms_heightFont = float(g_GeneralFontTable[('@' - kGeneralFontFirst) * 4 + 3] + 2);
}

void Quit() {}
void HandleInput() {}

void BeginFrame() {
  s_depth = 0;
  // Must be set before the Push below, which would otherwise call BeginFrame again without end.
  s_begun = true;
  ms_Time = Timing_Time();
  s_used = 0;
  PerfDebugDraw_ResetFrameCounters();
  Call(s_hooks.beginFrame);
  Push(kTotalColour, "Total");
}

int Push(uint32_t colour, const char* name) {
  if (!s_begun) BeginFrame();
  // The stack holds 20: a deeper push is dropped like one past the records.
  if (s_used >= kMaxTimingRecords || s_depth >= kMaxTimingDepth) return s_used;
  TimingRecord& record = s_records[s_used++];
  record.start = Timing_Time();
  record.end = 0;
  record.colour = colour;
  record.name = name;
  s_stack[s_depth++] = &record;
  return s_depth;
}

void Pop() {
  if (s_depth == 0) return;
  s_stack[--s_depth]->end = Timing_Time();
}

void EndFrame() {
  if (!s_begun) BeginFrame();
  // A single Pop closes "Total" only if every other block is closed already, so callers balance
  // their pushes before this.
  if (s_depth > 0) Pop();
  s_depth = 0;
  const int64_t total = s_records[0].end - s_records[0].start;
  g_GLSleepTime = 0;
  UpdateStatistics(total);
  ++ms_frameCount;
  if ((ms_DisplayFlags & kPerfOverlayOpen) != 0) Call(s_hooks.drawOverlay);
  BeginDebugDraw();
  if ((ms_DisplayFlags & kPerfTexGroupDisplay) != 0) Call(s_hooks.endDebugDraw);
  EndDebugDraw();
  // Cleared last: a Push from a drawing hook would otherwise begin a new frame and discard these
  // records.
  s_begun = false;
}

int RecordCount() { return s_used; }
// The index is not checked and must be below RecordCount(); records stay readable until the next
// BeginFrame.
const TimingRecord& Record(int index) { return s_records[index]; }
int Depth() { return s_depth; }
bool FrameBegun() { return s_begun; }

}  // namespace GraphicsPerf

void GraphicsPerf_SetHooks(const GraphicsPerfHooks& hooks) { GraphicsPerf::s_hooks = hooks; }

void GraphicsPerf_Reset() {
  using namespace GraphicsPerf;
  ms_DisplayFlags = 0;
  ms_MinimisedFlags = 0;
  ms_frameScale = 1.0f;
  ms_debugAlpha = 0.8f;
  ms_Time = 0;
  ms_Resolution = kDefaultResolution;
  ms_frameCount = 0;
  ms_minFPS = 2147483647;
  ms_maxFPS = -2147483647 - 1;
  ms_avgFPS = 30;
  ms_heightFont = 14.0f;
  s_depth = 0;
  s_used = 0;
  s_begun = false;
  s_hooks = GraphicsPerfHooks();
  g_curRoomFPS = 0.0f;
  g_GLSleepTime = 0;
}
