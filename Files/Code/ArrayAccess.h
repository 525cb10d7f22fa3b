// Element access of script arrays: the l-value and r-value of compiled code,
// the general variable/element read and write, and property objects (whose
// reads and writes call a getter or a setter). Copy-on-write: a holder that
// writes into an array last made private under another owner token, while
// other holders may see it, first takes a private copy.
#pragma once

#include <cstdint>

#include "Files/Code/QJObjectBase.h"

struct RValue;
struct RefDynamicArrayOfRValue;

// The out-of-range record, filled when an element access misses.
extern bool g_fIndexOutOfRange;
extern int g_nIndexOutOfRange1;
extern int g_nIndexOutOfRange2;
extern int g_nMaxIndexRange1;
extern int g_nMaxIndexRange2;
// The object whose variable is being read (set by the variable readers).
extern QJObjectBase* g_pGetRValueContainer;
// After an indexed read in prepare mode: the owner of the array read from.
extern QJObjectBase* g_pArraySetContainer;

// Element address for reading, or null.
RValue* ARRAY_RVAL_RValue(RValue* value, int index);
// Element address for writing: makes value a private array and grows it.
// A negative index gives null and fills the out-of-range record.
RValue* ARRAY_LVAL_RValue(RValue* value, int index);

// Grows array so that index is inside it (new elements read as 0); false,
// with a script error raised, when the length is refused.
bool ARRAY_GrowToIndex(RefDynamicArrayOfRValue* array, int index);
// value becomes a new empty array under the current token (its old contents
// released), reported to the write barrier under parent (null: global).
void ARRAY_MakeNewArray(RValue* value, QJObjectBase* parent);

bool GET_RValue(RValue* result, RValue* container, QJObjectBase* self, int index, bool prepare,
                bool partOfWrite);
void SET_RValue(RValue* target, RValue* value, QJObjectBase* self, int index);
void SET_RValue_Array(RValue* target, RValue* value, QJObjectBase* self, int index);
void GET_RValue_Property(RValue* result, RValue* value, QJObjectBase* self, int index);
void SET_RValue_Property(RValue* target, RValue* value, QJObjectBase* self, int index);

// A property object: slot 0 the bound self (may be null), 1 the getter,
// 2 the setter.
QJObjectBase* CreateProperty(QJObjectBase* self, TRoutine getter, TRoutine setter);
// value becomes a struct value holding a new property object; its old
// contents are released.
void RValue_AssignProperty(RValue* value, QJObjectBase* self, TRoutine getter, TRoutine setter);
bool IsPropertyValue(const RValue* value);
