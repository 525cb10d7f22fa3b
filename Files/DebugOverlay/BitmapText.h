// The overlay's own drawing straight into the vertex batch: text in the ROM
// disk's bitmap font (outlined, centred, word-wrapped), filled rectangles,
// the frame's timing bar graph, memory bars and the version banner. Meant
// for GraphicsPerf::BeginDebugDraw / EndDebugDraw (device pixels). Every
// formatting variant formats into 2048 bytes; longer results are cut.
// Main thread only.
#pragma once

#include <cstdint>

struct EngineBarVertex;

namespace GraphicsPerf {

// Draws up to `count` characters (all when negative); answers the width drawn.
int Print(float x, float y, float scaleX, float scaleY, uint32_t colour, const char* text, int count);
// The summed glyph widths of up to `count` characters (all when negative).
int strwidth(const char* text, int count);
int printf(int x, int y, uint32_t colour, const char* format, ...) __attribute__((format(printf, 4, 5)));
// Four outline copies a pixel off diagonally, then the text; answers its width + 2.
int oprintf(int x, int y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// Centred across `width`.
int cprintf(int y, int width, uint32_t colour, const char* format, ...) __attribute__((format(printf, 4, 5)));
// Outlined, centred across the device by the width of the unformatted format.
int coprintf(int y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Word-wrapped to the device width - 4 (x = kCentreLines centres each line);
// answers the width of the last line. An outline of 0 draws none.
int oprintf_wrap(int x, int y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// The same for a format stored scrambled with kOverlayTextKey.
int oprintf_wrap_decode(int x, int y, uint32_t outline, uint32_t colour, const char* format, ...);
void RenderRectangle(float x, float y, float width, float height, uint32_t colour);
void BuildPerfDisplay();
void DisplayFPS(float fps);
void GenerateMemoryPerf();
void AddMemoryBar(int64_t bytes, uint32_t colour, void* sixVertices);
void DisplayVersionInfo();

}  // namespace GraphicsPerf

constexpr int kCentreLines = int(0x81234567u);
constexpr unsigned char kOverlayTextKey = 0x5A;
constexpr int kOverlayFormatBytes = 2048;

// Two triangles of a timing bar from `left` to `right`, y 10 to 20.
void AddPerfBar(void* sixVertices, uint32_t colour, float left, float right);
// Whether (g_PerfPosX, g_PerfPosY) lies strictly inside the rectangle.
bool CheckInRect(float x, float y, float width, float height);
// One step of a gesture over a 10 x 10 grid (see BitmapText.cpp).
bool CheckSequence(int* counter, const uint32_t* sequence, int length);

extern int64_t g_MaxMemory;  // bytes across the whole width (24 MiB at start)
extern float g_LastBarEdge;
extern int g_MemoryPrims;
extern int g_Called;  // lines drawn by oprintf_wrap_decode
extern float g_PerfPosX, g_PerfPosY;
extern int g_PerfDebugCount;

// The memory the bars show (the memory manager's figures and the game data
// file's size unless a test installs its own); null restores those.
struct OverlayMemoryFigures {
  int64_t total = 0, inUse = 0, standardSize = 0, gameDataSize = 0;
};
using OverlayMemorySource = OverlayMemoryFigures (*)();
void BitmapText_SetMemorySource(OverlayMemorySource source);

void BitmapText_Reset();  // tests
