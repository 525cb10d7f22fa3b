/*
 * Turns the members of one JSON object into checked C++ values and sends each fault to a shared
 * Problems list. The typed readers look a key up through Member, which also records it in m_read,
 * then test the kind and return either the value or a fallback. Finish compares the object's
 * members with m_read, so it has to come after the last read. The reader keeps references to the
 * JSON value and the problem list, so both must outlive it. A nested reader has its own m_read and
 * so needs its own Finish.
 */
#include "tools/gamemanifest/EntryReader.h"

#include <cmath>

namespace manifest {

EntryReader::EntryReader(const JsonValue& value, std::string file, std::string entry, Problems& problems)
    : m_value(value), m_file(std::move(file)), m_entry(std::move(entry)), m_problems(problems) {
  // A value that is not an object is reported once here; RequiredString, RequiredInt and Finish
  // test IsObject so that they add no follow-on reports for it.
  if (!IsObject()) Fail(std::string("must be an object, found ") + KindName(value.kind));
}

void EntryReader::Fail(const std::string& what) const { m_problems.Add(m_file, m_entry, what); }

// The key is recorded even when the member is absent or turns out to have the wrong kind, so a
// mistyped member is not reported a second time as unknown.
const JsonValue* EntryReader::Member(const char* key) {
  m_read.insert(key);
  return m_value.Find(key);
}

std::string EntryReader::String(const char* key, const std::string& fallback) {
  const JsonValue* v = Member(key);
  if (v == nullptr) return fallback;
  if (v->kind != JsonValue::Kind::String) {
    Fail(std::string("\"") + key + "\" must be a string, found " + KindName(v->kind));
    return fallback;
  }
  return v->text;
}

// Returns "" for a missing, mistyped or empty member, with one problem reported for whichever
// applies.
std::string EntryReader::RequiredString(const char* key) {
  if (IsObject() && !Has(key)) {
    m_read.insert(key);
    Fail(std::string("\"") + key + "\" is missing");
    return "";
  }
  const std::string s = String(key);
  // String has already reported a wrong kind and returned "", so the kind is tested again to keep
  // "is empty" for real strings.
  if (IsObject() && Has(key) && m_value.Find(key)->kind == JsonValue::Kind::String && s.empty()) {
    Fail(std::string("\"") + key + "\" is empty");
  }
  return s;
}

std::string EntryReader::OptionalName(const char* key) {
  const JsonValue* v = Member(key);
  if (v == nullptr || v->kind == JsonValue::Kind::Null) return "";
  if (v->kind != JsonValue::Kind::String) {
    Fail(std::string("\"") + key + "\" must be a name or null, found " + KindName(v->kind));
    return "";
  }
  return v->text;
}

// The fallback is not held to min..max, so a caller may pass a value outside the range, such as -1
// with a min of 0, to tell an absent member from a given one.
int64_t EntryReader::Int(const char* key, int64_t fallback, int64_t min, int64_t max) {
  const JsonValue* v = Member(key);
  if (v == nullptr) return fallback;
  int64_t value = 0;
  if (v->kind == JsonValue::Kind::Int) {
    // A double counts as whole when floor leaves it unchanged: 3.0 is taken as 3 and 3.5 is
    // refused. The 9e15 limit lies just under 2^53, where doubles still hold each integer exactly,
    // and it keeps the cast within int64_t; NaN and infinity fail these tests too.
    value = v->integer;
  } else if (v->kind == JsonValue::Kind::Double && std::floor(v->number) == v->number &&
             std::fabs(v->number) < 9e15) {
    value = int64_t(v->number);
  } else {
    Fail(std::string("\"") + key + "\" must be a whole number, found " + KindName(v->kind));
    return fallback;
  }
  if (value < min || value > max) {
    Fail(std::string("\"") + key + "\" is " + std::to_string(value) + ", outside " + std::to_string(min) +
         ".." + std::to_string(max));
    return fallback;
  }
  return value;
}

// A missing, mistyped or out-of-range member yields min, which keeps the result within the range
// the caller asked for.
int64_t EntryReader::RequiredInt(const char* key, int64_t min, int64_t max) {
  if (IsObject() && !Has(key)) {
    m_read.insert(key);
    Fail(std::string("\"") + key + "\" is missing");
    return min;
  }
  return Int(key, min, min, max);
}

double EntryReader::Number(const char* key, double fallback) {
  const JsonValue* v = Member(key);
  if (v == nullptr) return fallback;
  if (!v->IsNumber()) {
    Fail(std::string("\"") + key + "\" must be a number, found " + KindName(v->kind));
    return fallback;
  }
  return v->AsDouble();
}

bool EntryReader::Bool(const char* key, bool fallback) {
  const JsonValue* v = Member(key);
  if (v == nullptr) return fallback;
  if (v->kind != JsonValue::Kind::Bool) {
    Fail(std::string("\"") + key + "\" must be true or false, found " + KindName(v->kind));
    return fallback;
  }
  return v->boolean;
}

const JsonValue* EntryReader::Array(const char* key) {
  const JsonValue* v = Member(key);
  if (v == nullptr) return nullptr;
  if (v->kind != JsonValue::Kind::Array) {
    Fail(std::string("\"") + key + "\" must be an array, found " + KindName(v->kind));
    return nullptr;
  }
  return v;
}

const JsonValue* EntryReader::Object(const char* key) {
  const JsonValue* v = Member(key);
  if (v == nullptr) return nullptr;
  if (v->kind != JsonValue::Kind::Object) {
    Fail(std::string("\"") + key + "\" must be an object, found " + KindName(v->kind));
    return nullptr;
  }
  return v;
}

// A wrong item is reported and left out while the rest are kept, so the result can be shorter than
// the JSON array.
std::vector<std::string> EntryReader::Strings(const char* key) {
  std::vector<std::string> result;
  const JsonValue* array = Array(key);
  if (array == nullptr) return result;
  for (size_t i = 0; i < array->items.size(); ++i) {
    const JsonValue& item = array->items[i];
    if (item.kind != JsonValue::Kind::String) {
      Fail(std::string("\"") + key + "\"[" + std::to_string(i) + "] must be a string, found " +
           KindName(item.kind));
      continue;
    }
    result.push_back(item.text);
  }
  return result;
}

// Rejected items leave no gap, so later values move forward: [4, "x", 6] gives {4, 6}. Callers
// that pair values by position see that shift, while the problem text gives the position in the
// JSON array.
std::vector<int64_t> EntryReader::Ints(const char* key, int64_t min, int64_t max) {
  std::vector<int64_t> result;
  const JsonValue* array = Array(key);
  if (array == nullptr) return result;
  for (size_t i = 0; i < array->items.size(); ++i) {
    const JsonValue& item = array->items[i];
    const std::string where = std::string("\"") + key + "\"[" + std::to_string(i) + "]";
    if (item.kind != JsonValue::Kind::Int) {
      Fail(where + " must be a whole number, found " + KindName(item.kind));
      continue;
    }
    if (item.integer < min || item.integer > max) {
      Fail(where + " is " + std::to_string(item.integer) + ", outside " + std::to_string(min) + ".." +
           std::to_string(max));
      continue;
    }
    result.push_back(item.integer);
  }
  return result;
}

uint32_t EntryReader::Colour(const char* key, uint32_t fallback) {
  const std::string text = String(key);
  // An absent, mistyped or empty member arrives here as "", and each takes the fallback; only
  // other text is parsed.
  if (text.empty()) return fallback;
  uint32_t colour = 0;
  if (!ParseColour(text, colour)) {
    Fail(std::string("\"") + key + "\" must be a colour \"#rrggbb\", found \"" + text + "\"");
    return fallback;
  }
  return colour;
}

// Reading the note through String marks it as read, without which Finish would report it as
// unknown.
void EntryReader::SkipNote() { String("note"); }

void EntryReader::Finish() {
  if (!IsObject()) return;
  for (const auto& [key, value] : m_value.members) {
    if (m_read.count(key) == 0) Fail("unknown member \"" + key + "\"");
  }
}

// Writes to colour only on success, so the caller's value survives a failed parse.
bool ParseColour(const std::string& text, uint32_t& colour) {
  if (text.size() != 7 || text[0] != '#') return false;
  uint32_t value = 0;
  for (size_t i = 1; i < 7; ++i) {
    const char c = text[i];
    uint32_t digit = 0;
    if (c >= '0' && c <= '9')
      digit = uint32_t(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = uint32_t(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = uint32_t(c - 'A' + 10);
    else
      return false;
    // Each digit moves the earlier ones up four bits, so "#1a2B3c" ends as 0x1A2B3C; six digits
    // fill 24 bits.
    value = value << 4 | digit;
  }
  colour = value;
  return true;
}

}  // namespace manifest
