/*
 * Prints a two-column table of texture group names and their status straight onto the screen. The
 * names are measured in a first pass to place the status column, and a second pass prints a row
 * for each group that is not internal.
 */
#include "Files/DebugOverlay/TextureGroupDisplay.h"

#include <algorithm>
#include <cstring>

#include "Files/DebugOverlay/BitmapText.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/TextureLoad/TextureLoadManager.h"

namespace {

constexpr uint32_t kOutline = 0xff000000, kText = 0xffffffff;
constexpr int kLeft = 10, kTop = 100, kMinimumColumn = 200, kColumnGap = 20, kColumnMargin = 10;
constexpr const char kInternalPrefix[] = "__QJ__";

// Turns a missing group or name into an empty string, so callers can measure, compare and print
// the result without a null check.
const char* Name(const TextureGroupInfo* group) {
  return group != nullptr && group->name != nullptr ? group->name : "";
}

}  // namespace

const char* TextureGroupDisplay_StatusText(int status) {
  switch (status) {
    case 0:
      return "Unloaded";
    case 1:
      return "Loading";
    case 2:
      return "Loaded";
    case 3:
      return "Fetched";
    default:
      return "Unknown";
  }
}

void TextureGroupInfo_DrawDebugDisplay() {
  const int count = TextureGroupInfo_Count();
  int widest = 0;
  for (int i = 0; i < count; ++i)
    widest = std::max(widest, GraphicsPerf::strwidth(Name(TextureGroupInfo_GetFromIndex(i)), -1));
  // A widest name of 250 puts the column at 250 + 20 + 10 = 280; names up to 180 wide leave it at
  // 210. Internal names count towards the width although they are not printed.
  const int column = std::max(kMinimumColumn, widest + kColumnGap) + kColumnMargin;
  const int lineHeight = int(GraphicsPerf::ms_heightFont);
  GraphicsPerf::oprintf(kLeft, kTop, kOutline, kText, "Texture Group Info");
  int y = kTop + 2 * lineHeight;
  GraphicsPerf::oprintf(kLeft, y, kOutline, kText, "Name:");
  GraphicsPerf::oprintf(column, y, kOutline, kText, "Status:");
  for (int i = 0; i < count; ++i) {
    const char* name = Name(TextureGroupInfo_GetFromIndex(i));
    // The size includes the terminator, so one less compares just the prefix. Skipping before y
    // advances leaves no gap in the table.
    if (std::strncmp(name, kInternalPrefix, sizeof kInternalPrefix - 1) == 0) continue;
    y += lineHeight;
    GraphicsPerf::oprintf(kLeft, y, kOutline, kText, "%s", name);
    GraphicsPerf::oprintf(column, y, kOutline, kText, "%s",
                          TextureGroupDisplay_StatusText(TextureGroupInfo_GetStatus(i)));
  }
}
