// Controller mappings: for one model of controller (a GUID), which raw
// button, axis or hat provides each of 40 logical controls, in the text form
// of the SDL game-controller database. The database is a list filled at
// start and by scripts; a newer line for a GUID hides an older one.
#pragma once

#include <cstdint>

// Logical controls; the name table below keeps their order.
enum eGPUserId {
  GP_A,
  GP_B,
  GP_X,
  GP_Y,
  GP_LEFTSHOULDER,
  GP_RIGHTSHOULDER,
  GP_LEFTTRIGGER,
  GP_RIGHTTRIGGER,
  GP_GUIDE,
  GP_START,
  GP_LEFTSTICK,
  GP_RIGHTSTICK,
  GP_DPUP,
  GP_DPDOWN,
  GP_DPLEFT,
  GP_DPRIGHT,
  GP_LEFTX,
  GP_LEFTX_POS,
  GP_LEFTX_NEG,
  GP_LEFTY,
  GP_LEFTY_POS,
  GP_LEFTY_NEG,
  GP_RIGHTX,
  GP_RIGHTX_POS,
  GP_RIGHTX_NEG,
  GP_RIGHTY,
  GP_RIGHTY_POS,
  GP_RIGHTY_NEG,
  GP_BACK,
  GP_MISC1,
  GP_MISC2,
  GP_MISC3,
  GP_MISC4,
  GP_PADDLE1,
  GP_PADDLE2,
  GP_PADDLE3,
  GP_PADDLE4,
  GP_TOUCHPAD,
  GP_MISC5,
  GP_MISC6,
  GP_USER_COUNT
};

struct GPName2Id {
  const char* name;
  int id;
};
extern const GPName2Id g_GPName2Id[GP_USER_COUNT + 1];

enum GamepadPlatform {
  GP_PLATFORM_WINDOWS = 0,
  GP_PLATFORM_MACOS = 1,
  GP_PLATFORM_ANDROID = 4,
  GP_PLATFORM_LINUX = 6
};
// The platform this runner reads and writes mappings for.
constexpr int kGamepadRunnerPlatform = GP_PLATFORM_LINUX;

struct SGamepadEntry {
  enum Type { NONE = 0, AXIS = 1, BUTTON = 2, HAT = 3 };
  enum Flag { POSITIVE = 1, NEGATIVE = 2, INVERTED = 4 };
  int32_t type = NONE;
  int32_t index = -1;
  int32_t hatMask = -1;
  int32_t flags = 0;

  // One value such as "b3", "-a2~" or "h0.4"; false (entry left empty) on
  // anything else.
  bool FromString(const char* text);
  bool operator==(const SGamepadEntry&) const = default;
};

struct SGamepadMapping {
  SGamepadMapping* next = nullptr;
  char* guid = nullptr;
  char* name = nullptr;
  int32_t platform = kGamepadRunnerPlatform;
  bool databaseEntry = false;
  SGamepadEntry entries[GP_USER_COUNT];

  SGamepadMapping(const char* guidText, const char* nameText);
  ~SGamepadMapping();
  SGamepadMapping(const SGamepadMapping&) = delete;
  SGamepadMapping& operator=(const SGamepadMapping&) = delete;

  static SGamepadMapping* s_pGPDatabaseEntries;

  // A new mapping, or null without a GUID and a name each ended by a comma.
  static SGamepadMapping* CreateFromString(const char* text);
  // Every mapping line of the text goes to the front of the database; the
  // number added.
  static int CreateFromFileAsString(const char* data, int length);
  // The file from the save area, else the bundle; the number added.
  static int CreateFromFile(const char* name);
  // The newest database entry for the 16 GUID bytes on this platform.
  static SGamepadMapping* FindFromGUID(const uint8_t guid[16]);
  static SGamepadMapping* FindFromGUIDText(const char* text);
  // Puts a parsed mapping at the front of the database.
  static void AddToDatabase(SGamepadMapping* mapping);
  // Empties the database (shutdown and tests).
  static void ClearDatabase();

  // A new[] text the caller deletes.
  char* ToString() const;
  float GetMappedPadValue(int id, const float* axes, int axisCount, const float* buttons, int buttonCount,
                          const uint32_t* hats, int hatCount) const;
  void GetMappedAxes(bool* flags, int count) const;
  void GetMappedButtons(bool* flags, int count) const;
};

// The 16 bytes as 32 lower-case hexadecimal digits (out holds 33 bytes).
void GamepadGuidText(const uint8_t guid[16], char out[33]);
// The built-in database text (built once, on first use).
const char* GamepadBuiltinDatabase();
// Start-up's load: the built-in text, "gamecontrollerdb.txt", then the
// environment's extra mapping.
void GamepadLoadDatabase();
