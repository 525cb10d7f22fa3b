// The ten best scores with a player name each, kept across runs in
// "hiscore.dat" in the save area. The table starts as ten "<nobody>" entries
// with score 0, is read from the file the first time a built-in needs it, and
// is written back at exit when an insertion changed it.
//
// "hiscore.dat", little-endian: "HISC", the file's length (u32), then the ten
// entries best first, each its name's length L (u32; 0 for no name), the L
// name bytes, 0xF0 pad bytes up to a multiple of 4, and the score (s32).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kHighScoreCount = 10;
// Longer names end the reading of a file (the entry and those below keep
// their values); longer names are saved cut to this at a character boundary.
constexpr uint32_t kHighScoreMaxNameLength = 256;
extern const char* const g_pHiScoreFilename;  // "hiscore.dat"

// Start-up: the default table. Exit: the file saved when the table changed.
void INITIALIZE_Score();
void FINALIZE_Score();

// Every place "<nobody>" with 0; the changed flag is left alone.
void HighScore_Clear();
// Goes before the first place with a strictly lower score, the places below
// moving down and the tenth dropping out; nothing when no place is lower.
// Null name: an entry without a name.
void HighScore_Add(const char* name, int32_t score);
// Places 1 to 10; any other place answers 0 and null.
int32_t HighScore_Value(int position);
const char* HighScore_Name(int position);  // null for an entry without a name
bool HighScore_Changed();

// The first use of the table by a built-in loads the file; marking it loaded
// without reading (highscore_clear) keeps the file unread for the run.
void HighScore_EnsureLoaded();
void HighScore_MarkLoaded();
// Reads "hiscore.dat" from the save area over the table; false (table as it
// was) when it is missing or malformed. Clears the changed flag either way.
bool HighScore_InitLoad();
// The same from bytes: refused unless they start with "HISC" and hold at
// least the stored length; reads never pass that length.
bool HighScore_LoadBytes(const uint8_t* data, size_t length);
// The file's bytes for the table as it is.
std::vector<uint8_t> HighScore_FileBytes();
// Writes the file through a temporary one renamed over it, so a failed save
// leaves the old table; clears the changed flag either way.
bool HighScore_Save();

// Defaults, unchanged, not loaded (tests).
void HighScore_Reset();
