#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tools/gamemanifest/JsonValue.h"
#include "tools/gamemanifest/Problems.h"

namespace manifest {

// Reads the members of one manifest entry (a JSON object), reporting every
// missing, mistyped or out-of-range member against the file and the entry it
// belongs to. A member that is absent or wrong yields the fallback, so the
// reader carries on and reports further faults. Finish() reports members that
// nothing read: a misspelt member name is an error, not a silent default.
class EntryReader {
 public:
  EntryReader(const JsonValue& value, std::string file, std::string entry, Problems& problems);

  bool IsObject() const { return m_value.kind == JsonValue::Kind::Object; }
  const std::string& File() const { return m_file; }
  const std::string& Entry() const { return m_entry; }
  // Names the entry once its name is known ("objects[3]" becomes "obj_arma").
  void SetEntry(std::string entry) { m_entry = std::move(entry); }
  void Fail(const std::string& what) const;
  // A reader for a nested object member, reporting under "<entry>.<key>".
  EntryReader Nested(const JsonValue& value, const std::string& key) const {
    return EntryReader(value, m_file, m_entry + "." + key, m_problems);
  }

  bool Has(const char* key) const { return m_value.Find(key) != nullptr; }
  // The member itself, or null when absent (marks it read).
  const JsonValue* Member(const char* key);
  std::string String(const char* key, const std::string& fallback = "");
  std::string RequiredString(const char* key);
  // A string member that may be JSON null (returns "" for null or absent).
  std::string OptionalName(const char* key);
  int64_t Int(const char* key, int64_t fallback, int64_t min, int64_t max);
  int64_t RequiredInt(const char* key, int64_t min, int64_t max);
  double Number(const char* key, double fallback);
  bool Bool(const char* key, bool fallback);
  // An array member; null when absent, or when wrong (reported).
  const JsonValue* Array(const char* key);
  const JsonValue* Object(const char* key);
  std::vector<std::string> Strings(const char* key);
  std::vector<int64_t> Ints(const char* key, int64_t min, int64_t max);
  // "#rrggbb" colour as 0xRRGGBB.
  uint32_t Colour(const char* key, uint32_t fallback);
  // The note member: ignored by the builder, but must be a string.
  void SkipNote();
  void Finish();

 private:
  const JsonValue& m_value;
  std::string m_file;
  std::string m_entry;
  Problems& m_problems;
  std::set<std::string> m_read;
};

// Parses "#rrggbb"; false for anything else.
bool ParseColour(const std::string& text, uint32_t& colour);

}  // namespace manifest
