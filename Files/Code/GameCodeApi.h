// Small helpers for the game's own compiled code (written by hand in C++ in
// the compiled-script style). They only package what compiled code does
// anyway: link a stack-trace frame, read arguments, call built-ins found by
// name once, store into array elements with the array on the context stack.
// See docs/game-code-api.md.
#pragma once

#include <initializer_list>

#include "Files/Code/ArrayAccess.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/ObjectCasts.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"

// Links the function's stack-trace frame for its lifetime; the frame is
// unlinked on every exit, also when a script error passes through.
class QJStackFrame {
 public:
  explicit QJStackFrame(const char* name, int line = 0) : m_frame{SQJStackTrace::s_pStart, name, line} {
    SQJStackTrace::s_pStart = &m_frame;
  }
  ~QJStackFrame() { SQJStackTrace::s_pStart = m_frame.pNext; }
  QJStackFrame(const QJStackFrame&) = delete;
  QJStackFrame& operator=(const QJStackFrame&) = delete;

  // The line being run, as the error report quotes it.
  void Line(int line) { m_frame.line = line; }

 private:
  SQJStackTrace m_frame;
};

// Argument i of a compiled call, or undefined when the caller passed fewer.
inline const RValue& QJArgument(int argumentCount, RValue** arguments, int i) {
  static const RValue undefined = {{0}, 0, VALUE_UNDEFINED};
  return i >= 0 && i < argumentCount && arguments[i] != nullptr ? *arguments[i] : undefined;
}

// A built-in called by name: the registry index is looked up on first use
// and kept. A name no built-in has raises a script error naming it. Each one
// notes its name as it is made, before the game starts: what the program can
// call is known before its first frame (Code_NamesBuiltin).
class QJBuiltin {
 public:
  explicit QJBuiltin(const char* name) : m_name(name) { Code_NoteNamedBuiltin(name); }

  int Index() {
    if (m_index < 0) {
      m_index = Function_FindBuiltin(m_name);
      if (m_index < 0) QJError("unknown built-in function %s", m_name);
    }
    return m_index;
  }

  RValue& Call(CInstance* self, CInstance* other, RValue& result,
               std::initializer_list<RValue*> arguments = {}) {
    const int index = Index();
    if (index < 0) return result;
    return QJKZL_CallLegacyFunction(self, other, result, static_cast<int>(arguments.size()), index,
                                    const_cast<RValue**>(arguments.begin()));
  }

 private:
  const char* m_name;
  int m_index = -1;
};

// A global built-in variable read by name (delta_time, view_camera[i]): the
// id is looked up on first use and kept. Members of objects go through
// QJMemberGet instead; on anything but an instance a global built-in's id is
// an ordinary member key there. A name no built-in variable has raises a
// script error naming it.
class QJBuiltinVariable {
 public:
  constexpr explicit QJBuiltinVariable(const char* name) : m_name(name) {}

  QJRValue Get(CInstance* self, int arrayIndex = ARRAY_INDEX_NO_INDEX) {
    QJRValue result;
    if (m_id < 0) {
      m_id = Variable_BuiltIn_Find(m_name);
      if (m_id < 0) {
        QJError("unknown built-in variable %s", m_name);
        return result;
      }
    }
    Variable_GetBuiltIn_Direct(self, m_id, arrayIndex, &result);
    return result;
  }

 private:
  const char* m_name;
  int m_id = -1;
};

// A member id found by name once (struct members and instance variables).
class QJMemberName {
 public:
  constexpr explicit QJMemberName(const char* name) : m_name(name) {}
  int Id() {
    if (m_id < 0) m_id = Code_Variable_FindAlloc_Slot_From_Name(nullptr, m_name);
    return m_id;
  }

 private:
  const char* m_name;
  int m_id = -1;
};

// object.member = value as compiled code writes it, through the variable
// layer: a built-in variable of an instance runs its setter (x moves the
// instance), an accessor runs, a user member is stored with the object as
// the write barrier's parent.
inline void QJMemberSet(QJObjectBase* object, int id, const RValue& value) {
  QJRValue kept(value);  // value may be the member being replaced
  Variable_SetValue_Direct(object, id, ARRAY_INDEX_NO_INDEX, &kept);
}

// object.member as compiled code reads it, through the variable layer
// (built-in getters, accessors, prototypes). A member never written reads as
// that layer answers it, and is not created.
inline QJRValue QJMemberGet(QJObjectBase* object, int id) {
  QJRValue result;
  Variable_GetValue_Direct(object, id, ARRAY_INDEX_NO_INDEX, &result, false, false);
  return result;
}

// A script or built-in called by name: found on first use (a script by its
// name, with or without the kzl_Script_ prefix, before a built-in of that
// name) and kept, so game code never depends on the data file's order. A
// name neither has raises "unknown function <name>".
class QJFunction {
 public:
  constexpr explicit QJFunction(const char* name) : m_name(name) {}

  // A script id (100000 and above) or a built-in index.
  int Id();
  RValue& Call(CInstance* self, CInstance* other, RValue& result,
               std::initializer_list<RValue*> arguments = {});

 private:
  const char* m_name;
  int m_id = -1;
};

// A new array of length numbers 0 (none for a length of 0 or less), made
// under the current copy-on-write owner token as array_create(length) makes
// it, without the call: for the small arrays game code builds by the
// thousand. length stays within ARRAY_LengthLimit().
QJRValue QJNewArray(int length);

// The store of QJArraySet when the element is not simply there to overwrite
// (growth, copy-on-write, an immutable array, a value that is not an array)
// or the value is an array, struct or method. bytes are the value's 16
// bytes, taken in registers so a caller's value needs no memory of its own.
void QJArraySetElsewhere(RValue& array, int index, RValue bytes);

// Whether compiled code may write into record's elements without a copy when
// the record carries another owner's token: copy-on-write is off, or nobody
// else holds the record. An array without a token takes the current one.
inline bool QJArrayWritableInPlace(RefDynamicArrayOfRValue* record) {
  if (g_fCopyOnWriteEnabled && record->m_refCount != 1) return false;
  if (record->m_Owner == 0) record->m_Owner = g_CurrentArrayOwner;
  return true;
}

// array[index] = value as compiled code writes it: the element is made
// (copy-on-write, growth), the array's owner is the write barrier's parent
// for the store, and the context stack is popped again.
inline void QJArraySet(RValue& array, int index, const RValue value) {
  // The common case: an element inside a writable array this code may write
  // without a copy, and a value that needs no write barrier (only a stored
  // array, struct or method reads the barrier's parent off the context
  // stack). No growth, so value cannot move under the store.
  RefDynamicArrayOfRValue* record = array.kind == VALUE_ARRAY ? array.pRefArray : nullptr;
  if (__builtin_expect(record != nullptr &&
                           static_cast<uint32_t>(index) < static_cast<uint32_t>(record->m_length) &&
                           !(record->m_flags & ARRAY_FLAG_IMMUTABLE) &&
                           (!KindIsReference(value.kind) || value.kind == VALUE_STRING),
                       1) &&
      (__builtin_expect(record->m_Owner == g_CurrentArrayOwner, 1) || QJArrayWritableInPlace(record))) {
    RValue_Assign(&record->m_Array[index], &value);
    return;
  }
  QJArraySetElsewhere(array, index, value);
}
// The same through a temporary: under compiled code arrays alias, so a store
// through the value QJMemberGet answers reaches the member's array.
inline void QJArraySet(QJRValue&& array, int index, const RValue value) {
  QJArraySet(static_cast<RValue&>(array), index, value);
}
