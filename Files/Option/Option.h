// Game options: window behaviour, error handling, compatibility switches and
// the named constants of the options chunk; and the game-speed factor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Files/IO/Sandbox.h"

enum class ChunkResult;  // Files/GameReader/ChunkLoaders.h

extern bool option_fullscreen;
extern bool option_interpolate;
extern bool option_noborder;
extern bool option_showcursor;
extern bool option_sizeable;
extern uint32_t option_windowcolor;
extern bool option_freeze;
extern bool option_screenkey;
extern bool option_writeerrors;
extern bool option_variableerrors;
// Kept from program start (Option_Init leaves them alone); the sandbox flag
// belongs to the file layer (Files/IO/Sandbox.h).
extern bool g_Collision_Compatibility_Mode;
// Window modes the command line asks for ("-inawindow", "-wallpaper"); they
// override the options chunk's full-screen and sandbox flags.
extern bool g_bInAWindow;
extern bool g_bWallpaperMode;
// option_displayerrors and option_aborterrors belong to the error display,
// g_strictJsonHandling to JSON parsing, g_fCopyOnWriteEnabled to arrays, g_strictStringNumberConversion to
// number parsing and g_strictMethodOther to method calls; this module sets them.

// The named constants (special names taken out).
extern int32_t option_const_numb;
extern std::vector<std::string> option_const_name;
extern std::vector<std::string> option_const_val;

// The game's version numbers ("@@VersionMajor" ...).
extern int32_t g_GameVersionMajor;
extern int32_t g_GameVersionMinor;
extern int32_t g_GameVersionBuild;
extern int32_t g_GameVersionRevision;

// The defaults, no constants; registers the loaders of "OPTN" and "LANG".
void Option_Init();
// Reads "OPTN". Refused for a current-layout chunk of another version than
// 2 (every option keeps its default and start-up goes on); malformed for a
// chunk too short for what it declares or with a text outside the game file.
ChunkResult Option_LoadChunk(uint8_t* chunk, uint32_t length, uint8_t* base);
// The same, true only when the chunk was loaded.
bool Option_Load(uint8_t* chunk, uint32_t length, uint8_t* base);
// Forgets the constant lists.
void Option_Quit();
// Everything this module keeps back to process start, the command line's
// window modes and the game's version numbers included; registers nothing
// (tests).
void Option_Reset();

// 30 / room speed or 30 / measured frame rate when both are above 30 (the
// smaller factor unless the room speed is within 1.2 times the measured
// rate), otherwise 1.
float Speed_Factor();
float Speed_FactorFor(double roomSpeed, int32_t measuredFps);
