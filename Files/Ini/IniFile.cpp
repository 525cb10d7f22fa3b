/*
 * Holds ini data as maps of sections and keys, fills them from text and turns them back into text.
 * Text arrives in m_text through SetText or FetchText, and Parse moves it into m_sections; lookups
 * and edits then work on the maps alone. Edits set m_dirty, which decides whether WriteIniFile
 * also writes the file. The maps iterate by name, so the order numbers given out on insertion are
 * what lets a sorted write restore the order of arrival.
 */
#include "Files/Ini/IniFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/IO/LoadSave.h"

IniFile::IniFile() = default;

namespace {

// The whole file as text, through the file-name layer (save area or bundle).
bool ReadFileText(char* (*read)(const char*, int*), const std::string& name, std::string& out) {
  int length = 0;
  char* block = read(name.c_str(), &length);
  if (block == nullptr) return false;
  out.assign(block, static_cast<size_t>(length));
  MemoryManager::Free(block);
  return true;
}

}  // namespace

IniFile::IniFile(const char* name, bool read, bool bundleOnly)
    : m_fileName(name != nullptr ? name : ""), m_hasFileName(name != nullptr), m_bundleOnly(bundleOnly) {
  if (read) {
    if (FetchText(bundleOnly)) Parse();
  }
}

bool IniFile::FetchText(bool bundleOnly) {
  if (!m_hasFileName) return false;
  auto text = std::make_unique<std::string>();
  bool got = false;
  // A save-area file hides the bundle file of the same name. The bundle is tried only when no save
  // file exists, not when reading one fails.
  if (!bundleOnly && LoadSave::SaveFileExists(m_fileName.c_str()))
    got = ReadFileText(LoadSave::ReadSaveFile, m_fileName, *text);
  else if (LoadSave::BundleFileExists(m_fileName.c_str()))
    got = ReadFileText(LoadSave::ReadBundleFile, m_fileName, *text);
  if (!got) return false;
  // Replaced only after a successful read, so a failed fetch leaves m_text as it was.
  m_text = std::move(text);
  return true;
}

void IniFile::SetText(const char* text, size_t length) {
  // Parse does not clear m_sections, so text given to an ini that is already filled only adds
  // sections whose names are not there yet.
  m_text = std::make_unique<std::string>(text != nullptr ? std::string(text, length) : std::string());
  Parse();
}

bool IniFile::ReadIniFile() {
  // Parse drops the text, so a second call fetches the file again.
  if (!m_text && !FetchText(m_bundleOnly)) return false;
  Parse();
  return true;
}

const IniFile::Section* IniFile::GetSection(const char* name) const {
  if (name == nullptr) return nullptr;
  // Names match exactly, including case.
  auto it = m_sections.find(name);
  return it == m_sections.end() ? nullptr : &it->second;
}

const IniFile::Key* IniFile::GetKey(const char* section, const char* key) const {
  const Section* s = GetSection(section);
  if (s == nullptr || key == nullptr) return nullptr;
  auto it = s->m_keys.find(key);
  return it == s->m_keys.end() ? nullptr : &it->second;
}

int IniFile::ReadInt(const char* section, const char* key, int def) const {
  const Key* k = GetKey(section, key);
  // The default covers a missing key only: a value of "abc" gives 0, and "12abc" gives 12.
  return k == nullptr ? def : std::atoi(k->m_value.c_str());
}

float IniFile::ReadFloat(const char* section, const char* key, float def) const {
  const Key* k = GetKey(section, key);
  return k == nullptr ? def : static_cast<float>(std::atof(k->m_value.c_str()));
}

const char* IniFile::ReadString(const char* section, const char* key, const char* def) const {
  const Key* k = GetKey(section, key);
  // The result points into the stored value, so it must not be used after the key is changed or
  // deleted.
  return k == nullptr ? def : k->m_value.c_str();
}

bool IniFile::SetKey(const char* section, const char* key, const char* value) {
  // Set before the flush test, so that a flush command reaches the write step even when nothing
  // else has changed.
  m_dirty = true;
  // This section name is reserved and is not stored here. INI_FILE_FLUSH with NOW writes at once;
  // other pairs are ignored, and the result is true either way.
  if (section != nullptr && std::strcmp(section, "SYSTEM_COMMAND") == 0) {
    if (key != nullptr && value != nullptr && std::strcmp(key, "INI_FILE_FLUSH") == 0 &&
        std::strcmp(value, "NOW") == 0)
      WriteIniFile(true);
    return true;
  }
  if (section == nullptr || key == nullptr) return false;
  auto sit = m_sections.find(section);
  if (sit == m_sections.end()) {
    sit = m_sections.emplace(section, Section{}).first;
    sit->second.m_name = section;
    sit->second.m_order = m_nextSectionOrder++;
  }
  Section& s = sit->second;
  auto kit = s.m_keys.find(key);
  if (kit == s.m_keys.end()) {
    kit = s.m_keys.emplace(key, Key{}).first;
    kit->second.m_name = key;
    // Only a new key takes a number, so overwriting a value keeps the key's place in a sorted
    // write.
    kit->second.m_order = s.m_nextKeyOrder++;
  }
  kit->second.m_value = value != nullptr ? value : "";
  return true;
}

bool IniFile::DeleteKey(const char* section, const char* key) {
  if (section == nullptr || key == nullptr) return false;
  auto sit = m_sections.find(section);
  if (sit == m_sections.end()) return false;
  // A section that loses its last key stays in the map and is still written as a bare header.
  if (sit->second.m_keys.erase(key) == 0) return false;
  m_dirty = true;
  return true;
}

bool IniFile::DeleteSection(const char* section) {
  if (section == nullptr || m_sections.erase(section) == 0) return false;
  m_dirty = true;
  return true;
}

size_t IniFile::CalcFileSize() const {
  size_t size = 0;
  for (const auto& [name, s] : m_sections) {
    // The 4 covers the brackets and line end, the 5 below covers "=", two quotes and the line end.
    // Section "a" with b="1" counts 5 + 7 = 12.
    size += name.size() + 4;
    for (const auto& [kname, k] : s.m_keys) size += kname.size() + k.m_value.size() + 5;
  }
  return size;
}

namespace {

// Values are written between double quotes. A value holding a double quote
// (and no single quote) is written between single quotes instead, which the
// grammar reads back unchanged; between double quotes it would be cut short.
char QuoteFor(const std::string& value) {
  if (value.find('"') != std::string::npos && value.find('\'') == std::string::npos) return '\'';
  return '"';
}

}  // namespace

std::string IniFile::WriteIniFile(bool sorted) {
  std::vector<const Section*> sections;
  sections.reserve(m_sections.size());
  for (const auto& entry : m_sections) sections.push_back(&entry.second);
  if (sorted) std::sort(sections.begin(), sections.end(), comparesections);

  std::string out;
  out.reserve(CalcFileSize() + 1);
  std::vector<const Key*> keys;
  for (const Section* s : sections) {
    out += '[';
    out += s->m_name;
    out += "]\r\n";
    keys.clear();
    for (const auto& entry : s->m_keys) keys.push_back(&entry.second);
    if (sorted) std::sort(keys.begin(), keys.end(), comparekeys);
    for (const Key* k : keys) {
      char quote = QuoteFor(k->m_value);
      out += k->m_name;
      out += '=';
      out += quote;
      out += k->m_value;
      out += quote;
      out += "\r\n";
    }
  }

  // Without a file name there is nothing to write and the flag is simply cleared. The text is
  // returned whether or not the write worked.
  if (m_dirty) {
    bool written = true;
    if (m_hasFileName)
      written = LoadSave::WriteFile(m_fileName.c_str(), out.data(), static_cast<int>(out.size()));
    // A failed write leaves the ini dirty so that the next write tries again.
    if (written) m_dirty = false;
  }
  return out;
}
