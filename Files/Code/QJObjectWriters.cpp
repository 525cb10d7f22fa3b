// Member writers for engine code: Add(name or id, value, flags).
#include <cstring>

#include "Files/Code/Collector.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Variable/VariableNames.h"

// Writes engine values into the members of a script object. A named overload resolves its name to
// an id and forwards to the id overload of the same type. Most id overloads then take an emptied
// cell from AddCell and let Store fill in payload, kind and flags; text and whole values use their
// own assignment calls. AddCell takes the cell straight from the flat m_qjvars table when the id
// lies below m_varsCapacity, and asks InternalGetQJVar otherwise. An object that is not
// extensible, or a negative id, gives nullptr and leaves the object unchanged.
RValue* QJObjectBase::AddCell(int id) {
  if (!IsExtensible() || id < 0) return nullptr;
  RValue* cell = (m_qjvars != nullptr && static_cast<uint32_t>(id) < m_varsCapacity) ? &m_qjvars[id]
                                                                                     : InternalGetQJVar(id);
  // Store overwrites the payload without looking at it, so whatever the cell held has to be
  // released here.
  FREE_RValue(cell);
  return cell;
}

RValue* QJObjectBase::AddCellNamed(const char* name) {
  if (!IsExtensible()) return nullptr;
  return AddCell(QJObject_MemberIdOfName(name));
}

namespace {
// Accepts the nullptr of a refused AddCell, so callers can nest the two calls without a test.
RValue* Store(RValue* cell, uint32_t kind, int64_t payload, int flags) {
  if (cell == nullptr) return nullptr;
  cell->v64 = payload;
  cell->kind = kind;
  cell->flags = static_cast<uint32_t>(flags);
  return cell;
}
// Copies the bit pattern instead of converting: 1.0 becomes 0x3FF0000000000000, not the integer 1.
int64_t Bits(double number) {
  int64_t bits;
  std::memcpy(&bits, &number, sizeof bits);
  return bits;
}
}  // namespace

// The link is reported to the collector only once it is stored, and a null object is stored
// without any report.
RValue* QJObjectBase::Add(int id, QJObjectBase* object, int flags) {
  RValue* cell = Store(AddCell(id), VALUE_OBJECT, reinterpret_cast<intptr_t>(object), flags);
  if (cell != nullptr && object != nullptr) DeterminePotentialRoot(this, object);
  return cell;
}
RValue* QJObjectBase::Add(int id, bool truth, int flags) {
  return Store(AddCell(id), VALUE_BOOL, Bits(truth ? 1.0 : 0.0), flags);
}
// An int is stored as a number, not as an int32: 7 becomes 7.0. Each 32-bit value fits a double
// exactly.
RValue* QJObjectBase::Add(int id, int number, int flags) {
  return Store(AddCell(id), VALUE_REAL, Bits(static_cast<double>(number)), flags);
}
RValue* QJObjectBase::Add(int id, double number, int flags) {
  return Store(AddCell(id), VALUE_REAL, Bits(number), flags);
}
// Stays an integer, since a double would lose digits beyond 2^53.
RValue* QJObjectBase::Add(int id, long long number, int flags) {
  return Store(AddCell(id), VALUE_INT64, number, flags);
}
RValue* QJObjectBase::Add(int id, const char* text, int flags) {
  RValue* cell = AddCell(id);
  if (cell == nullptr) return nullptr;
  QJSetString(cell, text);
  cell->flags = static_cast<uint32_t>(flags);
  return cell;
}
RValue* QJObjectBase::Add(int id, void* pointer, int flags) {
  return Store(AddCell(id), VALUE_PTR, reinterpret_cast<intptr_t>(pointer), flags);
}
// Finds the cell itself because AddCell would free the old contents first, and value may be that
// very cell or something only it keeps alive.
RValue* QJObjectBase::Add(int id, const RValue& value, int flags) {
  if (!IsExtensible() || id < 0) return nullptr;
  RValue* cell = (m_qjvars != nullptr && static_cast<uint32_t>(id) < m_varsCapacity) ? &m_qjvars[id]
                                                                                     : InternalGetQJVar(id);
  {
    ContextStackScope scope(this);
    RValue_Assign(cell, &value);  // releases the old value after reading the new one
  }
  // Written after the assignment, so the caller's flags are the ones that remain.
  cell->flags = static_cast<uint32_t>(flags);
  return cell;
}
RValue* QJObjectBase::AddNull(int id, int flags) { return Store(AddCell(id), VALUE_NULL, 0, flags); }
RValue* QJObjectBase::AddRef(int id, long long reference, int flags) {
  return Store(AddCell(id), VALUE_REF, reference, flags);
}

// The named overloads test IsExtensible first, so a refused add never looks the name up.
RValue* QJObjectBase::Add(const char* name, QJObjectBase* object, int flags) {
  return IsExtensible() ? Add(QJObject_MemberIdOfName(name), object, flags) : nullptr;
}
RValue* QJObjectBase::Add(const char* name, bool truth, int flags) {
  return IsExtensible() ? Add(QJObject_MemberIdOfName(name), truth, flags) : nullptr;
}
RValue* QJObjectBase::Add(const char* name, int number, int flags) {
  return IsExtensible() ? Add(QJObject_MemberIdOfName(name), number, flags) : nullptr;
}
RValue* QJObjectBase::Add(const char* name, double number, int flags) {
  return IsExtensible() ? Add(QJObject_MemberIdOfName(name), number, flags) : nullptr;
}
RValue* QJObjectBase::Add(const char* name, long long number, int flags) {
  return IsExtensible() ? Add(QJObject_MemberIdOfName(name), number, flags) : nullptr;
}
RValue* QJObjectBase::Add(const char* name, const char* text, int flags) {
  return IsExtensible() ? Add(QJObject_MemberIdOfName(name), text, flags) : nullptr;
}
RValue* QJObjectBase::Add(const char* name, void* pointer, int flags) {
  return IsExtensible() ? Add(QJObject_MemberIdOfName(name), pointer, flags) : nullptr;
}
RValue* QJObjectBase::Add(const char* name, const RValue& value, int flags) {
  return IsExtensible() ? Add(QJObject_MemberIdOfName(name), value, flags) : nullptr;
}
RValue* QJObjectBase::AddNull(const char* name, int flags) {
  return IsExtensible() ? AddNull(QJObject_MemberIdOfName(name), flags) : nullptr;
}
RValue* QJObjectBase::AddRef(const char* name, long long reference, int flags) {
  return IsExtensible() ? AddRef(QJObject_MemberIdOfName(name), reference, flags) : nullptr;
}
