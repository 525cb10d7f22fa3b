#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

// One ini text parsed into named sections of named keys. The grammar and the
// written form are what stored settings and save texts depend on, byte for byte.
class IniFile {
 public:
  struct Key {
    std::string m_name;
    std::string m_value;
    int m_order = 0;
  };

  struct Section {
    std::string m_name;
    int m_nextKeyOrder = 0;
    int m_order = 0;
    std::map<std::string, Key> m_keys;
  };

  // An empty ini with no file name.
  IniFile();
  // Keeps name; with read the text is fetched and parsed at once (the save-area
  // file unless bundleOnly, else the bundle file), otherwise ReadIniFile does it.
  IniFile(const char* name, bool read, bool bundleOnly);

  // Parses a copy of text as this ini's text.
  void SetText(const char* text, size_t length);
  void SetText(const std::string& text) { SetText(text.data(), text.size()); }

  // Parses the held text, fetching it first when none is held; false when no
  // text could be fetched.
  bool ReadIniFile();

  const Section* GetSection(const char* name) const;
  const Key* GetKey(const char* section, const char* key) const;

  int ReadInt(const char* section, const char* key, int def) const;
  float ReadFloat(const char* section, const char* key, float def) const;
  const char* ReadString(const char* section, const char* key, const char* def) const;

  bool SetKey(const char* section, const char* key, const char* value);
  bool DeleteKey(const char* section, const char* key);
  bool DeleteSection(const char* section);

  // The whole ini as text; written back to the save-area file when changed.
  std::string WriteIniFile(bool sorted);
  size_t CalcFileSize() const;

  static bool comparekeys(const Key* a, const Key* b) { return a->m_order < b->m_order; }
  static bool comparesections(const Section* a, const Section* b) { return a->m_order < b->m_order; }

  bool IsDirty() const { return m_dirty; }
  bool HasFileName() const { return m_hasFileName; }
  const std::string& FileName() const { return m_fileName; }
  const std::map<std::string, Section>& Sections() const { return m_sections; }

 private:
  bool FetchText(bool bundleOnly);
  void Parse();

  std::string m_fileName;
  bool m_hasFileName = false;
  bool m_bundleOnly = false;
  std::unique_ptr<std::string> m_text;  // held only until parsed
  bool m_dirty = false;
  int m_nextSectionOrder = 0;
  std::map<std::string, Section> m_sections;
};
