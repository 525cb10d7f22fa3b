// The ini grammar. Nothing is ever rejected: text that does not fit is skipped
// or dropped, so every stored settings or save text reads back the same way.
#include "Files/Ini/IniFile.h"

namespace {

bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

class IniReader {
 public:
  IniReader(const std::string& text) : m_s(text.data()), m_len(text.size()) {
    if (m_len >= 3 && static_cast<unsigned char>(m_s[0]) == 0xEF &&
        static_cast<unsigned char>(m_s[1]) == 0xBB && static_cast<unsigned char>(m_s[2]) == 0xBF)
      m_pos = 3;
  }

  bool AtEnd() const { return m_pos >= m_len; }
  char Peek() const { return m_s[m_pos]; }

  // Skips blanks and comments. Reports whether a line feed or a comment was passed.
  bool SkipBlanksAndComments() {
    bool passedBreak = false;
    while (m_pos < m_len) {
      char c = m_s[m_pos];
      if (IsBlank(c)) {
        if (c == '\n') passedBreak = true;
        ++m_pos;
      } else if (c == '#' || c == ';') {
        passedBreak = true;
        while (m_pos < m_len && m_s[m_pos] != '\r' && m_s[m_pos] != '\n') ++m_pos;
        if (m_pos < m_len && m_s[m_pos] == '\r') ++m_pos;
        if (m_pos < m_len && m_s[m_pos] == '\n') ++m_pos;
      } else {
        break;
      }
    }
    return passedBreak;
  }

  // Moves to the next '['; false when there is none.
  bool SkipToSection() {
    while (m_pos < m_len && m_s[m_pos] != '[') ++m_pos;
    return m_pos < m_len;
  }

  // At '[': reads the name up to the next ']' wherever it is; false when none.
  bool ReadSectionName(std::string& name) {
    size_t close = Find(']', m_pos + 1);
    if (close == npos) return false;
    name.assign(m_s + m_pos + 1, close - m_pos - 1);
    m_pos = close + 1;
    return true;
  }

  // Reads a key name up to the next '=' (crossing line ends); false when none.
  bool ReadKeyName(std::string& name) {
    size_t eq = Find('=', m_pos);
    if (eq == npos) return false;
    size_t end = eq;
    while (end > m_pos && (IsBlank(m_s[end - 1]) || m_s[end - 1] == '#' || m_s[end - 1] == ';')) --end;
    name.assign(m_s + m_pos, end - m_pos);
    m_pos = eq + 1;
    return true;
  }

  void ReadValue(std::string& value) {
    char first = m_s[m_pos];
    if (first == '"' || first == '\'') {
      size_t start = m_pos + 1;
      size_t end = start;
      while (end < m_len && m_s[end] != first && m_s[end] != '\r' && m_s[end] != '\n') ++end;
      value.assign(m_s + start, end - start);
      m_pos = end;
      if (m_pos < m_len && m_s[m_pos] == first) {
        ++m_pos;
        while (m_pos < m_len && m_s[m_pos] != '\r' && m_s[m_pos] != '\n') ++m_pos;
      }
      return;
    }
    size_t end = m_pos;
    while (end < m_len) {
      char c = m_s[end];
      if (c == '\r' || c == '\n' || c == '#' || c == ';') break;
      ++end;
    }
    size_t trimmed = end;
    while (trimmed > m_pos && (m_s[trimmed - 1] == ' ' || m_s[trimmed - 1] == '\t')) --trimmed;
    value.assign(m_s + m_pos, trimmed - m_pos);
    m_pos = end;
  }

 private:
  static constexpr size_t npos = static_cast<size_t>(-1);

  size_t Find(char c, size_t from) const {
    for (size_t i = from; i < m_len; ++i)
      if (m_s[i] == c) return i;
    return npos;
  }

  const char* m_s;
  size_t m_len;
  size_t m_pos = 0;
};

}  // namespace

void IniFile::Parse() {
  if (!m_text) return;
  IniReader in(*m_text);
  in.SkipBlanksAndComments();
  if (in.SkipToSection()) {
    Section* current = nullptr;
    std::string name, value;
    while (true) {
      in.SkipBlanksAndComments();
      if (in.AtEnd()) break;
      if (in.Peek() == '[') {
        if (!in.ReadSectionName(name)) break;
        auto found = m_sections.find(name);
        if (found != m_sections.end()) {
          // A repeated header keeps the first section; its keys are not kept.
          current = nullptr;
        } else {
          Section& s = m_sections[name];
          s.m_name = name;
          s.m_order = m_nextSectionOrder++;
          current = &s;
        }
        continue;
      }
      if (!in.ReadKeyName(name)) break;
      // A value that only starts on a later line (or after a comment) drops the key.
      if (in.SkipBlanksAndComments()) continue;
      value.clear();
      if (!in.AtEnd()) in.ReadValue(value);
      if (current == nullptr || current->m_keys.count(name) != 0) continue;
      Key& k = current->m_keys[name];
      k.m_name = name;
      k.m_value = value;
      k.m_order = current->m_nextKeyOrder++;
    }
  }
  m_text.reset();
}
