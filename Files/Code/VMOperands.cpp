/*
 * Turns the raw bytes of a stack entry into a typed operand and back, and gives up what an entry
 * owns. Loading reduces a variable to the number or string it holds, and storing converts an
 * operand to the type the target entry declares. A loaded string is still owned by its entry,
 * while a string stored into a variable or string entry hands its count over, so a caller must
 * know which of the two it holds. Releasing overwrites strings and variables with empty values,
 * and the walk over a whole stack applies that release entry by entry.
 */
#include "Files/Code/VMOperands.h"

#include <cmath>
#include <cstdint>

#include "Files/Code/RefString.h"
#include "Files/Code/VMWith.h"

namespace {

const char* KindError(uint32_t kind) {
  switch (kind) {
    case VALUE_ARRAY:
      return "illegal array use";
    case VALUE_PTR:
      return "illegal pointer use";
    case VALUE_UNDEFINED:
      return "undefined value";
    default:
      return "Malformed variable";
  }
}

}  // namespace

int64_t VM_TruncToInt64(double value) {
  if (std::isnan(value)) return 0;
  // NaN has to be gone by now, since it would fail both comparisons and reach the cast. The
  // literal rounds up to 2^63 as a double, so >= catches the first value the cast could not hold.
  if (value >= 9223372036854775807.0) return INT64_MAX;
  if (value <= -9223372036854775808.0) return INT64_MIN;
  return int64_t(value);
}

VMOperand VM_LoadOperand(const uint8_t* at, uint32_t type, VMExec* exec, const char* name, int which) {
  VMOperand value;
  value.type = int32_t(type);
  switch (type) {
    case VM_TYPE_DOUBLE:
      value.d = VM_Read<double>(at);
      return value;
    case VM_TYPE_FLOAT:
      value.f = VM_Read<float>(at);
      return value;
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
      value.i = VM_Read<int32_t>(at);
      return value;
    case VM_TYPE_LONG:
      value.i = VM_Read<int64_t>(at);
      return value;
    case VM_TYPE_STRING:
      value.s = VM_Read<RefString*>(at);
      return value;
    default:
      break;
  }
  const auto variable = VM_Read<RValue>(at);
  switch (variable.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      value.type = VM_TYPE_DOUBLE;
      value.d = variable.val;
      return value;
    case VALUE_STRING:
      value.type = VM_TYPE_STRING;
      value.s = variable.pRefString;
      return value;
    case VALUE_INT32:
      value.type = VM_TYPE_INT;
      value.i = variable.v32;
      return value;
    case VALUE_INT64:
      value.type = VM_TYPE_LONG;
      value.i = variable.v64;
      return value;
    default:
      value.type = -1;
      VM_Error(exec, "%s :%d: %s", name, which, KindError(variable.Kind()));
      return value;
  }
}

void VM_ReleaseCountedEntry(uint8_t* at, uint32_t type) {
  if (type == VM_TYPE_STRING) {
    if (auto* record = VM_Read<RefString*>(at)) record->dec();
    // The null makes a second release of the same entry do nothing.
    VM_Write<RefString*>(at, nullptr);
  } else if (type == VM_TYPE_VARIABLE) {
    auto variable = VM_Read<RValue>(at);
    FREE_RValue(&variable);
    RValue_SetUndefined(&variable);
    VM_Write(at, variable);
  } else if (type == kVMShapeWithRecord) {
    VM_ReleaseWithRecord(at);
  }
}

void VM_StoreEntry(uint8_t* at, uint32_t stackType, const VMOperand& value) {
  if (stackType == VM_TYPE_VARIABLE) {
    RValue variable;
    switch (value.type) {
      case VM_TYPE_DOUBLE:
        RValue_SetReal(&variable, value.d);
        break;
      case VM_TYPE_FLOAT:
        RValue_SetReal(&variable, double(value.f));
        break;
      case VM_TYPE_INT:
        RValue_SetInt32(&variable, int32_t(value.i));
        break;
      case VM_TYPE_LONG:
        RValue_SetInt64(&variable, value.i);
        break;
      case VM_TYPE_BOOL:
        RValue_SetBool(&variable, value.i != 0);
        break;
      case VM_TYPE_STRING:
        variable.flags = 0;
        variable.kind = VALUE_STRING;
        variable.pRefString = value.s;  // the entry takes the count
        break;
      default:
        RValue_SetUndefined(&variable);
        break;
    }
    VM_Write(at, variable);
    return;
  }
  const bool isDouble = value.type == VM_TYPE_DOUBLE;
  switch (stackType) {
    case VM_TYPE_DOUBLE:
      VM_Write(at, isDouble ? value.d : double(value.i));
      return;
    case VM_TYPE_FLOAT:
      VM_Write(at, value.type == VM_TYPE_FLOAT ? value.f : float(isDouble ? value.d : double(value.i)));
      return;
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
      // A double becomes a 64-bit integer first and then keeps its low 32 bits: 3.9 stores 3, and
      // 4294967297.0 stores 1.
      VM_Write(at, int32_t(isDouble ? VM_TruncToInt64(value.d) : value.i));
      return;
    case VM_TYPE_LONG:
      VM_Write(at, isDouble ? VM_TruncToInt64(value.d) : value.i);
      return;
    case VM_TYPE_STRING:
      // An operand of another type leaves a null record, which the release above accepts.
      VM_Write(at, value.type == VM_TYPE_STRING ? value.s : nullptr);
      return;
    default:
      return;
  }
}

void VM_ReleaseStack(uint8_t* sp, const VMStackShapes* shapes, int32_t node) {
  if (shapes == nullptr) return;
  // A parent node describes the next entry up in memory, so sp advances by the size of the entry
  // just released. Node 0, or a number outside the table, ends the walk.
  while (node > 0 && node < shapes->nodeCount) {
    const uint32_t type = shapes->nodes[node].type;
    VM_ReleaseEntry(sp, type);
    sp += VM_ShapeSize(type);
    node = shapes->nodes[node].parent;
  }
}
