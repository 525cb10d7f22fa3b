// The property model: [[DefineOwnProperty]], [[Put]], [[Get]], [[Delete]]
// with attributes and accessors, and the arguments object.
#include <cmath>
#include <string>

#include "Files/Code/InterpretedExceptions.h"
#include "Files/Code/PropertyModel.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"
#include "tests/Files/Code/ValueTestSupport.h"

namespace {

// The test sweep frees whatever is not a global object, the prototype's own
// members included: every test starts with a fresh standard prototype.
class FreshPrototypeTest : public ObjectTest {
 protected:
  // The base goes first because it creates the container and registers the standard prototype with
  // it; the reset then has the last word before the test body runs.
  void SetUp() override {
    ObjectTest::SetUp();
    StandardObjects_Reset();
  }
};
using PropertyModel = FreshPrototypeTest;

// Goes through the standard constructor, unlike NewStruct, which allocates a bare object. The
// tests rely on what this adds, such as the property hooks that
// HooksComeFromTheFirstObjectOfTheChainThatHasThem clears by hand.
QJObjectBase* PlainStruct() {
  RValue value;
  RValue_SetUndefined(&value);
  JS_StandardBuiltInObjectConstructor(value, nullptr, nullptr, 0, nullptr);
  return value.pObj;
}

// Takes the value by copy, so shared constants such as kOne keep their own flags. A descriptor
// carries its attributes in this same flags field.
RValue WithFlags(RValue value, uint32_t flags) {
  value.flags = flags;
  return value;
}

// Native accessor routines record who they ran for and what they were given.
QJObjectBase* g_getterSelf = nullptr;
// These records outlive a test. One that checks them calls ResetAccessorRecord first, or it could
// see the calls of an earlier test.
QJObjectBase* g_setterSelf = nullptr;
double g_setterValue = 0;
int g_setterCalls = 0;

void Getter(RValue& result, CInstance* self, CInstance*, int, RValue*) {
  // The object an accessor runs for arrives in the CInstance parameter; the cast back lets a test
  // compare it with the struct it asked about.
  g_getterSelf = reinterpret_cast<QJObjectBase*>(self);
  result = Number(42);
}
void Setter(RValue&, CInstance* self, CInstance*, int argumentCount, RValue* arguments) {
  g_setterSelf = reinterpret_cast<QJObjectBase*>(self);
  // -1 stands for a call without arguments, which keeps it apart from a setter that was handed 0.
  g_setterValue = argumentCount > 0 ? arguments[0].val : -1;
  ++g_setterCalls;
}

// A null getter or setter makes an accessor lacking that half. The flags go on the value after the
// object is stored in it, and callers pass the same flags to Add as well.
RValue Accessor(TRoutine getter, TRoutine setter, uint32_t flags) {
  RValue value;
  RValue_SetObject(&value, JS_SetupProperty(getter, setter));
  value.flags = flags;
  return value;
}

void ResetAccessorRecord() {
  g_getterSelf = g_setterSelf = nullptr;
  g_setterValue = 0;
  g_setterCalls = 0;
}

// Looks at the object alone, not its prototypes, and gives an accessor back as it is without
// running it. VALUE_UNSET means there is no such member; VALUE_UNDEFINED means there is one and it
// holds undefined.
RValue Own(QJObjectBase* object, const char* name) {
  RValue found;
  JS_GetOwnProperty(object, &found, name);
  return found;
}

// ---- [[DefineOwnProperty]] ----

enum class Current { Missing, Data, Accessor };
struct DefineCase {
  // Shown in failure messages only. The test names use the row index, since gtest allows just
  // letters, digits and underscores there.
  const char* what;
  Current current;
  RValue currentValue;
  // Attribute bits as the rows use them: 1 enumerable, 2 configurable, 4 writable, so 7 is all
  // three.
  uint32_t currentFlags;
  bool extensible;
  bool descriptorIsAccessor;
  // Ignored when descriptorIsAccessor is set; the test then builds an accessor with both halves,
  // and the row leaves this empty.
  RValue descriptor;
  uint32_t descriptorFlags;
  bool throwFlag;
  int expected;          // 1 done, 0 refused, 2 refused with throw
  double expectedValue;  // the member's number afterwards (NaN: not checked)
  // This and expectAccessor count only when expected is 1; in refused rows they are fillers.
  uint32_t expectedFlags;
  bool expectAccessor;
};

// Tells the test to skip the value check. kNaN, by contrast, is a NaN stored in a member and is
// part of what is tested.
const double kAny = std::nan("");

class DefineOwnProperty : public FreshPrototypeTest, public ::testing::WithParamInterface<DefineCase> {};

TEST_P(DefineOwnProperty, GivesThePropertyModelsResult) {
  const DefineCase& c = GetParam();
  QJObjectBase* object = PlainStruct();
  if (c.current == Current::Data) {
    object->Add("m", WithFlags(c.currentValue, c.currentFlags), static_cast<int>(c.currentFlags));
  } else if (c.current == Current::Accessor) {
    // The existing accessor has a getter and no setter.
    RValue accessor = Accessor(Getter, nullptr, c.currentFlags);
    object->Add("m", accessor, static_cast<int>(c.currentFlags));
  }
  // Cleared after the member is in place, so the setup itself runs on an extensible object.
  if (!c.extensible) object->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
  RValue descriptor = c.descriptorIsAccessor ? Accessor(Getter, Setter, c.descriptorFlags)
                                             : WithFlags(c.descriptor, c.descriptorFlags);
  // A refusal with the throw flag comes back as the code 2; an exception escaping here would fail
  // the test.
  EXPECT_EQ(JS_DefineOwnProperty_Internal(object, "m", &descriptor, c.throwFlag), c.expected) << c.what;
  RValue after = Own(object, "m");
  if (c.expected == 1) {
    EXPECT_EQ(after.flags, c.expectedFlags) << c.what;
    EXPECT_EQ(JS_IsAccessorValue(&after), c.expectAccessor) << c.what;
    if (!std::isnan(c.expectedValue)) {
      EXPECT_EQ(after.val, c.expectedValue) << c.what;
    }
  }
  // Each outcome, refusals included, must leave the context stack balanced, so a return path that
  // skips its pop shows up here.
  EXPECT_EQ(GetContextStackDepth(), 0) << c.what;
}

const RValue kOne = Number(1);
const RValue kTwo = Number(2);
const RValue kNaN = Number(std::nan(""));
const RValue kUndefined = Raw(VALUE_UNDEFINED);

// A member that is not configurable may lose bits but not gain them: 5 to 4 is done, 4 to 5
// refused. Changing between data and accessor needs the configurable bit, keeps the member's own
// enumerable and configurable bits and takes writable from the descriptor. So 2 redefined as data
// with 7 ends as 2 + 4 = 6, and 2 redefined as an accessor with 3 stays 2, the enumerable bit
// being dropped. A member holding undefined counts as missing, so even flags 0 do not protect it.
INSTANTIATE_TEST_SUITE_P(
    Table, DefineOwnProperty,
    ::testing::Values(
        DefineCase{"new member", Current::Missing, {}, 0, true, false, kTwo, 7, false, 1, 2, 7, false},
        DefineCase{"new member, not extensible",
                   Current::Missing,
                   {},
                   0,
                   false,
                   false,
                   kTwo,
                   7,
                   false,
                   0,
                   kAny,
                   0,
                   false},
        DefineCase{
            "not extensible, throw", Current::Missing, {}, 0, false, false, kTwo, 7, true, 2, kAny, 0, false},
        DefineCase{"undefined member is replaced whatever its attributes", Current::Data, kUndefined, 0, true,
                   false, kTwo, 3, false, 1, 2, 3, false},
        DefineCase{"same value, same flags", Current::Data, kOne, 0, true, false, kOne, 0, false, 1, 1, 0,
                   false},
        DefineCase{"fixed member, same value, flags without writable", Current::Data, kOne, 0, true, false,
                   kOne, 8, false, 1, 1, 8, false},
        DefineCase{"fixed member, other value", Current::Data, kOne, 0, true, false, kTwo, 0, false, 0, kAny,
                   0, false},
        DefineCase{"fixed member, NaN is never the same", Current::Data, kNaN, 0, true, false, kNaN, 0, false,
                   0, kAny, 0, false},
        DefineCase{"fixed member, asks for writable", Current::Data, kOne, 0, true, false, kOne, 4, false, 0,
                   kAny, 0, false},
        DefineCase{"fixed member, adds enumerable", Current::Data, kOne, 0, true, false, kOne, 1, false, 0,
                   kAny, 0, false},
        DefineCase{"not configurable, adds configurable", Current::Data, kOne, 4, true, false, kTwo, 6, false,
                   0, kAny, 0, false},
        DefineCase{"writable, not configurable, adds enumerable", Current::Data, kOne, 4, true, false, kTwo,
                   5, true, 2, kAny, 0, false},
        DefineCase{"writable, not configurable, drops enumerable", Current::Data, kOne, 5, true, false, kTwo,
                   4, false, 1, 2, 4, false},
        DefineCase{"configurable data becomes an accessor",
                   Current::Data,
                   kOne,
                   2,
                   true,
                   true,
                   {},
                   3,
                   false,
                   1,
                   kAny,
                   2,
                   true},
        DefineCase{"fixed data cannot become an accessor",
                   Current::Data,
                   kOne,
                   0,
                   true,
                   true,
                   {},
                   0,
                   false,
                   0,
                   kAny,
                   0,
                   false},
        DefineCase{"configurable accessor becomes data",
                   Current::Accessor,
                   {},
                   2,
                   true,
                   false,
                   kTwo,
                   7,
                   false,
                   1,
                   2,
                   6,
                   false},
        DefineCase{"fixed accessor cannot become data",
                   Current::Accessor,
                   {},
                   0,
                   true,
                   false,
                   kTwo,
                   0,
                   false,
                   0,
                   kAny,
                   0,
                   false}),
    [](const ::testing::TestParamInfo<DefineCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(PropertyModel, DefiningAnAccessorOverAnAccessorIsAScriptError) {
  QJObjectBase* object = PlainStruct();
  RValue first = Accessor(Getter, nullptr, 2);
  object->Add("m", first, 2);
  RValue second = Accessor(Getter, Setter, 2);
  // Both accessors are configurable (flags 2), so the error comes from the pairing and not from
  // the attributes.
  EXPECT_EQ(ScriptErrorOf([&] { JS_DefineOwnProperty_Internal(object, "m", &second, false); }),
            "these are both accessors i guess??");
  g_fSuppressErrors = true;  // with errors suppressed the store goes ahead
  EXPECT_EQ(JS_DefineOwnProperty_Internal(object, "m", &second, false), 1);
  RValue now = Own(object, "m");
  // The second accessor object replaces the first whole; its halves are not merged into the old
  // one.
  EXPECT_EQ(now.pObj, second.pObj);
}

// ---- [[Put]] and [[Get]] ----

TEST_F(PropertyModel, PutKeepsTheAttributesOfAnOwnMemberAndGivesNewOnes7) {
  QJObjectBase* object = PlainStruct();
  object->Add("kept", 1.0, MEMBER_WRITABLE | MEMBER_ENUMERABLE);
  RValue two = Number(2);
  // "kept" is writable but not configurable. Its value changes while its flags stay 4 + 1 = 5,
  // rather than becoming the 7 that the new member "fresh" gets.
  JS_Object_Put(object, &two, "kept", true);
  JS_Object_Put(object, &two, "fresh", true);
  EXPECT_EQ(Own(object, "kept").val, 2);
  EXPECT_EQ(Own(object, "kept").flags, MEMBER_WRITABLE | MEMBER_ENUMERABLE);
  EXPECT_EQ(Own(object, "fresh").flags, MEMBER_DEFAULT);
}

TEST_F(PropertyModel, PutOnAReadOnlyMemberDoesNothingOrRaisesNoMessage) {
  QJObjectBase* object = PlainStruct();
  // Enumerable only, so the missing writable bit is what blocks the puts below.
  object->Add("fixed", 1.0, MEMBER_ENUMERABLE);
  RValue two = Number(2);
  EXPECT_EQ(ScriptErrorOf([&] { JS_Object_Put(object, &two, "fixed", false); }), "");
  // "NoMessage" is the text of an error that was raised; ScriptErrorOf gives "" when none was. The
  // last argument of JS_Object_Put decides between the two.
  EXPECT_EQ(ScriptErrorOf([&] { JS_Object_Put(object, &two, "fixed", true); }), "NoMessage");
  EXPECT_EQ(Own(object, "fixed").val, 1);

  // A read-only member of a prototype stops the write too.
  QJObjectBase* child = PlainStruct();
  child->m_pPrototype = object;
  JS_Object_Put(child, &two, "fixed", false);
  // Unset, not 1: the blocked write must not have created an own member that shadows the
  // prototype's.
  EXPECT_EQ(Own(child, "fixed").kind, VALUE_UNSET);
}

TEST_F(PropertyModel, AMemberHoldingUndefinedIsFoundYetReplacedLikeAMissingOne) {
  QJObjectBase* object = PlainStruct();
  // Flags 0 would make any other value read-only. Since undefined is treated as missing, the put
  // below succeeds, and with its throw flag set a refusal would have raised an error.
  object->Add("hole", Raw(VALUE_UNDEFINED), 0);
  EXPECT_TRUE(JS_HasProperty(object, "hole"));
  RValue got;
  F_JS_Object_Get(object, &got, "hole");
  EXPECT_EQ(got.kind, VALUE_UNDEFINED);
  RValue three = Number(3);
  JS_Object_Put(object, &three, "hole", true);
  EXPECT_EQ(Own(object, "hole").val, 3);
  // The counterpart to "hole": a name that was not added is not found, so the lookup tells
  // undefined from absent.
  EXPECT_FALSE(JS_HasProperty(object, "never_there"));
}

TEST_F(PropertyModel, InheritedAccessorsRunForTheObjectAskedAbout) {
  QJObjectBase* prototype = PlainStruct();
  QJObjectBase* object = PlainStruct();
  // The accessors live on the prototype alone, so whatever happens through object is inherited
  // behaviour.
  object->m_pPrototype = prototype;
  RValue withSetter = Accessor(Getter, Setter, MEMBER_DEFAULT);
  RValue readOnly = Accessor(Getter, nullptr, MEMBER_DEFAULT);
  prototype->Add("both", withSetter, MEMBER_DEFAULT);
  prototype->Add("getOnly", readOnly, MEMBER_DEFAULT);

  ResetAccessorRecord();
  RValue got;
  F_JS_Object_Get(object, &got, "both");
  EXPECT_EQ(got.val, 42);
  // The getter must receive the object the read started from, not the prototype that holds the
  // accessor.
  EXPECT_EQ(g_getterSelf, object);

  RValue seven = Number(7);
  JS_Object_Put(object, &seven, "both", true);
  EXPECT_EQ(g_setterCalls, 1);
  EXPECT_EQ(g_setterSelf, object);
  EXPECT_EQ(g_setterValue, 7);
  // The write ended in the setter, so no own member may appear beside it.
  EXPECT_EQ(Own(object, "both").kind, VALUE_UNSET);

  // Without a setter the inherited accessor swallows the write silently.
  EXPECT_TRUE(JS_CanPut(object, "getOnly"));
  // The throw flag is on, so an empty message shows that the write was accepted and dropped rather
  // than refused.
  EXPECT_EQ(ScriptErrorOf([&] { JS_Object_Put(object, &seven, "getOnly", true); }), "");
  EXPECT_EQ(Own(object, "getOnly").kind, VALUE_UNSET);
  EXPECT_EQ(g_setterCalls, 1);
}

// The opposite of the inherited case above: with the accessor on the object itself, a missing
// setter is a refusal, silent or raised by the throw flag.
TEST_F(PropertyModel, AnOwnAccessorWithoutSetterCannotBeWritten) {
  QJObjectBase* object = PlainStruct();
  RValue readOnly = Accessor(Getter, nullptr, MEMBER_DEFAULT);
  object->Add("getOnly", readOnly, MEMBER_DEFAULT);
  EXPECT_FALSE(JS_CanPut(object, "getOnly"));
  RValue seven = Number(7);
  EXPECT_EQ(ScriptErrorOf([&] { JS_Object_Put(object, &seven, "getOnly", false); }), "");
  EXPECT_EQ(ScriptErrorOf([&] { JS_Object_Put(object, &seven, "getOnly", true); }), "NoMessage");

  RValue noGetter = Accessor(nullptr, Setter, MEMBER_DEFAULT);
  object->Add("setOnly", noGetter, MEMBER_DEFAULT);
  // Starts as 1, so undefined afterwards shows that the read did write its result, even with no
  // getter to run.
  RValue got = Number(1);
  F_JS_Object_Get(object, &got, "setOnly");
  EXPECT_EQ(got.kind, VALUE_UNDEFINED);
}

TEST_F(PropertyModel, HooksComeFromTheFirstObjectOfTheChainThatHasThem) {
  QJObjectBase* prototype = PlainStruct();
  // Allocated directly instead of through PlainStruct, so that it gets no hooks from the
  // constructor.
  QJObjectBase* bare = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  // A recycled object may still carry the hooks of its last life.
  bare->m_getOwnProperty = nullptr;
  bare->m_defineOwnProperty = nullptr;
  bare->m_deleteProperty = nullptr;
  prototype->Add("inherited", 5.0, MEMBER_DEFAULT);
  bare->Add("own", 6.0, MEMBER_DEFAULT);
  RValue found;
  // Lookups go through the m_getOwnProperty hook, so without one in the chain even the object's
  // own member stays invisible.
  JS_GetProperty(bare, &found, "own");
  EXPECT_EQ(found.kind, VALUE_UNSET) << "no hook anywhere: nothing is found";
  bare->m_pPrototype = prototype;
  // The search for a hook climbs to the prototype, but the hook found there is first run on bare,
  // which is why "own" now gives 6.
  JS_GetProperty(bare, &found, "own");
  EXPECT_EQ(found.val, 6) << "the prototype's hook runs on the object itself";
  JS_GetProperty(bare, &found, "inherited");
  EXPECT_EQ(found.val, 5);
}

TEST_F(PropertyModel, ReadingANewNameRegistersIt) {
  QJObjectBase* object = PlainStruct();
  object->Add("x", 1.0, MEMBER_DEFAULT);  // the object has a member map
  // A new name on every run: names stay registered for the process.
  static int run = 0;
  // The counter gives a new name when the tests are repeated within one process, where the name
  // from the last round would still be registered.
  const std::string name = "name_nobody_used_" + std::to_string(run++);
  // A negative slot means the name is unknown. It is fatal because the check at the end proves
  // nothing if the name was registered beforehand.
  ASSERT_LT(Code_Variable_Find_Slot_From_Name(nullptr, name.c_str()), 0);
  RValue found;
  // The read finds nothing, yet as a side effect the name gets a slot, which the last line
  // confirms.
  JS_DefaultGetOwnProperty(object, &found, name.c_str());
  EXPECT_EQ(found.kind, VALUE_UNSET);
  EXPECT_GE(Code_Variable_Find_Slot_From_Name(nullptr, name.c_str()), 0);
}

// ---- [[Delete]] ----

TEST_F(PropertyModel, DeleteTable) {
  QJObjectBase* object = PlainStruct();
  object->Add("loose", 1.0, MEMBER_CONFIGURABLE);
  object->Add("fixed", 1.0, MEMBER_WRITABLE);
  object->Add("gone", 1.0, MEMBER_CONFIGURABLE);
  RValue result;
  // Deleted ahead of the table, so its row there is a second delete: the name is known but the
  // member is already unset.
  JS_DeleteProperty(object, &result, "gone", false);
  struct {
    const char* name;
    bool strict;
    bool expected;
    // An empty text means the row must raise no error.
    const char* error;
  } cases[] = {
      {"never_named_anywhere", false, true, ""},
      {"gone", false, true, ""},  // already unset
      {"loose", false, true, ""},
      {"fixed", false, false, ""},
      {"fixed", true, false, "Trying to delete a non-configurable variable in a strict mode script."},
  };
  for (const auto& c : cases) {
    // A number to begin with, so the VALUE_BOOL check below proves that the delete wrote its
    // answer.
    RValue answer = Number(-1);
    // Suppression lets a failing delete return, so one call shows both its answer and the error
    // flag. It has to be off again before ScriptErrorOf below, which depends on the error being
    // thrown.
    g_fSuppressErrors = true;
    // Cleared for each row, or the flag set by one would be blamed on the next.
    Code_Error_Occured = false;
    JS_DeleteProperty(object, &answer, c.name, c.strict);
    g_fSuppressErrors = false;
    EXPECT_EQ(answer.kind, VALUE_BOOL) << c.name;
    EXPECT_EQ(answer.val != 0, c.expected) << c.name;
    EXPECT_EQ(Code_Error_Occured, *c.error != '\0') << c.name;
    if (*c.error) {
      // Repeats the strict delete to read the message. It works a second time because the refused
      // member is still there, as the final check on "fixed" confirms.
      EXPECT_EQ(ScriptErrorOf([&] { JS_DeleteProperty(object, &answer, c.name, true); }), c.error);
    }
  }
  EXPECT_EQ(Own(object, "loose").kind, VALUE_UNSET);
  EXPECT_EQ(Own(object, "fixed").val, 1);
}

TEST_F(PropertyModel, SameValueTable) {
  QJRValue a("text"), b("text"), c("other");
  QJObjectBase* object = PlainStruct();
  RValue o1, o2;
  RValue_SetObject(&o1, object);
  RValue_SetObject(&o2, PlainStruct());
  EXPECT_TRUE(JS_SameValue(&a, &b));
  EXPECT_FALSE(JS_SameValue(&a, &c));
  RValue zero = Number(0), minusZero = Number(-0.0), nan = Number(std::nan(""));
  // Numbers compare as == does: 0 and -0 are the same and NaN is not the same as itself. That fits
  // the table row where redefining a fixed NaN member with NaN is refused.
  EXPECT_TRUE(JS_SameValue(&zero, &minusZero));
  EXPECT_FALSE(JS_SameValue(&nan, &nan));
  // Different payloads under the same kind: for undefined the kind alone decides.
  RValue u1 = Raw(VALUE_UNDEFINED, 1), u2 = Raw(VALUE_UNDEFINED, 2);
  EXPECT_TRUE(JS_SameValue(&u1, &u2));
  // Objects are the same by identity; two separate empty structs are not.
  EXPECT_TRUE(JS_SameValue(&o1, &o1));
  EXPECT_FALSE(JS_SameValue(&o1, &o2));
  QJRValue one(1);
  EXPECT_FALSE(JS_SameValue(&zero, &one)) << "different kinds";
  RValue p1 = Raw(VALUE_PTR, 5), p2 = Raw(VALUE_PTR, 5);
  EXPECT_FALSE(JS_SameValue(&p1, &p2)) << "other kinds are never the same";
}

// ---- the arguments object ----

TEST_F(PropertyModel, ArgumentsObjectMapsTheCallsArgumentsUpToTheDeclaredLength) {
  // Declares 5 parameters while the call below passes 3 arguments, so the mapping has to cover
  // both the passed and the missing ones.
  auto* method = static_cast<CScriptRef*>(JS_SetupFunction(Getter, 5, false));
  RValue arguments[3] = {Number(10), Number(11), Number(12)};
  RValue made;
  RValue_SetUndefined(&made);
  CreateArgumentsObject(&made, method, 3, arguments, false);
  QJObjectBase* object = made.pObj;
  EXPECT_STREQ(object->m_class, "Arguments");
  EXPECT_EQ(GetContextStackDepth(), 0);

  RValue length = Own(object, "length");
  EXPECT_EQ(length.val, 3);
  // Configurable and writable but not enumerable, unlike the argument slots, which have all three.
  EXPECT_EQ(length.flags, MEMBER_CONFIGURABLE | MEMBER_WRITABLE);
  RValue callee = Own(object, "callee");
  EXPECT_EQ(callee.pObj, method);
  EXPECT_EQ(callee.flags, MEMBER_CONFIGURABLE | MEMBER_WRITABLE);

  // Internal member 1 holds the array behind the numbered names. It has 5 slots for 3 arguments,
  // the declared length being the larger; the strict test below declares 0, passes 1 and gets 1.
  QJObjectBase* mapped = JS_InternalMemberRead(object, 1)->pObj;
  EXPECT_EQ(mapped->m_numVars, 5u);
  EXPECT_EQ(mapped->m_qjvars[3].kind, VALUE_UNDEFINED);
  EXPECT_EQ(mapped->m_qjvars[4].kind, VALUE_UNDEFINED);
  EXPECT_EQ(mapped->m_qjvars[2].flags, MEMBER_DEFAULT);

  EXPECT_EQ(Own(object, "").val, 10) << "the empty name reads argument 0";
  EXPECT_EQ(Own(object, "1").val, 11);
  // Undefined rather than unset: a declared parameter that was not passed still exists as a
  // member.
  EXPECT_EQ(Own(object, "4").kind, VALUE_UNDEFINED);

  RValue twenty = Number(20);
  JS_Object_Put(object, &twenty, "1", true);
  EXPECT_EQ(mapped->m_qjvars[1].val, 20) << "a write goes to the mapped slot";
  // 7 lies past the 5 slots, so this makes an ordinary member and leaves the mapped array alone.
  JS_Object_Put(object, &twenty, "7", true);
  EXPECT_EQ(Own(object, "7").val, 20) << "past the slots, digits are an ordinary name";

  RValue deleted;
  // Deleting a mapped argument answers true and sets its slot to undefined; the array does not
  // shrink.
  JS_DeleteProperty(object, &deleted, "0", false);
  EXPECT_EQ(deleted.val, 1);
  EXPECT_EQ(mapped->m_qjvars[0].kind, VALUE_UNDEFINED);
  // Neither a slot nor a member, and the answer is false. A plain struct answers true for an
  // unknown name, as the delete table shows.
  JS_DeleteProperty(object, &deleted, "9", false);
  EXPECT_EQ(deleted.val, 0);
}

TEST_F(PropertyModel, StrictArgumentsObjectHasNoCallee) {
  auto* method = static_cast<CScriptRef*>(JS_SetupFunction(Getter, 0, false));
  RValue argument = Number(1);
  RValue made;
  RValue_SetUndefined(&made);
  CreateArgumentsObject(&made, method, 1, &argument, true);
  // Unset rather than undefined: in strict mode the member is not created at all.
  EXPECT_EQ(Own(made.pObj, "callee").kind, VALUE_UNSET);
  EXPECT_EQ(JS_InternalMemberRead(made.pObj, 1)->pObj->m_numVars, 1u);
}

// ---- keyed access ----

TEST_F(PropertyModel, KeyedAccessOfAStructUsesTheKeyText) {
  QJObjectBase* object = PlainStruct();
  RValue target;
  RValue_SetObject(&target, object);
  QJRValue key("k");
  RValue value = Number(4);
  EXPECT_TRUE(JSArrayPut(&target, &key, &value));
  // A keyed put creates the member with no attribute bits, unlike JS_Object_Put, which gives a new
  // one MEMBER_DEFAULT.
  EXPECT_EQ(Own(object, "k").flags, 0u);
  QJRValue read;
  EXPECT_TRUE(JSArrayGet(&target, &key, &read));
  EXPECT_EQ(read.val, 4);
  QJRValue missing("nope_key");
  // A false return reports a missing key, so the caller need not inspect the value.
  EXPECT_FALSE(JSArrayGet(&target, &missing, &read));
  RValue number = Number(1);
  // A target that is not an object is turned down by the return value too, without a script error.
  EXPECT_FALSE(JSArrayGet(&number, &key, &read));
}

}  // namespace
