/*
 * Answers what a script value is, from plain kind tests to class and object names, and registers
 * the built-ins that ask. The bool tests share one handler template that pads the argument list
 * and passes the value to a small predicate. Of the two class queries, one turns an object into a
 * name, while the other resolves a function to a name and compares text. Number tests read through
 * a guarded conversion, so that asking about an unconvertible value leaves the error flags as they
 * were.
 */
#include "Files/Function/Math/TypeBuiltins.h"

#include <cmath>
#include <cstring>

#include "Files/Base/Setting.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/NumberParse.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Script/Script.h"
#include "Files/Variable/GlobalVariables.h"

namespace {

constexpr char kScriptClassPrefix[] = "kzl_Script_";
constexpr char kStructLiteralPrefix[] = "___struct___";
constexpr int kFirstScriptId = 100000;
constexpr uint32_t kBuiltinIndexMask = 0xFFFFFF;
constexpr uint32_t kAssetIdBit = 0x1000000;

// The kind tests: one handler per test, each reading one argument (undefined
// when none is given) and answering a bool.
template <bool (*Test)(RValue* value)>
void F_KindTest(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetBoolResult(result, Test(&static_cast<RValue*>(arguments)[0]));
}

// Compares the stored kind field itself, so a field holding anything beyond the bare kind fails,
// whereas Numeric and Handle ask Kind().
template <uint32_t Kind>
bool WholeKindIs(RValue* value) {
  return value->kind == Kind;
}

// Bools and handles count as numbers, strings do not: the text "12" fails here although IsNan
// finds a number in it.
bool Numeric(RValue* value) {
  const uint32_t kind = value->Kind();
  return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL ||
         kind == VALUE_REF;
}

// Method values and weak references count as structs; instances do not.
bool Struct(RValue* value) {
  return value->kind == VALUE_OBJECT && value->pObj != nullptr && value->pObj->m_kind != OBJECT_KIND_INSTANCE;
}

bool Method(RValue* value) { return value->kind == VALUE_OBJECT && JS_IsCallable(value); }
bool Callable(RValue* value) { return RValue_IsCallable(value); }
bool Handle(RValue* value) { return value->Kind() == VALUE_REF; }
// fabs covers both infinities. A value that cannot be converted reads as 0, and a NaN fails the
// comparison, so both answer false.
bool Infinite(RValue* value) { return std::fabs(QJGetRealNoErr(value, 0)) >= INFINITY; }

void F_Typeof(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const RValue& value = static_cast<RValue*>(arguments)[0];
  if (value.Kind() == VALUE_UNSET) {
    QJError("typeof : argument is unset");
    return;
  }
  SetStringResult(result, KindName(&value));
}

// The name instanceof gives a struct: its class (or its prototype's),
// without the script prefix; struct literals are "struct".
const char* StructClassName(QJObjectBase* object) {
  // A prototype's class is taken even when it is null; the object's own m_class is used only
  // without a prototype.
  const char* name = object->m_pPrototype != nullptr ? object->m_pPrototype->m_class : object->m_class;
  if (name == nullptr) return object == g_pGlobal ? "global" : "<unknown>";
  // The script prefix must go first, since the literal test looks at the start of what remains:
  // kzl_Script____struct___7 becomes ___struct___7 and then struct, while kzl_Script_Vec gives
  // Vec.
  if (std::strncmp(name, kScriptClassPrefix, sizeof kScriptClassPrefix - 1) == 0) {
    name += sizeof kScriptClassPrefix - 1;
  }
  if (std::strncmp(name, kStructLiteralPrefix, sizeof kStructLiteralPrefix - 1) == 0) return "struct";
  return name;
}

void F_Instanceof(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  // No padding is done here, so this check is what guarantees that arguments[0] exists.
  if (count != 1) {
    QJError("too many arguments to instanceof");
    return;
  }
  const RValue& value = arguments[0];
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
    if (function.pObj == nullptr || function.pObj->m_kind != OBJECT_KIND_SCRIPTREF) return nullptr;
    const CScriptRef* method = static_cast<const CScriptRef*>(function.pObj);
    // A method that holds a script is named by it directly; one with only m_callQJC has its script
    // looked up from that.
    if (method->m_callScript != nullptr) return ScriptName(method->m_callScript);
    return method->m_callQJC != nullptr ? ScriptName(Script_FindCallQJC(method->m_callQJC)) : nullptr;
  }
  const int32_t id = QJGetInt32(arguments, 1);
  const uint32_t bits = static_cast<uint32_t>(id);
  if (id != -1 && static_cast<int>(bits & kBuiltinIndexMask) < the_numb) {
    return the_functions[bits & kBuiltinIndexMask].f_name;
  }
  // -1 has this bit set too, so it ends here with null.
  if (bits & kAssetIdBit) return nullptr;
  // Ids from 100000 up are offset by that base, so 100005 asks Script_Data for 5; smaller ids are
  // looked up by compile index.
  return ScriptName(id < kFirstScriptId ? Script_FindCompileIndex(id) : Script_Data(id - kFirstScriptId));
}

// The cast holds only for OBJECT_KIND_INSTANCE, which the caller has checked.
const char* InstanceObjectName(QJObjectBase* object) {
  const CObjectKZ* resource = static_cast<CInstance*>(object)->m_pObject;
  return resource != nullptr ? resource->GetName() : nullptr;
}

// Walks the chain from the first prototype up, so a struct whose chain is Child then Parent
// matches either name. The object's own m_class is not tested, and names are compared whole,
// without the prefix stripping of StructClassName.
bool PrototypeChainNamed(QJObjectBase* object, const char* name) {
  for (QJObjectBase* prototype = object->m_pPrototype; prototype != nullptr;
       prototype = prototype->m_pPrototype) {
    if (prototype->m_class != nullptr && std::strcmp(prototype->m_class, name) == 0) return true;
  }
  return false;
}

void F_IsInstanceof(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  // Set first, so the early returns for an unresolved name or a non-object answer false.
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
      // Only the name of the instance's own object is compared; no parent objects are searched
      // here.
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
  SetBoolResult(result, kindName != nullptr && std::strcmp(kindName, name) == 0);
}

}  // namespace

double QJGetRealNoErr(RValue* arguments, int index) {
  // Both guards must be named locals: they then last until QJGetReal has returned, and end in
  // reverse order.
  Setting<bool> occurred(Code_Error_Occured, Code_Error_Occured);  // put back whatever the read reports
  Setting<bool> suppressed(g_fSuppressErrors, true);
  return QJGetReal(arguments, index);
}

// Arrays, undefined and objects are true without a conversion, so is_nan with no argument answers
// true. Strings are true when null, empty or not parseable: "12.5" gives false, "abc" true.
bool IsNan(RValue* value) {
  switch (value->Kind()) {
    case VALUE_ARRAY:
    case VALUE_UNDEFINED:
    case VALUE_OBJECT:
      return true;
    case VALUE_STRING: {
      const char* text = value->pRefString != nullptr ? value->pRefString->m_thing : nullptr;
      double number = 0;
      return text == nullptr || *text == '\0' || !tryParseDouble(text, &number);
    }
    default:
      return std::isnan(QJGetRealNoErr(value, 0));
  }
}

void AddKindTestFunctions() {
  Function_Add("is_bool", F_KindTest<WholeKindIs<VALUE_BOOL>>, 1, true);
  Function_Add("is_real", F_KindTest<WholeKindIs<VALUE_REAL>>, 1, true);
  Function_Add("is_numeric", F_KindTest<Numeric>, 1, true);
  Function_Add("is_array", F_KindTest<WholeKindIs<VALUE_ARRAY>>, 1, true);
  Function_Add("is_string", F_KindTest<WholeKindIs<VALUE_STRING>>, 1, true);
  Function_Add("is_ptr", F_KindTest<WholeKindIs<VALUE_PTR>>, 1, true);
  Function_Add("is_undefined", F_KindTest<WholeKindIs<VALUE_UNDEFINED>>, 1, true);
  Function_Add("is_int32", F_KindTest<WholeKindIs<VALUE_INT32>>, 1, true);
  Function_Add("is_int64", F_KindTest<WholeKindIs<VALUE_INT64>>, 1, true);
  Function_Add("is_struct", F_KindTest<Struct>, 1, true);
  Function_Add("is_callable", F_KindTest<Callable>, 1, true);
  Function_Add("is_handle", F_KindTest<Handle>, 1, true);
}

// A method value passes both is_method and is_struct, since Struct turns away only instances among
// non-null objects.
void AddIsMethodFunction() { Function_Add("is_method", F_KindTest<Method>, 1, true); }

void AddTypeNameFunctions() {
  Function_Add("is_nan", F_KindTest<IsNan>, 1, true);
  Function_Add("is_infinity", F_KindTest<Infinite>, 1, true);
  Function_Add("typeof", F_Typeof, 1, true);
  Function_Add("instanceof", F_Instanceof, 1, true);
  Function_Add("is_instanceof", F_IsInstanceof, 2, true);
}
