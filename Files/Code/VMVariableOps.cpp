// The variable push and pop instructions: decoding the reference and its
// parts on the stack, the value a pop stores, the messages of a failed read
// or write, the specialised pushes of locals, globals and built-in
// variables, and the pop's shuffle form.
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/InterpretedExceptions.h"
#include "Files/Code/ObjectCasts.h"
#include "Files/Code/ObjectConversions.h"
#include "Files/Code/PropertyModel.h"
#include "Files/Code/RefString.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMInstructions.h"
#include "Files/Code/VMOperands.h"
#include "Files/Code/VMVariables.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/InstanceAccess.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"

namespace {

constexpr uint32_t kOperandBit = 0x40000000u;
constexpr uint32_t kKeepPrepared = 2;  // flag bit a value-on-top store clears

// Says whether an index word lies on the stack. A reference marked as having no index still brings
// one when a push prepares an array. Decoding and VM_ReferenceBytes both ask here, so the bytes
// counted match the bytes taken.
bool IndexPopped(uint32_t reference, bool push) {
  if ((reference & VM_REF_NO_INDEX) == 0) return true;
  return push && (reference & VM_REF_PREPARE_ARRAY) != 0;
}

const char* Name(int32_t id) { return Code_Variable_Find_Name(nullptr, id); }

// Takes the reference parts at sp: fills ref, returns the address past the
// index and scope words. A scope popped from the stack that says -9 or -10
// brings no values with it and fails (dynamic).
uint8_t* DecodeReference(uint32_t word, const uint8_t* operand, uint8_t* sp, bool push, VMReference& ref,
                         bool& dynamic) {
  dynamic = false;
  // Without the operand bit the reference is just the scope in the word. The operand address must
  // not be read then, and nothing is taken from the stack.
  if ((word & kOperandBit) == 0) {
    ref.scope = int16_t(word & 0xFFFFu);
    return sp;
  }
  const uint32_t reference = VM_Read<uint32_t>(operand);
  ref.id = int32_t(reference & VM_REF_ID_MASK);
  ref.prepare = (reference & VM_REF_PREPARE_ARRAY) != 0;
  // The index lies nearest the top with the scope word above it in memory, so the index has to be
  // taken first.
  if (IndexPopped(reference, push)) {
    ref.index = VM_Read<int32_t>(sp);
    ref.multi = (reference & VM_REF_NO_INDEX) != 0;
    sp += 4;
  }
  if ((reference & VM_REF_SCOPE_IN_WORD) != 0) {
    ref.scope = int16_t(word & 0xFFFFu);
  } else {
    ref.scope = VM_Read<int32_t>(sp);
    sp += 4;
    dynamic = ref.scope == VM_SCOPE_STACK || ref.scope == VM_SCOPE_KEYED;
  }
  // Added after the dynamic test, so that test sees the scope as it was popped. A scope of 3
  // becomes OWNER_FIRST_INSTANCE_ID + 3.
  if ((reference & VM_REF_INSTANCE_ID) != 0) ref.scope += OWNER_FIRST_INSTANCE_ID;
  return sp;
}

void ReleaseValues(uint8_t* at, int32_t count) {
  for (int32_t i = 0; i < count; ++i) VM_ReleaseEntry(at + 16 * i, VM_TYPE_VARIABLE);
}

void ReadFailed(VMExec* exec, const VMReference& ref, const RValue& result, bool ok) {
  // An unset result gets this message whether or not the read succeeded, so it is tested before
  // ok. The index and instance flags choose among the remaining messages, which is why the push
  // clears them before it reads.
  if (result.kind == VALUE_UNSET) {
    VM_Error(exec, "Variable %s.%s(%d, %d) not set before reading it.",
             Variable_GetObjectName(AsObject(exec->pSelf), AsObject(exec->pOther), ref.scope), Name(ref.id),
             ref.id, ref.index);
    return;
  }
  if (ok) return;
  if (g_fIndexOutOfRange) {
    VM_Error(exec, "Push :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
             g_nIndexOutOfRange1, g_nMaxIndexRange1, ref.scope, Name(ref.id), ref.id, ref.index);
  } else if (g_fInstanceNotFound) {
    const char* object = Instance_World()->ObjectName(ref.scope);
    VM_Error(exec, "Unable to find any instance for object index '%d' name '%s'", ref.scope,
             object != nullptr ? object : "<undefined>");
  } else {
    // For self the message shows the running instance's own id instead of the scope number.
    const int32_t owner = ref.scope == OWNER_SELF && exec->pSelf != nullptr
                              ? Instance_World()->Id(AsObject(exec->pSelf))
                              : ref.scope;
    VM_Error(exec, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", owner, Name(ref.id), ref.id,
             ref.index);
  }
}

void WriteFailed(VMExec* exec, const VMReference& ref) {
  // The index flag is checked first. Otherwise a guard count below 1 gives the read-only message,
  // and a higher one reports the guard's own text.
  if (g_fIndexOutOfRange) {
    VM_Error(exec, "Pop :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
             g_nIndexOutOfRange1, g_nMaxIndexRange1, ref.scope, Name(ref.id), ref.id, ref.index);
  } else if (g_nManagedObjectGuard < 1) {
    VM_Error(exec, "Pop :: Execution Error - Variable set failed %s - read only variable?", Name(ref.id));
  } else {
    VM_Error(exec, "Pop :: Execution Error - Variable set failed %s. %s", Name(ref.id),
             g_managedObjectGuardError);
  }
}

// The value a pop stores, made from its stack entry (whose reference moves
// into it); false for a type that cannot be stored.
bool StoredValue(const uint8_t* at, uint32_t type, bool referenceOnTop, RValue& value) {
  switch (type) {
    case VM_TYPE_DOUBLE:
      RValue_SetReal(&value, VM_Read<double>(at));
      return true;
    case VM_TYPE_INT:
      // An int is stored as a real, so an int 5 becomes 5.0. A long keeps its integer kind when
      // the reference is on top and becomes a real when the value is.
      RValue_SetReal(&value, double(VM_Read<int32_t>(at)));
      return true;
    case VM_TYPE_LONG:
      if (referenceOnTop) {
        RValue_SetInt64(&value, VM_Read<int64_t>(at));
      } else {
        RValue_SetReal(&value, double(VM_Read<int64_t>(at)));
      }
      return true;
    case VM_TYPE_BOOL:
      RValue_SetBool(&value, VM_Read<int32_t>(at) != 0);
      return true;
    case VM_TYPE_VARIABLE:
      // The bits move without a new count, so the caller must free value and must not release the
      // stack entry as well.
      value = VM_Read<RValue>(at);
      return true;
    case VM_TYPE_STRING:
      RValue_SetString(&value, VM_Read<RefString*>(at));
      return true;
    default:
      RValue_SetUndefined(&value);
      return false;
  }
}

// The deletion form of a pop: nothing stored, a variable left.
RValue Delete(VMExec* exec, const VMReference& ref, RValue* values) {
  RValue result;
  RValue_SetBool(&result, false);
  if (ref.scope == VM_SCOPE_KEYED || ref.scope == VM_SCOPE_STACK) {
    // A keyed scope has its key in values[0] and its container in values[1], while a stack scope
    // has just the container in values[0].
    RValue* container = ref.scope == VM_SCOPE_KEYED ? &values[1] : &values[0];
    if (container->kind == VALUE_UNSET) {
      JSThrowReferenceError("Cannot find variable to delete");
      return result;
    }
  }
  if (ref.scope == VM_SCOPE_KEYED && values[1].Kind() == VALUE_OBJECT && values[1].pObj != nullptr) {
    RValue text;
    RValue_SetUndefined(&text);
    // The key is converted to text before the lookup, and a conversion that yields no string
    // leaves the result false. The text is freed after the deletion, which still reads its
    // characters.
    F_JS_ToString(text, values[0]);
    if (text.Kind() == VALUE_STRING && text.pRefString != nullptr && text.pRefString->get() != nullptr)
      JS_DeleteProperty(values[1].pObj, &result, text.pRefString->get(), false);
    FREE_RValue(&text);
  } else if (ref.scope == VM_SCOPE_LOCAL) {
    RValue current;
    RValue_SetUnset(&current);
    // A local is not removed here; the result tells whether it currently reads as undefined.
    // Clearing prepare keeps this check a plain read.
    VMReference plain = ref;
    plain.prepare = false;
    VM_ReadVariable(exec, plain, values, &current);
    RValue_SetBool(&result, current.Kind() == VALUE_UNDEFINED);
    FREE_RValue(&current);
  }
  return result;
}

// Moves entries as raw bytes, so no counts change. The low byte of the word is a distance in
// 4-byte units and must not be negative, as it also serves as a memmove length. With 16-byte
// entries and a low byte of 4, the top two entries change places. The second byte, also in 4-byte
// units, then adjusts the returned stack pointer.
uint8_t* Shuffle(uint32_t word, uint8_t* sp) {
  const int32_t size = ParamSizeOnStack(VM_Type2(word));
  const int32_t distance = int8_t(word & 0xFFu) * 4;
  uint8_t saved[16];
  // The top entry is saved first because the memmove may write over it.
  std::memcpy(saved, sp, size_t(size));
  std::memmove(sp + distance - size, sp + distance, size_t(distance));
  std::memcpy(sp + distance, saved, size_t(size));
  return sp + int8_t((word >> 8) & 0xFFu) * 4;
}

}  // namespace

// Counts just the index and scope words, giving 0, 4 or 8. The 16-byte scope values are counted by
// VM_ReferenceValues.
int32_t VM_ReferenceBytes(uint32_t word, uint32_t reference, bool push) {
  if ((word & kOperandBit) == 0) return 0;
  return (IndexPopped(reference, push) ? 4 : 0) + ((reference & VM_REF_SCOPE_IN_WORD) == 0 ? 4 : 0);
}

// A scope brings values when it is written in the word itself. A scope popped from the stack, or
// one turned into an instance id, brings none even if its number matches.
int32_t VM_ReferenceValues(uint32_t word, uint32_t reference) {
  if ((word & kOperandBit) == 0 || (reference & VM_REF_SCOPE_IN_WORD) == 0 ||
      (reference & VM_REF_INSTANCE_ID) != 0)
    return 0;
  const int32_t scope = int16_t(word & 0xFFFFu);
  return scope == VM_SCOPE_STACK ? 1 : scope == VM_SCOPE_KEYED ? 2 : 0;
}

// From sp upward the stack holds the optional index, the optional scope word and then up to two
// 16-byte scope values. These are consumed and replaced by one variable entry, so the stack may
// grow or shrink.
uint8_t* VM_PushVariable(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  VMReference ref;
  bool dynamic = false;
  uint8_t* values = DecodeReference(word, operand, sp, true, ref, dynamic);
  // The operand is read only when the word says it has one.
  const int32_t valueCount =
      (word & kOperandBit) != 0 ? VM_ReferenceValues(word, VM_Read<uint32_t>(operand)) : 0;
  ContextStackScope context(nullptr);
  RValue result;
  // Starting unset lets a read that fills in nothing be recognised below as a variable that was
  // never set.
  RValue_SetUnset(&result);
  g_fInstanceNotFound = false;
  g_fIndexOutOfRange = false;
  if (g_fVMDebug)
    dbg_csol->Output("getting variable oind=%d, varind=%d, arrind=%d - global=(%d)(%d) - prepareArray=%d\n",
                     ref.scope, ref.id, ref.index, 0, 0, int(ref.prepare));
  // Stack entries may sit off the values' alignment: the scope values are
  // read from a copy.
  RValue scoped[2];
  std::memcpy(static_cast<void*>(scoped), values, size_t(valueCount) * 16);
  const bool ok = !dynamic && ref.scope != VM_SCOPE_NEVER_SET && VM_ReadVariable(exec, ref, scoped, &result);
  // The read works on the copies and may change them, so they go back before the release, which
  // must see the current contents.
  std::memcpy(values, static_cast<const void*>(scoped), size_t(valueCount) * 16);
  ReleaseValues(values, valueCount);
  // The result ends where the scope values ended. With two values it takes the place of the
  // second; with none, after an index and a scope word, it lies at sp - 8. Since it can cover a
  // scope value, the release has to come before the write.
  uint8_t* top = values + 16 * valueCount - 16;
  VM_Write(top, result);
  if (g_fVMDebug) {
    dbg_csol->Output("%s(%d)(%08x) == ", Name(ref.id), ref.id, unsigned(reinterpret_cast<uintptr_t>(top)));
    OutputValue(dbg_csol, &result);
    dbg_csol->Output("\n");
  }
  // Set before an error can be raised, when the result is already a complete entry at the top.
  exec->raisedAt = top;
  if (result.kind == VALUE_UNSET || !ok) ReadFailed(exec, ref, result, ok);
  return top;
}

// The first type in the word gives the layout: variable puts the reference parts on top, int puts
// the value on top, and immediate asks for a shuffle. Both storing layouts consume the same bytes
// and differ in their order.
uint8_t* DoPop(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  const uint32_t layout = VM_Type1(word);
  const uint32_t type = VM_Type2(word);
  if (layout == VM_TYPE_IMMEDIATE) return Shuffle(word, sp);
  if (layout != VM_TYPE_VARIABLE && layout != VM_TYPE_INT) {
    VM_Error(exec, "Pop :: Execution Error - Instruction malformed");
    return sp;
  }
  const bool referenceOnTop = layout == VM_TYPE_VARIABLE;
  // A type above string has no value bytes on the stack, as with the forms 8 and 9 below.
  const int32_t valueSize = type <= VM_TYPE_STRING ? ParamSizeOnStack(type) : 0;
  const uint32_t reference = VM_Read<uint32_t>(operand);
  VMReference ref;
  bool dynamic = false;
  uint8_t* parts = referenceOnTop ? sp : sp + valueSize;
  uint8_t* values = DecodeReference(word, operand, parts, false, ref, dynamic);
  const int32_t valueCount = VM_ReferenceValues(word, reference);
  uint8_t* valueAt = referenceOnTop ? values + 16 * valueCount : sp;
  // For a double and a reference with just an index, the parts take 4 bytes and the value 8. With
  // the reference on top the value is at sp + 4, otherwise at sp, and end is sp + 12 in both
  // cases.
  uint8_t* end = referenceOnTop ? valueAt + valueSize : values + 16 * valueCount;
  RValue scopeValues[2];
  std::memcpy(static_cast<void*>(scopeValues), values, size_t(valueCount) * 16);
  g_fIndexOutOfRange = false;

  if (referenceOnTop && type == 8) {
    RValue result = Delete(exec, ref, scopeValues);
    std::memcpy(values, static_cast<const void*>(scopeValues), size_t(valueCount) * 16);
    ReleaseValues(values, valueCount);
    // Deletion consumes the reference and leaves a bool in its place. The scope values were
    // released first because the result may be written over them.
    end -= 16;
    VM_Write(end, result);
    return end;
  }
  RValue value;
  // Form 9 has no value to read, so it is accepted here and the next line makes it store unset.
  // Another type that StoredValue refuses skips the write and raises an error below.
  const bool storable = StoredValue(valueAt, type, referenceOnTop, value) || (referenceOnTop && type == 9);
  if (referenceOnTop && type == 9) RValue_SetUnset(&value);
  if (!referenceOnTop && ref.prepare && type == VM_TYPE_VARIABLE) value.flags &= ~kKeepPrepared;
  bool ok = true;
  if (storable && !dynamic) {
    ok = VM_WriteVariable(exec, ref, scopeValues, &value);
  } else {
    ok = dynamic;
  }
  // The entry's reference moved into value, so it is freed here whether or not the write ran, and
  // valueAt is not released separately.
  FREE_RValue(&value);
  std::memcpy(values, static_cast<const void*>(scopeValues), size_t(valueCount) * 16);
  ReleaseValues(values, valueCount);
  // What lay below end has been released by now, so an error raised from here on must count the
  // stack from end.
  exec->raisedAt = end;
  if (!storable) {
    VM_Error(exec, "Pop :: Execution Engine");
  } else if (dynamic) {
    VM_Error(exec, "Pop :: Execution Error - Variable references invalid object (%d).%s", ref.scope,
             Name(ref.id));
  } else if (!ok) {
    WriteFailed(exec, ref);
  } else if (g_fVMDebug && exec->pName != nullptr && ref.id > 0) {
    dbg_csol->Output("%s == ", Name(ref.id));
    RValue shown;
    RValue_SetUndefined(&shown);
    VM_ReadVariable(exec, ref, scopeValues, &shown);
    OutputValue(dbg_csol, &shown);
    FREE_RValue(&shown);
    dbg_csol->Output("\n");
  }
  return end;
}

uint8_t* DoPopLocalVariable(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  return DoPop(word, sp, operand, exec);
}

namespace {

// Pushes a copy of slot id of the locals or the global object; an unset
// slot raises the not-set message with the variable's name and id.
uint8_t* PushSlot(bool local, const uint8_t* operand, uint8_t* sp, VMExec* exec) {
  QJObjectBase* object = local ? exec->pLocals : g_pGlobal;
  const int32_t id = int32_t(VM_Read<uint32_t>(operand) & VM_REF_ID_MASK);
  RValue value;
  RValue_SetUnset(&value);
  // This goes straight to the slot without the general read. A missing slot and an unset one both
  // leave value unset and get the same message.
  if (const RValue* slot = VM_ObjectSlot(object, id)) COPY_RValue(&value, slot);
  sp -= 16;
  // The entry is written even when unset, so the stack has its expected shape before the error is
  // raised.
  VM_Write(sp, value);
  exec->raisedAt = sp;
  if (value.kind != VALUE_UNSET) return sp;
  if (local) {
    VM_Error(exec, "local variable %s(%d) not set before reading it.", Name(id), id);
  } else {
    VM_Error(exec, "global variable name '%s' index (%d) not set before reading it.", Name(id), id);
  }
  return sp;
}

}  // namespace

uint8_t* DoPushLocal(uint32_t, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  return PushSlot(true, operand, sp, exec);
}

uint8_t* DoPushGlobal(uint32_t, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  return PushSlot(false, operand, sp, exec);
}

uint8_t* DoPushBuiltin(uint32_t, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  const int32_t id = int32_t(VM_Read<uint32_t>(operand) & VM_REF_ID_MASK);
  RValue value;
  RValue_SetUndefined(&value);
  sp -= 16;
  // An id past the table still pushes undefined before the error, leaving a whole entry on the
  // stack.
  if (id >= builtin_numb) {
    VM_Write(sp, value);
    exec->raisedAt = sp;
    VM_Error(exec, "DoPushBuiltin :: variable index is out of range %d max is %d", id, builtin_numb);
    return sp;
  }
  // The getter gets no instance and no index. A variable without a getter pushes undefined and
  // raises nothing.
  if (builtin_variables[id].f_get != nullptr)
    builtin_variables[id].f_get(nullptr, ARRAY_INDEX_NO_INDEX, &value);
  VM_Write(sp, value);
  return sp;
}
