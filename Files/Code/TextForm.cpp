/*
 * Builds the text of a value in a growing buffer that belongs to the caller. STRING_RValue wraps
 * the caller's pointers in a TextBuffer, and AppendValue picks the form by kind, recursing through
 * AppendArray for elements and calling a struct's toString through AppendObject. Two pieces of
 * global state span the recursion: the quoting depth and a sorted list of the structures now being
 * printed. Visiting keeps both in step with the nesting.
 */
#include "Files/Code/TextForm.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/AssetLookup.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/ObjectConversions.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"

namespace {

// Strings are quoted while this is above 0 (inside an array or a struct).
int g_quoteDepth = 0;

// Sorted by address, which VisitedSlot depends on. The first g_stringVisitedCurrent entries are in
// use and g_stringVisitedMax are allocated.
const void** g_stringVisitedList = nullptr;
int g_stringVisitedCurrent = 0;
int g_stringVisitedMax = 0;

// Points at the caller's three variables instead of copying them, so a reallocation in a nested
// append is seen by every level and by the caller.
struct TextBuffer {
  char** position;
  char** start;
  int* capacity;

  void Append(const char* text, size_t length) {
    // Taken as an offset because the reallocation may move the block and leave *position pointing
    // into the old one. With a null *start, *position is not read.
    size_t used = *start ? static_cast<size_t>(*position - *start) : 0;
    if (static_cast<size_t>(*capacity) < used + length + 1) {
      size_t grown = static_cast<size_t>(*capacity) * 2;
      // Doubling alone may not be enough: capacity 0 and a text of 3 need 4 bytes, and the buffer
      // becomes 5.
      if (grown < used + length + 2) grown = used + length + 2;
      *start = static_cast<char*>(QJRealloc(*start, grown));
      *capacity = static_cast<int>(grown);
      *position = *start + used;
    }
    // The terminator written after the text is not counted in *position, so the next append
    // overwrites it.
    std::memcpy(*position, text, length);
    *position += length;
    **position = '\0';
  }
  void Append(const char* text) { Append(text, std::strlen(text)); }
};

// Halving search: the index of address, or where it would be inserted.
int VisitedSlot(const void* address, bool* found) {
  // Entries before low are below address and those from high on are not, so the loop ends on the
  // first entry not below it. An empty list gives slot 0 and found false.
  int low = 0;
  int high = g_stringVisitedCurrent;
  while (low < high) {
    int middle = (low + high) / 2;
    if (g_stringVisitedList[middle] < address) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  *found = low < g_stringVisitedCurrent && g_stringVisitedList[low] == address;
  return low;
}

void AppendNumber(TextBuffer& out, double value) {
  if (std::isnan(value)) return out.Append("NaN");
  if (std::isinf(value)) return out.Append(value < 0 ? "-inf" : "inf");
  char text[400];
  // The range is tested before the cast, since converting a double outside int64 is undefined. The
  // upper bound is exclusive because 2^63 itself does not fit. Whole numbers print without
  // decimals, so 3.0 gives 3.
  if (value >= -9223372036854775808.0 && value < 9223372036854775808.0 &&
      value == static_cast<double>(static_cast<int64_t>(value))) {
    int length = std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return out.Append(text, static_cast<size_t>(length));
  }
  // Two decimals whatever the locale: 2.5 gives 2.50. Whole values beyond int64 also come here,
  // and the largest double needs 309 digits before the point, which the 400 bytes hold.
  auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  out.Append(text, static_cast<size_t>(result.ptr - text));
}

void AppendRef(TextBuffer& out, int64_t payload) {
  uint32_t refType = RefTypeOf(payload);
  int32_t index = RefIndexOf(payload);
  char text[300];
  const char* assetName = nullptr;
  // The name is looked up just for this top byte and an index of 0 or more; otherwise, or when the
  // lookup gives null, the index is printed instead.
  if ((refType >> 24) == 0x01 && index >= 0)
    assetName = ResourceGetName(index, static_cast<int>(refType & 0xFFFFFF));
  if (assetName != nullptr) {
    std::snprintf(text, sizeof text, "ref %s %s", RefName(refType), assetName);
  } else {
    std::snprintf(text, sizeof text, "ref %s %d", RefName(refType), index);
  }
  out.Append(text);
}

void AppendValue(TextBuffer& out, const RValue* value);

// Enters a structure into the visited list and raises the quoting depth for
// one scope, undoing both when it ends (also when an error unwinds through).
class Visiting {
 public:
  // The depth is saved before it is raised, so the destructor restores the right value even after
  // AppendObject has set it to 0.
  explicit Visiting(const void* address) : m_address(address), m_savedDepth(g_quoteDepth) {
    STRING_AddVisited(address);
    ++g_quoteDepth;
  }
  ~Visiting() {
    if (m_address != nullptr) STRING_RemoveVisited(m_address);
    g_quoteDepth = m_savedDepth;
  }
  // For a caller that removes the entry itself.
  void Forget() { m_address = nullptr; }
  Visiting(const Visiting&) = delete;
  Visiting& operator=(const Visiting&) = delete;

 private:
  const void* m_address;
  int m_savedDepth;
};

void AppendArray(TextBuffer& out, RefDynamicArrayOfRValue* array) {
  // Tested before Visiting adds the array, or every array would look recursive. The entry goes
  // when the scope ends, so an array held twice side by side prints twice and only one nested in
  // itself gives the warning. A null array gives the same text.
  if (array == nullptr || STRING_HasBeenVisited(array))
    return out.Append("\"Warning: recursive array found\"");
  Visiting visiting(array);
  // Two elements print as [ 1,2 ], and an empty array as the brackets with two spaces between
  // them.
  out.Append("[ ");
  for (int32_t i = 0; i < array->m_length; ++i) {
    if (i > 0) out.Append(",");
    AppendValue(out, &array->m_Array[i]);
  }
  out.Append(" ]");
}

// A struct's text is whatever its toString returns, appended without quotes even inside an array.
// When that member is not callable, nothing is appended.
void AppendObject(TextBuffer& out, QJObjectBase* object) {
  if (object == nullptr) return out.Append("null");
  if (STRING_HasBeenVisited(object)) return out.Append("\"Warning: recursive struct found\"");
  Visiting visiting(object);
  QJRValue member;
  int id = Code_Variable_Find_Slot_From_Name(object, "toString");
  Variable_GetValue_Direct(object, id, ARRAY_INDEX_NO_INDEX, &member, false, false);
  if (RValue_IsCallable(&member)) {
    QJRValue result;
    // Strings that the method turns into text must come out unquoted even when this struct sits
    // inside an array; the Visiting destructor puts the depth back.
    g_quoteDepth = 0;
    Call_RValue(object, result, member, 0, nullptr);
    const char* text = RValue_StringText(&result);
    if (text != nullptr) out.Append(text);
  }
  // The entry is looked up again after the call and a missing one is reported on the console.
  // Forget leaves the destructor just the depth to restore, as the removal is done here.
  bool found = false;
  VisitedSlot(object, &found);
  if (!found) dbg_csol->Output("This should not happen\n");
  visiting.Forget();
  if (found) STRING_RemoveVisited(object);
}

void AppendValue(TextBuffer& out, const RValue* value) {
  char text[32];
  switch (value->Kind()) {
    case VALUE_REAL:
      return AppendNumber(out, value->val);
    case VALUE_STRING: {
      const char* string = RValue_StringText(value);
      // A null text adds nothing, not even the quotes.
      if (string == nullptr) return;
      if (g_quoteDepth > 0) out.Append("\"");
      out.Append(string);
      if (g_quoteDepth > 0) out.Append("\"");
      return;
    }
    case VALUE_ARRAY:
      return AppendArray(out, value->pRefArray);
    case VALUE_PTR:
      if (value->ptr == nullptr) return out.Append("null");
      std::snprintf(text, sizeof text, "%p", value->ptr);
      return out.Append(text);
    case VALUE_UNDEFINED:
      return out.Append("undefined");
    case VALUE_OBJECT:
      return AppendObject(out, value->pObj);
    case VALUE_INT32:
      std::snprintf(text, sizeof text, "%d", value->v32);
      return out.Append(text);
    case VALUE_INT64:
      std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value->v64));
      return out.Append(text);
    case VALUE_BOOL:
      return out.Append(value->val == 0 ? "0" : "1");
    case VALUE_REF:
      return AppendRef(out, value->v64);
    case VALUE_UNSET:
      QJError("STRING argument is unset");
      return;
    default:
      return;  // vectors, accessors, null, iterators: no text form
  }
}

}  // namespace

void STRING_RValue(char** position, char** start, int* capacity, const RValue* value) {
  TextBuffer out{position, start, capacity};
  // With capacity 0 the empty append allocates 2 bytes and writes a terminator, so a value that
  // has no text form still leaves the caller a valid empty string.
  if (*start == nullptr) {
    *capacity = 0;
    out.Append("", 0);
  }
  AppendValue(out, value);
}

void STRING_AddVisited(const void* address) {
  bool found = false;
  int slot = VisitedSlot(address, &found);
  // Capacity goes 10, 15, 22, 33. The slot found above is an index, so it stays right when the
  // list moves.
  if (g_stringVisitedCurrent == g_stringVisitedMax) {
    int grown = g_stringVisitedMax == 0 ? 10 : g_stringVisitedMax * 3 / 2;
    g_stringVisitedList =
        static_cast<const void**>(QJRealloc(g_stringVisitedList, sizeof(void*) * static_cast<size_t>(grown)));
    g_stringVisitedMax = grown;
  }
  std::memmove(&g_stringVisitedList[slot + 1], &g_stringVisitedList[slot],
               sizeof(void*) * static_cast<size_t>(g_stringVisitedCurrent - slot));
  g_stringVisitedList[slot] = address;
  ++g_stringVisitedCurrent;
}

// Takes out one entry and closes the gap, which keeps the order; an address that is not listed is
// ignored.
void STRING_RemoveVisited(const void* address, const void*) {
  bool found = false;
  int slot = VisitedSlot(address, &found);
  if (!found) return;
  std::memmove(&g_stringVisitedList[slot], &g_stringVisitedList[slot + 1],
               sizeof(void*) * static_cast<size_t>(g_stringVisitedCurrent - slot - 1));
  --g_stringVisitedCurrent;
}

bool STRING_HasBeenVisited(const void* address) {
  bool found = false;
  VisitedSlot(address, &found);
  return found;
}
