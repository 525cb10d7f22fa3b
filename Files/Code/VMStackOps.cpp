// Pushes of constants, duplication and swapping, discarding, branches, and
// the break instruction's dispatch (its element operations live in
// VMArrayElements.cpp).
#include <cstring>

#include "Files/Code/ArrayAccess.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMConstants.h"
#include "Files/Code/VMInstructions.h"
#include "Files/Code/VMOperands.h"

namespace {

uint8_t* PushInt(uint8_t* sp, int32_t value) {
  sp -= 4;
  VM_Write(sp, value);
  return sp;
}

// A copy of an entry (strings get a copy of their text, variables a counted
// copy) written at to.
void CopyEntry(uint8_t* to, const uint8_t* from, uint32_t type) {
  // A string entry is a pointer that owns a count, so copying its bytes would leave two entries
  // releasing one count. The new record gives each entry its own.
  if (type == VM_TYPE_STRING) {
    const auto* record = VM_Read<RefString*>(from);
    VM_Write(to, RefString::CreateCopy(record != nullptr ? record->get() : nullptr));
  } else if (type == VM_TYPE_VARIABLE) {
    const auto source = VM_Read<RValue>(from);
    RValue copy;
    COPY_RValue(&copy, &source);
    VM_Write(to, copy);
  } else {
    std::memmove(to, from, size_t(ParamSizeOnStack(type)));
  }
}

// Conversion made sure the target is an instruction start or the end.
// The word's own offset comes from its operand address, which the loop has
// at hand, rather than from the run record it has just written.
void Branch(uint32_t word, const uint8_t* operand, VMExec* exec) {
  // The operand starts 4 bytes past its word, so operand - 4 - pCode is the word's offset. Writing
  // offs replaces the next instruction already set there, and a branch not taken simply leaves it
  // alone.
  exec->offs = int32_t(VM_BranchTarget(word, operand - 4 - exec->pCode));
}

// The static-initialised member of the running code unit's static object
// (made on first use); null without a code unit, or when reading and the
// member was never set.
RValue* StaticInitialisedCell(VMExec* exec, bool make) {
  if (exec->pCCode == nullptr || g_staticSlotIndex < 0) return nullptr;
  QJObjectBase* statics = exec->pCCode->GetStatic();
  if (statics == nullptr) return nullptr;
  return make ? statics->InternalGetQJVar(g_staticSlotIndex) : statics->InternalReadQJVar(g_staticSlotIndex);
}

}  // namespace

// The stack grows downward, so a push lowers sp by the entry's size before writing. Numeric
// operands already have their stack form and are copied as bytes, which also copes with unaligned
// addresses.
uint8_t* DoPush(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  switch (VM_Type1(word)) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG:
      sp -= 8;
      std::memcpy(sp, operand, 8);
      return sp;
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
      sp -= 4;
      std::memcpy(sp, operand, 4);
      return sp;
    case VM_TYPE_STRING:
    case VM_TYPE_DEBUG_STRING: {
      const int32_t number = VM_Read<int32_t>(operand);
      const char* text =
          VM_Type1(word) == VM_TYPE_STRING ? VM_ConstantString(number) : VM_DebugString(number);
      sp -= 8;
      // The entry owns a fresh record rather than pointing at the constant's text, so releasing it
      // later leaves the constant alone. A missing text pushes a null record.
      VM_Write(sp, text != nullptr ? RefString::CreateCopy(text) : nullptr);
      return sp;
    }
    case VM_TYPE_IMMEDIATE:
      // The cast extends the sign of the low 16 bits: 0xFFFF pushes -1 and 0x7FFF pushes 32767.
      return PushInt(sp, int16_t(word & 0xFFFFu));
    case VM_TYPE_VARIABLE:
      return VM_PushVariable(word, sp, operand, exec);
    default:
      return sp;
  }
}

uint8_t* DoPushImmediate(uint32_t word, uint8_t* sp, uint8_t*, VMExec*) {
  return PushInt(sp, int16_t(word & 0xFFFFu));
}

uint8_t* DoDup(uint32_t word, uint8_t* sp, uint8_t*, VMExec*) {
  const uint32_t type = (word >> 16) & 0xFFu;
  if (type > VM_TYPE_STRING) return sp;
  const int32_t size = ParamSizeOnStack(type);
  if ((word & 0x8000u) == 0) {
    // The count is stored less one, so 0 duplicates one entry and 1 duplicates two. For two ints
    // top is sp - 8, and the copies keep their order without overlapping the originals.
    const int32_t count = int32_t(word & 0x7FFFu) + 1;
    uint8_t* top = sp - count * size;
    for (int32_t i = 0; i < count; ++i) CopyEntry(top + i * size, sp + i * size, type);
    return top;
  }
  if (type != VM_TYPE_INT && type != VM_TYPE_VARIABLE) {
    QJError("Argument type %d currently unhandled by DoDup swap mode", int(type));
    return sp;
  }
  // The top `moved` units go beneath the next `passed` units; the bytes move
  // as they are, counts untouched.
  const size_t moved = size_t(word & 0x7FFu) * size_t(size);
  // With ints and low bits 0x8801, moved and passed are both 4 bytes, so the top two ints change
  // places. The saved buffer fits the largest move, 0x7FF units of 16 bytes, and memmove is needed
  // because the passed bytes may overlap their new place.
  const size_t passed = size_t((word >> 11) & 0xFu) * size_t(size);
  uint8_t saved[0x7FF * 16];
  std::memcpy(saved, sp, moved);
  std::memmove(sp, sp + moved, passed);
  std::memcpy(sp + passed, saved, moved);
  return sp;
}

uint8_t* DoPopNull(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  if (VM_IsBreakWord(word)) return DoBreak(word, sp, operand, exec, true);
  const uint32_t type = VM_Type1(word);
  if (type > VM_TYPE_STRING) return sp;
  // Tested before the release, which writes undefined over the entry and would hide that it was
  // unset.
  if (type == VM_TYPE_VARIABLE && VM_Read<RValue>(sp).kind == VALUE_UNSET) {
    VM_ReferenceError("DoPopNull : Could not find variable");
  }
  VM_ReleaseEntry(sp, type);
  return sp + ParamSizeOnStack(type);
}

uint8_t* DoBranch(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  Branch(word, operand, exec);
  return sp;
}

// The condition is read as a 4-byte int and popped whether or not the branch is taken.
uint8_t* DoBranchTrue(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  if (VM_Read<int32_t>(sp) != 0) Branch(word, operand, exec);
  return sp + 4;
}

uint8_t* DoBranchFalse(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec) {
  if (VM_Read<int32_t>(sp) == 0) Branch(word, operand, exec);
  return sp + 4;
}

uint8_t* DoBreak(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* exec, bool fromDispatch) {
  switch (VM_BreakKind(word)) {
    case VM_BREAK_POINT:
      return VM_BreakpointHit(word, sp, operand, exec, fromDispatch);
    // The index stays on the stack for the instruction that uses it. Accepted values run from 0 to
    // kVMMaxArrayIndex - 1.
    case VM_BREAK_CHECK_INDEX: {
      const int32_t index = VM_Read<int32_t>(sp);
      if (index < 0) {
        VM_Error(exec, "Array index must be positive");
      } else if (index >= kVMMaxArrayIndex) {
        VM_Error(exec, "Array index must be < %d", kVMMaxArrayIndex);
      }
      return sp;
    }
    case VM_BREAK_SET_OWNER:
      g_CurrentArrayOwner = VM_Read<int32_t>(sp);
      return sp + 4;
    case VM_BREAK_SAVE_CONTAINER:
      // There is one saved place, so a second save before the restore loses the first container.
      // The restore clears it, and restoring again would set a null container.
      g_pSavedArraySetContainer = g_pArraySetContainer;
      return sp;
    case VM_BREAK_RESTORE_CONTAINER:
      g_pArraySetContainer = g_pSavedArraySetContainer;
      g_pSavedArraySetContainer = nullptr;
      return sp;
    case VM_BREAK_IS_NULLISH: {
      const auto value = VM_Read<RValue>(sp);
      const bool nullish =
          value.Kind() == VALUE_UNDEFINED || (value.Kind() == VALUE_PTR && value.ptr == nullptr);
      // The tested value stays on the stack, with the answer pushed above it.
      return PushInt(sp, nullish ? 1 : 0);
    }
    case VM_BREAK_PUSH_REFERENCE: {
      const uint32_t reference = VM_Read<uint32_t>(operand);
      const uint32_t assetType = reference >> 24;
      RValue value;
      // The top byte selects the kind of reference and the low 24 bits are its number: 0x02000005
      // gives 0x1000002 and 5. Type 14 is the one that does not follow the sum.
      RValue_SetRef(&value, assetType == 14 ? 0x4000001u : 0x1000000u + assetType,
                    int32_t(reference & 0xFFFFFFu));
      sp -= 16;
      VM_Write(sp, value);
      return sp;
    }
    case VM_BREAK_IS_STATIC_OK: {
      // Looks without creating the member, so asking has no side effect on it. A missing static
      // object, a missing member and an unset one all answer 0.
      const RValue* cell = StaticInitialisedCell(exec, false);
      return PushInt(sp, cell != nullptr && cell->kind != VALUE_UNSET ? 1 : 0);
    }
    case VM_BREAK_SET_STATIC_OK:
      // Creates the member if needed and stores 1.0, after which the check above finds it set and
      // pushes 1. Without a static object nothing is stored.
      if (RValue* cell = StaticInitialisedCell(exec, true)) {
        RValue one;
        RValue_SetReal(&one, 1.0);
        RValue_Assign(cell, &one);
      }
      return sp;
    case VM_BREAK_PUSH_ELEMENT:
      return VM_PushArrayElement(sp, exec);
    case VM_BREAK_POP_ELEMENT:
      return VM_PopArrayElement(sp, exec);
    case VM_BREAK_PREPARE_CONTAINER:
      return VM_PrepareArrayContainer(sp, exec);
    default:
      VM_Error(exec, "Unhandled break instruction %08x", unsigned(word & 0xFFFFu));
      return sp;
  }
}
