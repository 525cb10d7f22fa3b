/*
 * Turns text, bars and rectangles into coloured, textured vertices in the shared batch. Text goes
 * through Print, which emits one quad per visible glyph; the formatting variants format into a
 * local buffer and then call it, directly or through the outline and wrapping helpers. The timing
 * and memory graphs reserve their vertices in one go and fill six per bar. Memory bars are chained
 * through g_LastBarEdge, so their order matters. The pointer checks at the end draw nothing and
 * work from the g_PerfPos globals.
 */
#include "Files/DebugOverlay/BitmapText.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/DebugOverlay/DebugOverlay.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsFrame.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/PerfDebugDraw.h"
#include "Files/Graphics/RomDisk.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/OpenGL/GLTextureBinding.h"
#include "Files/OpenGL/VertexBatch.h"
#include "Files/OpenGL/VertexFormats.h"

int64_t g_MaxMemory = 25165824;
float g_LastBarEdge = 0.0f;
int g_MemoryPrims = 0;
int g_Called = 0;
float g_PerfPosX = 0.0f, g_PerfPosY = 0.0f;
int g_PerfDebugCount = 0;

namespace {

constexpr int kLastGlyph = kGeneralFontFirst + kGeneralFontCount - 1;  // 136
constexpr float kFontTextureWidth = 256.0f, kFontTextureHeight = 128.0f;
constexpr float kTextDepth = 0.7f, kBarDepth = 0.5f, kGridDepth = 0.4f;
constexpr int kTabStop = 64;
constexpr uint32_t kWhite = 0xffffffff, kBlack = 0xff000000;
constexpr int64_t kStartMaxMemory = 25165824;

struct Vertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
// Reserve casts raw batch memory to this struct, so its size must match the layout: 12 bytes of
// position, 4 of colour and 8 of texture coordinates.
static_assert(sizeof(Vertex) == 24, "the batch's textured layout");

OverlayMemorySource s_memorySource = nullptr;

// Four bytes per glyph: left and top in the font texture, then width and height in texels. Null
// for a code outside the table, which callers must check.
const unsigned char* Glyph(unsigned char c) {
  if (c < kGeneralFontFirst || c > kLastGlyph) return nullptr;
  return &g_GeneralFontTable[(c - kGeneralFontFirst) * 4];
}

// What a character moves the pen by: its glyph's width; a code past the
// table the blank's; other control characters nothing.
int Advance(unsigned char c) {
  if (c > kLastGlyph) return Glyph(' ')[2];
  const unsigned char* glyph = Glyph(c);
  return glyph != nullptr ? glyph[2] : 0;
}

// Reads up to the terminating zero even when a count is given, so the text must be terminated. A
// count of 5 on "abc" gives 3.
int Length(const char* text, int count) {
  const int length = int(std::strlen(text));
  return count < 0 ? length : std::min(length, count);
}

// Two triangles: top left, top right, bottom right, then bottom right, bottom left, top left.
// Writes six vertices, so the caller must have reserved that many.
void Quad(Vertex* out, float left, float top, float right, float bottom, float z, uint32_t colour, float u0,
          float v0, float u1, float v1) {
  out[0] = {left, top, z, colour, u0, v0};
  out[1] = {right, top, z, colour, u1, v0};
  out[2] = {right, bottom, z, colour, u1, v1};
  out[3] = {right, bottom, z, colour, u1, v1};
  out[4] = {left, bottom, z, colour, u0, v1};
  out[5] = {left, top, z, colour, u0, v0};
}

Vertex* Reserve(int type, void* texture, int count) {
  // An empty text or an empty list of blocks reserves nothing; callers treat null as nothing to
  // fill.
  if (count <= 0) return nullptr;
  return static_cast<Vertex*>(Graphics::AllocVerts(type, texture, kLayoutTextured, count));
}

// Untextured drawing takes the solid white texture, as the shapes do.
void* White() { return g_SolidWhiteTexturePtr; }

int RegionWidth() { return region_width; }

// The buffer must hold kOverlayFormatBytes. A null format gives an empty text, and the length
// answered is that of the text after any cut.
int Format(char* out, const char* format, va_list args) {
  if (format == nullptr) {
    out[0] = 0;
    return 0;
  }
  std::vsnprintf(out, kOverlayFormatBytes, format, args);
  return int(std::strlen(out));
}

OverlayMemoryFigures DefaultMemory() {
  OverlayMemoryFigures figures;
  const MemoryManager::Counters counters = MemoryManager::Stats();
  figures.total = counters.total;
  figures.inUse = counters.inUse;
  figures.standardSize = counters.standardSize;
  // The game data size stays 0 until both ends of the file in memory are known.
  if (g_pWADBaseAddress != nullptr && g_pWADEndAddress != nullptr)
    figures.gameDataSize = g_pWADEndAddress - g_pWADBaseAddress;
  return figures;
}

// The lines of word-wrapped text, each drawn with `draw` (x, y, text, length).
template <typename Draw>
int Wrap(int x, int y, const char* text, Draw draw) {
  // Only the device width limits a line; a starting x does not reduce the room.
  const int usable = g_DeviceWidth - 4;
  if (usable < 0 || text[0] == 0) return 0;
  // Line spacing is the height of the '@' glyph plus two pixels, the same for each line whatever
  // it holds.
  const int lineHeight = Glyph('@')[3] + 2;
  int lastWidth = 0;
  const char* p = text;
  while (*p != 0) {
    while (*p == ' ' || *p == '\n') ++p;
    if (*p == 0) break;
    const char* start = p;
    const char* lastBlank = nullptr;
    int width = 0;
    const char* end = p;
    for (;;) {
      const unsigned char c = static_cast<unsigned char>(*end);
      if (c == 0 || c == '\n') break;
      const int advance = Advance(c);
      // The test comes before the character is added, so a line may fill the usable width exactly.
      // With 100 usable and 95 taken, an advance of 5 still fits and one of 6 breaks the line.
      if (width + advance > usable) {
        // Break after the last blank; a word longer than the line breaks
        // where it overflows (at least one character goes on each line).
        if (lastBlank != nullptr)
          end = lastBlank + 1;
        else if (end == start)
          ++end;
        break;
      }
      if (c == ' ') lastBlank = end;
      width += advance;
      ++end;
    }
    const int length = int(end - start);
    // When the line broke at a blank, that blank belongs to the line and counts in its width, and
    // so in the centring below.
    lastWidth = GraphicsPerf::strwidth(start, length);
    const int lineX = x == kCentreLines ? (usable - lastWidth) / 2 : x;
    draw(lineX, y, start, length);
    y += lineHeight;
    p = end;
  }
  return lastWidth;
}

int WrapOutlined(int x, int y, uint32_t outline, uint32_t colour, const char* text, int* lines) {
  // The outline copies go into the batch ahead of the text itself. The counter rises once per
  // line, not once per copy.
  return Wrap(x, y, text, [&](int lineX, int lineY, const char* start, int length) {
    if (outline != 0) {
      GraphicsPerf::Print(float(lineX - 1), float(lineY), 1, 1, outline, start, length);
      GraphicsPerf::Print(float(lineX + 1), float(lineY), 1, 1, outline, start, length);
      GraphicsPerf::Print(float(lineX), float(lineY - 1), 1, 1, outline, start, length);
      GraphicsPerf::Print(float(lineX), float(lineY + 2), 1, 1, outline, start, length);
    }
    GraphicsPerf::Print(float(lineX), float(lineY), 1, 1, colour, start, length);
    if (lines != nullptr) ++*lines;
  });
}

int Outlined(int x, int y, uint32_t outline, uint32_t colour, const char* text) {
  GraphicsPerf::Print(float(x - 1), float(y - 1), 1, 1, outline, text, -1);
  GraphicsPerf::Print(float(x + 1), float(y - 1), 1, 1, outline, text, -1);
  GraphicsPerf::Print(float(x - 1), float(y + 1), 1, 1, outline, text, -1);
  GraphicsPerf::Print(float(x + 1), float(y + 1), 1, 1, outline, text, -1);
  // The 2 covers the outline's pixel on either side: a text 40 wide answers 42.
  return GraphicsPerf::Print(float(x), float(y), 1, 1, colour, text, -1) + 2;
}

void Bar(Vertex* out, uint32_t colour, float left, float right, float top, float bottom) {
  Quad(out, left, top, right, bottom, kBarDepth, colour, 0, 0, 0, 0);
}

}  // namespace

namespace GraphicsPerf {

// Works in two passes over the batch: it reserves six vertices for each character, then gives back
// those that tabs, blanks and missing glyphs did not use. When the reservation fails it still
// moves the pen, so the width answered stays the same.
int Print(float x, float y, float scaleX, float scaleY, uint32_t colour, const char* text, int count) {
  if (text == nullptr) return 0;
  const int length = Length(text, count);
  // Text starts on a whole pixel; the fraction of x and y is dropped.
  const int startX = int(x);
  float pen = float(startX);
  const float top = float(int(y));
  Vertex* out = Reserve(kPrimTriangleList, g_pDebugFont, length * 6);
  int drawn = 0;
  for (int i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\t') {
      // Tab stops are multiples of 64 counted from the left edge of the screen, not from the start
      // of the text. A pen at 70 goes to 128, while one already at 64 stays there.
      pen = float(int((pen + (kTabStop - 1)) / kTabStop) * kTabStop);
      continue;
    }
    const unsigned char* glyph = Glyph(c);
    // Blanks and codes without a glyph move the pen but take no quad, so they do not count in
    // drawn.
    if (glyph == nullptr || c == ' ') {
      pen += float(Advance(c)) * scaleX;
      continue;
    }
    const float width = float(glyph[2]) * scaleX, height = float(glyph[3]) * scaleY;
    if (out != nullptr) {
      // Quads are packed by drawn rather than by i, which keeps the unused vertices together at
      // the end. Texture coordinates are texels over the texture size: a glyph at left 64 starts
      // at 64 / 256 = 0.25.
      Quad(out + drawn * 6, pen, top, pen + width, top + height, kTextDepth, colour,
           glyph[0] / kFontTextureWidth, glyph[1] / kFontTextureHeight,
           (glyph[0] + glyph[2]) / kFontTextureWidth, (glyph[1] + glyph[3]) / kFontTextureHeight);
    }
    ++drawn;
    pen += width;
  }
  // FreeVerts is told only a count, so nothing else may be allocated between the reservation and
  // this call.
  if (out != nullptr && drawn < length) Graphics::FreeVerts((length - drawn) * 6);
  return int(pen) - startX;
}

// Measures at scale 1 and does not apply Print's tab stops, so the two can differ for text with
// tabs.
int strwidth(const char* text, int count) {
  if (text == nullptr) return 0;
  const int length = Length(text, count);
  int width = 0;
  for (int i = 0; i < length; ++i) width += Advance(static_cast<unsigned char>(text[i]));
  return width;
}

int printf(int x, int y, uint32_t colour, const char* format, ...) {
  char text[kOverlayFormatBytes];
  va_list args;
  va_start(args, format);
  Format(text, format, args);
  va_end(args);
  return Print(float(x), float(y), 1, 1, colour, text, -1);
}

int oprintf(int x, int y, uint32_t outline, uint32_t colour, const char* format, ...) {
  // Leaving here answers 0; an empty text drawn through Outlined would answer 2.
  if (format == nullptr) return 0;
  char text[kOverlayFormatBytes];
  va_list args;
  va_start(args, format);
  Format(text, format, args);
  va_end(args);
  return Outlined(x, y, outline, colour, text);
}

int cprintf(int y, int width, uint32_t colour, const char* format, ...) {
  char text[kOverlayFormatBytes];
  va_list args;
  va_start(args, format);
  Format(text, format, args);
  va_end(args);
  // The added 1 rounds an odd remainder up: a text 40 wide in a width of 101 starts at 62 / 2 =
  // 31. A text wider than the width starts left of 0.
  const int x = (width + 1 - strwidth(text, -1)) / 2;
  return Print(float(x), float(y), 1, 1, colour, text, -1);
}

int coprintf(int y, uint32_t outline, uint32_t colour, const char* format, ...) {
  if (format == nullptr) return 0;
  char text[kOverlayFormatBytes];
  va_list args;
  va_start(args, format);
  Format(text, format, args);
  va_end(args);
  const int x = (g_DeviceWidth + 1 - strwidth(format, -1)) / 2;
  return Outlined(x, y, outline, colour, text);
}

int oprintf_wrap(int x, int y, uint32_t outline, uint32_t colour, const char* format, ...) {
  if (format == nullptr) return 0;
  char text[kOverlayFormatBytes];
  va_list args;
  va_start(args, format);
  Format(text, format, args);
  va_end(args);
  return WrapOutlined(x, y, outline, colour, text, nullptr);
}

// Undoes the XOR first and formats second, so the arguments are matched against the decoded
// format. The compiler cannot check them, as the stored text is not a readable format.
int oprintf_wrap_decode(int x, int y, uint32_t outline, uint32_t colour, const char* format, ...) {
  if (format == nullptr) return 0;
  char decoded[kOverlayFormatBytes];
  size_t length = 0;
  // The scan stops at the first zero byte. The letter Z equals the key and would be stored as
  // zero, so a stored format cannot contain it. One byte is kept for the terminator.
  for (; format[length] != 0 && length + 1 < sizeof decoded; ++length)
    decoded[length] = char(static_cast<unsigned char>(format[length]) ^ kOverlayTextKey);
  decoded[length] = 0;
  char text[kOverlayFormatBytes];
  va_list args;
  va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::vsnprintf(text, sizeof text, decoded, args);
#pragma GCC diagnostic pop
  va_end(args);
  // Adds the lines drawn to g_Called, which oprintf_wrap does not touch.
  return WrapOutlined(x, y, outline, colour, text, &g_Called);
}

void RenderRectangle(float x, float y, float width, float height, uint32_t colour) {
  Vertex* out = Reserve(kPrimTriangleStrip, White(), 4);
  if (out == nullptr) return;
  // Strip order: bottom left, top left, bottom right, top right. Another order would fold the two
  // triangles over each other.
  out[0] = {x, y + height, 0, colour, 0, 0};
  out[1] = {x, y, 0, colour, 0, 0};
  out[2] = {x + width, y + height, 0, colour, 0, 0};
  out[3] = {x + width, y, 0, colour, 0, 0};
}

void BuildPerfDisplay() {
  // While the game is paused neither the bars nor the grid is drawn.
  if (Run_Paused) return;
  const int blocks = RecordCount();
  const float width = float(RegionWidth());
  if (Vertex* out = Reserve(kPrimTriangleList, White(), blocks * 6)) {
    for (int i = 0; i < blocks; ++i) {
      const TimingRecord& record = Record(i);
      // A block still open ends where it started.
      const int64_t end = std::max(record.end, record.start);
      // Times are taken relative to ms_Time and scaled so that ms_Resolution spans the region. A
      // block from a quarter to half of ms_Resolution covers 100 to 200 in a region 400 wide.
      AddPerfBar(out + i * 6, record.colour, float(record.start - ms_Time) / ms_Resolution * width,
                 float(end - ms_Time) / ms_Resolution * width);
    }
  }
  if (Vertex* lines = Reserve(kPrimLineList, White(), 10)) {
    // Five marks, at 0, 100, 200, 300 and 400 for a width of 400. The division is whole, so a
    // width of 402 also puts the last mark at 400.
    const int quarter = RegionWidth() / 4;
    for (int k = 0; k < 5; ++k) {
      lines[k * 2] = {float(k * quarter), 8, kGridDepth, kWhite, 0, 0};
      lines[k * 2 + 1] = {float(k * quarter), 20, kGridDepth, kWhite, 0, 0};
    }
    // Ten vertices, two for each of the five lines.
    g_numDebugLineVerts += 10;
  }
}

void DisplayFPS(float fps) {
  BuildPerfDisplay();
  // The rate is cut to a whole number, so 59.9 shows as 59.
  oprintf(0, 0, kBlack, kWhite, "%dfps\t\t(%d)(%d)", int(fps), g_numTextureSwaps, g_numVertexBatches);
}

// Each bar begins where the previous one ended. For 6 MiB against a g_MaxMemory of 24 MiB, a
// region 800 wide gets a bar of 200.
void AddMemoryBar(int64_t bytes, uint32_t colour, void* sixVertices) {
  const float left = g_LastBarEdge;
  const float right = left + float(double(bytes) / double(g_MaxMemory) * RegionWidth());
  // Without vertices nothing is drawn, yet the edge and the primitive count below still advance.
  if (sixVertices != nullptr) Bar(static_cast<Vertex*>(sixVertices), colour, left, right, 30, 40);
  g_LastBarEdge = right;
  g_MemoryPrims += 2;
}

void GenerateMemoryPerf() {
  const OverlayMemoryFigures figures = s_memorySource != nullptr ? s_memorySource() : DefaultMemory();
  // Tripling a value of 0 or less would never pass the total and the loop below would not end, so
  // the starting value is put back first.
  if (g_MaxMemory <= 0) g_MaxMemory = kStartMaxMemory;
  while (figures.total > g_MaxMemory) g_MaxMemory *= 3;
  // Must come before the first bar, or the row would continue from the end of the last drawing.
  // The scale itself is not reset: a total of 30 MiB raises it to 72 MiB and it stays there.
  g_LastBarEdge = 0.0f;
  Vertex* out = Reserve(kPrimTriangleList, White(), 4 * 6);
  // Each figure contains the one before it, so the bars show differences that add up to the total.
  // Data 2, standard 5, in use 9 and total 12 give bars of 2, 3, 4 and 3.
  const int64_t bars[4] = {figures.gameDataSize, figures.standardSize - figures.gameDataSize,
                           figures.inUse - figures.standardSize, figures.total - figures.inUse};
  const uint32_t colours[4] = {0xffff0000, 0xff00ff00, 0xffffff00, 0xff808080};
  for (int i = 0; i < 4; ++i) AddMemoryBar(bars[i], colours[i], out != nullptr ? out + i * 6 : nullptr);
}

void DisplayVersionInfo() {
  const int width = RegionWidth();
  RenderRectangle(0, 0, float(width), 100, 0xc0000000);
  cprintf(40, width, kWhite, "Quja Games Runner v%d.%d(%d)[%s]", 2024, 0, 0, "r32908");
  // The game's line appears only when DebugOverlay_GameInfo answers true; the rest of the banner
  // does not depend on it.
  OverlayGameInfo game;
  if (DebugOverlay_GameInfo(&game))
    cprintf(54, width, kWhite, "Game : %s v%d.%d", game.name.c_str(), game.major, game.minor);
  printf(width - 80, 80, kWhite, "CLOSE");
  const uint32_t flags = ms_DisplayFlags;
  if ((flags & (kPerfOverlayOpen | kPerfVersionLines)) != 0) {
    // The overlay-open flag makes both lines read ON, whatever the window flags say.
    printf(10, 10, kWhite, "%s",
           (flags & (kPerfOverlayOpen | kPerfWindowFps)) != 0 ? "FPS : ON" : "FPS : OFF");
    printf(10, 30, kWhite, "%s",
           (flags & (kPerfOverlayOpen | kPerfWindowAudio)) != 0 ? "AUDIO : ON" : "AUDIO : OFF");
  }
}

}  // namespace GraphicsPerf

// The pointer must have room for six vertices in the batch's textured layout.
void AddPerfBar(void* sixVertices, uint32_t colour, float left, float right) {
  Bar(static_cast<Vertex*>(sixVertices), colour, left, right, 10, 20);
}

bool CheckInRect(float x, float y, float width, float height) {
  // A point on an edge is outside, so a rectangle without width or height holds no point.
  return g_PerfPosX > x && g_PerfPosX < x + width && g_PerfPosY > y && g_PerfPosY < y + height;
}

// The pointer's cell of a 10 x 10 grid over the region; the sequence entry
// at g_PerfDebugCount packs the target column (bits 0-7), row (8-15) and
// tolerance (16-23). A step within tolerance advances the counter, and
// reaching the length answers true (the counter back to 0); any other step
// resets it.
bool CheckSequence(int* counter, const uint32_t* sequence, int length) {
  // At least 1, so that a region not yet sized does not divide by zero.
  const int width = std::max(region_width, 1), height = std::max(region_height, 1);
  // In a region 800 wide, x = 250 falls in column 3. An x equal to the width gives column 10,
  // which is off the grid.
  const int column = int(g_PerfPosX / float(width) * 10), row = int(g_PerfPosY / float(height) * 10);
  // A pointer off the grid leaves the counter as it was; only a step on the grid can reset it.
  if (column < 0 || column > 9 || row < 0 || row > 9 || counter == nullptr || sequence == nullptr)
    return false;
  const uint32_t entry = g_PerfDebugCount >= 0 && g_PerfDebugCount < length ? sequence[g_PerfDebugCount] : 0;
  const int targetColumn = int(entry & 0xff), targetRow = int((entry >> 8) & 0xff),
            tolerance = int((entry >> 16) & 0xff);
  // An entry of 0x010203 means column 3, row 2, tolerance 1, and accepts columns 2 to 4 in rows 1
  // to 3.
  if (std::abs(column - targetColumn) <= tolerance && std::abs(row - targetRow) <= tolerance) {
    if (++*counter >= length) {
      *counter = 0;
      return true;
    }
    return false;
  }
  *counter = 0;
  return false;
}

void BitmapText_SetMemorySource(OverlayMemorySource source) { s_memorySource = source; }

// Puts back the starting values of the globals defined here and the default memory source.
void BitmapText_Reset() {
  g_MaxMemory = kStartMaxMemory;
  g_LastBarEdge = 0.0f;
  g_MemoryPrims = 0;
  g_Called = 0;
  g_PerfPosX = g_PerfPosY = 0.0f;
  g_PerfDebugCount = 0;
  s_memorySource = nullptr;
}
