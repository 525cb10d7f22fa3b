// Hand-written compiled functions calling the runner as compiled game code
// does: built-ins by index and by name, scripts by id, methods by value,
// constructors, code units and the context stack.
#include <cstring>
#include <string>

#include "Files/Code/RefString.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Code/WeakRef.h"
#include "tests/Files/Code/GameTestSupport.h"

namespace {

// ---- built-ins of the test game ----

void F_TestAdd(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  // The val member is read without a look at the kind, so callers have to pass reals. With no
  // arguments the sum is 0.
  double sum = 0;
  for (int i = 0; i < count; ++i) sum += arguments[i].val;
  RValue_SetReal(&result, sum);
}

std::string g_calledName;
void F_TestName(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // The name has to be taken during the call, since g_pFunction is null again once the call has
  // returned.
  g_calledName = g_pFunction != nullptr ? g_pFunction->f_name : "";
  QJSetString(&result, "named");
}

void F_Nothing(RValue&, CInstance*, CInstance*, int, RValue*) {}

// ---- compiled scripts ----

QJBuiltin s_add("test_add");

// Doubles by passing the same local twice to test_add, so 4 comes back as 8. The frame stays
// linked while the built-in runs and is unlinked on return, which the test checks through
// s_pStart.
RValue& kzl_Script_double(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_double", 2);
  QJRValue value(QJArgument(argc, args, 0));
  return s_add.Call(self, other, result, {&value, &value});
}

// What the last run of kzl_Script_who was given. SetUp clears only the two pointers; the count and
// the arguments keep their values from earlier calls, so a test that depends on a fresh count
// resets it first.
QJObjectBase* g_seenSelf = nullptr;
QJObjectBase* g_seenOther = nullptr;
int g_seenCount = 0;
double g_seenArguments[8];
// Leaves the result untouched, which lets the method tests see what the caller itself does to it.
// At most 8 arguments are stored, while g_seenCount keeps the full number.
RValue& kzl_Script_who(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  g_seenSelf = AsObject(self);
  g_seenOther = AsObject(other);
  g_seenCount = argc;
  for (int i = 0; i < argc && i < 8; ++i) g_seenArguments[i] = args[i]->val;
  return result;
}

int g_ctorId = 0;
// Compiled code looks its static object up once; the test clears this so it
// runs again after the static objects were reset (--gtest_repeat).
QJObjectBase* g_cardStatics = nullptr;
RValue& kzl_Script_Card(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  if (g_cardStatics == nullptr) g_cardStatics = QJKZL_GetStaticObject(g_ctorId);
  QJKZL_SetStaticObject(AsObject(self), g_cardStatics);
  QJKZL_SetObjectConstructorName(AsObject(self), "Card");
  return result;
}

// The struct is named before the parent constructor runs, and the parent's own "Card" does not
// replace that first name. The parent is called like a plain function, which by itself raises the
// direct-call error; QJKZL_PrepareInheritanceCall just before it lets the call through.
RValue& kzl_Script_Derived(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJKZL_SetObjectConstructorName(AsObject(self), "Derived");
  QJKZL_PrepareInheritanceCall();
  return kzl_Script_Card(self, other, result, 0, nullptr);
}

// kzl_Script_Derived has no record here on purpose of the tests: one of them needs a function that
// was never added as a script.
QJCompiledFunction g_double{"kzl_Script_double", kzl_Script_double, nullptr};
QJCompiledFunction g_who{"kzl_Script_who", kzl_Script_who, nullptr};
QJCompiledFunction g_card{"kzl_Script_Card", kzl_Script_Card, nullptr};

class CompiledGame : public GameTest {
 protected:
  // Indexes follow the order of registration, and the tests use them as literal numbers, so a new
  // built-in must not be inserted in front of these.
  void SetUp() override {
    GameTest::SetUp();
    Function_Add("test_add", F_TestAdd, -1, true);   // 0
    Function_Add("test_name", F_TestName, 0, true);  // 1
    // Ten fillers take indexes 2 to 11, which puts test_add_12 at 12, the number the method tests
    // call it by.
    for (int i = 2; i < 12; ++i) Function_Add("filler", F_Nothing, 0, true);
    Function_Add("test_add_12", F_TestAdd, -1, true);  // 12
    InitMethodFunctions();                             // 13..16
    // The first script added gets FUNCTION_ID_SCRIPT_BASE, so doubleId equals it; the reload test
    // passes that constant directly.
    doubleId = AddScript(&g_double);
    whoId = AddScript(&g_who);
    g_seenSelf = g_seenOther = nullptr;
  }
  int doubleId = 0;
  int whoId = 0;
};

TEST_F(CompiledGame, BuiltInsAreCalledByIndexAndByNameWithTheCurrentFunctionSet) {
  QJRValue result;
  QJRValue a(2.0), b(3.5);
  RValue* arguments[] = {&a, &b};
  // Index 0 is test_add, and 2.0 + 3.5 gives 5.5.
  QJKZL_CallLegacyFunction(nullptr, nullptr, result, 2, 0, arguments);
  EXPECT_EQ(result.val, 5.5);

  QJBuiltin name("test_name");
  EXPECT_EQ(name.Index(), 1);
  name.Call(nullptr, nullptr, result);
  EXPECT_STREQ(RValue_StringText(&result), "named");
  EXPECT_EQ(g_calledName, "test_name");
  EXPECT_EQ(g_pFunction, nullptr);

  // Making a QJBuiltin for an unknown name raises nothing; the error comes from Index(), which
  // does the lookup. That is also why s_add can be a global, built before SetUp has registered
  // test_add.
  QJBuiltin missing("no_such_builtin");
  EXPECT_EQ(ScriptErrorOf([&] { missing.Index(); }), "unknown built-in function no_such_builtin");
}

TEST_F(CompiledGame, ScriptsAreCalledByIdAndCallBuiltInsThemselves) {
  QJRValue result("replaced");
  QJRValue four(4.0);
  RValue* arguments[] = {&four};
  QJKZL_CallScriptFunction(nullptr, nullptr, result, 1, doubleId, arguments);
  EXPECT_EQ(result.val, 8.0);
  EXPECT_EQ(SQJStackTrace::s_pStart, nullptr);  // the frame was unlinked

  // An id outside the table calls nothing and leaves the result.
  QJRValue untouched(1.0);
  QJKZL_CallScriptFunction(nullptr, nullptr, untouched, 0, 100000 + 99, nullptr);
  EXPECT_EQ(untouched.val, 1.0);
}

TEST_F(CompiledGame, ScriptsReloadedInAnotherOrderAreCalledAndFoundAsTheyNowStand) {
  QJRValue result;
  QJRValue four(4.0);
  RValue* arguments[] = {&four};
  QJKZL_CallScriptFunction(nullptr, nullptr, result, 1, FUNCTION_ID_SCRIPT_BASE, arguments);
  EXPECT_EQ(result.val, 8.0);
  // Both scripts are used once before the reload, so an answer remembered from the old table would
  // show up in the checks below.
  CScript* before = Script_FindCallQJC(kzl_Script_who);
  ASSERT_NE(before, nullptr);

  // Script_Free and Script_Init must each leave an empty table, with ids starting from the base
  // again.
  for (bool freeFirst : {true, false}) {
    SCOPED_TRACE(freeFirst);
    if (freeFirst) {
      Script_Free();
    } else {
      Script_Init();
    }
    // The order is swapped against SetUp: the base id now means kzl_Script_who and base + 1 means
    // kzl_Script_double.
    AddScript(&g_who);
    AddScript(&g_double);
    // No call can record -1, so the 1 read afterwards proves that kzl_Script_who ran under the
    // base id.
    g_seenCount = -1;
    QJKZL_CallScriptFunction(nullptr, nullptr, result, 1, FUNCTION_ID_SCRIPT_BASE, arguments);
    EXPECT_EQ(g_seenCount, 1);
    QJKZL_CallScriptFunction(nullptr, nullptr, result, 1, FUNCTION_ID_SCRIPT_BASE + 1, arguments);
    EXPECT_EQ(result.val, 8.0);
    EXPECT_EQ(Script_FindCallQJC(kzl_Script_who), Script_Data(0));
  }
}

// A global, because the callee has to grow the very array its caller passes as the argument list.
QJRValue g_growing;
double g_firstArgumentAfterGrowth = 0;
RValue& kzl_Script_grows_then_reads(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  // Writing index 4096 makes the array 4097 long, which can move its elements. The first argument
  // is read only after that, so args must not point into the old storage.
  QJArraySet(g_growing, 4096, QJRValue(0.0));
  g_firstArgumentAfterGrowth = argc > 0 ? args[0]->val : -1;
  return result;
}

TEST_F(CompiledGame, MethodCallArgumentsOutliveTheCalleeGrowingTheirArray) {
  QJArraySet(g_growing, 0, QJRValue(7.0));
  QJArraySet(g_growing, 1, QJRValue(8.0));
  QJRValue method;
  QJSetScriptRef(&method, kzl_Script_grows_then_reads, nullptr);
  // The first value is the method and the second an array whose elements become the call's
  // arguments, here 7 and 8. Both entries are plain copies that hold no count of their own, so
  // method and g_growing must live through the call.
  RValue arguments[2];
  arguments[0] = method;
  arguments[1] = g_growing;
  QJRValue result;
  g_firstArgumentAfterGrowth = 0;
  F_MethodCall(result, nullptr, nullptr, 2, arguments);
  EXPECT_EQ(g_firstArgumentAfterGrowth, 7.0);
  EXPECT_EQ(g_growing.pRefArray->m_length, 4097);
  // Lets go of the 4097 elements, which the global would otherwise hold past this test.
  g_growing = QJRValue();
}

TEST_F(CompiledGame, AMethodBoundToAStructRunsWithItAsSelf) {
  QJObjectBase* bound = NewStruct();
  QJObjectBase* caller = NewStruct();
  QJObjectBase* callerOther = NewStruct();
  QJRValue method;
  QJSetScriptRef(&method, kzl_Script_who, bound);
  QJRValue result;
  QJRValue x(1.0);
  RValue* arguments[] = {&x};

  // The flag decides what a bound method sees as other: off, it is the caller's other; on, it is
  // the caller's self, whose place as self the bound struct has taken.
  g_strictMethodOther = false;
  QJKZL_CallMethod(AsInstance(caller), AsInstance(callerOther), result, 1, &method, arguments);
  EXPECT_EQ(g_seenSelf, bound);
  EXPECT_EQ(g_seenOther, callerOther);
  EXPECT_EQ(g_seenCount, 1);

  g_strictMethodOther = true;
  QJKZL_CallMethod(AsInstance(caller), AsInstance(callerOther), result, 1, &method, arguments);
  EXPECT_EQ(g_seenSelf, bound);
  EXPECT_EQ(g_seenOther, caller);

  // Unbound: self and other as the caller gave them.
  QJRValue unbound;
  QJSetScriptRef(&unbound, kzl_Script_who, nullptr);
  QJKZL_CallMethod(AsInstance(caller), AsInstance(callerOther), result, 0, &unbound, nullptr);
  EXPECT_EQ(g_seenSelf, caller);
  EXPECT_EQ(g_seenOther, callerOther);
}

TEST_F(CompiledGame, AMethodCallReleasesTheOldResultAndAcceptsAMarkedMethodValue) {
  QJObjectBase* bound = NewStruct();
  QJRValue method;
  QJSetScriptRef(&method, kzl_Script_who, bound);
  // This second holder keeps the string alive, so its count can still be read after the result has
  // let go: 2 before the call, 1 after it.
  const QJRValue text("old result");
  QJRValue result = text;
  ASSERT_EQ(text.pRefString->m_refCount, 2);
  // The method sets no result: it reads undefined, and the string it held
  // before lost the count the result had on it.
  QJKZL_CallMethod(nullptr, nullptr, result, 0, &method, nullptr);
  EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(text.pRefString->m_refCount, 1);
  EXPECT_EQ(g_seenSelf, bound);

  // A mark on the kind word (as a nested data structure carries) calls the
  // same method, bound the same way.
  g_seenSelf = nullptr;
  result = text;
  method.kind |= KIND_MARK_NESTED_LIST;
  QJKZL_CallMethod(nullptr, nullptr, result, 0, &method, nullptr);
  method.kind &= ~KIND_MARK_NESTED_LIST;
  EXPECT_EQ(g_seenSelf, bound);
  EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(text.pRefString->m_refCount, 1);

  // The callee as its own result (f = f()), marked or not: the method is
  // called before the value it came from is overwritten.
  for (uint32_t mark : {0u, KIND_MARK_NESTED_LIST}) {
    QJRValue callee;
    QJSetScriptRef(&callee, kzl_Script_who, bound);
    callee.kind |= mark;
    g_seenSelf = nullptr;
    QJKZL_CallMethod(nullptr, nullptr, callee, 0, &callee, nullptr);
    EXPECT_EQ(g_seenSelf, bound) << mark;
    EXPECT_EQ(callee.Kind(), VALUE_UNDEFINED) << mark;
  }
}

TEST_F(CompiledGame, NumberCalleesAreTurnedIntoMethods) {
  QJRValue result;
  QJRValue a(1.0), b(2.0);
  RValue* arguments[] = {&a, &b};
  // A number callee is a function index: 12 is test_add_12, so 1 + 2 gives 3. An id from AddScript
  // picks a script in the same way.
  QJRValue builtIn(12.0);
  QJKZL_CallMethod(nullptr, nullptr, result, 2, &builtIn, arguments);
  EXPECT_EQ(result.val, 3.0);

  QJRValue script(static_cast<double>(whoId));
  QJKZL_CallMethod(nullptr, nullptr, result, 2, &script, arguments);
  EXPECT_EQ(g_seenCount, 2);
  EXPECT_EQ(g_seenArguments[1], 2.0);

  QJRValue invalid(-1.0);
  EXPECT_EQ(ScriptErrorOf([&] { QJKZL_CallMethod(nullptr, nullptr, result, 0, &invalid, nullptr); }),
            "attempting to call invalid function with script index -1");
  QJRValue text("not callable");
  EXPECT_EQ(ScriptErrorOf([&] { QJKZL_CallMethod(nullptr, nullptr, result, 0, &text, nullptr); }),
            "argument is not a method, unable to call");
  // The check agrees with the calls above: the two values that ran read as callable, and the two
  // that raised an error do not.
  EXPECT_TRUE(RValue_IsCallable(&builtIn));
  EXPECT_TRUE(RValue_IsCallable(&script));
  EXPECT_FALSE(RValue_IsCallable(&invalid));
  EXPECT_FALSE(RValue_IsCallable(&text));
}

TEST_F(CompiledGame, UnboundMethodsOfOneFunctionAreTheSameValue) {
  QJRValue first;
  QJRValue second;
  // Each initializer lists value, flags and kind. An undefined first argument means no struct to
  // bind to; the second is the function's number.
  RValue arguments[2] = {{{0}, 0, VALUE_UNDEFINED}, {{12.0}, 0, VALUE_REAL}};
  F_Method(first, nullptr, nullptr, 2, arguments);
  F_Method(second, nullptr, nullptr, 2, arguments);
  ASSERT_EQ(first.Kind(), VALUE_OBJECT);
  EXPECT_EQ(first.pObj, second.pObj);
  RValue scriptArguments[2] = {{{0}, 0, VALUE_UNDEFINED}, {{static_cast<double>(doubleId)}, 0, VALUE_REAL}};
  F_Method(first, nullptr, nullptr, 2, scriptArguments);
  F_Method(second, nullptr, nullptr, 2, scriptArguments);
  EXPECT_EQ(first.pObj, second.pObj);

  // Bound to a struct: a new method each time.
  RValue bound[2] = {ObjectValue(NewStruct()), {{12.0}, 0, VALUE_REAL}};
  F_Method(first, nullptr, nullptr, 2, bound);
  F_Method(second, nullptr, nullptr, 2, bound);
  EXPECT_NE(first.pObj, second.pObj);
}

TEST_F(CompiledGame, ConstructorsMustBeCalledThroughNewAndKeepTheFirstClassName) {
  g_ctorId = AddScript(&g_card, true);
  g_cardStatics = nullptr;
  QJObjectBase* direct = NewStruct();
  QJRValue result;
  // Nothing has announced a new at this point, so running the constructor's body raises the error.
  EXPECT_EQ(ScriptErrorOf([&] { kzl_Script_Card(AsInstance(direct), nullptr, result, 0, nullptr); }),
            "calling a constructor directly - constructors should only be called using new\n");

  g_QJCConstructorCalledFromNew = 1;  // what new announces
  QJObjectBase* made = NewStruct();
  kzl_Script_Card(AsInstance(made), nullptr, result, 0, nullptr);
  EXPECT_EQ(made->m_pPrototype, QJKZL_GetStaticObject(g_ctorId));
  EXPECT_STREQ(made->m_class, "Card");
  // Given a struct instead of a script id, the lookup answers with the static object the
  // constructor set as its prototype.
  EXPECT_EQ(QJKZL_GetStaticObject(made), made->m_pPrototype);

  g_QJCConstructorCalledFromNew = 0;  // new of the derived constructor
  QJObjectBase* derived = NewStruct();
  kzl_Script_Derived(AsInstance(derived), nullptr, result, 0, nullptr);
  EXPECT_STREQ(derived->m_class, "Derived");
  // 99 is not the id of a script, and asking for its static object gives null rather than making
  // one.
  EXPECT_EQ(QJKZL_GetStaticObject(99), nullptr);

  // Methods of a constructor script carry the constructor flag and share
  // its static object.
  QJRValue m1, m2;
  QJSetScriptRef(&m1, kzl_Script_Card, nullptr);
  QJSetScriptRef(&m2, kzl_Script_Card, NewStruct());
  EXPECT_TRUE(m1.pObj->m_flags & OBJECT_FLAG_CONSTRUCTOR);
  EXPECT_EQ(static_cast<CScriptRef*>(m1.pObj)->m_pStaticObject,
            static_cast<CScriptRef*>(m2.pObj)->m_pStaticObject);
  EXPECT_EQ(static_cast<CScriptRef*>(m1.pObj)->m_pStaticObject, QJKZL_GetStaticObject(g_ctorId));
}

TEST_F(CompiledGame, TheFirstMethodOfAScriptMakesItsStaticObjectNamedAfterIt) {
  QJRValue m1, m2;
  // Static objects are not limited to constructors: a plain script gets one as well, and the bound
  // and the unbound method share it. Only the constructor flag stays off.
  QJSetScriptRef(&m1, kzl_Script_who, nullptr);
  QJSetScriptRef(&m2, kzl_Script_who, NewStruct());
  QJObjectBase* statics = static_cast<CScriptRef*>(m1.pObj)->m_pStaticObject;
  ASSERT_NE(statics, nullptr);
  EXPECT_STREQ(statics->m_class, "kzl_Script_who");
  EXPECT_EQ(static_cast<CScriptRef*>(m2.pObj)->m_pStaticObject, statics);
  EXPECT_FALSE(m1.pObj->m_flags & OBJECT_FLAG_CONSTRUCTOR);
}

TEST_F(CompiledGame, AFunctionWithoutScriptRecordGivesAMethodWithoutStaticObject) {
  QJRValue method;
  // Without a script record there is nothing to hang a static object on, yet the value is a
  // complete method with the common method prototype. Passing null as the struct leaves
  // m_boundThis unset, not undefined.
  QJSetScriptRef(&method, kzl_Script_Derived, nullptr);  // never added as a script
  auto* ref = static_cast<CScriptRef*>(method.pObj);
  EXPECT_EQ(ref->m_pStaticObject, nullptr);
  EXPECT_FALSE(ref->m_flags & OBJECT_FLAG_CONSTRUCTOR);
  EXPECT_EQ(ref->m_pPrototype, GetMethodPrototype());
  EXPECT_EQ(ref->m_boundThis.Kind(), VALUE_UNSET);
}

// ---- code units ----

int g_eventRuns = 0;
CInstance* g_eventSelf = nullptr;
// An event function takes only self and other, with neither result nor arguments.
void kzl_Object_obj_carta_Create_0(CInstance* self, CInstance*) {
  ++g_eventRuns;
  g_eventSelf = self;
}

TEST_F(CompiledGame, CodeUnitsRunEventAndScriptFunctionsAndConstants) {
  // The table has one pointer type for both signatures, so the event function is cast to fit and
  // must be called back through its real type. The units tell the two apart by
  // m_scriptFlagOrOffset, 0 for the event and 1 for the script.
  QJCompiledFunction table[] = {
      {"kzl_Object_obj_carta_Create_0",
       reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(kzl_Object_obj_carta_Create_0)), nullptr},
      {"kzl_Script_who", kzl_Script_who, nullptr},
  };
  QJC_StubSetFunctionTable(table, 2);
  g_eventRuns = 0;
  const int eventPosition = Code_CreateEntry(0, false);
  const int scriptPosition = Code_CreateEntry(1, false);
  // An index of -1 still uses up position 2, but the entry there is null, just like position 3
  // past the end.
  EXPECT_EQ(Code_CreateEntry(-1, false), 2);
  EXPECT_EQ(Code_GetEntry(2), nullptr);
  EXPECT_EQ(Code_GetEntry(3), nullptr);
  CCode* event = Code_GetEntry(eventPosition);
  CCode* script = Code_GetEntry(scriptPosition);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->m_scriptFlagOrOffset, 0u);
  EXPECT_EQ(script->m_scriptFlagOrOffset, 1u);
  EXPECT_STREQ(script->m_pName, "kzl_Script_who");

  QJObjectBase* self = NewStruct();
  QJRValue result;
  // Set beforehand to show that ExecuteIt clears an old error flag when it runs a unit.
  Code_Error_Occured = true;
  EXPECT_TRUE(ExecuteIt(AsInstance(self), nullptr, event, &result));
  EXPECT_FALSE(Code_Error_Occured);
  EXPECT_EQ(g_eventRuns, 1);
  EXPECT_EQ(g_eventSelf, AsInstance(self));
  ExecuteIt(AsInstance(self), nullptr, script, &result);
  EXPECT_EQ(g_seenSelf, self);
  EXPECT_EQ(g_seenCount, 0);

  // A constant unit copies its value, releasing what the result held.
  QJRValue held("held");
  RefString* record = held.pRefString;
  // The count goes 1 for held, 2 with this extra one and 3 with target. Overwriting target with
  // the constant brings it back to 2, and the dec at the end undoes the extra count.
  record->inc();
  QJRValue target = held;
  EXPECT_EQ(record->m_refCount, 3);
  // The script unit is turned into a constant by hand; from here on ExecuteIt copies m_constant
  // into the result.
  script->m_kind = CODE_KIND_CONSTANT;
  QJRValue constant(9.0);
  RValue_Assign(&script->m_constant, &constant);
  ExecuteIt(nullptr, nullptr, script, &target);
  EXPECT_EQ(target.val, 9.0);
  EXPECT_EQ(record->m_refCount, 2);
  record->dec();
}

TEST_F(CompiledGame, TheContextStackNeverDropsBelowEmpty) {
  QJObjectBase* object = NewStruct();
  PushContextStack(object);
  EXPECT_EQ(GetContextStackTop(), object);
  // Asks for three although only one was pushed; the depth has to stop at 0.
  PopContextStack(3);
  EXPECT_EQ(GetContextStackDepth(), 0);
  EXPECT_EQ(GetContextStackTop(), nullptr);
  // With garbage collection off, a push is not recorded at all.
  g_fGarbageCollection = false;
  PushContextStack(object);
  EXPECT_EQ(GetContextStackDepth(), 0);
}

TEST_F(CompiledGame, CompiledCodeMakesStructsLocalsAndStaticObjects) {
  QJRValue value;
  QJSetInstance(&value);
  ASSERT_EQ(value.Kind(), VALUE_OBJECT);
  EXPECT_EQ(value.pObj->m_kind, OBJECT_KIND_STRUCT);
  // No locals means no object, so a caller asking for 0 gets null; asking for 3 gives an object
  // that already counts 3 variables.
  EXPECT_EQ(QJAllocLocalStackNew(0), nullptr);
  QJObjectBase* locals = QJAllocLocalStackNew(3);
  EXPECT_STREQ(locals->m_class, "Locals");
  EXPECT_EQ(locals->m_numVars, 3u);
  QJObjectBase* statics = Code_CreateStatic();
  EXPECT_STREQ(statics->m_class, "[[Method]]");
  EXPECT_TRUE(g_pGCObjectContainer->Contains(statics));
}

}  // namespace

namespace {

// A script written as the game's code is: a struct with members, an array
// member shared with a local, a nested array, a method bound to the struct
// and a weak reference to it.
QJMemberName s_name("name");
QJMemberName s_cards("cards");
QJMemberName s_grid("grid");
QJMemberName s_describe("describe");
QJMemberName s_cost("cost");

// The cost is read from self, so the 7 can only come back if the method runs with the struct it
// was bound to.
RValue& kzl_Script_describe(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_describe", 1);
  const QJRValue cost = QJMemberGet(AsObject(self), s_cost.Id());
  RValue_Assign(&result, &cost);
  return result;
}

RValue& kzl_Script_make_hand(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_make_hand", 1);
  QJRValue hand;
  QJSetInstance(&hand);
  QJObjectBase* object = hand.pObj;
  QJMemberSet(object, s_name.Id(), QJRValue("hand"));
  QJMemberSet(object, s_cost.Id(), QJRValue(7.0));
  frame.Line(5);
  QJRValue cards;
  // Setting index 2 of an empty value makes an array of three; index 1 is never written and reads
  // as 0 in the test.
  QJArraySet(cards, 2, QJRValue("ace"));
  QJMemberSet(object, s_cards.Id(), cards);
  QJArraySet(cards, 0, QJRValue("king"));  // the member sees it: the arrays alias
  frame.Line(9);
  QJRValue grid;
  QJRValue row;
  QJArraySet(row, 1, QJRValue(1.0));
  QJArraySet(grid, 0, row);
  QJMemberSet(object, s_grid.Id(), grid);
  QJRValue method;
  // The method is bound to the struct that then stores it, so the two refer to each other.
  // Reference counts could not free such a cycle; objects are left to the collector, which goes by
  // reachability.
  QJSetScriptRef(&method, kzl_Script_describe, object);
  QJMemberSet(object, s_describe.Id(), method);
  // The result needs its own hold on the struct, because the local hand is released on return.
  RValue_Assign(&result, &hand);
  return result;
}

TEST_F(CompiledGame, AScriptBuildsAStructWithArraysAMethodAndAWeakReference) {
  QJRValue hand;
  kzl_Script_make_hand(nullptr, nullptr, hand, 0, nullptr);
  ASSERT_EQ(hand.Kind(), VALUE_OBJECT);
  QJObjectBase* object = hand.pObj;
  const QJRValue name = QJMemberGet(object, s_name.Id());
  EXPECT_STREQ(RValue_StringText(&name), "hand");
  const QJRValue cards(QJMemberGet(object, s_cards.Id()));
  ASSERT_EQ(cards.Kind(), VALUE_ARRAY);
  EXPECT_STREQ(RValue_StringText(&cards[0]), "king");
  EXPECT_EQ(cards[1].val, 0.0);
  EXPECT_STREQ(RValue_StringText(&cards[2]), "ace");
  const QJRValue grid(QJMemberGet(object, s_grid.Id()));
  EXPECT_EQ(grid[0].pRefArray->m_Array[1].val, 1.0);

  QJRValue cost;
  QJRValue method(QJMemberGet(object, s_describe.Id()));
  // Self is null here, so the 7 shows that the stored method brought its own struct along.
  QJKZL_CallMethod(nullptr, nullptr, cost, 0, &method, nullptr);
  EXPECT_EQ(cost.val, 7.0);

  CWeakRef* weakRef = WeakRef_Create(object);
  EXPECT_EQ(weakRef->m_pRef, object);
  // The scripts and the method call must leave the context stack empty and all their frames
  // unlinked.
  EXPECT_EQ(GetContextStackDepth(), 0);
  EXPECT_EQ(SQJStackTrace::s_pStart, nullptr);
}

}  // namespace
