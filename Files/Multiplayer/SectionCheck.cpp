/*
 * Walks the bytes of a saved instance section, or of one value, and decides whether they are well
 * formed without building any object. The checker moves one position forward through the data: a
 * section holds records, each record ends in a variable table, and tables, values, arrays and
 * objects call one another as they nest. Each count is compared with the bytes left before its
 * loop starts. The first failure stores a reason and the false answer passes up through every
 * caller.
 */
#include "Files/Multiplayer/SectionCheck.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Multiplayer/ManagedInstances.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Script/Script.h"
#include "Files/Sequence/SequenceBase.h"

namespace Rollback {

namespace {

// Smallest encodings, so that a count can be checked against the bytes left
// before it is believed.
constexpr int64_t kMinVariableBytes = 1 + 4;     // empty name, kind word
// An element that is only a kind word, such as undefined, takes just these 4 bytes.
constexpr int64_t kMinElementBytes = 4;          // kind word
constexpr int64_t kMinChannelBytes = 1 + 4 * 3;  // empty name, type, iterations, point count
constexpr int64_t kPointBytes = 6 * 4;
// Flags to box, persistent, alarms, path flag, mouse-over, last image number, count.
constexpr int64_t kMinRecordBytes = 4 * 32 + 4 + 4 * 12 + 4 + 2 + 4 + 4;
constexpr int64_t kPathBytes = 13 * 4;

// Serves for a single pass: position, known ref ids and reason are not reset. It borrows the data,
// which must outlive it.
class Checker {
 public:
  Checker(const unsigned char* data, int64_t size) : m_data(data), m_size(size) {}

  bool Section() {
    int32_t count = 0;
    if (!S32(&count)) return false;
    // A record takes at least 194 bytes, so with 1000 bytes left at most 5 instances are believed;
    // a count of 6 is refused before the loop.
    if (count < 0 || count > Left() / kMinRecordBytes)
      return Fail("instance count %d does not fit the state", count);
    for (int32_t i = 0; i < count; ++i) {
      if (!Record()) return false;
    }
    return true;
  }

  bool OneValue() { return Value(); }

  int64_t Position() const { return m_at; }
  const std::string& Why() const { return m_why; }

 private:
  int64_t Left() const { return m_size - m_at; }

  // Keeps the first reason and always answers false. A reason longer than 255 characters is cut.
  // The format attribute counts from 2 because the hidden this pointer is argument 1.
  bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (!m_why.empty()) return false;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_why = text;
    return false;
  }

  // Compares with the bytes left instead of adding to the position first, so a large request
  // cannot overflow. Callers pass sizes that are not negative.
  bool Take(int64_t bytes) {
    if (bytes > Left()) return Fail("the state ends early");
    m_at += bytes;
    return true;
  }
  bool S32(int32_t* value) {
    if (Left() < 4) return Fail("the state ends early");
    uint32_t bits;
    // Copied byte by byte because texts of any length come before it, so the position need not be
    // aligned to 4.
    std::memcpy(&bits, m_data + m_at, 4);
    *value = static_cast<int32_t>(bits);
    m_at += 4;
    return true;
  }
  bool U8(uint8_t* value) {
    if (Left() < 1) return Fail("the state ends early");
    *value = m_data[m_at++];
    return true;
  }
  // Steps past a zero-terminated text and its terminator: "ab" at position 10 moves to 13. With no
  // bytes left nothing is found and the check fails.
  bool Text() {
    const void* end = std::memchr(m_data + m_at, 0, static_cast<size_t>(Left()));
    if (end == nullptr) return Fail("a text runs past the end of the state");
    m_at = static_cast<const unsigned char*>(end) - m_data + 1;
    return true;
  }

  bool ObjectIndex(int32_t index) {
    if (Object_Data(index) == nullptr) return Fail("object index %d is not an object of this game", index);
    return true;
  }

  // Follows one instance record: fixed fields, path data only when its flag is set, then the
  // variable table. The object index is tested as soon as it is read.
  bool Record() {
    int32_t objectIndex = 0, pathFlag = 0;
    if (!Take(4) || !S32(&objectIndex) || !ObjectIndex(objectIndex)) return false;
    // Sprite to persistent (31 words), then the twelve alarms.
    if (!Take(4 * 31 + 4 * 12) || !S32(&pathFlag)) return false;
    if (pathFlag != 0 && !Take(kPathBytes)) return false;
    return Take(2 + 4) && Table();
  }

  bool Table() {
    int32_t count = 0;
    if (!S32(&count)) return false;
    // A variable needs at least 5 bytes, so 12 bytes left allow a count of 2 at most.
    if (count < 0 || count > Left() / kMinVariableBytes)
      return Fail("variable count %d does not fit the state", count);
    for (int32_t i = 0; i < count; ++i) {
      if (!Text() || !Value()) return false;
    }
    return true;
  }

  // Reads the kind word and steps over what that kind stores. Bits outside KIND_MASK do not affect
  // the choice, and undefined and null have nothing after the kind word.
  bool Value() {
    int32_t word = 0;
    if (!S32(&word)) return false;
    switch (static_cast<uint32_t>(word) & KIND_MASK) {
      case VALUE_REAL:
      case VALUE_BOOL:
      case VALUE_PTR:
      case VALUE_INT64:
        return Take(8);
      case VALUE_STRING:
        return Text();
      case VALUE_UNDEFINED:
      case VALUE_NULL:
        return true;
      case VALUE_INT32:
      case VALUE_REF:
        return Take(4);
      case VALUE_ARRAY:
        return Nested([this] { return Array(); });
      case VALUE_OBJECT:
        return Nested([this] { return Object(); });
      default:
        return Fail("Invalid RValue in deserialisation.");
    }
  }

  template <typename Step>
  bool Nested(Step step) {
    // Each array or struct level uses more of the call stack. The limit stops a deeply nested
    // input from exhausting it.
    if (m_depth >= kMaxNesting) return Fail("arrays and structs nest too deeply");
    ++m_depth;
    const bool ok = step();
    --m_depth;
    return ok;
  }

  // A new ref id must be fresh; a known one must name what the value needs.
  bool NewRef(bool array) {
    int32_t id = 0;
    if (!S32(&id)) return false;
    // The id is entered before the contents are read, so an array or struct may refer back to
    // itself from inside. emplace answers false in second when the id is already there.
    if (!m_refs.emplace(id, array).second) return Fail("RefID %d is given twice (malformed input?).", id);
    return true;
  }
  bool KnownRef(bool array) {
    int32_t id = 0;
    if (!S32(&id)) return false;
    const auto found = m_refs.find(id);
    // The id must have appeared earlier in the data, and as the same sort: an id given to a struct
    // cannot stand for an array.
    if (found == m_refs.end() || found->second != array)
      return Fail("RefID %d has no object (malformed input?).", id);
    return true;
  }

  bool Array() {
    uint8_t header = 0;
    if (!U8(&header)) return false;
    switch (static_cast<ReferenceKind>(header)) {
      case ReferenceKind::NewObject:
        if (!NewRef(true)) return false;
        break;
      case ReferenceKind::KnownObject:
        return KnownRef(true);
      // Has contents but no id, so nothing later can refer to it.
      case ReferenceKind::AnonymousObject:
        break;
      default:  // an array is never the instance itself
        return Fail("Invalid ReferenceKind %d (malformed input?).", header);
    }
    int32_t length = 0;
    if (!S32(&length)) return false;
    // With 40 bytes left, at most 40 / 4 = 10 elements are accepted.
    if (length < 0 || length > Left() / kMinElementBytes)
      return Fail("array length %d does not fit the state", length);
    for (int32_t i = 0; i < length; ++i) {
      if (!Value()) return false;
    }
    return true;
  }

  // Script references are left out: Object accepts them only as a new object with a ref id, never
  // as an anonymous one.
  static bool Creatable(int32_t kind) {
    return kind == OBJECT_KIND_STRUCT || kind == OBJECT_KIND_ANIMCURVE ||
           kind == OBJECT_KIND_ANIMCURVE_CHANNEL || kind == OBJECT_KIND_ANIMCURVE_POINT;
  }

  // Accepts -1, a built-in index from 0 to the_numb - 1, or a script index counted from
  // FUNCTION_ID_SCRIPT_BASE and below Script_Number().
  static bool KnownFunction(int32_t index) {
    if (index == -1) return true;
    if (index >= 0 && index < the_numb) return true;
    return index >= FUNCTION_ID_SCRIPT_BASE && index - FUNCTION_ID_SCRIPT_BASE < Script_Number();
  }

  bool Object() {
    int32_t isNull = 0, kind = 0;
    if (!S32(&isNull)) return false;
    // A non-zero word means a null object, and nothing more is stored for it.
    if (isNull != 0) return true;
    if (!S32(&kind)) return false;
    // An instance is stored only as its id and object index, with no reference header or variable
    // table. The object index is tested; the id is just read.
    if (kind == OBJECT_KIND_INSTANCE) {
      int32_t id = 0, objectIndex = 0;
      return S32(&id) && S32(&objectIndex) && ObjectIndex(objectIndex);
    }
    uint8_t header = 0;
    if (!U8(&header)) return false;
    switch (static_cast<ReferenceKind>(header)) {
      case ReferenceKind::NewObject:
        if (kind != OBJECT_KIND_SCRIPTREF && !Creatable(kind))
          return Fail("No idea how to create OBJECT_KIND=%d.", kind);
        if (!NewRef(false)) return false;
        break;
      case ReferenceKind::KnownObject:
        return KnownRef(false);
      // Names the instance being read, so no id or contents follow.
      case ReferenceKind::RootObject:
        return true;
      case ReferenceKind::AnonymousObject:
        if (!Creatable(kind)) return Fail("No idea how to create OBJECT_KIND=%d.", kind);
        break;
      default:
        return Fail("Invalid ReferenceKind %d (malformed input?).", header);
    }
    switch (kind) {
      case OBJECT_KIND_SCRIPTREF: {
        int32_t function = 0, bound = 0;
        if (!S32(&function)) return false;
        if (!KnownFunction(function))
          return Fail("function index %d is not a function of this game", function);
        if (!S32(&bound)) return false;
        // The bound value goes through Value, so arrays and structs inside it count towards the
        // nesting limit as well.
        if (bound != 0 && !Value()) return false;
        break;
      }
      case OBJECT_KIND_ANIMCURVE:
        if (!Curve()) return false;
        break;
      case OBJECT_KIND_ANIMCURVE_CHANNEL:
        if (!Channel()) return false;
        break;
      case OBJECT_KIND_ANIMCURVE_POINT:
        if (!Take(kPointBytes)) return false;
        break;
      default:
        break;
    }
    // The variable table comes last for new and anonymous objects, after the part special to their
    // kind. Channels and points stored inside a curve have none, as Curve reads them directly.
    return Table();
  }

  bool Curve() {
    int32_t channels = 0, fromData = 0;
    if (!Text() || !S32(&channels) || !S32(&fromData)) return false;
    if (channels < 0 || channels > Left() / kMinChannelBytes)
      return Fail("channel count %d does not fit the state", channels);
    for (int32_t i = 0; i < channels; ++i) {
      if (!Channel()) return false;
    }
    return true;
  }

  bool Channel() {
    int32_t points = 0;
    // The 8 bytes are the type and iterations, which are skipped unchecked.
    if (!Text() || !Take(8) || !S32(&points)) return false;
    if (points < 0 || points > Left() / kPointBytes)
      return Fail("point count %d does not fit the state", points);
    return Take(static_cast<int64_t>(points) * kPointBytes);
  }

  const unsigned char* m_data;
  int64_t m_size;
  int64_t m_at = 0;
  int m_depth = 0;
  std::unordered_map<int32_t, bool> m_refs;  // ref id -> names an array
  std::string m_why;
};

}  // namespace

bool CheckValue(const unsigned char* data, int64_t size, std::string* why) {
  // Null data or a size of zero or less is treated as empty input, which fails at the first read.
  Checker checker(data, data != nullptr && size > 0 ? size : 0);
  const bool ok = checker.OneValue();
  if (!ok && why != nullptr) *why = checker.Why();
  return ok;
}

bool CheckSection(const unsigned char* data, int64_t size, std::string* why, int64_t* length) {
  Checker checker(data, data != nullptr && size > 0 ? size : 0);
  const bool ok = checker.Section();
  if (!ok && why != nullptr) *why = checker.Why();
  // Set on failure too, as the place where checking stopped. Bytes after the section are no error:
  // CheckForeignState uses this length to measure what remains for the inputs and random state.
  if (length != nullptr) *length = checker.Position();
  return ok;
}

}  // namespace Rollback
