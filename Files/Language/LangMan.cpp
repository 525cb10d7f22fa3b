/*
 * Loads the language chunk into arrays of text pointers and remembers which language is active.
 * Language_Load empties the old table, checks the counts against the chunk length, then walks the
 * words once: entry ids first, then each language's name, region and texts. The static members are
 * shared by all methods, and m_nActiveLanguage indexes m_pLanguages.
 */
#include "Files/Language/LangMan.h"

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/GameReader/GameImage.h"

int32_t CLangMan::m_NumLanguages = 0;
int32_t CLangMan::m_NumStrings = 0;
const char** CLangMan::m_StringIDs = nullptr;
SLanguage* CLangMan::m_pLanguages = nullptr;
int32_t CLangMan::m_nActiveLanguage = -1;

namespace {

// Words ahead of the first entry id; words 1 and 2 of them are the language and entry counts.
constexpr uint32_t kHeadWords = 3;

bool TextAt(const uint8_t* word, const char*& text) { return Wad_Text(ReadU32LE(word), text); }

bool Same(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

}  // namespace

void CLangMan::Reset() {
  if (m_pLanguages != nullptr) {
    // Needs m_NumLanguages to match the array still, so the counts are zeroed only after the
    // deletes.
    for (int32_t i = 0; i < m_NumLanguages; ++i) delete[] m_pLanguages[i].pStrings;
  }
  delete[] m_pLanguages;
  delete[] m_StringIDs;
  m_pLanguages = nullptr;
  m_StringIDs = nullptr;
  m_NumLanguages = 0;
  m_NumStrings = 0;
  m_nActiveLanguage = -1;
}

bool CLangMan::Language_Load(uint8_t* chunk, uint32_t length, uint8_t*) {
  Reset();
  uint32_t languageWord, stringWord;
  if (!Chunk_Word(chunk, length, 1, languageWord) || !Chunk_Word(chunk, length, 2, stringWord)) return false;
  const int32_t languages = int32_t(languageWord);
  const int32_t strings = int32_t(stringWord);
  // A zero or negative count is a valid empty table: Reset has already run, and no language is
  // active.
  if (languages <= 0 || strings <= 0) return true;
  // Each language takes two words more than its entries: 2 languages of 3 entries need 3 + 3 + 2 *
  // 5 = 16 words, or 64 bytes.
  const uint64_t words = kHeadWords + uint64_t(strings) + uint64_t(languages) * (uint64_t(strings) + 2);
  if (words * 4 > length) {
    dbg_csol->Output("Language table of %d languages and %d entries runs past its chunk\n", languages,
                     strings);
    return false;
  }
  m_NumLanguages = languages;
  m_NumStrings = strings;
  m_StringIDs = new const char*[size_t(strings)]();
  // Zeroed, so that Reset can delete every pStrings even when a bad text stops the load before the
  // later languages get theirs.
  m_pLanguages = new SLanguage[size_t(languages)]();
  bool ok = true;
  const uint8_t* p = chunk + kHeadWords * 4;
  for (int32_t i = 0; i < strings && ok; ++i, p += 4) ok = TextAt(p, m_StringIDs[i]);
  for (int32_t l = 0; l < languages && ok; ++l) {
    SLanguage& language = m_pLanguages[l];
    language.pStrings = new const char*[size_t(strings)]();
    ok = TextAt(p, language.pName) && TextAt(p + 4, language.pRegion);
    p += 8;
    for (int32_t i = 0; i < strings && ok; ++i, p += 4) ok = TextAt(p, language.pStrings[i]);
  }
  if (!ok) {
    dbg_csol->Output("Language table text lies outside the game file\n");
    Reset();
    return false;
  }
  m_nActiveLanguage = 0;
  return true;
}

void CLangMan::SetActiveLanguage(const char* name, const char* region) {
  if (name == nullptr || region == nullptr || m_NumLanguages <= 0) return;
  int32_t fallback = -1;
  for (int32_t i = 0; i < m_NumLanguages; ++i) {
    const SLanguage& language = m_pLanguages[i];
    if (!Same(language.pName, name)) continue;
    if (Same(language.pRegion, region)) {
      m_nActiveLanguage = i;
      return;
    }
    const bool noRegion = language.pRegion == nullptr || language.pRegion[0] == '\0';
    // With en/US, en with no region and en/GB loaded, a request for en/AU takes 0, moves to 1 for
    // its empty region and stays there.
    if (fallback < 0 || noRegion) fallback = i;
  }
  m_nActiveLanguage = fallback >= 0 ? fallback : 0;
}

bool CLangMan::GetActiveLanguage(std::string& name, std::string& region) {
  name.clear();
  region.clear();
  if (m_nActiveLanguage < 0 || m_nActiveLanguage >= m_NumLanguages) return false;
  const SLanguage& language = m_pLanguages[m_nActiveLanguage];
  if (language.pName != nullptr) name = language.pName;
  if (language.pRegion != nullptr) region = language.pRegion;
  return true;
}
