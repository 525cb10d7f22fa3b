// The value record of the data-structure text form, and the pieces every
// structure's WriteToString / ReadFromString share.
//
// A value record is an int32 kind word and a payload by kind (f64 for numbers
// and bools, a length-prefixed text, an element count and the elements for
// arrays, 64 bits for pointers, int64s and references, an int32 for int32s,
// nothing for undefined). Three older value layouts are still read: 3 (arrays
// as rows), 2 (numbers, texts and row arrays only) and 1 (every value a text).
// A structure record is an int32 tag (kind * 100 + layout version), counts and
// value records, rendered as upper-case hex.
//
// Reading never trusts the counts: a count larger than the bytes that remain
// could hold (every record takes at least 4) or an array nested deeper than
// kDsTextMaxDepth refuses the whole text, and the structure is left as a wrong
// tag leaves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Code/RValue.h"

class CStream;

constexpr int kDsTextMaxDepth = 256;

// Value layouts: 0 current, 1, 2, 3 older.
enum : int { DS_LAYOUT_CURRENT = 0, DS_LAYOUT_TEXTS = 1, DS_LAYOUT_PLAIN = 2, DS_LAYOUT_ROWS = 3 };

// Appends value's record in the current layout. Kinds without a payload form
// (structs, accessors, vectors, null, unset ...) write their kind alone and
// print "Attempting to WriteValue for unsupported type %d" on the debug console.
void WriteValue(CStream& stream, const RValue& value);

// Releases value, then reads one record of the layout into it. False when the
// record is refused (value left undefined); unsupported kinds read as
// undefined, consuming only their kind word.
bool ReadValue(RValue& value, CStream& stream, int layout);
// The same, taking every array element from budget (records past the end of
// the data take no bytes, so one budget per text bounds what it allocates).
bool ReadValue(RValue& value, CStream& stream, int layout, int64_t& budget);
// The value records that could still fit in what remains: remaining / 4.
int64_t DsText_ElementBudget(const CStream& stream);

// The tags of one structure kind: base 100 stack, 200 queue ... 600 grid.
// The layout a tag selects (x03 current, x02 rows, x01 plain), or -1 when the
// tag is not base + 1 .. base + 3.
int DsText_LayoutOfTag(int tag, int base);

// Whether count records, each of at least recordBytes bytes, fit in what
// remains of the stream (a negative count never does).
bool DsText_CountFits(const CStream& stream, int64_t count, int64_t recordBytes = 4);

// Values read ahead of being stored, released when it goes unless taken.
class DsReadValues {
 public:
  DsReadValues() = default;
  ~DsReadValues();
  DsReadValues(const DsReadValues&) = delete;
  DsReadValues& operator=(const DsReadValues&) = delete;

  // Reads count records; false (and nothing kept) when any is refused.
  bool Read(CStream& stream, int layout, int count);
  int Size() const { return static_cast<int>(m_values.size()); }
  RValue& operator[](int index) { return m_values[static_cast<size_t>(index)]; }

 private:
  std::vector<RValue> m_values;
  int64_t m_budget = -1;  // set by the first Read from what remains then
};

// The record rendered as hex text, a new memory-manager block the caller frees.
const char* DsText_Render(const CStream& stream);
