// The script value: one 16-byte record that every variable slot, member,
// array element, argument and result uses. Compiled code sees the same bytes
// through QJRValue (QJRValue.h), which adds operators and lifetime handling.
#pragma once

#include <cstdint>

#include "Files/Code/RefStringRecord.h"

struct RefDynamicArrayOfRValue;
class QJObjectBase;

// Kinds live in the low 24 bits of RValue::kind.
enum : uint32_t {
  VALUE_REAL = 0,
  VALUE_STRING = 1,
  VALUE_ARRAY = 2,
  VALUE_PTR = 3,
  VALUE_VEC3 = 4,
  VALUE_UNDEFINED = 5,
  VALUE_OBJECT = 6,
  VALUE_INT32 = 7,
  VALUE_VEC4 = 8,
  VALUE_VEC44 = 9,
  VALUE_INT64 = 10,
  VALUE_ACCESSOR = 11,
  VALUE_NULL = 12,
  VALUE_BOOL = 13,
  VALUE_ITERATOR = 14,
  VALUE_REF = 15,
  VALUE_UNSET = 0x00FFFFFF,
};

constexpr uint32_t KIND_MASK = 0x00FFFFFF;
// Marks the data-structure code puts on values it holds as nested structures.
constexpr uint32_t KIND_MARK_NESTED_LIST = 0x40000000;
constexpr uint32_t KIND_MARK_NESTED_MAP = 0x80000000;
// On a VALUE_PTR: the value owns its pointee and deletes it on release.
constexpr uint32_t RVALUE_FLAG_OWNS_POINTEE = 8;

// Strings, arrays and objects hold counted or collected references. The test
// looks at the low 5 bits so that a marked kind word still counts and the
// unset kind (0xFFFFFF & 31 == 31) never does.
constexpr bool KindIsReference(uint32_t kind) {
  return ((1u << VALUE_STRING | 1u << VALUE_ARRAY | 1u << VALUE_OBJECT) >> (kind & 31u)) & 1u;
}

// A pointee a VALUE_PTR may own (flags bit RVALUE_FLAG_OWNS_POINTEE): it is
// destroyed through its virtual destructor when the value is released.
class RValueOwnedPointee {
 public:
  virtual ~RValueOwnedPointee() = default;
};

struct RValue {
  union {
    double val;
    int32_t v32;
    int64_t v64;
    void* ptr;
    RefString* pRefString;
    RefDynamicArrayOfRValue* pRefArray;
    QJObjectBase* pObj;
  };
  uint32_t flags;
  uint32_t kind;

  uint32_t Kind() const { return kind & KIND_MASK; }

  // The object the value designates (a struct, or an instance found by id).
  QJObjectBase* asObject() const;

  // Saved form (RValueSavedForm.h), written through a typed byte buffer.
  template <typename Buffer>
  void Serialise(Buffer* buffer) const;
  template <typename Buffer>
  bool DeSerialise(Buffer* buffer);
};

static_assert(sizeof(RValue) == 16, "RValue must stay 16 bytes: compiled code and saved data depend on it");

// Lifetime rules (RValueLifetime.cpp).
void FREE_RValue__Pre(RValue* value);
void COPY_RValue_do__Post(RValue* destination, const RValue* source);
// The same rules on a value's bytes, passed and answered in registers: a
// caller whose value lives in registers keeps it there on the slow path too.
void RValue_ReleaseBytes(RValue value);
// The copy rule: source's bytes after its count was raised or its barrier run.
RValue RValue_CopyBytes(RValue source);
// Release, copy and collection hint of the assignment sequence, from the
// destination's old bytes and the source's bytes taken beforehand: the answer
// is what the destination holds afterwards.
RValue RValue_ReplaceBytes(RValue old, RValue taken);

// Plain strings (no nested-structure mark) are the common counted kind:
// their counts move inline; every other counted kind goes out of line.
inline void FREE_RValue(RValue* value) {
  if (value->kind == VALUE_STRING) {
    if (value->pRefString != nullptr) value->pRefString->dec();
    value->v64 = 0;
  } else if (KindIsReference(value->kind)) {
    FREE_RValue__Pre(value);
  }
}

// A copy into storage that holds nothing (no release of the destination).
inline void COPY_RValue(RValue* destination, const RValue* source) {
  destination->kind = source->kind;
  destination->flags = source->flags;
  if (source->kind == VALUE_STRING) {
    destination->v64 = source->v64;
    if (source->pRefString != nullptr) source->pRefString->inc();
  } else if (KindIsReference(source->kind)) {
    destination->v64 = RValue_CopyBytes(*source).v64;
  } else {
    destination->v64 = source->v64;
  }
}

// The 16 bytes of a value, field by field: a 16-byte block copy of a value
// just written as separate fields (a payload, then a kind) stalls on store
// forwarding, which in a built-in call costs more than the call. The payload
// moves as a double (an exact 8-byte move whatever it holds), so a number
// kept in a floating-point register stays there. No count changes.
inline void RValue_CopyFields(RValue* destination, const RValue* source) {
  destination->val = source->val;
  destination->flags = source->flags;
  destination->kind = source->kind;
}

// The whole assignment sequence: self-assignment, read-before-release,
// release, copy, collection hint.
inline void RValue_Assign(RValue* destination, const RValue* source) {
  // Neither side counted and no collection hint due: the 16 bytes are the
  // whole story.
  if (!KindIsReference(destination->kind) && !KindIsReference(source->kind) &&
      (source->kind & KIND_MASK) != VALUE_UNDEFINED) {
    RValue_CopyFields(destination, source);
    return;
  }
  // A plain string over a string or an uncounted value. The new count is
  // raised before the old one drops, so a record both sides share never
  // reaches zero in between; a string destination holds nothing the source
  // could live in.
  if (source->kind == VALUE_STRING &&
      (destination->kind == VALUE_STRING || !KindIsReference(destination->kind))) {
    if (destination == source) return;
    RefString* record = source->pRefString;
    const uint32_t flags = source->flags;
    if (record != nullptr) record->inc();
    if (destination->kind == VALUE_STRING && destination->pRefString != nullptr)
      destination->pRefString->dec();
    destination->pRefString = record;
    destination->flags = flags;
    destination->kind = VALUE_STRING;
    return;
  }
  if (destination == source) return;
  // The source's bytes are taken first: it may live inside what the release
  // frees (an element of the array the destination holds).
  const RValue result = RValue_ReplaceBytes(*destination, *source);
  destination->val = result.val;  // as a double, like the fast path above
  destination->flags = result.flags;
  destination->kind = result.kind;
}

inline void RValue_SetUndefined(RValue* value) {
  value->v64 = 0;
  value->flags = 0;
  value->kind = VALUE_UNDEFINED;
}

// These write over the value without releasing what it held.
inline void RValue_SetReal(RValue* value, double number) {
  value->val = number;
  value->flags = 0;
  value->kind = VALUE_REAL;
}

// A pointer the value does not own.
inline void RValue_SetPtr(RValue* value, void* pointer) {
  value->v64 = 0;
  value->ptr = pointer;
  value->flags = 0;
  value->kind = VALUE_PTR;
}

// A typed reference: the ref type in the high word, the index in the low one.
inline void RValue_SetRef(RValue* value, uint32_t refType, int32_t index) {
  value->v64 = static_cast<int64_t>(static_cast<uint64_t>(refType) << 32 | static_cast<uint32_t>(index));
  value->flags = 0;
  value->kind = VALUE_REF;
}

inline void RValue_SetBool(RValue* value, bool truth) {
  value->val = truth ? 1.0 : 0.0;
  value->flags = 0;
  value->kind = VALUE_BOOL;
}

// Unset: a slot that holds nothing yet (reads as undefined, is skipped by
// member walks).
inline void RValue_SetUnset(RValue* value) {
  value->v64 = 0;
  value->flags = 0;
  value->kind = VALUE_UNSET;
}

inline void RValue_SetNull(RValue* value) {
  value->v64 = 0;
  value->flags = 0;
  value->kind = VALUE_NULL;
}

// The high half is cleared: hashes and saved forms read all 64 bits.
inline void RValue_SetInt32(RValue* value, int32_t number) {
  value->v64 = 0;
  value->v32 = number;
  value->flags = 0;
  value->kind = VALUE_INT32;
}

inline void RValue_SetInt64(RValue* value, int64_t number) {
  value->v64 = number;
  value->flags = 0;
  value->kind = VALUE_INT64;
}

// Takes over one reference the caller holds on array (its count is not
// raised here).
inline void RValue_SetArray(RValue* value, RefDynamicArrayOfRValue* array) {
  value->pRefArray = array;
  value->flags = 0;
  value->kind = VALUE_ARRAY;
}

// Takes over one reference the caller holds on record.
inline void RValue_SetString(RValue* value, RefString* record) {
  value->pRefString = record;
  value->flags = 0;
  value->kind = VALUE_STRING;
}

// Small value operations (RValueOps.cpp).
const char* KindName(const RValue* value);
uint32_t HASH_RValue(const RValue* value);
uint64_t HASH_RValue64(const RValue* value);
void DEEP_COPY_RValue(RValue* destination, const RValue* source);
