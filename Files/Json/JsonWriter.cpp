#include "Files/Json/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Files/Code/ArrayAccess.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Json/JsonEncode.h"
#include "Files/Json/JsonEncoding.h"
#include "Files/Json/JsonStructMembers.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"

namespace {

// Bytes json-c writes escaped: controls, '"', '\\' and '/'.
struct EscapeTable {
  bool escaped[256] = {};
  constexpr EscapeTable() {
    for (int c = 0; c < 0x20; ++c) escaped[c] = true;
    escaped[static_cast<unsigned char>('"')] = true;
    escaped[static_cast<unsigned char>('\\')] = true;
    escaped[static_cast<unsigned char>('/')] = true;
  }
};
constexpr EscapeTable kJsonEscapes;

// The member names a struct has written so far, to leave out a prototype's
// member of the same name. Structs have a handful of members, so the first
// ones are compared in place (no hashing, no allocation); a large struct
// moves on to a hash set.
class GivenNames {
 public:
  // False when the name was given before.
  bool Insert(const char* name) {
    if (spilled_) return set_.insert(name).second;
    for (int i = 0; i < count_; ++i)
      if (names_[i] == name || std::strcmp(names_[i], name) == 0) return false;
    if (count_ < kInPlace) {
      names_[count_++] = name;
      return true;
    }
    spilled_ = true;
    set_.insert(names_, names_ + count_);
    return set_.insert(name).second;
  }

 private:
  static constexpr int kInPlace = 16;
  const char* names_[kInPlace];
  int count_ = 0;
  bool spilled_ = false;
  std::unordered_set<std::string_view> set_;
};

// A struct tree is a chain of pointers (struct, member map, element array,
// cells, and on to nested values), and on a large tree each link misses the
// cache. Asking for the links of the values ahead before they are written
// lets those misses overlap instead of following one another. Only what the
// walk reads anyway is read, and nothing is written.
void Prefetch(const void* p) { __builtin_prefetch(p); }

void PrefetchLines(const void* first, size_t bytes) {
  const auto* start = static_cast<const char*>(first);
  for (size_t offset = 0; offset < bytes; offset += 64) Prefetch(start + offset);
}

// How far into a large container the look-ahead goes.
constexpr int kPrefetchMembers = 16;
constexpr int32_t kPrefetchElements = 8;

// Asks for the links of value `depth` steps down its chain, the links above
// having been asked for on earlier steps (so reading them no longer waits):
// step 0 is the record it points at; a struct's member map, element array
// and cells follow, then its members' own chains; an array's storage, then
// its elements' chains; a text's characters.
void PrefetchStep(const RValue& value, int depth) {
  switch (value.Kind()) {
    case VALUE_STRING:
      if (value.pRefString == nullptr) return;
      if (depth == 0) {
        Prefetch(value.pRefString);
      } else if (depth == 1 && value.pRefString->m_thing != nullptr) {
        Prefetch(value.pRefString->m_thing);
      }
      return;
    case VALUE_ARRAY: {
      const RefDynamicArrayOfRValue* array = value.pRefArray;
      if (array == nullptr) return;
      if (depth == 0) {
        Prefetch(array);
        return;
      }
      const int32_t count = array->m_length < kPrefetchElements ? array->m_length : kPrefetchElements;
      if (array->m_Array == nullptr || count <= 0) return;
      if (depth == 1) {
        PrefetchLines(array->m_Array, sizeof(RValue) * static_cast<size_t>(count));
        return;
      }
      for (int32_t i = 0; i < count; ++i) PrefetchStep(array->m_Array[i], depth - 2);
      return;
    }
    case VALUE_OBJECT: {
      const QJObjectBase* object = value.pObj;
      if (object == nullptr) return;
      if (depth == 0) {
        Prefetch(object);
        return;
      }
      const StructVarsMap* map = object->m_qjvarsMap;
      if (map == nullptr) return;
      if (depth == 1) {
        Prefetch(map);
        return;
      }
      const int count = map->capacity() < kPrefetchMembers ? map->capacity() : kPrefetchMembers;
      if (count <= 0) return;
      if (depth == 2) {
        PrefetchLines(&map->ElementAt(0), sizeof(StructVarsMap::Element) * static_cast<size_t>(count));
        return;
      }
      for (int i = 0; i < count; ++i) {
        const StructVarsMap::Element& element = map->ElementAt(i);
        if (element.hash == 0) continue;
        if (depth == 3) {
          Prefetch(element.cell);
        } else {
          PrefetchStep(*element.cell, depth - 4);
        }
      }
      return;
    }
    default:
      return;
  }
}

// The steps taken over a container's elements: element i + k gets step
// kPrefetchDepth - k while element i is written, so each has had its whole
// chain asked for, one level per element, before its turn.
constexpr int kPrefetchDepth = 8;

// A struct's cells, then what they point at: the cells come in together,
// and the nested records after them.
void PrefetchMembers(QJObjectBase* object) {
  RValue self;
  self.pObj = object;
  self.flags = 0;
  self.kind = VALUE_OBJECT;
  PrefetchStep(self, 3);
  PrefetchStep(self, 4);
}

class JsonTextWriter {
 public:
  explicit JsonTextWriter(JsonLayout layout)
      : pretty_(layout == JsonLayout::Pretty), spaced_(layout == JsonLayout::Spaced) {}

  std::string& Text() { return out_; }

  void Value(const RValue* value, int level) {
    if (value->kind & KIND_MARK_NESTED_MAP) {
      if (!DsMap(JsonNestedSlot(value, REFTYPE_DS_MAP), level)) out_ += "null";
      return;
    }
    if (value->kind & KIND_MARK_NESTED_LIST) {
      if (!DsList(JsonNestedSlot(value, REFTYPE_DS_LIST), level)) out_ += "null";
      return;
    }
    switch (value->Kind()) {
      case VALUE_REAL:
        Real(value->val);
        break;
      case VALUE_STRING:
        String(RValue_StringText(value));
        break;
      case VALUE_ARRAY:
        Array(value->pRefArray, level);
        break;
      case VALUE_PTR:
        if (value->ptr == nullptr) {
          out_ += "null";
        } else {
          char text[32];
          std::snprintf(text, sizeof text, "%p", value->ptr);
          String(text);
        }
        break;
      case VALUE_OBJECT:
        if (value->pObj != nullptr && JsonEncoding::Active(value->pObj)) {
          out_ += "null";
        } else {
          Object(value->pObj, level);
        }
        break;
      case VALUE_INT32:
        Integer(value->v32);
        break;
      case VALUE_INT64:
        switch (JsonInt64FormOf(value->v64)) {
          case JsonInt64Form::Integer:
            Integer(value->v64);
            break;
          case JsonInt64Form::Real:
            Double(static_cast<double>(value->v64));
            break;
          case JsonInt64Form::Text:
            String(JsonInt64Text(value->v64).c_str());
            break;
        }
        break;
      case VALUE_BOOL:
        out_ += value->v64 != 0 ? "true" : "false";
        break;
      case VALUE_REF:
        String(JsonHandleText(value->v64).c_str());
        break;
      default:  // undefined, vectors, matrix, accessor, null, iterator
        out_ += "null";
        break;
    }
  }

  // count values as one top array.
  void Values(int count, const RValue* values) {
    out_ += '[';
    bool had = false;
    for (int i = 0; i < count; ++i) {
      Item(had, 0);
      Value(&values[i], 1);
    }
    Close(']', 0);
  }

  // False (nothing written) for a free slot or a map written further up.
  bool DsMap(int index, int level) {
    const CDS_Map* map = themaps.At(index);
    if (map == nullptr || JsonEncoding::Active(map)) return false;
    JsonEncoding encoding(map);
    const size_t start = out_.size();
    out_ += '{';
    bool had = false;
    // Only keys that are not plain texts (another kind, or a text holding a
    // NUL, where json-c's C-text keys end) can give the text of another key:
    // meeting one starts the map again the slower way.
    bool distinctTexts = true;
    map->ForEach([this, &had, &distinctTexts, level](const MapStore& entry) {
      if (!distinctTexts) return;
      const char* key = entry.m_key.Kind() == VALUE_STRING ? RValue_StringText(&entry.m_key) : nullptr;
      if (key == nullptr) {
        distinctTexts = false;
        return;
      }
      Item(had, level);
      out_ += '"';
      if (Escape(key) != entry.m_key.pRefString->size()) {
        distinctTexts = false;
        return;
      }
      out_ += spaced_ ? "\": " : "\":";
      Value(&entry.m_value, level + 1);
    });
    if (!distinctTexts) {
      out_.resize(start);
      SharedTextMap(map, level);
      return true;
    }
    Close('}', level);
    return true;
  }

 private:
  // Keys whose texts may meet: json-c keeps one member per text, at the
  // first one's place with the last one's value; every value is still
  // written, in order, as the tree encodes each.
  void SharedTextMap(const CDS_Map* map, int level) {
    std::vector<std::pair<std::string, std::string>> members;
    std::unordered_map<std::string, size_t> placeOf;
    map->ForEach([&](const MapStore& entry) {
      std::string key = JsonMapKeyText(&entry.m_key);
      key.resize(std::strlen(key.c_str()));  // json-c keys are C texts
      std::string value;
      std::swap(value, out_);
      Value(&entry.m_value, level + 1);
      std::swap(value, out_);
      const auto [place, added] = placeOf.emplace(key, members.size());
      if (added) {
        members.emplace_back(std::move(key), std::move(value));
      } else {
        members[place->second].second = std::move(value);
      }
    });
    out_ += '{';
    bool had = false;
    for (const auto& [key, value] : members) {
      Member(had, key.c_str(), level);
      out_ += value;
    }
    Close('}', level);
  }

  bool DsList(int index, int level) {
    const CDS_List* list = thelists.At(index);
    if (list == nullptr || JsonEncoding::Active(list)) return false;
    JsonEncoding encoding(list);
    out_ += '[';
    bool had = false;
    for (int i = 0; i < list->Size(); ++i) {
      Item(had, level);
      Value(list->GetValue(i), level + 1);
    }
    Close(']', level);
    return true;
  }

  void Array(RefDynamicArrayOfRValue* array, int level) {
    if (array != nullptr && JsonEncoding::Active(array)) {
      out_ += "null";
      return;
    }
    out_ += '[';
    bool had = false;
    if (array != nullptr) {
      JsonEncoding encoding(array);
      for (int32_t i = 0; i < array->m_length; ++i) {
        // (Read afresh: a getter may change the array while it is written.)
        const int32_t ahead = array->m_length - i - 1;
        for (int k = 1; k <= kPrefetchDepth && k <= ahead; ++k)
          PrefetchStep(array->m_Array[i + k], kPrefetchDepth - k);
        Item(had, level);
        Value(&array->m_Array[i], level + 1);
      }
    }
    Close(']', level);
  }

  // Members of the struct and its prototypes in slot order; a prototype's
  // member is left out when a nearer struct gave the name.
  void Object(QJObjectBase* object, int level) {
    out_ += '{';
    bool had = false;
    if (object != nullptr) {
      JsonEncoding encoding(object);
      bool prototypesHaveMembers = false;
      for (QJObjectBase* o = object->m_pPrototype; o != nullptr; o = o->m_pPrototype)
        prototypesHaveMembers = prototypesHaveMembers || o->m_qjvarsMap != nullptr;
      GivenNames given;
      PrefetchMembers(object);
      ForEachJsonMember(object, [&](const char* name, RValue* cell) {
        if (prototypesHaveMembers && !given.Insert(name)) return;
        QJRValue value;
        GET_RValue(&value, cell, object, ARRAY_INDEX_NO_INDEX, false, false);
        Member(had, name, level);
        Value(&value, level + 1);
      });
    }
    Close('}', level);
  }

  // What json-c writes before each element and member.
  void Item(bool& had, int level) {
    if (had) out_ += ',';
    had = true;
    if (pretty_) {
      out_ += '\n';
      Indent(level + 1);
    } else if (spaced_) {
      out_ += ' ';
    }
  }

  void Member(bool& had, const char* key, int level) {
    Item(had, level);
    out_ += '"';
    Escape(key);
    out_ += spaced_ ? "\": " : "\":";
  }

  // json-c breaks the line before the bracket even of an empty container.
  void Close(char bracket, int level) {
    if (pretty_) {
      out_ += '\n';
      Indent(level);
    }
    if (spaced_) out_ += ' ';
    out_ += bracket;
  }

  void Indent(int level) { out_.append(static_cast<size_t>(level) * 2, ' '); }

  void String(const char* text) {
    out_ += '"';
    if (text != nullptr) Escape(text);
    out_ += '"';
  }

  // Answers the length of text.
  size_t Escape(const char* text) {
    const char* run = text;
    const char* p = text;
    for (; *p != '\0'; ++p) {
      const auto c = static_cast<unsigned char>(*p);
      if (!kJsonEscapes.escaped[c]) continue;
      out_.append(run, p);
      run = p + 1;
      switch (c) {
        case '\b':
          out_ += "\\b";
          break;
        case '\n':
          out_ += "\\n";
          break;
        case '\r':
          out_ += "\\r";
          break;
        case '\t':
          out_ += "\\t";
          break;
        case '\f':
          out_ += "\\f";
          break;
        case '"':
          out_ += "\\\"";
          break;
        case '\\':
          out_ += "\\\\";
          break;
        case '/':
          out_ += "\\/";
          break;
        default: {
          static constexpr char kHex[] = "0123456789abcdef";
          const char code[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
          out_.append(code, sizeof code);
          break;
        }
      }
    }
    out_.append(run, p);
    return static_cast<size_t>(p - text);
  }

  void Real(double number) {
    if (std::isnan(number)) {
      out_ += "\"@@nan$$\"";
    } else if (std::isinf(number)) {
      out_ += number < 0 ? "\"@@-infinity$$\"" : "\"@@infinity$$\"";
    } else {
      Double(number);
    }
  }

  // "%.17g", with ".0" when that looks like an integer.
  void Double(double number) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, number, std::chars_format::general, 17);
    (void)error;  // 64 bytes hold every double
    out_.append(text, end);
    if (std::memchr(text, '.', static_cast<size_t>(end - text)) == nullptr &&
        std::memchr(text, 'e', static_cast<size_t>(end - text)) == nullptr) {
      out_ += ".0";
    }
  }

  void Integer(int64_t number) {
    char text[24];
    const auto [end, error] = std::to_chars(text, text + sizeof text, number);
    (void)error;
    out_.append(text, end);
  }

  std::string out_;
  bool pretty_;
  bool spaced_;
};

char* TakeText(std::string& text) {
  auto* copy = static_cast<char*>(QJAlloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

bool JsonWriter_Usable() { return g_pJSONFilter == nullptr || !IsMethodValue(g_pJSONFilter); }

char* JsonWriter_Value(const RValue* value, JsonLayout layout) {
  DS_AutoMutex lock;
  JsonTextWriter writer(layout);
  writer.Value(value, 0);
  return TakeText(writer.Text());
}

char* JsonWriter_Values(int count, const RValue* values, JsonLayout layout) {
  DS_AutoMutex lock;
  JsonTextWriter writer(layout);
  writer.Values(count, values);
  return TakeText(writer.Text());
}

char* JsonWriter_DsMap(int index, JsonLayout layout) {
  DS_AutoMutex lock;
  JsonTextWriter writer(layout);
  if (!writer.DsMap(index, 0)) return nullptr;
  return TakeText(writer.Text());
}
