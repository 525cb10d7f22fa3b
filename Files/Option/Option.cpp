/*
 * Holds the game's option globals and fills them from the options chunk of the game file.
 * Option_Init sets the defaults and registers the chunk loaders. Option_LoadChunk then checks the
 * whole chunk before it changes an option, applies the flag bits and window colour, and sorts the
 * named constants: some act at once, some set the version numbers, and the others are stored as
 * name and value texts in two parallel arrays.
 */
#include "Files/Option/Option.h"

#include <cstdlib>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/NumberParse.h"
#include "Files/Code/RefArray.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/Json/JsonDecode.h"
#include "Files/Language/LangMan.h"
#include "Files/Sound/Audio_Interface.h"
#include "Platform/Timing.h"

namespace {

// The options a game without an options chunk runs with; everything not
// named here starts off.
constexpr bool kShowCursorByDefault = true;
constexpr uint32_t kWindowColourByDefault = 0xFFFFFF;
constexpr bool kScreenKeyByDefault = true;

}  // namespace

bool option_fullscreen = false;
bool option_interpolate = false;
bool option_noborder = false;
bool option_showcursor = kShowCursorByDefault;
bool option_sizeable = false;
uint32_t option_windowcolor = kWindowColourByDefault;
bool option_freeze = false;
bool option_screenkey = kScreenKeyByDefault;
bool option_writeerrors = false;
bool option_variableerrors = false;
bool g_Collision_Compatibility_Mode = false;
bool g_bInAWindow = false;
bool g_bWallpaperMode = false;

int32_t option_const_numb = 0;
std::vector<std::string> option_const_name;
std::vector<std::string> option_const_val;

int32_t g_GameVersionMajor = 0;
int32_t g_GameVersionMinor = 0;
int32_t g_GameVersionBuild = 0;
int32_t g_GameVersionRevision = 0;

namespace {

constexpr uint32_t kLayoutVersion = 2;
constexpr uint32_t kFlagWords = 2;  // words 2 and 3
constexpr uint32_t kColourWord = 5;
constexpr uint32_t kConstantCountWord = 15;
constexpr uint32_t kFirstConstantWord = 16;

// Takes 64 bits because the flags span two words: bit 32 is the lowest bit of the second word.
bool Bit(uint64_t flags, int bit) { return ((flags >> bit) & 1u) != 0; }

void ApplyFlags(uint64_t flags) {
  // g_bInAWindow overrides the file, as g_bWallpaperMode does for the sandbox bit below, so both
  // must be set before the chunk is loaded.
  option_fullscreen = Bit(flags, 0) && !g_bInAWindow;
  option_interpolate = Bit(flags, 1);
  option_noborder = Bit(flags, 3);
  option_showcursor = Bit(flags, 4);
  option_sizeable = Bit(flags, 5);
  option_screenkey = Bit(flags, 9);
  option_freeze = Bit(flags, 15);
  option_writeerrors = Bit(flags, 20);
  option_aborterrors = Bit(flags, 21);
  option_variableerrors = Bit(flags, 22);
  g_Collision_Compatibility_Mode = Bit(flags, 27);
  option_disablesandbox = Bit(flags, 28) && !g_bWallpaperMode;
  g_fCopyOnWriteEnabled = Bit(flags, 29);
  // The strict behaviours are on unless their bit is set.
  g_strictJsonHandling = !Bit(flags, 30);
  g_strictStringNumberConversion = !Bit(flags, 31);
  g_strictMethodOther = !Bit(flags, 32);
  Audio_ThrowOnError(!Bit(flags, 33));
}

// Must name exactly what ApplySpecial handles, because the else branch there takes any other name
// for the draw colour.
bool IsSpecialApplied(const char* name) {
  return std::strcmp(name, "@@SleepMargin") == 0 || std::strcmp(name, "@@DrawColour") == 0;
}

// Returns the global that a version constant sets, or null for an ordinary constant.
int32_t* VersionField(const char* name) {
  if (std::strcmp(name, "@@VersionMajor") == 0) return &g_GameVersionMajor;
  if (std::strcmp(name, "@@VersionMinor") == 0) return &g_GameVersionMinor;
  if (std::strcmp(name, "@@VersionBuild") == 0) return &g_GameVersionBuild;
  if (std::strcmp(name, "@@VersionRevision") == 0) return &g_GameVersionRevision;
  return nullptr;
}

void ApplySpecial(const char* name, const char* value) {
  if (std::strcmp(name, "@@SleepMargin") == 0) {
    Timing_SetSleepMargin(std::atoi(value));
  } else {
    // Decimal, octal (leading 0) or hexadecimal (leading 0x).
    Draw_Color = g_InitialDrawColor = uint32_t(std::strtoul(value, nullptr, 0));
  }
}

// Points at texts inside the game file; nothing is copied until Option_LoadChunk stores the
// strings.
struct Pair {
  const char* name;
  const char* value;
};

// The constant pairs, every text checked to lie in the game file.
bool ReadPairs(const uint8_t* chunk, uint32_t length, uint32_t count, std::vector<Pair>& pairs) {
  // The sum is done in 64 bits because `count` comes from the file. Three constants need (16 + 6)
  // * 4 = 88 bytes; a count of 0x80000000 would wrap to 64 bytes in 32 bits and pass.
  if ((uint64_t(kFirstConstantWord) + 2 * uint64_t(count)) * 4 > length) {
    dbg_csol->Output("Options: %u constants run past the chunk\n", count);
    return false;
  }
  pairs.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = chunk + (kFirstConstantWord + 2 * size_t(i)) * 4;
    // Null texts are refused as well, since the names go to strcmp and the values to number
    // parsing or std::string.
    if (!Wad_Text(ReadU32LE(p), pairs[i].name) || !Wad_Text(ReadU32LE(p + 4), pairs[i].value) ||
        pairs[i].name == nullptr || pairs[i].value == nullptr) {
      dbg_csol->Output("Options: constant %u lies outside the game file\n", i);
      return false;
    }
  }
  return true;
}

void SetDefaultOptions() {
  option_fullscreen = false;
  option_interpolate = false;
  option_noborder = false;
  option_showcursor = kShowCursorByDefault;
  option_sizeable = false;
  option_windowcolor = kWindowColourByDefault;
  option_freeze = false;
  option_screenkey = kScreenKeyByDefault;
  option_displayerrors = kDisplayErrorsByDefault;
  option_writeerrors = false;
  option_aborterrors = kAbortErrorsByDefault;
  option_variableerrors = false;
  // Also empties the constants, so that none from an earlier load remain.
  Option_Quit();
}

}  // namespace

void Option_Init() {
  SetDefaultOptions();
  RegisterChunkLoader(ChunkTag("OPTN"), Option_LoadChunk);
  RegisterChunkLoader(ChunkTag("LANG"), MalformedUnlessLoaded<CLangMan::Language_Load>);
}

// Goes further than the defaults: it also clears the window and wallpaper modes, which ApplyFlags
// reads, and the version numbers.
void Option_Reset() {
  SetDefaultOptions();
  g_Collision_Compatibility_Mode = false;
  g_bInAWindow = false;
  g_bWallpaperMode = false;
  g_GameVersionMajor = 0;
  g_GameVersionMinor = 0;
  g_GameVersionBuild = 0;
  g_GameVersionRevision = 0;
}

void Option_Quit() {
  option_const_numb = 0;
  option_const_name.clear();
  option_const_val.clear();
}

// Malformed means the chunk is too short or its constants cannot be read; Refused means a layout
// version other than kLayoutVersion.
ChunkResult Option_LoadChunk(uint8_t* chunk, uint32_t length, uint8_t*) {
  uint32_t word0;
  if (!Chunk_Word(chunk, length, 0, word0)) return ChunkResult::Malformed;
  // Only a first word with its top bit set introduces the layout read below. Otherwise the options
  // stay as they are, the arrays are sized to the current count, and the chunk counts as loaded.
  if (int32_t(word0) >= 0) {
    option_const_name.resize(size_t(option_const_numb));
    option_const_val.resize(size_t(option_const_numb));
    return ChunkResult::Loaded;
  }
  uint32_t version, low, high, colour, count;
  if (!Chunk_Word(chunk, length, 1, version)) return ChunkResult::Malformed;
  if (version != kLayoutVersion) {
    dbg_csol->Output("Options chunk layout version %u is not read; the default options stay\n", version);
    return ChunkResult::Refused;
  }
  if (!Chunk_Word(chunk, length, kFlagWords, low) || !Chunk_Word(chunk, length, kFlagWords + 1, high) ||
      !Chunk_Word(chunk, length, kColourWord, colour) ||
      !Chunk_Word(chunk, length, kConstantCountWord, count)) {
    dbg_csol->Output("Options chunk of %u bytes is too short\n", length);
    return ChunkResult::Malformed;
  }
  // All pairs are read before the first option changes, so a bad constant leaves the earlier
  // options untouched.
  std::vector<Pair> pairs;
  if (!ReadPairs(chunk, length, count, pairs)) return ChunkResult::Malformed;

  ApplyFlags(uint64_t(high) << 32 | low);
  option_windowcolor = colour;
  GR_Window_Set_Color(colour);

  int32_t kept = int32_t(count);
  // The first pass applies the special constants in file order, so of two @@DrawColour pairs the
  // later one stands. Each lowers the count of constants to store.
  for (const Pair& pair : pairs) {
    if (!IsSpecialApplied(pair.name)) continue;
    ApplySpecial(pair.name, pair.value);
    --kept;
  }
  option_const_numb = kept;
  option_const_name.assign(size_t(kept), std::string());
  option_const_val.assign(size_t(kept), std::string());
  // Counts stored constants apart from the pairs read, so skipped ones leave no hole: for A,
  // @@DrawColour, B, the texts of B go to index 1.
  size_t next = 0;
  for (const Pair& pair : pairs) {
    if (IsSpecialApplied(pair.name)) continue;
    // A version constant goes to its global as a number and takes no place in the arrays; a value
    // that does not start with a number gives 0.
    if (int32_t* field = VersionField(pair.name)) {
      *field = std::atoi(pair.value);
      continue;
    }
    option_const_name[next] = pair.name;
    option_const_val[next] = pair.value;
    ++next;
  }
  return ChunkResult::Loaded;
}

// Folds Malformed and Refused into false, for callers that need no reason.
bool Option_Load(uint8_t* chunk, uint32_t length, uint8_t* base) {
  return Option_LoadChunk(chunk, length, base) == ChunkResult::Loaded;
}
