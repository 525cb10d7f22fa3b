// "method", "method_get_index", "method_get_self", "method_call".
#include <vector>

#include "Files/Code/MethodValues.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptRef.h"
#include "tests/Files/Code/GameTestSupport.h"

namespace {

// Calls the method built-ins directly with hand-made argument arrays and inspects the objects they
// return. The cases rely on the ids laid out in SetUp: built-in 12 is the recorder and 100000 to
// 100003 are the four scripts. What method_call passes on is seen through this vector, which
// F_Record refills on each call.
std::vector<double> g_got;
void F_Record(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  // Without the clear, values of an earlier call would mix with this one, and a call with no
  // arguments could not be told from its predecessor.
  g_got.clear();
  for (int i = 0; i < count; ++i) g_got.push_back(arguments[i].val);
  RValue_SetReal(&result, count);
}
void F_Nothing(RValue&, CInstance*, CInstance*, int, RValue*) {}

// Has the same body as the next function but its own name, so that a method's m_callQJC can be
// checked against one particular script.
RValue& kzl_Script_three(CInstance*, CInstance*, RValue& result, int, RValue**) { return result; }
RValue& kzl_Script_other(CInstance*, CInstance*, RValue& result, int, RValue**) { return result; }
QJCompiledFunction g_entries[] = {{"kzl_Script_zero", kzl_Script_other, nullptr},
                                  {"kzl_Script_one", kzl_Script_other, nullptr},
                                  {"kzl_Script_two", kzl_Script_other, nullptr},
                                  {"kzl_Script_three", kzl_Script_three, nullptr}};

class MethodValues : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The fillers take indices 0 to 11, which puts "record" at 12. Adding or removing a built-in
    // before it shifts the number that the cases below use.
    for (int i = 0; i < 12; ++i) Function_Add("filler", F_Nothing, 0, true);
    Function_Add("record", F_Record, -1, true);  // 12
    InitMethodFunctions();
    for (QJCompiledFunction& entry : g_entries) AddScript(&entry);
  }
  // Makes a method value as a script would with method(context, function); self and other are
  // null, so the context has to come from the first argument.
  QJRValue Method(const RValue& context, const RValue& function) {
    RValue arguments[2] = {context, function};
    QJRValue result;
    F_Method(result, nullptr, nullptr, 2, arguments);
    return result;
  }
  static RValue Undefined() { return {{0}, 0, VALUE_UNDEFINED}; }
  static RValue Number(double n) { return {{n}, 0, VALUE_REAL}; }
};

TEST_F(MethodValues, AMethodOfABuiltInIsReturnedItselfWithOrWithoutAContext) {
  QJRValue m = Method(Undefined(), Number(12));
  ASSERT_EQ(m.Kind(), VALUE_OBJECT);
  EXPECT_STREQ(m.pObj->m_class, "Function");
  // Passing the method of a built-in through again gives the same object, even with a struct as
  // context, whereas a script method is rebound as a new object.
  EXPECT_EQ(Method(Undefined(), m).pObj, m.pObj);
  EXPECT_EQ(Method(ObjectValue(NewStruct()), m).pObj, m.pObj);
}

TEST_F(MethodValues, AScriptMethodRebindsToAStructAndSharesTheStaticObject) {
  QJRValue unbound = Method(Undefined(), Number(100003));
  QJObjectBase* target = NewStruct();
  QJRValue bound = Method(ObjectValue(target), unbound);
  ASSERT_EQ(bound.Kind(), VALUE_OBJECT);
  // Binding must not alter the original, which other variables may still hold; a second object
  // carries the new self.
  EXPECT_NE(bound.pObj, unbound.pObj);
  auto* b = static_cast<CScriptRef*>(bound.pObj);
  auto* u = static_cast<CScriptRef*>(unbound.pObj);
  EXPECT_STREQ(b->m_class, "method");
  // Both objects describe one script, so its statics must stay common to them.
  EXPECT_EQ(b->m_pStaticObject, u->m_pStaticObject);
  EXPECT_EQ(b->m_boundThis.pObj, target);
  EXPECT_EQ(b->m_callQJC, kzl_Script_three);
  EXPECT_STREQ(b->m_pName, "kzl_Script_three");
}

TEST_F(MethodValues, IndicesThatNameNothingGiveUndefinedOrAnEmptyObject) {
  // Script id 100000 with bit 24 set as well is 16877216, which is not taken for the script.
  EXPECT_EQ(Method(Undefined(), Number(0x1000000 | 100000)).Kind(), VALUE_UNDEFINED);
  // 100099 is in the script range but only four scripts exist. The answer is of object kind with a
  // null pointer, so a caller that tests the kind alone would still follow null.
  QJRValue none = Method(Undefined(), Number(100099));
  EXPECT_EQ(none.Kind(), VALUE_OBJECT);
  EXPECT_EQ(none.pObj, nullptr);
  QJRValue notMethod = Method(Undefined(), ObjectValue(NewStruct()));
  EXPECT_EQ(notMethod.Kind(), VALUE_UNDEFINED);
  // A number as context is looked up as an instance id, and a failed lookup is an error even
  // though function 12 exists.
  EXPECT_EQ(ScriptErrorOf([&] { Method(Number(100123), Number(12)); }),
            "Unable to find instance for id 100123");
}

TEST_F(MethodValues, GetIndexNamesTheBuiltInOrTheScript) {
  QJRValue result;
  RValue argument = Method(Undefined(), Number(12));
  F_MethodGetIndex(result, nullptr, nullptr, 1, &argument);
  ASSERT_EQ(result.Kind(), VALUE_REF);
  // The reference carries its type beside the index in the low 32 bits. Built-ins are given the
  // script type too, so the index alone tells 12 from 100003.
  EXPECT_EQ(RefTypeOf(result.v64), static_cast<uint32_t>(REFTYPE_SCRIPT));
  EXPECT_EQ(static_cast<int32_t>(result.v64), 12);
  QJRValue script = Method(Undefined(), Number(100003));
  RValue scriptArgument = script;
  F_MethodGetIndex(result, nullptr, nullptr, 1, &scriptArgument);
  EXPECT_EQ(static_cast<int32_t>(result.v64), 100003);
  QJRValue number(3.0);
  QJRValue untouched;
  F_MethodGetIndex(untouched, nullptr, nullptr, 1, &number);
  EXPECT_EQ(untouched.Kind(), VALUE_UNDEFINED);
}

TEST_F(MethodValues, GetSelfIsUndefinedWhenUnboundAndTheStructWhenBound) {
  QJRValue result;
  RValue unbound = Method(Undefined(), Number(100003));
  F_MethodGetObject(result, nullptr, nullptr, 1, &unbound);
  EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
  QJObjectBase* target = NewStruct();
  QJRValue bound = Method(ObjectValue(target), Number(100003));
  RValue boundArgument = bound;
  F_MethodGetObject(result, nullptr, nullptr, 1, &boundArgument);
  ASSERT_EQ(result.Kind(), VALUE_OBJECT);
  EXPECT_EQ(result.pObj, target);
}

TEST_F(MethodValues, MethodCallPassesTheChosenRunOfTheArray) {
  QJRValue method = Method(Undefined(), Number(12));
  QJRValue array;
  // Element values equal their positions, so the recorded numbers show which elements were passed
  // and in what order.
  for (int i = 0; i < 3; ++i) QJArraySet(array, i, QJRValue(static_cast<double>(i)));
  // The extra values are a start and a count. A negative start counts from the end and a negative
  // count walks backwards: start -1 in three elements is position 2, and count -2 passes 2, then
  // 1. Start 5 is past the end and passes nothing, while -10 is held at 0 and passes all three.
  // Start 0 with count -1 passes element 0 and stops there.
  struct Case {
    std::vector<RValue> extra;
    std::vector<double> passed;
  } cases[] = {
      {{}, {0, 1, 2}},
      {{Number(-1), Number(-2)}, {2, 1}},
      {{Number(5)}, {}},
      {{Number(0), Number(-1)}, {0}},
      {{Number(1), Number(1)}, {1}},
      {{Number(-10)}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    std::vector<RValue> arguments = {method, array};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    QJRValue result;
    F_MethodCall(result, nullptr, nullptr, static_cast<int>(arguments.size()), arguments.data());
    EXPECT_EQ(g_got, c.passed);
  }
  RValue only[] = {method};
  QJRValue result;
  F_MethodCall(result, nullptr, nullptr, 1, only);
  // The last case of the loop left three values, so an empty vector proves that the method was
  // called, with no arguments.
  EXPECT_TRUE(g_got.empty());
  RValue wrong[] = {method, Number(1)};
  EXPECT_EQ(ScriptErrorOf([&] { F_MethodCall(result, nullptr, nullptr, 2, wrong); }),
            "method_call : argument 1 must be an array");
  // The argument pointer is null here, so the count has to be tested before an argument is read.
  EXPECT_EQ(ScriptErrorOf([&] { F_MethodCall(result, nullptr, nullptr, 0, nullptr); }),
            "method_call : wrong number of arguments");
}

TEST_F(MethodValues, TheMethodPrototypeIsABuiltInPrototypeKeptAlive) {
  // Made afresh: a prototype cached by an earlier case keeps the member ids
  // of the name table of its time, which a case that resets the table drops.
  MethodPrototype_Reset();
  QJObjectBase* prototype = GetMethodPrototype();
  // The second request must return the cached object, not build another prototype.
  EXPECT_EQ(prototype, GetMethodPrototype());
  EXPECT_STREQ(prototype->m_class, "[[Method]]");
  EXPECT_EQ(prototype->m_kind, OBJECT_KIND_BUILTIN_PROTOTYPE);
  // Membership in the collector's container is what the test takes as proof that the prototype is
  // kept alive.
  EXPECT_TRUE(g_pGCObjectContainer->Contains(prototype));
  RValue* toString = prototype->FindValue("toString");
  ASSERT_NE(toString, nullptr);
  // The flags are compared as a whole, so any further flag on toString would fail the case.
  EXPECT_EQ(toString->flags, static_cast<uint32_t>(MEMBER_CONFIGURABLE | MEMBER_WRITABLE));
}

}  // namespace
