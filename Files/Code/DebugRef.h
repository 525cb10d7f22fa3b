// References the script debug views bind their controls to: a variable of an
// instance or struct (held weakly), an element or member of the value
// another reference reads, or an element chosen by a third reference's
// current value. Every reference lives in one process-wide table, never
// removed; its index there is its handle. Main thread only.
#pragma once

#include <cstdint>

struct RValue;
class QJObjectBase;
class CWeakRef;

constexpr int32_t kDbgRefNoIndex = INT32_MIN;

class DBGRef {
 public:
  // A variable of owner (held weakly); the element index comes from
  // indexRef's value when one is given.
  DBGRef(const char* name, QJObjectBase* owner, int slot, DBGRef* indexRef);
  // Relative to parent's value: an array element or a struct member.
  DBGRef(const char* name, DBGRef* parent, DBGRef* indexRef, int slot, int arrayIndex);
  ~DBGRef();
  DBGRef(const DBGRef&) = delete;
  DBGRef& operator=(const DBGRef&) = delete;

  // Reads the variable into out (released first); false when it cannot be
  // read (owner gone, parent unreadable or of the wrong kind, index outside).
  bool Get(RValue* out) const;
  // Writes value into the variable; false when it cannot.
  bool Set(RValue* value) const;

  DBGRef* m_pParent = nullptr;
  DBGRef* m_pIndexRef = nullptr;
  CWeakRef* m_pOwner = nullptr;
  int32_t m_slot = -1;
  int32_t m_arrayIndex = kDbgRefNoIndex;
  char* m_pName = nullptr;
};

// The table.
extern DBGRef** g_ppDbgRefs;
extern int g_numDbgRefs;
extern int g_capacityDbgRefs;

// Constructors: each enters the new reference into the table and returns its
// index. Parent and index-reference arguments are table indices the caller
// has checked (DebugRef_Find).
int Debug_CreateRef(const char* name, QJObjectBase* owner, int slot, int arrayIndex);
int Debug_CreateRefDBIndex(const char* name, QJObjectBase* owner, int slot, int indexRef);
int Debug_CreateRef(int parent, int arrayIndex);
int Debug_CreateRef(int parent, int slot, int arrayIndex);
int Debug_CreateRef2(int parent, int indexRef);
// Puts ref into the first empty entry, else appends (growing the table).
int SetDbgRefSlot(DBGRef* ref);

// The number a value holds (reals, 32- and 64-bit integers, bools); false
// for any other kind. Raises nothing: references are read while the overlay
// draws, where a script error has nowhere to go.
bool DebugRef_NumberOf(const RValue& value, double* out);
// A number as a 32-bit integer: truncated, clamped to the range, 0 for NaN.
int32_t DebugRef_ToInt32(double number);

// The reference at index, or null when index names none.
DBGRef* DebugRef_Find(int index);
// The table's capacity: reference handles are valid below it.
int HandleOwner_DebugRefCapacity();
// Frees every reference and the table (tests, exit).
void DebugRef_Reset();
