// Standard objects as compiled game code uses them: struct literals, arrays
// and new through the internal built-ins, constructors with inheritance,
// method values, instanceof, the text form of structs; and the internal
// built-ins that serve interpreted code, called directly.
#include <string>

#include "Files/Code/InterpretedExceptions.h"
#include "Files/Code/ObjectConversions.h"
#include "Files/Code/PropertyModel.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Code/TextForm.h"
#include "Files/Code/VM.h"
#include "Files/Function/Quja/JavaScriptFunctions.h"
#include "Files/Variable/GlobalVariables.h"
#include "tests/Files/Code/GameTestSupport.h"
#include "tests/Files/Code/ValueTestSupport.h"

namespace {

// Exercises structs and constructors in the form compiled game code gives them. Hand-written
// kzl_Script_ functions act as compiled scripts: SetUp registers them and keeps their ids in
// globals, and the tests run the constructors through @@NewKZLObject@@. Other tests call the
// handlers for interpreted code directly with RValues. The script ids, the global struct, the
// standard prototype and the constructor flag are shared state, which is why SetUp builds them
// anew and several tests check that the flag has returned to 0.
QJBuiltin s_new("@@NewKZLObject@@");
QJBuiltin s_array("@@NewKZLArray@@");
QJMemberName s_x("x");
QJMemberName s_y("y");
QJMemberName s_z("z");

// The L lookup gives a cell to write to even when the struct lacks the member, which the
// constructors rely on: their struct starts out empty.
void SetMember(CInstance* self, QJMemberName& name, const RValue& value) {
  RValue_Assign(AsObject(self)->InternalGetQJVarRefL(name.Id()), &value);
}
// Gives -999 for a member that is not a real, so a missing or mistyped value fails the comparison
// instead of being read as a number.
double Member(QJObjectBase* object, const char* name) {
  RValue* cell = object->InternalGetQJVarRef(Code_Variable_FindAlloc_Slot_From_Name(nullptr, name));
  return cell->Kind() == VALUE_REAL ? cell->val : -999;
}

// function Point(x, y) constructor { self.x = x; self.y = y; }
int g_pointId = 0;
// Follows the steps of a compiled constructor: link the struct to the static object, set the
// constructor name, then fill the members. Missing arguments are left to QJArgument, which gets
// the count.
RValue& kzl_Script_Point(CInstance* self, CInstance*, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_Point");
  QJKZL_SetStaticObject(AsObject(self), QJKZL_GetStaticObject(g_pointId));
  QJKZL_SetObjectConstructorName(AsObject(self), "Point");
  SetMember(self, s_x, QJArgument(argc, args, 0));
  SetMember(self, s_y, QJArgument(argc, args, 1));
  return result;
}

// function Point3(x, y, z) : Point(x, y) constructor { self.z = z; }
int g_point3Id = 0;
// Starts at -1, a value the flag is not expected to take, so a constructor body that did not run
// cannot look like a flag of 0 or 1.
int g_flagSeenInside = -1;
// The parent constructor runs on the same struct. It also sets a name, "Point", yet the struct
// ends up as "Point3": the name set first stays, so the child must set its own before the parent
// call.
RValue& kzl_Script_Point3(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_Point3");
  g_flagSeenInside = g_QJCConstructorCalledFromNew;
  QJKZL_SetObjectConstructorName(AsObject(self), "Point3");
  // Has to come right before the parent call, which is a plain function call and not another new.
  // The flag is read above this line, while it still has the value that new gave it.
  QJKZL_PrepareInheritanceCall();
  kzl_Script_Point(self, other, result, argc, args);
  // Point has just linked the struct to its own static object, so Point3's link must be set after
  // the parent call or the struct would lose Point3's statics.
  QJKZL_SetStaticObject(AsObject(self), QJKZL_GetStaticObject(g_point3Id));
  SetMember(self, s_z, QJArgument(argc, args, 2));
  return result;
}

// function Outer() constructor { inner = new Point(1, 2); }
int g_flagAfterInnerNew = -1;
int g_outerId = 0;
// Runs a new inside a new, to show what the inner one does to the constructor flag. The script id
// travels as the first argument, ahead of the constructor's own 1 and 2.
RValue& kzl_Script_Outer(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJKZL_SetStaticObject(AsObject(self), QJKZL_GetStaticObject(g_outerId));
  QJRValue inner, id(static_cast<double>(g_pointId)), one(1.0), two(2.0);
  s_new.Call(self, nullptr, inner, {&id, &one, &two});
  g_flagAfterInnerNew = g_QJCConstructorCalledFromNew;
  RValue_Assign(AsObject(self)->InternalGetQJVarRefL(QJMemberName("inner").Id()), &inner);
  return result;
}

// function plain() {} (not a constructor)
RValue& kzl_Script_plain(CInstance*, CInstance*, RValue& result, int, RValue**) { return result; }

// The struct literal { a : 1, b : "x" }, compiled as an anonymous constructor.
int g_literalId = 0;
// Sets no constructor name, unlike Point, because a literal is anonymous.
RValue& kzl_Script___struct___1(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJKZL_SetStaticObject(AsObject(self), QJKZL_GetStaticObject(g_literalId));
  QJRValue one(1.0), text("x");
  RValue_Assign(AsObject(self)->InternalGetQJVarRefL(QJMemberName("a").Id()), &one);
  RValue_Assign(AsObject(self)->InternalGetQJVarRefL(QJMemberName("b").Id()), &text);
  return result;
}

// A method the static object of Point holds: function sum() { return x + y; }
RValue& kzl_Script_sum(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  RValue_SetReal(&result, Member(AsObject(self), "x") + Member(AsObject(self), "y"));
  return result;
}

QJCompiledFunction g_point{"kzl_Script_Point", kzl_Script_Point, nullptr};
QJCompiledFunction g_point3{"kzl_Script_Point3", kzl_Script_Point3, nullptr};
QJCompiledFunction g_outer{"kzl_Script_Outer", kzl_Script_Outer, nullptr};
QJCompiledFunction g_plain{"kzl_Script_plain", kzl_Script_plain, nullptr};
QJCompiledFunction g_literal{"kzl_Script___struct___1", kzl_Script___struct___1, nullptr};

// The message of a thrown error that found no handler, or the error as it is.
std::string ThrownMessage(const std::string& error) {
  // Cuts the message out of the report: the prefix followed by "abc", a newline and more text
  // gives "abc". Without a newline, find returns npos; the length is then still larger than the
  // rest, and substr stops at the end.
  const std::string prefix = "Unable to find a handler for exception ";
  if (error.rfind(prefix, 0) != 0) return error;
  return error.substr(prefix.size(), error.find('\n') - prefix.size());
}

class StandardObjects : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The test sweep frees whatever is not a global object, the prototype's
    // own members included: every test starts with a fresh prototype.
    StandardObjects_Reset();
    InitJavaScriptFunctions();
    // The handles were made before this registration, so they are created again to refer to the
    // entries now in the table.
    s_new = QJBuiltin("@@NewKZLObject@@");
    s_array = QJBuiltin("@@NewKZLArray@@");
    // The flag marks a script as a constructor. The plain function is added with false, which is
    // what NewRefusesWhatIsNotAConstructor depends on.
    g_pointId = AddScript(&g_point, true);
    g_point3Id = AddScript(&g_point3, true);
    g_outerId = AddScript(&g_outer, true);
    g_literalId = AddScript(&g_literal, true);
    plainId = AddScript(&g_plain, false);
    // Point3's static object inherits from Point's, as the static links do.
    QJKZL_GetStaticObject(g_point3Id)->m_pPrototype = QJKZL_GetStaticObject(g_pointId);
    RValue global;
    RValue_SetUndefined(&global);
    JS_StandardBuiltInObjectConstructor(global, nullptr, nullptr, 0, nullptr);
    g_pGlobal = global.pObj;
    // Makes the new global struct a root, so the sweep at the end of a test does not free it as an
    // ordinary object.
    AddGlobalObject(g_pGlobal);
  }
  // Both pointers are cleared before the base fixture sweeps the objects. g_pCurrentExec may point
  // at a test's local variable if that test stopped at a failed ASSERT.
  void TearDown() override {
    g_pGlobal = nullptr;
    g_pCurrentExec = nullptr;
    GameTest::TearDown();
  }
  // Calls new the way compiled code does: argument 0 is the script id and the constructor's
  // arguments follow. New(g_pointId, {3, 4}) therefore passes three values.
  QJRValue New(int scriptId, std::initializer_list<double> numbers) {
    QJRValue result;
    std::vector<QJRValue> values;
    values.reserve(numbers.size() + 1);
    values.emplace_back(static_cast<double>(scriptId));
    for (double n : numbers) values.emplace_back(n);
    std::vector<RValue*> pointers;
    // The pointers are taken once the vector is complete, because growing it could move the values
    // and leave earlier pointers dangling.
    for (QJRValue& v : values) pointers.push_back(&v);
    QJKZL_CallLegacyFunction(nullptr, nullptr, result, static_cast<int>(pointers.size()), s_new.Index(),
                             pointers.data());
    return result;
  }
  int plainId = 0;
};

TEST_F(StandardObjects, NewBuildsAStructThroughTheConstructorAndCachesTheGlobalMethod) {
  QJRValue point = New(g_pointId, {3, 4});
  ASSERT_EQ(point.kind, VALUE_OBJECT);
  QJObjectBase* made = point.pObj;
  EXPECT_EQ(Member(made, "x"), 3);
  EXPECT_EQ(Member(made, "y"), 4);
  EXPECT_STREQ(made->m_class, "Point");
  EXPECT_EQ(made->m_pPrototype, QJKZL_GetStaticObject(g_pointId));
  EXPECT_EQ(g_QJCConstructorCalledFromNew, 0);

  // The first new also stored a method for the script in the global struct, under the plain name
  // and without attribute flags. The pointer comparison below shows that the second new reuses it.
  RValue* cached = g_pGlobal->FindValue("Point");
  ASSERT_NE(cached, nullptr);
  ASSERT_EQ(cached->kind, VALUE_OBJECT);
  EXPECT_EQ(cached->flags, 0u);
  QJObjectBase* method = cached->pObj;
  QJRValue again = New(g_pointId, {1, 1});
  EXPECT_EQ(g_pGlobal->FindValue("Point")->pObj, method) << "the second new finds the global method";
}

TEST_F(StandardObjects, InheritanceChainsStaticObjectsAndRestoresTheConstructorFlag) {
  QJRValue made = New(g_point3Id, {1, 2, 3});
  QJObjectBase* object = made.pObj;
  EXPECT_EQ(Member(object, "x"), 1);
  EXPECT_EQ(Member(object, "z"), 3);
  EXPECT_STREQ(object->m_class, "Point3");
  // The flag is 1 while the constructor's body runs and 0 again once new has returned.
  EXPECT_EQ(g_flagSeenInside, 1);
  EXPECT_EQ(g_QJCConstructorCalledFromNew, 0);
  EXPECT_EQ(object->m_pPrototype, QJKZL_GetStaticObject(g_point3Id));

  // Members of the static objects are inherited along the chain.
  QJRValue sum;
  // The method goes on Point's static object, two links away: the struct leads to Point3's static
  // object, and that to Point's. Finding it needs the prototype link that SetUp made.
  QJSetScriptRef(&sum, kzl_Script_sum, nullptr);
  QJKZL_GetStaticObject(g_pointId)->Add("sum", sum, MEMBER_DEFAULT);
  RValue found;
  F_JS_Object_Get(object, &found, "sum");
  ASSERT_EQ(found.kind, VALUE_OBJECT);
  QJRValue total;
  // Call_RValue returns 0 when the call was made; MethodCallsSwapInTheBoundSelf shows 1 for a
  // value that is no method.
  EXPECT_EQ(Call_RValue(object, total, found, 0, nullptr), 0);
  // x + y is 1 + 2, so sum ran with the struct itself as self.
  EXPECT_EQ(total.val, 3);

  // Constructors may call new themselves: the flag comes back each time.
  QJRValue outer = New(g_outerId, {});
  // Read inside Outer right after its inner new: the flag is 0 there, so a constructor that needs
  // it must read it before making other structs.
  EXPECT_EQ(g_flagAfterInnerNew, 0);
  EXPECT_EQ(g_QJCConstructorCalledFromNew, 0);
  EXPECT_EQ(Member(outer.pObj->InternalGetQJVarRef(QJMemberName("inner").Id())->pObj, "y"), 2);
}

TEST_F(StandardObjects, NewRefusesWhatIsNotAConstructor) {
  EXPECT_EQ(ScriptErrorOf([&] { New(plainId, {}); }), "target function for 'new' must be a constructor");
  // The refusal must not leave the flag raised, or the next plain call of a constructor would look
  // like a new.
  EXPECT_EQ(g_QJCConstructorCalledFromNew, 0);
  EXPECT_EQ(ScriptErrorOf([&] { New(42, {}); }), "Trying to construct something that isn't a function");

  // Thrown as a ReferenceError; with no interpreted try block it leaves as a
  // script error carrying its message.
  RValue unset = Raw(VALUE_UNSET);
  QJRValue result;
  // ThrownMessage strips the text for unhandled exceptions, leaving the message to compare.
  EXPECT_EQ(ThrownMessage(ScriptErrorOf([&] { F_JSNewKZLObject(result, nullptr, nullptr, 1, &unset); })),
            "Trying to find a constructor which does not exist");
}

TEST_F(StandardObjects, ArrayLiteralsHoldTheirArgumentsInOrder) {
  QJRValue a(1.0), b("two"), c(true);
  QJRValue array;
  s_array.Call(nullptr, nullptr, array, {&a, &b, &c});
  ASSERT_EQ(array.kind, VALUE_ARRAY);
  ASSERT_EQ(array.pRefArray->m_length, 3);
  EXPECT_EQ(array.pRefArray->m_Array[0].val, 1);
  EXPECT_STREQ(RValue_StringText(&array.pRefArray->m_Array[1]), "two");
  EXPECT_EQ(array.pRefArray->m_Array[2].kind, VALUE_BOOL);
  // No arguments still gives an array, of length 0, and not an undefined value.
  QJRValue empty;
  s_array.Call(nullptr, nullptr, empty, {});
  EXPECT_EQ(empty.kind, VALUE_ARRAY);
  EXPECT_EQ(empty.pRefArray->m_length, 0);
}

TEST_F(StandardObjects, StructLiteralTextFormFollowsMemberOrder) {
  QJRValue literal = New(g_literalId, {});
  QJRValue text;
  F_KZL_Object_prototype_toString(text, AsInstance(literal.pObj), nullptr, 0, nullptr);
  // Members are listed in the member map's placement order.
  StructVarsMap* map = literal.pObj->m_qjvarsMap;
  // The capacity is a power of two, so capacity - 1 works as a mask that turns a hash into a slot:
  // with capacity 8 the mask is 7. The member with the lower slot is listed first.
  const int mask = map->capacity() - 1;
  const bool aFirst = (StructVarsMap::HashOf(QJMemberName("a").Id()) & mask) <
                      (StructVarsMap::HashOf(QJMemberName("b").Id()) & mask);
  EXPECT_STREQ(RValue_StringText(&text), aFirst ? "{ a : 1, b : \"x\" }" : "{ b : \"x\", a : 1 }");
}

TEST_F(StandardObjects, TextFormHidesInternalNamesAndWarnsAboutRecursion) {
  QJRValue made;
  F_JSNewObject(made, nullptr, nullptr, 0, nullptr);
  QJObjectBase* object = made.pObj;
  QJRValue text;
  F_KZL_Object_prototype_toString(text, AsInstance(object), nullptr, 0, nullptr);
  // An empty struct keeps both inner spaces, one from the opening "{ " and one from the closing "
  // }".
  EXPECT_STREQ(RValue_StringText(&text), "{  }");

  // Sets up four kinds of member: an internal name that must not be listed, an undefined one that
  // must be, a reference to the struct itself, and one that is deleted before the text is made.
  object->Add("@@hidden@@", 1.0, MEMBER_DEFAULT);
  object->Add("u", Raw(VALUE_UNDEFINED), MEMBER_DEFAULT);
  object->Add("me", object, MEMBER_DEFAULT);
  object->Add("gone", 1.0, MEMBER_DEFAULT);
  RValue deleted;
  JS_DeleteProperty(object, &deleted, "gone", false);
  // The struct's own text conversion is in progress, as when printing it.
  STRING_AddVisited(object);
  F_KZL_Object_prototype_toString(text, AsInstance(object), nullptr, 0, nullptr);
  // Balances the STRING_AddVisited above; a struct left on the list would be reported as recursive
  // in later conversions.
  STRING_RemoveVisited(object);
  // Member order is the map's placement order, which hangs on the name ids
  // earlier cases interned; either order is right.
  const std::string got = RValue_StringText(&text);
  EXPECT_TRUE(got == "{ u : undefined, me : \"Warning: recursive struct found\" }" ||
              got == "{ me : \"Warning: recursive struct found\", u : undefined }")
      << got;
}

// Has the signature of a native function, so it can serve as a getter as well as a method body;
// the 42 shows that it was called.
void NativeAnswer(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_SetReal(&result, 42); }

TEST_F(StandardObjects, TextFormListsPropertyObjectsOfThePrototypes) {
  QJRValue made;
  F_JSNewObject(made, nullptr, nullptr, 0, nullptr);
  QJObjectBase* prototype = NewStruct();
  // The property has a getter and no setter. Its text is the getter's result, 42, so making the
  // text form of a struct can run code.
  prototype->SetProperty("answer", true, NativeAnswer, nullptr, 0);
  prototype->Add("plainInherited", 5.0, MEMBER_DEFAULT);  // not a property object: not listed
  made.pObj->m_pPrototype = prototype;
  made.pObj->Add("own", 1.0, MEMBER_DEFAULT);
  QJRValue text;
  F_KZL_Object_prototype_toString(text, AsInstance(made.pObj), nullptr, 0, nullptr);
  // The struct's own members come before the inherited ones, so with one of each the order is
  // fixed here, whatever the slots are.
  EXPECT_STREQ(RValue_StringText(&text), "{ own : 1, answer : 42 }");
}

TEST_F(StandardObjects, NewObjectTakesNameValuePairsWithAttributes7) {
  QJRValue name("k"), value(5.0), made;
  RValue pair[2] = {name, value};
  // The arguments are read as name and value in turn, so a count of 2 makes one member.
  F_JSNewObject(made, nullptr, nullptr, 2, pair);
  RValue found;
  JS_GetOwnProperty(made.pObj, &found, "k");
  EXPECT_EQ(found.val, 5);
  EXPECT_EQ(found.flags, MEMBER_DEFAULT);
  EXPECT_EQ(made.pObj->m_pPrototype, g_QJJSStandardBuiltInObjectPrototype);
  EXPECT_STREQ(made.pObj->m_class, "Object");
}

// ---- instanceof ----

struct InstanceOfCase {
  const char* what;
  int constructor;  // 0 method with prototype P, 1 method without, 2 number, 3 null object, 4 struct,
                    // 5 method without has-instance, 6 unset
  int value;        // 0 child of P, 1 unrelated struct, 2 number, 3 unset, 4 P itself
  // Compared only in rows whose error is empty; the rows that raise leave it at false.
  bool expected;
  const char* error;
};

// Combines the standard objects fixture with the table rows, so SetUp runs anew for every row.
class InstanceOf : public StandardObjects, public ::testing::WithParamInterface<InstanceOfCase> {};

TEST_P(InstanceOf, AnswersForPrototypeChains) {
  const InstanceOfCase& c = GetParam();
  QJObjectBase* prototype = NewStruct();
  QJObjectBase* middle = NewStruct();
  // Builds the chain child, middle, prototype, so a positive answer needs a walk of two links and
  // not just a look at the direct parent.
  middle->m_pPrototype = prototype;
  QJObjectBase* child = NewStruct();
  child->m_pPrototype = middle;
  auto* withPrototype = static_cast<CScriptRef*>(JS_SetupFunction(NativeAnswer, 0, true));
  // Internal member 0 of a function object holds the prototype that instanceof looks for in the
  // value's chain. The second method leaves it unset and gets an error instead of false.
  RValue_SetObject(JS_InternalMember(withPrototype, 0), prototype);
  auto* without = static_cast<CScriptRef*>(JS_SetupFunction(NativeAnswer, 0, true));
  auto* noHasInstance = static_cast<CScriptRef*>(JS_SetupFunction(NativeAnswer, 0, true));
  // The has-instance operation is what lets an object stand on the right side. Taking it away
  // gives error (1), while a plain struct gives error (2).
  noHasInstance->m_hasInstance = nullptr;

  RValue arguments[2];
  switch (c.constructor) {
    case 0:
      RValue_SetObject(&arguments[0], withPrototype);
      break;
    case 1:
      RValue_SetObject(&arguments[0], without);
      break;
    case 2:
      arguments[0] = Number(1);
      break;
    case 3:
      // A null object is still of object kind, so it passes the kind check and answers false,
      // where a number raises an error.
      RValue_SetObject(&arguments[0], nullptr);
      break;
    case 4:
      RValue_SetObject(&arguments[0], NewStruct());
      break;
    case 5:
      RValue_SetObject(&arguments[0], noHasInstance);
      break;
    default:
      arguments[0] = Raw(VALUE_UNSET);
      break;
  }
  switch (c.value) {
    case 0:
      RValue_SetObject(&arguments[1], child);
      break;
    case 1:
      RValue_SetObject(&arguments[1], NewStruct());
      break;
    case 2:
      arguments[1] = Number(3);
      break;
    case 3:
      arguments[1] = Raw(VALUE_UNSET);
      break;
    default:
      // The search begins at the value's own prototype, so the prototype is not counted as an
      // instance of itself.
      RValue_SetObject(&arguments[1], prototype);
      break;
  }
  QJRValue result;
  const std::string error =
      ThrownMessage(ScriptErrorOf([&] { F_JSInstanceOf(result, nullptr, nullptr, 2, arguments); }));
  EXPECT_EQ(error, c.error) << c.what;
  // After an error the result was never set, so its kind and value are checked for the quiet rows
  // alone.
  if (*c.error == '\0') {
    EXPECT_EQ(result.kind, VALUE_BOOL) << c.what;
    EXPECT_EQ(result.val != 0, c.expected) << c.what;
  }
}

// The tests are named Case0, Case1 and so on, because gtest allows no spaces or punctuation in
// names; the description in each row appears in the failure text instead.
INSTANTIATE_TEST_SUITE_P(
    Table, InstanceOf,
    ::testing::Values(InstanceOfCase{"prototype two levels up", 0, 0, true, ""},
                      InstanceOfCase{"unrelated struct", 0, 1, false, ""},
                      InstanceOfCase{"the prototype itself is not its own instance", 0, 4, false, ""},
                      InstanceOfCase{"a number is no instance, without error", 0, 2, false, ""},
                      InstanceOfCase{"method without a prototype", 1, 0, false,
                                     "Left-hand side of instanceof is not an object"},
                      InstanceOfCase{"constructor is a number", 2, 0, false,
                                     "Trying to look for instances of something which isn't an object"},
                      InstanceOfCase{"null constructor", 3, 0, false, ""},
                      InstanceOfCase{"constructor is a struct", 4, 0, false,
                                     "Trying to find instances of something which isn't a function (2)"},
                      InstanceOfCase{"method without has-instance", 5, 0, false,
                                     "Trying to find instances of something which isn't a function (1)"},
                      InstanceOfCase{"value unset", 0, 3, false, "lhs of instanceof does not exist"},
                      InstanceOfCase{"constructor unset", 6, 0, false, "rhs of instanceof does not exist"}),
    [](const ::testing::TestParamInfo<InstanceOfCase>& info) { return "Case" + std::to_string(info.index); });

// ---- method calls ----

QJObjectBase* g_calledSelf = nullptr;
QJObjectBase* g_calledOther = nullptr;
int g_calledCount = -1;
// Records who was called and with how many arguments, then answers 9. Tests set g_calledSelf to
// null beforehand when they need to know whether a call happened at all.
void RecordCall(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue*) {
  g_calledSelf = AsObject(self);
  g_calledOther = AsObject(other);
  g_calledCount = argumentCount;
  RValue_SetReal(&result, 9);
}

TEST_F(StandardObjects, MethodCallsSwapInTheBoundSelf) {
  QJObjectBase* caller = NewStruct();
  QJObjectBase* bound = NewStruct();
  QJRValue unboundValue, boundValue;
  RValue_SetObject(&unboundValue, JS_SetupFunction(RecordCall, 0, false));
  RValue_SetObject(&boundValue, JS_SetupFunction(RecordCall, 0, false));
  // Binds the method to a struct; the unbound one keeps this member as JS_SetupFunction left it.
  RValue_SetObject(&static_cast<CScriptRef*>(boundValue.pObj)->m_boundThis, bound);
  RValue argument = Number(1);

  QJRValue result;
  EXPECT_EQ(Call_RValue(caller, result, unboundValue, 1, &argument), 0);
  EXPECT_EQ(g_calledSelf, caller);
  // Without a bound struct the caller serves as both self and other.
  EXPECT_EQ(g_calledOther, caller);
  EXPECT_EQ(g_calledCount, 1);
  EXPECT_EQ(result.val, 9);

  EXPECT_EQ(CALL_RValue(AsInstance(caller), nullptr, result, boundValue, 0, nullptr), 0);
  // The bound struct takes the place of self, and the caller moves to other, so the method can
  // still reach it.
  EXPECT_EQ(g_calledSelf, bound);
  EXPECT_EQ(g_calledOther, caller);

  QJRValue notAMethod(3.0);
  g_calledSelf = nullptr;
  EXPECT_EQ(Call_RValue(caller, result, notAMethod, 0, nullptr), 1);
  EXPECT_EQ(CALL_RValue(nullptr, nullptr, result, notAMethod, 0, nullptr), 1);
  // Still null, so neither of the two refused calls reached a function.
  EXPECT_EQ(g_calledSelf, nullptr);

  // Compiled game code calls method values through its own entry.
  QJRValue* pointers[1] = {};
  QJKZL_CallMethod(AsInstance(caller), nullptr, result, 0, &boundValue, reinterpret_cast<RValue**>(pointers));
  EXPECT_EQ(g_calledSelf, bound);
}

TEST_F(StandardObjects, NativeMethodObjectsAndCallableChecks) {
  // The 3 is the declared argument count, read back as "length" below; the true asks for a
  // construct operation.
  QJObjectBase* method = JS_SetupFunction(RecordCall, 3, true);
  EXPECT_STREQ(method->m_class, "Function");
  RValue length;
  JS_GetOwnProperty(method, &length, "length");
  EXPECT_EQ(length.val, 3);
  EXPECT_EQ(length.flags, 0u);
  EXPECT_NE(static_cast<CScriptRef*>(method)->m_construct, nullptr);

  QJObjectBase* prototype = Create_StandardBuiltInObjectPrototype();
  EXPECT_EQ(prototype->m_kind, OBJECT_KIND_BUILTIN_PROTOTYPE);
  // This object is the end of the chain, so a lookup that walks the prototypes stops here.
  EXPECT_EQ(prototype->m_pPrototype, nullptr);
  RValue toString;
  JS_GetOwnProperty(prototype, &toString, "toString");
  EXPECT_EQ(toString.flags, MEMBER_CONFIGURABLE | MEMBER_WRITABLE);

  RValue methodValue;
  RValue_SetObject(&methodValue, method);
  EXPECT_TRUE(JS_IsCallable(&methodValue));
  RValue number = Number(1);
  EXPECT_FALSE(JS_IsCallable(&number));
  QJRValue array;
  s_array.Call(nullptr, nullptr, array, {});
  // An array is not simply "not callable", as a number is: asking raises an error.
  EXPECT_EQ(ScriptErrorOf([&] { JS_IsCallable(&array); }), "unhandled type for JS_IsCallable 2");
}

TEST_F(StandardObjects, InterpretedNewCallsTheConstructOperation) {
  RValue constructor;
  RValue_SetObject(&constructor, JS_SetupFunction(RecordCall, 0, true));
  QJRValue made;
  F_JSNew(made, nullptr, nullptr, 1, &constructor);
  ASSERT_EQ(made.kind, VALUE_OBJECT);
  // RecordCall answers the number 9, yet the result is a struct: a number returned by the
  // constructor does not replace the new object.
  EXPECT_STREQ(made.pObj->m_class, "Object");

  RValue noConstruct;
  // With false the function has no construct operation. The three refusals have texts of their
  // own: a function that cannot construct, a struct that is no function, and a value that is no
  // object.
  RValue_SetObject(&noConstruct, JS_SetupFunction(RecordCall, 0, false));
  EXPECT_EQ(ScriptErrorOf([&] { F_JSNew(made, nullptr, nullptr, 1, &noConstruct); }),
            "Trying to construct something that does not have a constructor");
  RValue structValue;
  RValue_SetObject(&structValue, NewStruct());
  EXPECT_EQ(ScriptErrorOf([&] { F_JSNew(made, nullptr, nullptr, 1, &structValue); }),
            "Trying to construct something that isn't a function");
  RValue number = Number(1);
  EXPECT_EQ(ScriptErrorOf([&] { F_JSNew(made, nullptr, nullptr, 1, &number); }),
            "Trying to construct something which isn't an object");
}

TEST_F(StandardObjects, NewPropertyMakesAnAccessorFromSetterAndGetter) {
  RValue pair[2];
  RValue_SetObject(&pair[0], JS_SetupFunction(RecordCall, 1, false));    // setter
  RValue_SetObject(&pair[1], JS_SetupFunction(NativeAnswer, 0, false));  // getter
  QJRValue accessor;
  F_JSNewProperty(accessor, nullptr, nullptr, 2, pair);
  ASSERT_TRUE(JS_IsAccessorValue(&accessor));
  // The order is swapped on the way in: the setter is the first argument, but the accessor keeps
  // the getter in internal member 0 and the setter in 1.
  EXPECT_EQ(JS_InternalMemberRead(accessor.pObj, 0)->pObj, pair[1].pObj);
  EXPECT_EQ(JS_InternalMemberRead(accessor.pObj, 0)->kind, VALUE_ACCESSOR);
  EXPECT_EQ(JS_InternalMemberRead(accessor.pObj, 1)->pObj, pair[0].pObj);

  QJRValue made;
  F_JSNewObject(made, nullptr, nullptr, 0, nullptr);
  made.pObj->Add("p", accessor, MEMBER_DEFAULT);
  RValue got;
  F_JS_Object_Get(made.pObj, &got, "p");
  // Reading the member runs the getter, so the value is its 42 and not the accessor object.
  EXPECT_EQ(got.val, 42);
  RValue five = Number(5);
  g_calledSelf = nullptr;
  JS_Object_Put(made.pObj, &five, "p", true);
  // Writing calls the setter on the struct that holds the member, with the new value as the one
  // argument.
  EXPECT_EQ(g_calledSelf, made.pObj);
  EXPECT_EQ(g_calledCount, 1);
}

TEST_F(StandardObjects, StaticLinksOfTheRunningCode) {
  CCode parentCode(0, false), childCode(1, false);
  parentCode.m_pName = "Parent";
  childCode.m_pName = "Child";
  // The parent's static object exists before the child is linked, so the comparison below has a
  // fixed pointer to look for.
  QJObjectBase* parentStatic = parentCode.GetStatic();
  QJCompiledFunction parentEntry{"Parent", nullptr, nullptr};
  const int parentId = AddScript(&parentEntry, true);
  // Script ids start at FUNCTION_ID_SCRIPT_BASE, so the base is subtracted to get the index. The
  // link lets F_CopyStatic get from the parent's id to its code.
  Script_Data(parentId - FUNCTION_ID_SCRIPT_BASE)->m_pCode = &parentCode;

  // The child's code is the running interpreter frame's.
  VMExec run{};
  run.pCCode = &childCode;
  g_pCurrentExec = &run;
  RValue argument = Number(parentId);
  QJRValue ignored;
  // Takes the parent's script id and works on the code of the running frame: the child gets a
  // static object named after it, with the parent's as prototype.
  F_CopyStatic(ignored, nullptr, nullptr, 1, &argument);
  ASSERT_NE(childCode.m_pStatic, nullptr);
  EXPECT_STREQ(childCode.m_pStatic->m_class, "Child");
  EXPECT_EQ(childCode.m_pStatic->m_pPrototype, parentStatic);

  QJObjectBase* self = NewStruct();
  F_SetStatic(ignored, AsInstance(self), nullptr, 0, nullptr);
  // F_SetStatic takes no arguments; it finds the static object through the running frame and makes
  // it the prototype of self.
  EXPECT_EQ(self->m_pPrototype, childCode.m_pStatic);
  // Both links point at local variables of this test, so they are cleared before those go out of
  // scope.
  Script_Data(parentId - FUNCTION_ID_SCRIPT_BASE)->m_pCode = nullptr;
  g_pCurrentExec = nullptr;
}

TEST_F(StandardObjects, InternalBuiltInsAreRegisteredInOrder) {
  const char* expected[] = {"@@NewKZLObject@@",
                            "@@NewKZLArray@@",
                            "@@This@@",
                            "@@Global@@",
                            "@@try_hook@@",
                            "@@try_unhook@@",
                            "@@throw@@",
                            "@@finish_catch@@",
                            "@@finish_finally@@",
                            "$PRINT",
                            "$FAIL",
                            "$ERROR",
                            "ERROR",
                            "testFailed",
                            "@@typeof@@",
                            "@@new@@",
                            "@@delete@@",
                            "exception_unhandled_handler",
                            "@@instanceof@@",
                            "@@Null@@",
                            "@@NullObject@@",
                            "@@Other@@",
                            "@@GetInstance@@",
                            "@@GlobalScope@@",
                            "@@NewObject@@",
                            "@@NewProperty@@",
                            "@@CopyStatic@@",
                            "@@SetStatic@@"};
  // Fatal, because the loop runs to the_numb and would read past the expected names if the table
  // were longer.
  ASSERT_EQ(the_numb, static_cast<int>(std::size(expected)));
  for (int i = 0; i < the_numb; ++i) EXPECT_STREQ(the_functions[i].f_name, expected[i]) << i;
  // Entry 18, counted from 0, is @@instanceof@@, which takes the constructor and the value.
  EXPECT_EQ(the_functions[18].f_argnumb, 2);
}

}  // namespace
