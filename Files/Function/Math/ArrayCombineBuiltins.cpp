// Combining and deduplicating: array_unique(_ext), array_concat, array_union,
// array_intersection. Values are told apart by their 64-bit hash, and two
// values with equal hashes are one value only when they are also equal: two
// texts with the same CRC-32, or undefined and the int32 1, stay apart.
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Math/ArrayBuiltins.h"
#include "Files/Function/Math/ArrayCallbacks.h"

namespace {

// How a kind is hashed: a text by its CRC-32, an int32 by its value,
// undefined as 1, every other kind by its payload bits. Values hashed the
// same way with equal hashes are the same value (a number and a bool of the
// same bits too), except texts, which must match.
enum class HashWay { Text, Int32, Undefined, Payload };

HashWay HashWayOf(const RValue& value) {
  switch (value.Kind()) {
    case VALUE_STRING:
      return HashWay::Text;
    case VALUE_INT32:
      return HashWay::Int32;
    case VALUE_UNDEFINED:
      return HashWay::Undefined;
    default:
      return HashWay::Payload;
  }
}

bool SameText(const RValue& a, const RValue& b) {
  if (a.pRefString == nullptr || b.pRefString == nullptr) return a.pRefString == b.pRefString;
  const char* x = a.pRefString->get();
  const char* y = b.pRefString->get();
  return x == y || (x != nullptr && y != nullptr && std::strcmp(x, y) == 0);
}

bool SameHashedValue(const RValue& a, const RValue& b) {
  const HashWay way = HashWayOf(a);
  if (way != HashWayOf(b)) return false;
  return way != HashWay::Text || SameText(a, b);
}

// Values seen in one call, each with a number. The values stay where the
// caller keeps them (elements of argument arrays) for the whole call.
class SeenValues {
 public:
  // The number kept for value, or nullptr when it was not seen.
  int* Find(const RValue& value) {
    const uint64_t hash = HASH_RValue64(&value);
    const auto bucket = m_seen.find(hash);
    if (bucket == m_seen.end()) return nullptr;
    for (Entry& entry : bucket->second) {
      if (SameHashedValue(*entry.value, value)) return &entry.number;
    }
    return nullptr;
  }
  // Records value with number; false when it was seen already.
  bool Add(const RValue& value, int number) {
    if (Find(value) != nullptr) return false;
    m_seen[HASH_RValue64(&value)].push_back({&value, number});
    return true;
  }

 private:
  struct Entry {
    const RValue* value;
    int number;
  };
  std::unordered_map<uint64_t, std::vector<Entry>> m_seen;
};

void F_ArrayUnique(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  RefDynamicArrayOfRValue* unique = NewResultArray(result);
  RefDynamicArrayOfRValue* array = ReadArrayArgument(count, given, false);
  IterationRange range;
  if (!ReadWalkRange(array, count, given, 1, range)) return;
  SizeResultArray(unique, range.number);
  SeenValues seen;
  int kept = 0;
  WalkArrayRange(array, range, [&](int index) {
    if (seen.Add(array->m_Array[index], 0)) WriteArrayElement(unique, kept++, &array->m_Array[index]);
    return true;
  });
  TrimResultArray(unique, kept);
}

// The distinct values are written back from the range's start along its
// step; the rest of the range keeps its old values.
void F_ArrayUniqueExt(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  SetRealResult(result, 0);
  RefDynamicArrayOfRValue* array = ReadArrayArgument(count, given, true);
  IterationRange range;
  if (!ReadWalkRange(array, count, given, 1, range)) return;
  std::vector<QJRValue> distinct;
  {
    SeenValues seen;
    WalkArrayRange(array, range, [&](int index) {
      if (seen.Add(array->m_Array[index], 0)) distinct.emplace_back(array->m_Array[index]);
      return true;
    });
  }
  int write = range.start;
  for (QJRValue& value : distinct) {
    WriteArrayElement(array, write, &value);
    write += range.step;
  }
  SetRealResult(result, static_cast<double>(distinct.size()));
}

// Every argument from `first` on as an array; false (with the reader's
// message raised) when one is not.
bool ReadArrays(int count, RValue* given, int first, std::vector<RefDynamicArrayOfRValue*>& arrays) {
  for (int i = first; i < count; ++i) {
    RefDynamicArrayOfRValue* array = QJGetArray(given, i);
    if (array == nullptr) return false;
    arrays.push_back(array);
  }
  return true;
}

// The start of concat, union and intersection: at least two arguments, then
// the result a new array; false when the call ends there.
bool StartCombining(const char* name, int count, RValue& result, RefDynamicArrayOfRValue*& combined) {
  if (count < 2) {
    QJError("%s :: needs at least 2 arguments to operate on", name);
    return false;
  }
  combined = NewResultArray(result);
  return true;
}

void F_ArrayConcat(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  RefDynamicArrayOfRValue* joined = nullptr;
  if (!StartCombining("array_concat", count, result, joined)) return;
  std::vector<RefDynamicArrayOfRValue*> arrays;
  if (!ReadArrays(count, given, 0, arrays)) return;
  int total = 0;
  for (const RefDynamicArrayOfRValue* array : arrays) total += array->m_length;
  for (int a = count - 1; a >= 0; --a) {
    RefDynamicArrayOfRValue* array = arrays[static_cast<size_t>(a)];
    for (int i = array->m_length - 1; i >= 0; --i) WriteArrayElement(joined, --total, &array->m_Array[i]);
  }
}

void F_ArrayUnion(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  RefDynamicArrayOfRValue* joined = nullptr;
  if (!StartCombining("array_union", count, result, joined)) return;
  std::vector<RefDynamicArrayOfRValue*> arrays;
  if (!ReadArrays(count, given, 0, arrays)) return;
  SeenValues seen;
  std::vector<const RValue*> distinct;
  for (const RefDynamicArrayOfRValue* array : arrays) {
    for (int i = 0; i < array->m_length; ++i) {
      if (seen.Add(array->m_Array[i], 0)) distinct.push_back(&array->m_Array[i]);
    }
  }
  for (int k = static_cast<int>(distinct.size()) - 1; k >= 0; --k) {
    WriteArrayElement(joined, k, const_cast<RValue*>(distinct[static_cast<size_t>(k)]));
  }
}

// A value enters the result once, in the first array's order, when every
// other argument holds it.
void F_ArrayIntersection(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  RefDynamicArrayOfRValue* common = nullptr;
  if (!StartCombining("array_intersection", count, result, common)) return;
  std::vector<RefDynamicArrayOfRValue*> others;
  if (!ReadArrays(count, given, 1, others)) return;
  SeenValues held;  // the number of leading other arguments holding the value
  int shortest = others[0]->m_length;
  for (size_t m = 0; m < others.size(); ++m) {
    const RefDynamicArrayOfRValue* array = others[m];
    if (array->m_length < shortest) shortest = array->m_length;
    for (int i = 0; i < array->m_length; ++i) {
      const RValue& value = array->m_Array[i];
      if (m == 0) {
        held.Add(value, 1);
        continue;
      }
      int* number = held.Find(value);
      if (number != nullptr && *number == static_cast<int>(m)) *number = static_cast<int>(m) + 1;
    }
  }
  RefDynamicArrayOfRValue* first = QJGetArray(given, 0);
  if (first == nullptr) return;
  SizeResultArray(common, first->m_length < shortest ? first->m_length : shortest);
  const int everyOther = count - 1;
  int kept = 0;
  for (int i = 0; i < first->m_length; ++i) {
    int* number = held.Find(first->m_Array[i]);
    if (number == nullptr || *number != everyOther) continue;
    WriteArrayElement(common, kept++, &first->m_Array[i]);
    *number = -1;
  }
  TrimResultArray(common, kept);
}

}  // namespace

void AddArrayCombineFunctions() {
  Function_Add("array_unique", F_ArrayUnique, -1, true);
  Function_Add("array_unique_ext", F_ArrayUniqueExt, -1, true);
  Function_Add("array_concat", F_ArrayConcat, -1, true);
  Function_Add("array_union", F_ArrayUnion, -1, true);
  Function_Add("array_intersection", F_ArrayIntersection, -1, true);
}
