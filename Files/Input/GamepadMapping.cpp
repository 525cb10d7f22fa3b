/*
 * Parses controller mapping lines into SGamepadMapping records, keeps them in a linked list, and
 * uses a record to turn raw axis, button and hat readings into the value of one logical control.
 * CreateFromString splits a line, and ReadFields fills the entries through the name table and
 * SGamepadEntry::FromString; ToString goes the other way. AddToDatabase links a record at the head
 * and the lookups walk from there, so load order decides which of two rows for a GUID is found.
 * The list owns its records until ClearDatabase, so a pointer from a lookup must not be deleted by
 * its user or kept past that call.
 */
#include "Files/Input/GamepadMapping.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/IO/LoadSave.h"

// Row i must hold the id i, because ToString indexes the table by id while IdFromKey searches it
// by name. The null name in the last row ends that search.
const GPName2Id g_GPName2Id[GP_USER_COUNT + 1] = {
    {"a", GP_A},
    {"b", GP_B},
    {"x", GP_X},
    {"y", GP_Y},
    {"leftshoulder", GP_LEFTSHOULDER},
    {"rightshoulder", GP_RIGHTSHOULDER},
    {"lefttrigger", GP_LEFTTRIGGER},
    {"righttrigger", GP_RIGHTTRIGGER},
    {"guide", GP_GUIDE},
    {"start", GP_START},
    {"leftstick", GP_LEFTSTICK},
    {"rightstick", GP_RIGHTSTICK},
    {"dpup", GP_DPUP},
    {"dpdown", GP_DPDOWN},
    {"dpleft", GP_DPLEFT},
    {"dpright", GP_DPRIGHT},
    {"leftx", GP_LEFTX},
    {"+leftx", GP_LEFTX_POS},
    {"-leftx", GP_LEFTX_NEG},
    {"lefty", GP_LEFTY},
    {"+lefty", GP_LEFTY_POS},
    {"-lefty", GP_LEFTY_NEG},
    {"rightx", GP_RIGHTX},
    {"+rightx", GP_RIGHTX_POS},
    {"-rightx", GP_RIGHTX_NEG},
    {"righty", GP_RIGHTY},
    {"+righty", GP_RIGHTY_POS},
    {"-righty", GP_RIGHTY_NEG},
    {"back", GP_BACK},
    {"misc1", GP_MISC1},
    {"misc2", GP_MISC2},
    {"misc3", GP_MISC3},
    {"misc4", GP_MISC4},
    {"paddle1", GP_PADDLE1},
    {"paddle2", GP_PADDLE2},
    {"paddle3", GP_PADDLE3},
    {"paddle4", GP_PADDLE4},
    {"touchpad", GP_TOUCHPAD},
    {"misc5", GP_MISC5},
    {"misc6", GP_MISC6},
    {nullptr, GP_USER_COUNT},
};

// Head of the list, newest record first; null when the database is empty.
SGamepadMapping* SGamepadMapping::s_pGPDatabaseEntries = nullptr;

namespace {

// The copy comes from new[] and includes the terminator, so it must be released with delete[].
char* CopyText(const char* text) {
  const size_t length = std::strlen(text);
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  return copy;
}

// A run of decimal digits; false when there is none or it overflows.
bool ReadNumber(const char*& text, int32_t& out) {
  // Checking the first digit here tells "no number" apart from a plain 0.
  if (*text < '0' || *text > '9') return false;
  int64_t value = 0;
  while (*text >= '0' && *text <= '9') {
    value = value * 10 + (*text++ - '0');
    // Testing after each digit keeps the 64-bit sum far from its own overflow: 2147483647 passes,
    // 2147483648 fails. On failure out is untouched but text has already moved on.
    if (value > INT32_MAX) return false;
  }
  out = static_cast<int32_t>(value);
  return true;
}

// Any name not listed counts as Windows, so its row stays in the database but is never returned by
// FindFromGUIDText, which wants the runner's own platform.
int PlatformFromName(const char* name) {
  if (strcasecmp(name, "Mac OS X") == 0) return GP_PLATFORM_MACOS;
  if (strcasecmp(name, "linux") == 0) return GP_PLATFORM_LINUX;
  if (strcasecmp(name, "android") == 0) return GP_PLATFORM_ANDROID;
  return GP_PLATFORM_WINDOWS;
}

const char* PlatformName(int platform) {
  switch (platform) {
    case GP_PLATFORM_MACOS:
      return "Mac OS X";
    case GP_PLATFORM_ANDROID:
      return "android";
    case GP_PLATFORM_LINUX:
      return "linux";
    default:
      return "Windows";
  }
}

// Signs are part of the key, so "+leftx" and "leftx" give different ids. An unknown key gives -1,
// and ReadFields then ignores the field.
int IdFromKey(const char* key) {
  for (int i = 0; g_GPName2Id[i].name != nullptr; ++i) {
    if (strcasecmp(g_GPName2Id[i].name, key) == 0) return g_GPName2Id[i].id;
  }
  return -1;
}

// Reads the key:value fields after the name; a field without ':' ends them.
void ReadFields(SGamepadMapping& mapping, char* fields) {
  char* field = fields;
  while (field != nullptr) {
    // The field is cut at its comma before the colon is looked for; otherwise a field without a
    // colon would pick up the next field's.
    char* end = std::strchr(field, ',');
    if (end != nullptr) *end = '\0';
    char* colon = std::strchr(field, ':');
    if (colon == nullptr) return;
    *colon = '\0';
    // A key with an empty value is skipped and leaves any earlier entry for that control in place.
    const char* value = colon + 1;
    if (*value != '\0') {
      if (strcasecmp(field, "platform") == 0) {
        mapping.platform = PlatformFromName(value);
      } else if (const int id = IdFromKey(field); id >= 0) {
        SGamepadEntry entry;
        if (!entry.FromString(value)) rel_csol->Output("Unable to parse gamepad mapping value - %s\n", value);
        // Stored even when parsing failed: FromString leaves the entry empty then, so a bad value
        // also clears an earlier one for the same control. With duplicates the last field wins.
        mapping.entries[id] = entry;
      }
    }
    field = end != nullptr ? end + 1 : nullptr;
  }
}

// GetMappedPadValue relies on each of these ids being followed by its positive half and then its
// negative half.
bool IsStickId(int id) { return id == GP_LEFTX || id == GP_LEFTY || id == GP_RIGHTX || id == GP_RIGHTY; }
bool IsNegativeHalf(int id) {
  return id == GP_LEFTX_NEG || id == GP_LEFTY_NEG || id == GP_RIGHTX_NEG || id == GP_RIGHTY_NEG;
}

// The entry's value and whether it speaks at all.
bool SourceValue(const SGamepadEntry& entry, const float* axes, int axisCount, const float* buttons,
                 int buttonCount, const uint32_t* hats, int hatCount, float& value) {
  switch (entry.type) {
    case SGamepadEntry::NONE:
      return false;
    case SGamepadEntry::AXIS: {
      // An index the device does not have leaves the switch and still answers, with 0 as the
      // value, instead of letting the next candidate try.
      if (entry.index < 0 || entry.index >= axisCount) break;
      const float v = axes[entry.index];
      if (entry.flags & SGamepadEntry::POSITIVE) {
        value = v;
        return v >= 0.0f;
      }
      // Shifts the lower half up to 0..1, which GetMappedPadValue shifts back for a negative-half
      // control: a raw -0.25 becomes 0.75 here and 0.75 * 1 - 1 = -0.25 there.
      if (entry.flags & SGamepadEntry::NEGATIVE) {
        value = v + 1.0f;
        return v <= 0.0f;
      }
      // A whole axis is squeezed from -1..1 to 0..1, so a raw 0.5 gives 0.75.
      value = (v + 1.0f) * 0.5f;
      return true;
    }
    case SGamepadEntry::BUTTON:
      if (entry.index < 0 || entry.index >= buttonCount) break;
      value = buttons[entry.index];
      return true;
    case SGamepadEntry::HAT:
      if (entry.index < 0 || entry.index >= hatCount) break;
      // The hat reads 1 when any bit of the mask is set: "h0.4" tests bit value 4 of hat 0.
      value = (hats[entry.index] & static_cast<uint32_t>(entry.hatMask)) != 0 ? 1.0f : 0.0f;
      return true;
    default:
      dbg_csol->Output("Unhandled pEntry->type (%d) in getMappedPadValueForMappingInput()\n", entry.type);
      return false;
  }
  value = 0.0f;
  return true;
}

// Writes the form FromString reads, sign first and "~" last. The default case stands for hats,
// since ToString skips empty entries before calling this.
void AppendEntry(std::string& out, const SGamepadEntry& entry) {
  char text[48];
  switch (entry.type) {
    case SGamepadEntry::AXIS:
      std::snprintf(text, sizeof text, "%sa%d%s",
                    (entry.flags & SGamepadEntry::POSITIVE)   ? "+"
                    : (entry.flags & SGamepadEntry::NEGATIVE) ? "-"
                                                              : "",
                    entry.index, (entry.flags & SGamepadEntry::INVERTED) ? "~" : "");
      break;
    case SGamepadEntry::BUTTON:
      std::snprintf(text, sizeof text, "b%d", entry.index);
      break;
    default:
      std::snprintf(text, sizeof text, "h%d.%d", entry.index, entry.hatMask);
      break;
  }
  out += text;
}

}  // namespace

// Parses into a local entry and assigns it only once the whole text has matched, so a failure
// halfway leaves no partial result. "-a2~" gives type AXIS, index 2 and flags NEGATIVE | INVERTED.
bool SGamepadEntry::FromString(const char* text) {
  *this = SGamepadEntry();
  SGamepadEntry entry;
  if (*text == '+') {
    entry.flags |= POSITIVE;
    ++text;
  } else if (*text == '-') {
    entry.flags |= NEGATIVE;
    ++text;
  }
  // On an empty text this steps past the terminator, which is harmless only because a zero kind
  // matches no branch that reads text again.
  const char kind = *text++;
  if (kind == 'a') {
    entry.type = AXIS;
    if (!ReadNumber(text, entry.index)) return false;
    if (*text == '~') {
      entry.flags |= INVERTED;
      ++text;
    }
  } else if (entry.flags != 0) {
    // A sign picks a half of an axis; on a button or hat it has no meaning
    // and would not survive being written back.
    return false;
  } else if (kind == 'b') {
    entry.type = BUTTON;
    if (!ReadNumber(text, entry.index)) return false;
  } else if (kind == 'h') {
    entry.type = HAT;
    // The short-circuit order matters: the index, the dot and the mask are each consumed only if
    // the part before was there.
    if (!ReadNumber(text, entry.index) || *text++ != '.' || !ReadNumber(text, entry.hatMask)) return false;
  } else {
    return false;
  }
  // Trailing characters mean the value is not one this reader understands.
  if (*text != '\0') return false;
  *this = entry;
  return true;
}

// Both texts are copied, so the caller's buffers may go away. The platform keeps its default, the
// runner's own, unless a platform field changes it.
SGamepadMapping::SGamepadMapping(const char* guidText, const char* nameText)
    : guid(CopyText(guidText)), name(CopyText(nameText)) {}

SGamepadMapping::~SGamepadMapping() {
  delete[] guid;
  delete[] name;
}

SGamepadMapping* SGamepadMapping::CreateFromString(const char* text) {
  if (text == nullptr) return nullptr;
  // Works on a private copy because both this function and ReadFields write terminators into the
  // text.
  std::string copy(text);
  const size_t first = copy.find(',');
  if (first == std::string::npos) return nullptr;
  const size_t second = copy.find(',', first + 1);
  if (second == std::string::npos) return nullptr;
  // The zeros turn one buffer into three strings. For "12ab,Pad,a:b0" the commas are at 4 and 8,
  // so the GUID starts at 0, the name at 5 and the fields at 9.
  copy[first] = copy[second] = '\0';
  auto* mapping = new SGamepadMapping(copy.c_str(), copy.c_str() + first + 1);
  ReadFields(*mapping, copy.data() + second + 1);
  return mapping;
}

// The list takes ownership, so the record must come from new and must not already be linked;
// linking it twice would break the chain and delete it twice.
void SGamepadMapping::AddToDatabase(SGamepadMapping* mapping) {
  mapping->databaseEntry = true;
  mapping->next = s_pGPDatabaseEntries;
  s_pGPDatabaseEntries = mapping;
}

void SGamepadMapping::ClearDatabase() {
  while (s_pGPDatabaseEntries != nullptr) {
    // The link is read before the delete, as it lives in the record being destroyed.
    SGamepadMapping* next = s_pGPDatabaseEntries->next;
    delete s_pGPDatabaseEntries;
    s_pGPDatabaseEntries = next;
  }
}

int SGamepadMapping::CreateFromFileAsString(const char* data, int length) {
  if (data == nullptr || length <= 0) return 0;
  // Embedded zero bytes end a line like a line break would.
  std::string text(data, static_cast<size_t>(length));
  int added = 0;
  size_t start = 0;
  while (start < text.size()) {
    // The explicit length of 3 keeps the zero byte in the set; without it the string would stop
    // after "\n".
    size_t end = text.find_first_of(std::string("\r\n\0", 3), start);
    if (end == std::string::npos) end = text.size();
    // The empty stretch between "\r" and "\n" is skipped here, as are blank lines and lines whose
    // first character is '#'.
    if (end > start && text[start] != '#') {
      const std::string line = text.substr(start, end - start);
      if (SGamepadMapping* mapping = CreateFromString(line.c_str())) {
        AddToDatabase(mapping);
        ++added;
      } else {
        dbg_csol->Output("Unable to parse mapping string - %s\n", line.c_str());
      }
    }
    start = end + 1;
  }
  return added;
}

int SGamepadMapping::CreateFromFile(const char* name) {
  int length = 0;
  char* data = nullptr;
  // The choice rests on existence alone: if the save-area file exists but yields no data, the
  // bundle is not tried.
  if (LoadSave::SaveFileExists(name)) {
    data = LoadSave::ReadSaveFile(name, &length);
  } else if (LoadSave::BundleFileExists(name)) {
    data = LoadSave::ReadBundleFile(name, &length);
  }
  if (data == nullptr) return 0;
  const int added = CreateFromFileAsString(data, length);
  // The records hold their own copies of the text, so the buffer can go as soon as parsing ends.
  MemoryManager::Free(data);
  return added;
}

void GamepadGuidText(const uint8_t guid[16], char out[33]) {
  // Each call writes two digits and a terminator, which the next pair overwrites; the last one
  // lands in out[32].
  for (int i = 0; i < 16; ++i) std::snprintf(out + i * 2, 3, "%02x", guid[i]);
}

SGamepadMapping* SGamepadMapping::FindFromGUID(const uint8_t guid[16]) {
  char text[33];
  GamepadGuidText(guid, text);
  return FindFromGUIDText(text);
}

SGamepadMapping* SGamepadMapping::FindFromGUIDText(const char* text) {
  for (SGamepadMapping* entry = s_pGPDatabaseEntries; entry != nullptr; entry = entry->next) {
    // Both tests are needed, since rows for other platforms are kept in the same list and may
    // carry the same GUID.
    if (entry->platform == kGamepadRunnerPlatform && strcasecmp(entry->guid, text) == 0) return entry;
  }
  return nullptr;
}

// The result, such as "12ab,Pad,platform:linux,a:b0,", can be read back by CreateFromString; the
// trailing comma only leaves an empty last field, which ends the reading.
char* SGamepadMapping::ToString() const {
  std::string out;
  out.reserve(256);
  out += guid;
  out += ',';
  out += name;
  out += ",platform:";
  out += PlatformName(platform);
  out += ',';
  for (int id = 0; id < GP_USER_COUNT; ++id) {
    if (entries[id].type == SGamepadEntry::NONE) continue;
    out += g_GPName2Id[id].name;
    out += ':';
    AppendEntry(out, entries[id]);
    out += ',';
  }
  return CopyText(out.c_str());
}

float SGamepadMapping::GetMappedPadValue(int id, const float* axes, int axisCount, const float* buttons,
                                         int buttonCount, const uint32_t* hats, int hatCount) const {
  if (id < 0 || id >= GP_USER_COUNT) return 0.0f;
  // A stick control tries its positive half, then its negative half, then the whole axis, and the
  // first that answers wins. Other controls have one candidate, and -1 marks unused places.
  int candidates[3] = {id, -1, -1};
  if (IsStickId(id)) {
    candidates[0] = id + 1;
    candidates[1] = id + 2;
    candidates[2] = id;
  }
  for (const int candidate : candidates) {
    if (candidate < 0) continue;
    float value = 0.0f;
    if (!SourceValue(entries[candidate], axes, axisCount, buttons, buttonCount, hats, hatCount, value))
      continue;
    float low = 0.0f, high = 1.0f;
    if (IsStickId(candidate)) {
      low = -1.0f;
    } else if (IsNegativeHalf(candidate)) {
      low = -1.0f;
      high = 0.0f;
    }
    // Stretches 0..1 to the control's range. For "leftx:a0" a raw 0.5 arrives as 0.75 and becomes
    // 0.75 * 2 - 1 = 0.5.
    return value * (high - low) + low;
  }
  return 0.0f;
}

// Marks each raw axis that some entry uses, whole or half; flags must have room for count values.
// Indices outside the array are ignored rather than written.
void SGamepadMapping::GetMappedAxes(bool* flags, int count) const {
  for (int i = 0; i < count; ++i) flags[i] = false;
  for (const SGamepadEntry& entry : entries) {
    if (entry.type == SGamepadEntry::AXIS && entry.index >= 0 && entry.index < count)
      flags[entry.index] = true;
  }
}

void SGamepadMapping::GetMappedButtons(bool* flags, int count) const {
  for (int i = 0; i < count; ++i) flags[i] = false;
  for (const SGamepadEntry& entry : entries) {
    if (entry.type == SGamepadEntry::BUTTON && entry.index >= 0 && entry.index < count)
      flags[entry.index] = true;
  }
}

// Each load goes in front of the last, so the environment's row beats the file's, which beats the
// built-in one. Nothing is cleared first, so a second call would add the rows again.
void GamepadLoadDatabase() {
  const char* builtin = GamepadBuiltinDatabase();
  SGamepadMapping::CreateFromFileAsString(builtin, static_cast<int>(std::strlen(builtin)));
  SGamepadMapping::CreateFromFile("gamecontrollerdb.txt");
  if (const char* extra = std::getenv("SDL_GAMECONTROLLERCONFIG")) {
    if (SGamepadMapping* mapping = SGamepadMapping::CreateFromString(extra))
      SGamepadMapping::AddToDatabase(mapping);
  }
}
