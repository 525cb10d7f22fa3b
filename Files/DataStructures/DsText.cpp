#include "Files/DataStructures/DsText.h"

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Support/Support_Stream.h"

namespace {

constexpr uint32_t kWrittenKindMask = 0x00FFFFFF;

void WriteArrayRecord(CStream& stream, const RefDynamicArrayOfRValue* array) {
  const int32_t length = array != nullptr && array->m_Array != nullptr ? array->m_length : 0;
  stream.WriteInteger(length);
  for (int32_t i = 0; i < length; ++i) WriteValue(stream, array->m_Array[i]);
}

// A string value from the stream's text; no text keeps the record's text
// null unless the layout reads it as the empty string.
void ReadTextInto(RValue& value, CStream& stream, bool absentIsEmpty) {
  char* text = stream.ReadString();
  if (text == nullptr) {
    RValue_SetString(&value, RefString::CreateCopy(absentIsEmpty ? "" : nullptr));
    return;
  }
  RValue_SetString(&value, RefString::Adopt(text, static_cast<uint32_t>(std::strlen(text))));
}

bool ReadRecord(RValue& value, CStream& stream, int layout, int depth, int64_t& budget);

// Takes count elements from the budget. Records read past the end of the
// data take no bytes, so the counts of nested arrays alone could each claim
// what remains; one budget for the whole text keeps every array together
// within what the text could hold.
bool ClaimElements(const CStream& stream, int depth, int32_t count, int64_t& budget) {
  if (depth >= kDsTextMaxDepth || !DsText_CountFits(stream, count) || count > budget) return false;
  budget -= count;
  return true;
}

// count element records into a new array value.
bool ReadElements(RValue& value, CStream& stream, int layout, int depth, int32_t count, int64_t& budget) {
  if (!ClaimElements(stream, depth, count, budget)) return false;
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(count);
  RValue_SetArray(&value, array);
  // The array's holder owns the references its elements take.
  ContextStackScope owner(array->m_pOwner);
  for (int32_t i = 0; i < count; ++i) {
    if (!ReadRecord(array->m_Array[i], stream, layout, depth + 1, budget)) return false;
  }
  return true;
}

// The row form: n rows, each a count and that many records, as an array of
// arrays.
bool ReadRows(RValue& value, CStream& stream, int layout, int depth, int32_t rows, int64_t& budget) {
  if (!ClaimElements(stream, depth, rows, budget)) return false;
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(rows);
  RValue_SetArray(&value, array);
  ContextStackScope owner(array->m_pOwner);
  for (int32_t row = 0; row < rows; ++row) {
    FREE_RValue(&array->m_Array[row]);
    RValue_SetUndefined(&array->m_Array[row]);
    if (!ReadElements(array->m_Array[row], stream, layout, depth + 1, stream.ReadInteger(), budget))
      return false;
  }
  return true;
}

bool ReadArrayRecord(RValue& value, CStream& stream, int layout, int depth, int64_t& budget) {
  const int32_t count = stream.ReadInteger();
  if (layout == DS_LAYOUT_CURRENT) return ReadElements(value, stream, layout, depth, count, budget);
  if (layout == DS_LAYOUT_ROWS && count == 1) {
    return ReadElements(value, stream, layout, depth, stream.ReadInteger(), budget);
  }
  return ReadRows(value, stream, layout, depth, count, budget);
}

// The kinds the plain layout may keep with a zero payload: none of them
// points at anything. Any other kind word (an object with no object, a
// nested mark naming someone's map) is read as undefined.
bool PlainPayloadFree(uint32_t kind) {
  switch (kind) {
    case VALUE_PTR:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL:
    case VALUE_REF:
      return true;
    default:
      return false;
  }
}

bool ReadPlainRecord(RValue& value, CStream& stream, int depth, uint32_t kind, int64_t& budget) {
  switch (kind) {
    case VALUE_REAL:
      RValue_SetReal(&value, stream.ReadReal());
      return true;
    case VALUE_STRING:
      ReadTextInto(value, stream, true);
      return true;
    case VALUE_ARRAY:
      return ReadRows(value, stream, DS_LAYOUT_PLAIN, depth, stream.ReadInteger(), budget);
    default:
      if (!PlainPayloadFree(kind)) {
        dbg_csol->Output("Attempting to ReadValue for unsupported type %d\n", static_cast<int>(kind));
        return true;
      }
      value.v64 = 0;
      value.flags = 0;
      value.kind = kind;
      return true;
  }
}

bool ReadRecord(RValue& value, CStream& stream, int layout, int depth, int64_t& budget) {
  FREE_RValue(&value);
  RValue_SetUndefined(&value);
  const uint32_t kind = static_cast<uint32_t>(stream.ReadInteger());
  if (layout == DS_LAYOUT_TEXTS) {
    stream.ReadReal();
    ReadTextInto(value, stream, true);
    return true;
  }
  if (layout == DS_LAYOUT_PLAIN) return ReadPlainRecord(value, stream, depth, kind, budget);
  switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
      value.val = stream.ReadReal();
      value.flags = 0;
      value.kind = kind;
      return true;
    case VALUE_STRING:
      ReadTextInto(value, stream, false);
      return true;
    case VALUE_ARRAY:
      return ReadArrayRecord(value, stream, layout, depth, budget);
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
      value.v64 = stream.ReadInteger64();
      value.flags = 0;
      value.kind = kind;
      return true;
    case VALUE_UNDEFINED:
      return true;
    case VALUE_INT32:
      RValue_SetInt32(&value, stream.ReadInteger());
      return true;
    default:
      dbg_csol->Output("Attempting to ReadValue for unsupported type %d\n", static_cast<int>(kind));
      return true;
  }
}

}  // namespace

void WriteValue(CStream& stream, const RValue& value) {
  const uint32_t kind = value.kind & kWrittenKindMask;
  stream.WriteInteger(static_cast<int32_t>(kind));
  switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
      stream.WriteReal(value.val);
      break;
    case VALUE_STRING:
      stream.WriteString(RValue_StringText(&value));
      break;
    case VALUE_ARRAY:
      WriteArrayRecord(stream, value.pRefArray);
      break;
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
      stream.WriteInteger64(value.v64);
      break;
    case VALUE_UNDEFINED:
      break;
    case VALUE_INT32:
      stream.WriteInteger(value.v32);
      break;
    default:
      dbg_csol->Output("Attempting to WriteValue for unsupported type %d\n", static_cast<int>(value.kind));
      break;
  }
}

int64_t DsText_ElementBudget(const CStream& stream) {
  const int64_t left =
      stream.m_position >= 0 && stream.m_position < stream.m_size ? stream.m_size - stream.m_position : 0;
  return left / 4;
}

bool ReadValue(RValue& value, CStream& stream, int layout) {
  int64_t budget = DsText_ElementBudget(stream);
  return ReadValue(value, stream, layout, budget);
}

bool ReadValue(RValue& value, CStream& stream, int layout, int64_t& budget) {
  if (ReadRecord(value, stream, layout, 0, budget)) return true;
  FREE_RValue(&value);
  RValue_SetUndefined(&value);
  return false;
}

int DsText_LayoutOfTag(int tag, int base) {
  // Compared, not subtracted: the tag is whatever the text says.
  if (tag == base + 3) return DS_LAYOUT_CURRENT;
  if (tag == base + 2) return DS_LAYOUT_ROWS;
  if (tag == base + 1) return DS_LAYOUT_PLAIN;
  return -1;
}

bool DsText_CountFits(const CStream& stream, int64_t count, int64_t recordBytes) {
  return count >= 0 && count <= DsText_ElementBudget(stream) * 4 / recordBytes;
}

DsReadValues::~DsReadValues() {
  for (RValue& value : m_values) FREE_RValue(&value);
}

bool DsReadValues::Read(CStream& stream, int layout, int count) {
  if (m_budget < 0) m_budget = DsText_ElementBudget(stream);
  if (!DsText_CountFits(stream, count) || count > m_budget) return false;
  m_budget -= count;
  const size_t first = m_values.size();
  m_values.resize(first + static_cast<size_t>(count));
  for (size_t i = first; i < m_values.size(); ++i) RValue_SetUndefined(&m_values[i]);
  for (size_t i = first; i < m_values.size(); ++i) {
    if (!ReadValue(m_values[i], stream, layout, m_budget)) return false;
  }
  return true;
}

const char* DsText_Render(const CStream& stream) {
  char* text = nullptr;
  stream.ConvertToString(text);
  return text;
}
