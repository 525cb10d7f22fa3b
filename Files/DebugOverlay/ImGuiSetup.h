// Dear ImGui's one-time set-up for the overlay, and the fonts scripts add to
// it. Main thread only.
#pragma once

// Once: checks the library's version and layout, creates the context with
// the dark style, starts both back ends and puts the overlay's log on the
// console's output hook (a hook already there keeps receiving every text).
// Nothing when already done.
void ImGui_DoInit();
bool ImGui_IsInitialised();
// The console's output hook to the overlay's log, the hook it held before
// still called after it (what ImGui_DoInit does).
void ImGui_InstallOutputHook();

// Queues glyphs of a TrueType font image to merge into the overlay's font
// before the next ImGui frame. The data must stay alive for as long as the
// program runs: the atlas reads it again on every rebuild. Kind: 0 Greek,
// 1 Korean, 2 Japanese, 3 Chinese (full), 4 Chinese (simplified common),
// 5 Cyrillic, 6 Thai, 7 Vietnamese, anything else the default Latin ranges.
struct DebugFontInfo;
DebugFontInfo* Debug_AddFont(void* data, int size, int pixelSize, int kind);
// Adds every queued font (newest first), rebuilding the atlas and its texture;
// data that is not a whole font image is dropped.
void ActionFontInfo();
int Debug_QueuedFontCount();

// The glyph ranges of a kind (the table above).
const unsigned short* Debug_FontGlyphRanges(int kind);
