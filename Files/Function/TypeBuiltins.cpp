/*
 * Answers script questions about a value's kind, from is_bool and typeof to is_instanceof. Most
 * handlers wrap their arguments in PaddedArguments, sized for the slots they read, look at the
 * kind and, for objects, at m_kind, then write a bool or a name. Number tests go through
 * QJGetRealNoErr, which switches the global error flags for the length of one read. instanceof
 * reports a class name, while is_instanceof first turns its second argument into a function name
 * and compares that with the object's prototype chain or kind name. Three functions at the end
 * register the names in separate groups.
 */
#include "Files/Function/TypeBuiltins.h"

#include <cmath>
#include <cstring>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GlobalObjectStub.h"
#include "Files/Code/NumberParse.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Function/BuiltinArguments.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Script/Script.h"

namespace {

// The lengths of these prefixes are taken as sizeof minus 1, to leave out the terminating zero;
// they must stay arrays, as sizeof a pointer would give the wrong length.
constexpr char kScriptClassPrefix[] = "kzl_Script_";
constexpr char kStructLiteralPrefix[] = "___struct___";
// Function ids from here on index the script list: 100003 is entry 3. Smaller ones are compile
// indexes.
constexpr int kFirstScriptId = 100000;
constexpr uint32_t kBuiltinIndexMask = 0xFFFFFF;
// Bit 24, the first bit above kBuiltinIndexMask, so the index and this mark never overlap.
constexpr uint32_t kAssetIdBit = 0x1000000;

// Errors are suppressed for a read; both flags are as they were after it,
// on every way out.
class SuppressedErrors {
 public:
  // Both flags are saved before suppression starts. Nested use works, because an inner object
  // saves true and puts true back, leaving the outer one in force.
  SuppressedErrors() : m_suppress(g_fSuppressErrors), m_occurred(Code_Error_Occured) {
    g_fSuppressErrors = true;
  }
  ~SuppressedErrors() {
    g_fSuppressErrors = m_suppress;
    Code_Error_Occured = m_occurred;
  }
  // A copy would restore the same saved flags a second time, at a later moment, and could undo
  // changes made in between.
  SuppressedErrors(const SuppressedErrors&) = delete;
  SuppressedErrors& operator=(const SuppressedErrors&) = delete;

 private:
  bool m_suppress;
  bool m_occurred;
};

// Compares the stored kind field as a whole, where other tests ask Kind(). These tests look at how
// a value is stored, not at its worth: a real 5 is not an int32.
bool WholeKindIs(RValue* arguments, uint32_t kind) { return arguments[0].kind == kind; }

void F_IsBool(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetBoolResult(result, WholeKindIs(arguments, VALUE_BOOL));
}

void F_IsReal(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetBoolResult(result, WholeKindIs(arguments, VALUE_REAL));
}

void F_IsNumeric(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const uint32_t kind = static_cast<RValue*>(arguments)[0].Kind();
  // Bools and references count as numeric. Strings do not, even when their text is a number, as
  // nothing is parsed here; pointers do not either.
  SetBoolResult(result, kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 ||
                            kind == VALUE_BOOL || kind == VALUE_REF);
}

void F_IsArray(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetBoolResult(result, WholeKindIs(arguments, VALUE_ARRAY));
}

void F_IsString(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetBoolResult(result, WholeKindIs(arguments, VALUE_STRING));
}

void F_IsPtr(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetBoolResult(result, WholeKindIs(arguments, VALUE_PTR));
}

void F_IsUndefined(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetBoolResult(result, WholeKindIs(arguments, VALUE_UNDEFINED));
}

void F_IsInt32(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetBoolResult(result, WholeKindIs(arguments, VALUE_INT32));
}

void F_IsInt64(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetBoolResult(result, WholeKindIs(arguments, VALUE_INT64));
}

// Method values and weak references count as structs; instances do not.
void F_IsStruct(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const RValue& value = static_cast<RValue*>(arguments)[0];
  // The kind is tested before pObj is looked at, and null before m_kind is read, so the order of
  // these conditions matters.
  SetBoolResult(result, value.kind == VALUE_OBJECT && value.pObj != nullptr &&
                            value.pObj->m_kind != OBJECT_KIND_INSTANCE);
}

void F_IsMethod(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const RValue& value = static_cast<RValue*>(arguments)[0];
  // Only object values reach JS_IsCallable, so a plain number that happens to be a function id is
  // not a method. is_callable has no such filter and passes on a value of any kind.
  SetBoolResult(result, value.kind == VALUE_OBJECT && JS_IsCallable(&value));
}

void F_IsCallable(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetBoolResult(result, RValue_IsCallable(&static_cast<RValue*>(arguments)[0]));
}

void F_IsHandle(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetBoolResult(result, static_cast<RValue*>(arguments)[0].Kind() == VALUE_REF);
}

void F_IsNaN(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetBoolResult(result, IsNan(&static_cast<RValue*>(arguments)[0]));
}

void F_IsInf(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // The absolute value lets one comparison cover both infinities. NaN compares false and so is not
  // infinite.
  SetBoolResult(result, std::fabs(QJGetRealNoErr(arguments, 0)) >= INFINITY);
}

void F_Typeof(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const RValue& value = static_cast<RValue*>(arguments)[0];
  // An unset value has no type name to give: the error is raised and the result stays as it was.
  if (value.Kind() == VALUE_UNSET) {
    QJError("typeof : argument is unset");
    return;
  }
  SetStringResult(result, KindName(&value));
}

// The name instanceof gives a struct: its class (or its prototype's),
// without the script prefix; struct literals are "struct".
const char* StructClassName(QJObjectBase* object) {
  // The prototype's class wins over the object's own when there is a prototype. The returned text
  // may point into that class name, so it is borrowed, not owned.
  const char* name = object->m_pPrototype != nullptr ? object->m_pPrototype->m_class : object->m_class;
  if (name == nullptr) return object == g_pGlobal ? "global" : "<unknown>";
  // This prefix must go first, because the literal prefix may stand behind it:
  // "kzl_Script____struct___5" becomes "___struct___5" and then "struct", while "kzl_Script_Enemy"
  // gives "Enemy".
  if (std::strncmp(name, kScriptClassPrefix, sizeof kScriptClassPrefix - 1) == 0) {
    name += sizeof kScriptClassPrefix - 1;
  }
  if (std::strncmp(name, kStructLiteralPrefix, sizeof kStructLiteralPrefix - 1) == 0) return "struct";
  return name;
}

void F_Instanceof(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  // The arguments are read here without padding, so the count has to be exactly 1 before
  // arguments[0] is touched.
  if (count != 1) {
    QJError("too many arguments to instanceof");
    return;
  }
  const RValue& value = arguments[0];
  // Values that are not objects, null objects and object kinds not listed below leave the result
  // untouched.
  if (value.Kind() != VALUE_OBJECT || value.pObj == nullptr) return;
  switch (value.pObj->m_kind) {
    case OBJECT_KIND_STRUCT:
      SetStringResult(result, StructClassName(value.pObj));
      return;
    case OBJECT_KIND_INSTANCE:
      SetStringResult(result, "instance");
      return;
    case OBJECT_KIND_ACCESSOR:
      SetStringResult(result, "accessor");
      return;
    case OBJECT_KIND_SCRIPTREF:
      SetStringResult(result, "function");
      return;
    case OBJECT_KIND_WEAKREF:
      SetStringResult(result, "weakref");
      return;
    default:
      return;
  }
}

const char* ScriptName(const CScript* script) { return script != nullptr ? script->m_name : nullptr; }

// The name of the function is_instanceof compares against, or null.
const char* InstanceofFunctionName(RValue* arguments) {
  const RValue& function = arguments[1];
  if (function.Kind() == VALUE_OBJECT) {
    // Of the objects, only script references name a function. The script held directly is
    // preferred; failing that, it is looked up from m_callQJC.
    if (function.pObj == nullptr || function.pObj->m_kind != OBJECT_KIND_SCRIPTREF) return nullptr;
    const CScriptRef* method = static_cast<const CScriptRef*>(function.pObj);
    if (method->m_callScript != nullptr) return ScriptName(method->m_callScript);
    return method->m_callQJC != nullptr ? ScriptName(Script_FindCallQJC(method->m_callQJC)) : nullptr;
  }
  const int32_t id = QJGetInt32(arguments, 1);
  const uint32_t bits = static_cast<uint32_t>(id);
  // Only the low 24 bits are compared with the table size. If the_numb were 2500, id 42 would name
  // entry 42 and so would 0x100002A, since this test runs before the one on bit 24. -1 skips the
  // table and then yields null, as all its bits are set.
  if (id != -1 && static_cast<int>(bits & kBuiltinIndexMask) < the_numb) {
    return the_functions[bits & kBuiltinIndexMask].f_name;
  }
  if (bits & kAssetIdBit) return nullptr;
  // Reached with low bits past the built-in table and bit 24 clear. 100003 asks for
  // Script_Data(3), and 99999 goes to the compile index lookup.
  return ScriptName(id < kFirstScriptId ? Script_FindCompileIndex(id) : Script_Data(id - kFirstScriptId));
}

// The cast holds only for OBJECT_KIND_INSTANCE, which the caller has to check first.
const char* InstanceObjectName(QJObjectBase* object) {
  const CObjectKZ* resource = static_cast<CInstance*>(object)->m_pObject;
  return resource != nullptr ? resource->GetName() : nullptr;
}

// Starts at the prototype, so the object's own m_class is not compared. Walking the whole chain
// makes a struct match its ancestors' constructors too. Names are compared in full, prefix
// included, unlike in StructClassName.
bool PrototypeChainNamed(QJObjectBase* object, const char* name) {
  for (QJObjectBase* prototype = object->m_pPrototype; prototype != nullptr;
       prototype = prototype->m_pPrototype) {
    if (prototype->m_class != nullptr && std::strcmp(prototype->m_class, name) == 0) return true;
  }
  return false;
}

void F_IsInstanceof(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  // Set before anything is looked up, so the early returns below answer false.
  SetBoolResult(result, false);
  const char* name = InstanceofFunctionName(arguments);
  if (name == nullptr) return;
  const RValue& value = static_cast<RValue*>(arguments)[0];
  if (value.Kind() != VALUE_OBJECT || value.pObj == nullptr) return;
  QJObjectBase* object = value.pObj;
  const char* kindName = nullptr;
  switch (object->m_kind) {
    case OBJECT_KIND_STRUCT:
      SetBoolResult(result, PrototypeChainNamed(object, name));
      return;
    case OBJECT_KIND_INSTANCE:
      kindName = InstanceObjectName(object);
      break;
    case OBJECT_KIND_ACCESSOR:
      kindName = "accessor";
      break;
    case OBJECT_KIND_SCRIPTREF:
      kindName = "function";
      break;
    case OBJECT_KIND_WEAKREF:
      kindName = "weakref";
      break;
    default:
      return;
  }
  // An instance without an object resource has no name and compares as false.
  SetBoolResult(result, kindName != nullptr && std::strcmp(kindName, name) == 0);
}

}  // namespace

double QJGetRealNoErr(RValue* arguments, int index) {
  SuppressedErrors suppressed;
  // The value is computed before the guard is destroyed, so the whole read runs with errors
  // suppressed.
  return QJGetReal(arguments, index);
}

bool IsNan(RValue* value) {
  switch (value->Kind()) {
    // These kinds are not numbers, so they answer true without a numeric read.
    case VALUE_ARRAY:
    case VALUE_UNDEFINED:
    case VALUE_OBJECT:
      return true;
    case VALUE_STRING: {
      const char* text = value->pRefString != nullptr ? value->pRefString->m_thing : nullptr;
      double number = 0;
      // Null and empty text are settled before the parser is called. Only its success counts; the
      // parsed number itself is not looked at.
      return text == nullptr || *text == '\0' || !tryParseDouble(text, &number);
    }
    default:
      // The single value is passed as an argument array of length one, hence index 0.
      return std::isnan(QJGetRealNoErr(value, 0));
  }
}

void AddKindTestFunctions() {
  Function_Add("is_bool", F_IsBool, 1, true);
  Function_Add("is_real", F_IsReal, 1, true);
  Function_Add("is_numeric", F_IsNumeric, 1, true);
  Function_Add("is_array", F_IsArray, 1, true);
  Function_Add("is_string", F_IsString, 1, true);
  Function_Add("is_ptr", F_IsPtr, 1, true);
  Function_Add("is_undefined", F_IsUndefined, 1, true);
  Function_Add("is_int32", F_IsInt32, 1, true);
  Function_Add("is_int64", F_IsInt64, 1, true);
  Function_Add("is_struct", F_IsStruct, 1, true);
  Function_Add("is_callable", F_IsCallable, 1, true);
  Function_Add("is_handle", F_IsHandle, 1, true);
}

// Separate from AddKindTestFunctions, so is_method takes its place in the function table when this
// is called.
void AddIsMethodFunction() { Function_Add("is_method", F_IsMethod, 1, true); }

void AddTypeNameFunctions() {
  Function_Add("is_nan", F_IsNaN, 1, true);
  Function_Add("is_infinity", F_IsInf, 1, true);
  Function_Add("typeof", F_Typeof, 1, true);
  Function_Add("instanceof", F_Instanceof, 1, true);
  // The 2 matches the two padded slots F_IsInstanceof reads.
  Function_Add("is_instanceof", F_IsInstanceof, 2, true);
}
