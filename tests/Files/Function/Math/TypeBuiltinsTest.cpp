// Kind tests, type names, explicit conversions, handle_parse and handle
// validation.
#include <cmath>
#include <cstring>
#include <string>

#include "Files/Buffer/BufferTable.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/WeakRef.h"
#include "Files/Function/Math/TypeBuiltins.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Script/Script.h"
#include "Files/TimeSource/TimeSources.h"
#include "Files/Variable/GlobalVariables.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"

namespace {

RValue& CompiledFoo(CInstance*, CInstance*, RValue& result, int, RValue**) { return result; }

RValue MethodValue() {
  RValue value;
  QJSetScriptRef(&value, CompiledFoo, nullptr);
  return value;
}

RValue Marked(RValue value) {
  value.kind |= KIND_MARK_NESTED_LIST;
  return value;
}

class TypeBuiltins : public BuiltinTest {
 protected:
  bool Truth(const char* name, RValue argument) {
    const RValue& result = Call(name, {argument});
    EXPECT_EQ(result.kind, VALUE_BOOL) << name;
    return result.val != 0;
  }
  std::string NameOf(const char* name, RValue argument) {
    const RValue& result = Call(name, {argument});
    if (result.kind == VALUE_UNDEFINED) return "<undefined>";
    EXPECT_EQ(result.kind, VALUE_STRING);
    return RValue_StringText(&result);
  }
  RValue Handle(const char* text) { return Call("handle_parse", {Text(text)}); }
};

TEST_F(TypeBuiltins, KindTestsCompareTheWholeWordOrTheLowBitsAsEachPromises) {
  QJObjectBase instance;
  instance.m_kind = OBJECT_KIND_INSTANCE;
  RValue weak;
  RValue_SetObject(&weak, WeakRef_Create(NewStruct()));
  const RValue handle = Raw(VALUE_REF, MakeRefPayload(REFTYPE_SPRITE, 2));
  struct Case {
    const char* name;
    RValue value;
    bool expected;
  } cases[] = {
      {"is_numeric", handle, true},
      {"is_numeric", BoolValue(1), true},
      {"is_numeric", Int32Value(3), true},
      {"is_numeric", Raw(VALUE_INT64, 3), true},
      {"is_numeric", Text("12"), false},
      {"is_numeric", Marked(Number(1)), true},  // low 24 bits
      {"is_real", Number(1), true},
      {"is_real", Marked(Number(1)), false},  // whole word
      {"is_real", Int32Value(1), false},
      {"is_bool", BoolValue(0), true},
      {"is_bool", Marked(BoolValue(0)), false},
      {"is_array", ArrayOf({}), true},
      {"is_array", Marked(ArrayOf({})), false},
      {"is_string", Text(""), true},
      {"is_ptr", Raw(VALUE_PTR), true},
      {"is_undefined", Raw(VALUE_UNDEFINED), true},
      {"is_undefined", Raw(VALUE_UNSET), false},
      {"is_int32", Int32Value(0), true},
      {"is_int64", Raw(VALUE_INT64), true},
      {"is_int64", Int32Value(0), false},
      {"is_handle", handle, true},
      {"is_handle", Marked(handle), true},  // low 24 bits
      {"is_struct", ObjectValue(NewStruct()), true},
      {"is_struct", MethodValue(), true},
      {"is_struct", weak, true},
      {"is_struct", ObjectValue(&instance), false},
      {"is_struct", Raw(VALUE_OBJECT), false},  // no object
      {"is_method", MethodValue(), true},
      {"is_method", ObjectValue(NewStruct()), false},
      {"is_callable", MethodValue(), true},
      {"is_callable", Number(Function_FindBuiltin("typeof")), true},
      {"is_callable", Text("typeof"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " of " + KindName(&c.value) + " kind word " +
                 std::to_string(c.value.kind));
    EXPECT_EQ(Truth(c.name, c.value), c.expected);
  }
}

TEST_F(TypeBuiltins, NanAndInfinityReadQuietlyAndLeaveTheErrorFlagsAlone) {
  struct Case {
    const char* name;
    RValue value;
    bool expected;
  } cases[] = {
      {"is_nan", Text("abc"), true},
      {"is_nan", Text("12"), false},
      {"is_nan", Text(""), true},
      {"is_nan", Text("12abc"), true},
      {"is_nan", Raw(VALUE_UNDEFINED), true},
      {"is_nan", ArrayOf({1}), true},
      {"is_nan", ObjectValue(NewStruct()), true},
      {"is_nan", Raw(VALUE_PTR, 8), false},  // cannot be read: reads as 0
      {"is_nan", Number(std::nan("")), true},
      {"is_nan", Number(1), false},
      {"is_infinity", Text("inf"), false},
      {"is_infinity", Number(-INFINITY), true},
      {"is_infinity", Number(1e308), false},
      {"is_infinity", ArrayOf({}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " of " + KindName(&c.value) + " " + TextForm(c.value));
    ScriptErrors_Reset();
    EXPECT_EQ(Truth(c.name, c.value), c.expected);
    EXPECT_FALSE(g_fSuppressErrors);
    EXPECT_FALSE(Code_Error_Occured);
  }
  g_fSuppressErrors = true;
  Code_Error_Occured = true;
  RValue array = ArrayOf({});
  EXPECT_EQ(QJGetRealNoErr(&array, 0), 0);
  EXPECT_TRUE(g_fSuppressErrors);
  EXPECT_TRUE(Code_Error_Occured);
}

TEST_F(TypeBuiltins, TypeofNamesEveryKindAndRefusesUnset) {
  struct Case {
    RValue value;
    const char* expected;
  } cases[] = {
      {Number(1), "number"},
      {Text("x"), "string"},
      {ArrayOf({}), "array"},
      {Raw(VALUE_PTR), "ptr"},
      {Raw(VALUE_UNDEFINED), "undefined"},
      {MethodValue(), "method"},
      {ObjectValue(NewStruct()), "struct"},
      {Int32Value(1), "int32"},
      {Raw(VALUE_INT64), "int64"},
      {Raw(VALUE_NULL), "null"},
      {BoolValue(1), "bool"},
      {Raw(VALUE_REF), "ref"},
      {Raw(99), "unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(NameOf("typeof", c.value), c.expected);
  }
  EXPECT_EQ(ScriptErrorOf([&] { Call("typeof", {Raw(VALUE_UNSET)}); }), "typeof : argument is unset");
}

TEST_F(TypeBuiltins, InstanceofNamesTheClassOrTheObjectKind) {
  QJObjectBase* fooPrototype = NewStruct();
  fooPrototype->m_class = "kzl_Script_Foo";
  QJObjectBase* foo = NewStruct();
  foo->m_pPrototype = fooPrototype;
  QJObjectBase* literalPrototype = NewStruct();
  literalPrototype->m_class = "___struct___17";
  QJObjectBase* literal = NewStruct();
  literal->m_pPrototype = literalPrototype;
  QJObjectBase* own = NewStruct();
  own->m_class = "Plain";
  QJObjectBase* global = NewStruct();
  QJObjectBase* savedGlobal = g_pGlobal;
  g_pGlobal = global;
  QJObjectBase instance;
  instance.m_kind = OBJECT_KIND_INSTANCE;
  RValue weak;
  RValue_SetObject(&weak, WeakRef_Create(own));
  struct Case {
    RValue value;
    const char* expected;
  } cases[] = {
      {ObjectValue(foo), "Foo"},
      {ObjectValue(literal), "struct"},
      {ObjectValue(own), "Plain"},
      {ObjectValue(global), "global"},
      {ObjectValue(NewStruct()), "<unknown>"},
      {ObjectValue(&instance), "instance"},
      {MethodValue(), "function"},
      {weak, "weakref"},
      {ArrayOf({}), "<undefined>"},
      {Raw(VALUE_OBJECT), "<undefined>"},
      {Number(3), "<undefined>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(NameOf("instanceof", c.value), c.expected);
  }
  g_pGlobal = savedGlobal;
  EXPECT_EQ(ScriptErrorOf([&] {
              Call("instanceof", {Number(1), Number(2)});
            }),
            "too many arguments to instanceof");
}

TEST_F(TypeBuiltins, IsInstanceofWalksThePrototypesFromTheFirstPrototype) {
  CScript foo;
  foo.m_name = "Foo";
  RValue fooMethod = MethodValue();
  static_cast<CScriptRef*>(fooMethod.pObj)->m_callQJC = nullptr;
  static_cast<CScriptRef*>(fooMethod.pObj)->m_callScript = &foo;
  QJObjectBase* base = NewStruct();
  base->m_class = "Foo";
  QJObjectBase* unnamed = NewStruct();  // a link without a class name is passed over
  unnamed->m_pPrototype = base;
  QJObjectBase* made = NewStruct();
  made->m_pPrototype = unnamed;
  QJObjectBase* itself = NewStruct();
  itself->m_class = "Foo";  // its own class is not on its prototype chain
  QJObjectBase* typeofMade = NewStruct();
  typeofMade->m_pPrototype = NewStruct();
  typeofMade->m_pPrototype->m_class = "typeof";
  const double typeofIndex = Function_FindBuiltin("typeof");
  CObjectKZ player(0);
  player.m_pName = const_cast<char*>("obj_player");
  CInstance instance(0, 0, 100001, -1, false);
  instance.m_pObject = &player;
  CScript playerScript;
  playerScript.m_name = "obj_player";
  RValue playerMethod = MethodValue();
  static_cast<CScriptRef*>(playerMethod.pObj)->m_callQJC = nullptr;
  static_cast<CScriptRef*>(playerMethod.pObj)->m_callScript = &playerScript;
  QJObjectBase accessor;
  accessor.m_kind = OBJECT_KIND_ACCESSOR;
  struct Case {
    const char* label;
    RValue value;
    RValue function;
    bool expected;
  } cases[] = {
      {"method of Foo", ObjectValue(made), fooMethod, true},
      {"own class", ObjectValue(itself), fooMethod, false},
      {"built-in by index", ObjectValue(typeofMade), Number(typeofIndex), true},
      {"another built-in", ObjectValue(made), Number(typeofIndex), false},
      {"no script of that id", ObjectValue(made), Number(100003), false},
      {"asset id", ObjectValue(made), Number(0x1000000 + 100003), false},
      {"method without a script", ObjectValue(made), MethodValue(), false},  // no script table in this test
      {"instance of another name", ObjectValue(&instance), Number(typeofIndex), false},
      {"instance of its object's name", ObjectValue(&instance), playerMethod, true},
      {"accessor", ObjectValue(&accessor), Number(typeofIndex), false},
      {"not an object", Number(1), fooMethod, false},
      {"struct as function", ObjectValue(made), ObjectValue(base), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Call("is_instanceof", {c.value, c.function}).val != 0, c.expected);
  }
  player.m_pName = nullptr;  // not the object's to free
}

TEST_F(TypeBuiltins, ConversionsMakeTheirKinds) {
  const RValue& real = Call("real", {Text("2.5")});
  EXPECT_EQ(real.kind, VALUE_REAL);
  EXPECT_EQ(real.val, 2.5);
  const RValue& truth = Call("bool", {Number(0.6)});
  EXPECT_EQ(truth.kind, VALUE_BOOL);
  EXPECT_EQ(truth.val, 1.0);
  const RValue& big = Call("int64", {Text("9007199254740993")});
  EXPECT_EQ(big.kind, VALUE_INT64);
  EXPECT_EQ(big.v64, 9007199254740993);
  const RValue& pointer = Call("ptr", {Number(64)});
  EXPECT_EQ(pointer.kind, VALUE_PTR);
  EXPECT_EQ(pointer.ptr, reinterpret_cast<void*>(64));
  EXPECT_NE(ScriptErrorOf([&] { Call("real", {Text("abc")}); }), "");
}

TEST_F(TypeBuiltins, HandleParseReadsTypeAndIndexAndChecksTheTarget) {
  BufferTable_Reset();  // "ref buffer 2" names no buffer
  struct Case {
    const char* text;
    uint32_t kind;
    int64_t payload;
  } cases[] = {
      {"ref sprite 3", VALUE_REF, MakeRefPayload(REFTYPE_SPRITE, -1)},  // no sprite 3 exists
      {"ref instance 5", VALUE_REF, MakeRefPayload(REFTYPE_INSTANCE, -4)},
      {"ref instance -4", VALUE_REF, MakeRefPayload(REFTYPE_INSTANCE, -4)},
      {"ref layer 9", VALUE_REF, MakeRefPayload(REFTYPE_LAYER, 9)},
      {"ref layer 9 trailing", VALUE_REF, MakeRefPayload(REFTYPE_LAYER, 9)},
      {"ref layer +12", VALUE_REF, MakeRefPayload(REFTYPE_LAYER, 12)},
      {"ref layer x", VALUE_REF, MakeRefPayload(REFTYPE_LAYER, 0)},         // not an asset: atoi's 0
      {"ref sprite spr_x", VALUE_REF, MakeRefPayload(REFTYPE_SPRITE, -1)},  // no sprite of that name
      {"ref ds_map 3", VALUE_REF, MakeRefPayload(REFTYPE_DS_MAP, -1)},
      {"ref buffer 2", VALUE_REF, MakeRefPayload(REFTYPE_BUFFER, -1)},
      {"sprite 3", VALUE_UNDEFINED, 0},
      {"ref sprite", VALUE_UNDEFINED, 0},
      {"ref nosuch 3", VALUE_UNDEFINED, 0},
      {"ref ", VALUE_UNDEFINED, 0},
      {"", VALUE_UNDEFINED, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const RValue result = Handle(c.text);
    EXPECT_EQ(result.kind, c.kind);
    if (c.kind == VALUE_REF) {
      EXPECT_EQ(result.v64, c.payload);
    }
  }
}

TEST_F(TypeBuiltins, ValidateHandleChecksEachFamilyAgainstItsOwner) {
  BufferTable_Reset();  // no buffer table: no buffer handle but -1 is valid
  TimeSources_Init();   // the global source (0) and the game source (1) only
  struct Case {
    uint32_t tag;
    int index;
    bool expected;
  } cases[] = {
      {REFTYPE_BUFFER, -1, true},  // only the upper bound is checked
      {REFTYPE_BUFFER, 0, false},
      {REFTYPE_SURFACE, -5, true},
      {REFTYPE_VERTEX_FORMAT, 0, false},
      {REFTYPE_TIME_SOURCE, 0, true},
      {REFTYPE_TIME_SOURCE, 2, false},  // the call_later parent is not addressable
      {REFTYPE_LAYER, 123, true},
      {REFTYPE_FLEXPANEL, -9, true},
      {REFTYPE_INSTANCE, -4, true},
      {REFTYPE_INSTANCE, room_maxid + 1, false},  // the next id not yet given out
      {REFTYPE_INSTANCE, 5, false},
      {REFTYPE_PARTICLE_EMITTER, 4, true},
      {REFTYPE_PARTICLE_TYPE, 0, false},
      {REFTYPE_DBGREF, -1, true},
      {REFTYPE_DS_LIST, 0, false},
      {REFTYPE_SPRITE, 0, false},
      {0x3000001, 7, true},
      {0x5000000, 7, true},
      {0x9000000, 7, true},
      {0x10, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tag) + " " + std::to_string(c.index));
    EXPECT_EQ(ValidateHandle(c.tag, c.index), c.expected);
  }
}

}  // namespace
