// Kind names, object lookup, hashes and deep copy of values.
#include "Files/Support/NumberCasts.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Support/CRC32.h"
#include "Files/Variable/VariableAccess.h"

// Names a value's kind, finds the object it designates, hashes it and duplicates it. Names, hashes
// and deep copy choose their case by Kind(), which drops the marks above the low 24 bits, whereas
// object lookup compares the whole kind word. The two hashes treat reals and arrays differently,
// so a key stored under one must not be looked up with the other.
const char* KindName(const RValue* value) {
  switch (value->Kind()) {
    case VALUE_REAL:
      return "number";
    case VALUE_STRING:
      return "string";
    case VALUE_ARRAY:
      return "array";
    case VALUE_PTR:
      return "ptr";
    case VALUE_VEC3:
      return "vec3";
    case VALUE_UNDEFINED:
      return "undefined";
    case VALUE_OBJECT:
      // Methods and structs share one kind; the pointee's m_kind tells them apart, and a null
      // object is named a struct.
      return value->pObj != nullptr && value->pObj->m_kind == OBJECT_KIND_SCRIPTREF ? "method" : "struct";
    case VALUE_INT32:
      return "int32";
    case VALUE_VEC4:
      return "vec4";
    case VALUE_VEC44:
      return "vec44";
    case VALUE_INT64:
      return "int64";
    case VALUE_ACCESSOR:
      return "accessor";
    case VALUE_NULL:
      return "null";
    case VALUE_BOOL:
      return "bool";
    case VALUE_ITERATOR:
      return "iterator";
    case VALUE_REF:
      return "ref";
    default:
      return "unknown";
  }
}

// Numbers and bools serve as instance ids, with reals cut to an integer first. A marked kind word
// matches no case and gives null.
QJObjectBase* RValue::asObject() const {
  switch (kind) {
    case VALUE_OBJECT:
      return pObj;
    case VALUE_REAL:
    case VALUE_BOOL:
      return QJKZL_FindInstance(TruncToInt64(val));
    case VALUE_INT32:
      return QJKZL_FindInstance(v32);
    case VALUE_INT64:
      return QJKZL_FindInstance(v64);
    case VALUE_REF: {
      // A payload of 0x0000000300000005 splits into ref type 3 here and index 5, read below
      // through v32.
      uint32_t refType = static_cast<uint32_t>(static_cast<uint64_t>(v64) >> 32);
      if (refType == REFTYPE_INSTANCE || refType == REFTYPE_OBJECT) return QJKZL_FindInstance(v32);
      return nullptr;
    }
    default:
      return nullptr;
  }
}

uint32_t HASH_RValue(const RValue* value) {
  switch (value->Kind()) {
    case VALUE_REAL:
      // Reals 1.25 and 1.75 both hash to 1; HASH_RValue64 uses the full bit pattern and keeps them
      // apart.
      return static_cast<uint32_t>(TruncToInt32(value->val));
    case VALUE_STRING:
      return value->pRefString ? CalcCRC_string(value->pRefString->get()) : 0;
    case VALUE_ARRAY:
      // Identity, not contents: this is the low half of the element storage's address, so the hash
      // changes if that storage moves.
      return value->pRefArray ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value->pRefArray->m_Array))
                              : 0;
    case VALUE_UNDEFINED:
      return 1;
    case VALUE_UNSET:
      QJError("HASH argument is unset");
      return static_cast<uint32_t>(value->v64);
    default:
      return static_cast<uint32_t>(value->v64);
  }
}

uint64_t HASH_RValue64(const RValue* value) {
  switch (value->Kind()) {
    case VALUE_STRING:
      return value->pRefString ? CalcCRC_string(value->pRefString->get()) : 0;
    case VALUE_UNDEFINED:
      return 1;
    case VALUE_INT32:
      // Sign extension makes int32 -1 hash like int64 -1, all 64 bits set; the raw payload from
      // RValue_SetInt32 would give 0x00000000FFFFFFFF.
      return static_cast<uint64_t>(static_cast<int64_t>(value->v32));
    case VALUE_UNSET:
      QJError("HASH argument is unset");
      return static_cast<uint64_t>(value->v64);
    default:
      return static_cast<uint64_t>(value->v64);
  }
}

// The destination must hold nothing, as its old content is not released. Strings share their
// record under a raised count, and objects are copied as pointers, so both values designate the
// same struct.
void DEEP_COPY_RValue(RValue* destination, const RValue* source) {
  destination->kind = source->kind;
  destination->flags = source->flags;
  switch (source->Kind()) {
    case VALUE_STRING:
      destination->pRefString = source->pRefString;
      if (source->pRefString) source->pRefString->inc();
      break;
    case VALUE_ARRAY:
      // The copy takes one count of its own; CopyRefArrayAndUnref gives one
      // back to the source, which keeps holding it.
      if (source->pRefArray != nullptr && g_fCopyOnWriteEnabled) ++source->pRefArray->m_refCount;
      destination->pRefArray = CopyRefArrayAndUnref(source->pRefArray, g_CurrentArrayOwner, 0, 0x7FFFFFFF);
      break;
    case VALUE_INT32:
      destination->v64 = 0;
      destination->v32 = source->v32;
      break;
    default:
      destination->v64 = source->v64;
      break;
  }
}
