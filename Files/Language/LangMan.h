// The runner-side language table of the "LANG" chunk: entry ids and one
// text per entry and language, all pointing into the loaded game file.
#pragma once

#include <cstdint>
#include <string>

struct SLanguage {
  const char* pName;
  const char* pRegion;
  const char** pStrings;  // one per entry, in entry order
};

class CLangMan {
 public:
  static int32_t m_NumLanguages;
  static int32_t m_NumStrings;
  static const char** m_StringIDs;
  static SLanguage* m_pLanguages;
  static int32_t m_nActiveLanguage;  // -1 when the table is empty

  // Reads "LANG". False (and an empty table) when the chunk is too short for
  // its counts or a text lies outside the game file.
  static bool Language_Load(uint8_t* chunk, uint32_t length, uint8_t* base);
  // Chooses the language of that name and region, else a language of that
  // name (the last one with an empty region, else the first), else language 0.
  static void SetActiveLanguage(const char* name, const char* region);
  // The active language's name and region; both empty and false when none.
  static bool GetActiveLanguage(std::string& name, std::string& region);
  // Forgets the table.
  static void Reset();
};
