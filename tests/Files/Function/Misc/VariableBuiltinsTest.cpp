// Variables by name and by hash on structs, instances and the global object:
// missing members, static members, removal, hashes, instance targets by
// object index, the static-struct cycle check and the name checks.
#include <algorithm>
#include <string>
#include <vector>

#include "Files/Code/MethodValues.h"
#include "Files/Code/ObjectAccessors.h"
#include "Files/Code/ObjectCasts.h"
#include "Files/Code/RefArray.h"
#include "Files/Function/Misc/VariableBuiltins.h"
#include "Files/Function/Variables/BuiltInVariableRoutines.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"
#include "tests/Files/Function/Common/MiscGameSupport.h"

namespace misc_game {
namespace {

// Exercises the variable built-ins by name through the registered function table, and the engine's
// own object accessors directly, then checks both against the same structs and instances. Most
// tests write a member with one entry point and read it back with another, so the entry points
// have to agree on names, ids and missing members. The fixture builds the built-in variable table
// and the global object before each test and puts the earlier table state back afterwards.
// Handlers registered by the tests report through file-level variables, which must be reset before
// each use.
class VariableBuiltins : public MiscGame {
 protected:
  // The table's state has to be read before INITIALIZE_Variable_BuiltIn runs, since afterwards it
  // would look built whatever the test found. The global object comes last, once the table, the
  // routines and the variable counts are in place.
  void SetUp() override {
    MiscGame::SetUp();
    m_tableWasBuilt = builtin_numb > 0;
    INITIALIZE_Variable_BuiltIn();
    InitBuiltInVariableRoutines();
    g_subFunctionsOption = true;
    g_nGlobalVariables = 4;
    g_nInstanceVariables = 4;
    Variable_CreateGlobalObject(nullptr);
    Variable_Global_Init();
  }
  // Kept results go first, while the global object and the game they may refer to still exist. The
  // base fixture is torn down last, mirroring SetUp.
  void TearDown() override {
    for (RValue& value : m_kept) FREE_RValue(&value);
    m_kept.clear();
    Variable_Global_Forget();
    Variable_Global_ReleaseDeclarations();
    g_nGlobalVariables = 0;
    g_nInstanceVariables = 0;
    // The table as the test found it (with placeholders): other suites'
    // member ids depend on whether it is built.
    if (m_tableWasBuilt)
      INITIALIZE_Variable_BuiltIn();
    else
      FINALIZE_Variable_Main();
    MiscGame::TearDown();
  }

  // The result is kept until the test ends.
  const RValue& Call(const char* name, std::vector<RValue> arguments, CInstance* self = nullptr) {
    // The same object is passed as self and as other, so a target of -1 resolves to it. CallAs
    // takes the arguments over, and callers that still need a value must hand in a counted copy.
    m_kept.push_back(CallAs(name, self, self, std::move(arguments)));
    // The reference points into a growing vector, so the next Call may move the element. Read or
    // copy a result before calling again.
    return m_kept.back();
  }

  // Owns one reference for each result, released in TearDown. Values taken from a result stay
  // valid until then without being freed by the test.
  std::vector<RValue> m_kept;
  // Chooses between rebuilding and finalizing the table in TearDown.
  bool m_tableWasBuilt = false;
};

// The post form answers the value from before the write and the pre form the value after it, like
// i++ and ++i. Here hp goes from missing to 5, 6 and 7, and the answers are unset, 5 and 7.
TEST_F(VariableBuiltins, MissingMembersReadUndefinedAndSetPostReportsUnsetThenCreates) {
  QJObjectBase* s = NewStruct();
  EXPECT_EQ(Call("struct_get", {ObjectValue(s), Text("hp")}).Kind(), VALUE_UNDEFINED);
  // A missing old value is reported as unset, not as the undefined that struct_get gives for the
  // same missing member.
  EXPECT_EQ(Call("variable_struct_set_post", {ObjectValue(s), Text("hp"), Real(5)}).Kind(), VALUE_UNSET);
  EXPECT_EQ(Call("struct_get", {ObjectValue(s), Text("hp")}).val, 5);
  EXPECT_EQ(Call("variable_struct_set_post", {ObjectValue(s), Text("hp"), Real(6)}).val, 5);
  EXPECT_EQ(Call("variable_struct_set_pre", {ObjectValue(s), Text("hp"), Real(7)}).val, 7);
  EXPECT_EQ(Call("struct_get", {ObjectValue(s), Text("hp")}).val, 7);
}

// The prototype link is set directly, so this case doesn't depend on static_set. Existence checks
// follow the link to the statics, while counting and listing stop at the struct's own members:
// shared exists, yet the count is 1.
TEST_F(VariableBuiltins, StaticMembersExistButAreNotCounted) {
  QJObjectBase* statics = NewStruct();
  QJObjectBase* s = NewStruct();
  s->m_pPrototype = statics;
  Call("struct_set", {ObjectValue(statics), Text("shared"), Real(1)});
  Call("struct_set", {ObjectValue(s), Text("own"), Real(2)});
  EXPECT_TRUE(Call("struct_exists", {ObjectValue(s), Text("shared")}).val);
  EXPECT_FALSE(Call("struct_exists", {ObjectValue(s), Text("other")}).val);
  EXPECT_EQ(Call("struct_names_count", {ObjectValue(s)}).val, 1);
  const RValue& names = Call("struct_get_names", {ObjectValue(s)});
  ASSERT_EQ(names.Kind(), VALUE_ARRAY);
  ASSERT_EQ(names.pRefArray->m_length, 1);
  EXPECT_STREQ(RValue_StringText(&names.pRefArray->m_Array[0]), "own");
  // Without a target the count is -1, which can't be confused with the 0 of an empty struct.
  EXPECT_EQ(Call("struct_names_count", {Real(-4)}).val, -1) << "no target";
  // A struct as self (a constructor's): -1 names it.
  EXPECT_TRUE(
      Call("variable_instance_exists", {Real(-1), Text("shared")}, reinterpret_cast<CInstance*>(s)).val);
}

// A built-in handler is a plain function with no room for captured state, so the visits are
// gathered here. The list outlives a test and has to be cleared before a walk.
std::vector<std::string> g_visited;
// Receives the member's name and then its value, and records them as one text, for example "a" and
// 1 as an entry starting with "a=".
void CollectMember(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  RValue_SetUndefined(&result);
  ASSERT_EQ(count, 2);
  g_visited.push_back(std::string(RValue_StringText(&arguments[0])) + "=" + TextForm(arguments[1]));
}

// Insertion order is not promised, so the visits are compared with what struct_get_names answers
// and not with a before b.
TEST_F(VariableBuiltins, ForeachVisitsEveryMemberInMapOrderWithItsValue) {
  Function_Add("test_collect_member", CollectMember, 2, true);
  QJObjectBase* s = NewStruct();
  Call("struct_set", {ObjectValue(s), Text("a"), Real(1)});
  Call("struct_set", {ObjectValue(s), Text("b"), Text("two")});
  g_visited.clear();
  // The callback is given as a function index, which is why the handler is registered first and
  // then looked up by name.
  Call("struct_foreach", {ObjectValue(s), Real(Function_FindBuiltin("test_collect_member"))});
  const RValue& names = Call("struct_get_names", {ObjectValue(s)});
  ASSERT_EQ(g_visited.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const std::string name = RValue_StringText(&names.pRefArray->m_Array[i]);
    // Taking one character more than the name includes the equals sign, so "a" must match "a=" and
    // a longer name with the same start would fail.
    EXPECT_EQ(g_visited[i].substr(0, name.size() + 1), name + "=") << "the same order as the names";
  }
  // The loop above compares names only. This checks that the value arrived with its own name,
  // wherever b comes in the order.
  EXPECT_NE(std::find(g_visited.begin(), g_visited.end(), "b=two"), g_visited.end());
}

// Three members are set; removing b leaves two, and removing a name that was never set changes
// nothing. Removing a by its hash then leaves c alone.
TEST_F(VariableBuiltins, RemovingDropsOnlyThatMember) {
  QJObjectBase* s = NewStruct();
  for (const char* name : {"a", "b", "c"}) Call("struct_set", {ObjectValue(s), Text(name), Text(name)});
  Call("struct_remove", {ObjectValue(s), Text("b")});
  Call("struct_remove", {ObjectValue(s), Text("never")});
  EXPECT_EQ(Call("struct_names_count", {ObjectValue(s)}).val, 2);
  EXPECT_FALSE(Call("struct_exists", {ObjectValue(s), Text("b")}).val);
  // Reading c after its neighbour went shows that removal did not disturb the lookup of the
  // remaining members.
  EXPECT_STREQ(RValue_StringText(&Call("struct_get", {ObjectValue(s), Text("c")})), "c");
  const double hash = Call("variable_get_hash", {Text("a")}).val;
  Call("struct_remove_from_hash", {ObjectValue(s), Real(hash)});
  EXPECT_EQ(Call("struct_names_count", {ObjectValue(s)}).val, 1);
}

TEST_F(VariableBuiltins, HashesAreVariableIdsAndReachTheSameMembers) {
  // This internal name has no variable id, and -1 says so. Zero can't serve for that, because it
  // is the valid id of x below.
  EXPECT_EQ(Call("variable_get_hash", {Text("@@Dispose@@")}).val, -1);
  // Asking for the hash of an unknown name gives it an id, and asking again must return the same
  // one. New ids start at VARIABLE_ID_FIRST_USER, clear of the built-in ones.
  const double first = Call("variable_get_hash", {Text("brand_new")}).val;
  EXPECT_EQ(Call("variable_get_hash", {Text("brand_new")}).val, first);
  EXPECT_GE(first, VARIABLE_ID_FIRST_USER);
  EXPECT_EQ(Call("variable_get_hash", {Text("x")}).val, 0) << "a built-in's hash is its id";
  QJObjectBase* s = NewStruct();
  // Written by id and read by name, then read by id: both forms must reach one member, not two.
  Call("struct_set_from_hash", {ObjectValue(s), Real(first), Real(9)});
  EXPECT_EQ(Call("struct_get", {ObjectValue(s), Text("brand_new")}).val, 9);
  EXPECT_EQ(Call("struct_get_from_hash", {ObjectValue(s), Real(first)}).val, 9);
  EXPECT_TRUE(Call("struct_exists_from_hash", {ObjectValue(s), Real(first)}).val);
  // A negative id that belongs to no variable answers false without raising an error.
  EXPECT_FALSE(Call("struct_exists_from_hash", {ObjectValue(s), Real(-3)}).val);
}

// With an object index, exists is true if one live instance has the member, but get looks at the
// first instance only. A true exists therefore doesn't promise that get finds a value.
TEST_F(VariableBuiltins, AnObjectIndexTestsEveryLiveInstanceButReadsTheFirst) {
  CInstance* first = Make(kLoner);
  CInstance* second = Make(kLoner);
  CInstance* destroyed = Make(kGrand);
  // The mark is set by hand, so the instance is still in the game but counts as destroyed.
  destroyed->i_flags |= INSTANCE_MARKED;
  // Only the second kLoner gets hp. Exists finds it there, while get asks the first one and
  // answers undefined.
  Call("variable_instance_set", {ObjectValue(second), Text("hp"), Real(3)});
  // The member is written through the instance itself, so the false expected below comes from the
  // mark and not from a missing member.
  Call("variable_instance_set", {ObjectValue(destroyed), Text("mana"), Real(1)});
  EXPECT_TRUE(Call("variable_instance_exists", {Real(kLoner), Text("hp")}).val);
  EXPECT_EQ(Call("variable_instance_get", {Real(kLoner), Text("hp")}).Kind(), VALUE_UNDEFINED);
  EXPECT_FALSE(Call("variable_instance_exists", {Real(kGrand), Text("mana")}).val)
      << "marked instances are skipped";
  // Built-ins read and write through their routines.
  Call("variable_instance_set", {Real(second->i_id), Text("x"), Real(12)});
  // The field is read directly to show that the write reached the instance's own position and did
  // not create a member called x.
  EXPECT_EQ(second->i_x, 12);
  EXPECT_EQ(Call("variable_instance_get", {Real(kLoner), Text("x")}).val, first->i_x);
  // Target -1 means self, so this call has to pass an instance along.
  EXPECT_TRUE(Call("variable_instance_exists", {Real(-1), Text("x")}, first).val);
}

// These entries take the name as plain text and are called without the function table, so the name
// check must hold here as well as in the registered built-ins.
TEST_F(VariableBuiltins, CompiledCodesDirectEntriesSetAndRemoveByName) {
  QJObjectBase* s = NewStruct();
  RValue target = ObjectValue(s);
  RValue value = Real(8);
  QJKZL_variable_struct_set(nullptr, nullptr, target, "speed", value);
  EXPECT_EQ(Call("struct_get", {ObjectValue(s), Text("speed")}).val, 8);
  EXPECT_EQ(ScriptErrorOf([&] { QJKZL_variable_struct_set(nullptr, nullptr, target, "@@x", value); }),
            "illegal to use internal names (names that start with @@)");
  QJKZL_variable_struct_remove(nullptr, nullptr, target, "speed");
  EXPECT_FALSE(Call("struct_exists", {ObjectValue(s), Text("speed")}).val);
}

// A cycle of prototypes would make a lookup of a missing member run forever. With b already linked
// to a, both a to a and a to b would close a loop and must be refused.
TEST_F(VariableBuiltins, StaticSetRefusesCycles) {
  QJObjectBase* a = NewStruct();
  QJObjectBase* b = NewStruct();
  b->m_pPrototype = a;
  EXPECT_EQ(ScriptErrorOf([&] {
              Call("static_set", {ObjectValue(a), ObjectValue(a)});
            }),
            "static_set :: infinite loop detected, unable to set");
  EXPECT_EQ(ScriptErrorOf([&] {
              Call("static_set", {ObjectValue(a), ObjectValue(b)});
            }),
            "static_set :: infinite loop detected, unable to set");
  // A longer chain is fine as long as it ends: c leads to b and b to a, so this link is accepted.
  QJObjectBase* c = NewStruct();
  Call("static_set", {ObjectValue(c), ObjectValue(b)});
  EXPECT_EQ(c->m_pPrototype, b);
  const RValue& statics = Call("static_get", {ObjectValue(c)});
  ASSERT_EQ(statics.Kind(), VALUE_OBJECT);
  EXPECT_EQ(statics.pObj, b);
}

// The name x belongs to an instance built-in. Setting it as a global is ignored without an error,
// and reading it gives undefined both before and after.
TEST_F(VariableBuiltins, GlobalsByNameLeaveInstanceBuiltInsAlone) {
  EXPECT_EQ(Call("variable_global_get", {Text("x")}).Kind(), VALUE_UNDEFINED);
  Call("variable_global_set", {Text("x"), Real(4)});
  EXPECT_EQ(Call("variable_global_get", {Text("x")}).Kind(), VALUE_UNDEFINED);
  EXPECT_FALSE(Call("variable_global_exists", {Text("level")}).val);
  Call("variable_global_set", {Text("level"), Real(3)});
  EXPECT_TRUE(Call("variable_global_exists", {Text("level")}).val);
  EXPECT_EQ(Call("variable_global_get", {Text("level")}).val, 3);
  // The global object can also be addressed as a struct target, and shows the same member.
  EXPECT_EQ(Call("struct_get", {Real(OWNER_GLOBAL), Text("level")}).val, 3);
}

// The target is noone in each case, so an error can only appear if the name is checked before the
// target is resolved.
TEST_F(VariableBuiltins, SetsRefuseEmptyAndInternalNamesEvenWithoutATarget) {
  struct Case {
    const char* function;
    const char* name;
    const char* message;
  };
  // The texts are compared exactly. For an empty name, struct_set and the post form put a prefix
  // before the message and the pre form does not; for an internal name there is no prefix.
  const Case cases[] = {
      {"struct_set", "", "variable_struct_set: illegal to use empty names"},
      {"variable_struct_set_post", "", "variable_struct_set: illegal to use empty names"},
      {"variable_struct_set_pre", "", "illegal to use empty names"},
      {"struct_set", "@@secret", "illegal to use internal names (names that start with @@)"},
      {"variable_struct_set_pre", "@@secret", "illegal to use internal names (names that start with @@)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " '" + c.name + "'");
    EXPECT_EQ(ScriptErrorOf([&] {
                Call(c.function, {Real(OWNER_NOONE), Text(c.name), Real(1)});
              }),
              c.message);
  }
  // A plain number is not taken as a struct here, and the error names the argument.
  EXPECT_EQ(ScriptErrorOf([&] {
              Call("struct_foreach", {Real(1), Real(0)});
            }),
            "struct_foreach :: argument 0 should be of type struct");
}

// Callers are not held to the registered count (script_execute, method
// values): a missing argument reads as undefined, so the call answers as it
// does with undefined given, instead of reading past the arguments.
TEST_F(VariableBuiltins, MissingArgumentsReadAsUndefined) {
  QJObjectBase* s = NewStruct();
  // No row below names hp, so the final check can tell whether a call with a missing name or id
  // touched an unrelated member.
  Call("struct_set", {ObjectValue(s), Text("hp"), Real(3)});
  // The id the set-from-hash case writes: another member's, never "hp"'s
  // (which is the first user id when no earlier case named anything).
  const double mp = Call("variable_get_hash", {Text("mp")}).val;
  struct Case {
    const char* function;
    int registered;
    std::vector<RValue> given;
  };
  // Each row runs twice, first filled up to the registered count with undefined and then with the
  // given arguments alone. For struct_get that is (s, undefined) against (s). Row order matters:
  // the post form reports unset for a missing member, so mp is written by earlier rows, or its two
  // runs could answer differently.
  const Case cases[] = {
      {"variable_global_exists", 1, {}},
      {"variable_global_get", 1, {}},
      {"variable_global_set", 2, {Text("late")}},
      {"struct_exists", 2, {ObjectValue(s)}},
      {"struct_get", 2, {ObjectValue(s)}},
      {"struct_set", 3, {ObjectValue(s), Text("mp")}},
      {"variable_struct_set_pre", 3, {ObjectValue(s), Text("mp")}},
      {"variable_struct_set_post", 3, {ObjectValue(s), Text("mp")}},
      {"struct_remove", 2, {ObjectValue(s)}},
      {"struct_get_names", 1, {}},
      {"struct_names_count", 1, {}},
      {"variable_get_hash", 1, {}},
      {"struct_exists_from_hash", 2, {ObjectValue(s)}},
      {"struct_get_from_hash", 2, {ObjectValue(s)}},
      {"struct_set_from_hash", 3, {ObjectValue(s), Real(mp)}},
      {"struct_remove_from_hash", 2, {ObjectValue(s)}},
      {"struct_foreach", 2, {ObjectValue(s)}},
      {"static_get", 1, {}},
      {"static_set", 2, {ObjectValue(s)}},
  };
  // Each call releases its arguments: it gets counted copies, the first
  // `count` of the case's and undefined for the rest.
  auto arguments = [](const Case& c, size_t count) {
    std::vector<RValue> copies(count);
    for (size_t i = 0; i < count; ++i) {
      // Each slot is made undefined before the copy, so COPY_RValue never writes over an
      // uninitialized value and slots beyond the given ones are already right.
      RValue_SetUndefined(&copies[i]);
      if (i < c.given.size()) COPY_RValue(&copies[i], &c.given[i]);
    }
    return copies;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " with " + std::to_string(c.given.size()) + " arguments");
    RValue expected, answered;
    // Both start as unset, so when a call raises an error the two kinds still match and the
    // messages decide.
    RValue_SetUnset(&expected);
    RValue_SetUnset(&answered);
    // The full call must run first, because its answer and its error are the standard for the
    // short one.
    const std::string expectedError =
        ScriptErrorOf([&] { expected = Call(c.function, arguments(c, size_t(c.registered))); });
    const std::string error =
        ScriptErrorOf([&] { answered = Call(c.function, arguments(c, c.given.size())); });
    EXPECT_EQ(error, expectedError);
    EXPECT_EQ(answered.Kind(), expected.Kind());
    // Only numbers are compared by value. For other kinds the payload may be a fresh object on
    // each call, so the kind has to do.
    if (expected.Kind() == VALUE_REAL) {
      EXPECT_EQ(answered.val, expected.val);
    }
  }
  // The calls released only their copies. The originals in the table are still owned here and are
  // freed once, after the last row.
  for (const Case& c : cases)
    for (const RValue& value : c.given) FREE_RValue(const_cast<RValue*>(&value));
  EXPECT_EQ(Call("struct_get", {ObjectValue(s), Text("hp")}).val, 3);
}

// The engine's readers of settings structs (effect parameters, font
// effects) and the scripts' variable built-ins agree on what a member holds.
QJObjectBase* g_calledSelf = nullptr;
// Counting the calls lets a test show that nothing ran, which the recorded self alone could not.
int g_calls = 0;
// Self arrives typed as an instance even when it is a struct, so it is converted back to its
// object form before being compared.
void F_RecordSelf(RValue& result, CInstance* self, CInstance*, int, RValue*) {
  g_calledSelf = AsObject(self);
  ++g_calls;
  RValue_SetReal(&result, 1);
}

TEST_F(VariableBuiltins, ObjectAccessorsReadMembersAsTheVariableBuiltinsSeeThem) {
  QJObjectBase* s = NewStruct();
  Call("struct_set", {ObjectValue(s), Text("n"), Real(7)});
  Call("struct_set", {ObjectValue(s), Text("f"), Real(0.1)});
  Call("struct_set", {ObjectValue(s), Text("s"), Text("x")});
  // The raw pointer is kept so that GetObjectArray can be checked for returning this very array
  // and not an equal one.
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(1);
  RValue_SetReal(&array->m_Array[0], 1);
  RValue arrayValue;
  RValue_SetArray(&arrayValue, array);
  Call("struct_set", {ObjectValue(s), Text("a"), arrayValue});

  struct Case {
    const char* name;
    bool found;
  };
  for (const Case& c :
       {Case{"n", true}, Case{"f", true}, Case{"s", true}, Case{"a", true}, Case{"gone", false}}) {
    SCOPED_TRACE(c.name);
    // The flag starts as the opposite of the expected answer, so an accessor that leaves it
    // untouched fails.
    bool found = !c.found;
    EXPECT_EQ(GetObjectVar(s, c.name, &found) != nullptr, c.found);
    EXPECT_EQ(found, c.found);
    found = !c.found;
    // Found tells whether the member exists, not whether it could be converted: s holds text, and
    // the flag is still true.
    GetObjectInt(s, c.name, -5, &found);
    EXPECT_EQ(found, c.found);
    found = true;
    EXPECT_EQ(GetObjectVar(nullptr, c.name, &found), nullptr);  // a null object has no members
    EXPECT_FALSE(found);
  }
  bool found = false;
  EXPECT_EQ(GetObjectInt(s, "n", -5, &found), 7);
  EXPECT_EQ(GetObjectInt(s, "gone", -5), -5);
  EXPECT_EQ(GetObjectInt(s, "s", -5), -5);  // text is not a number
  // The member holds 0.1 as a double; narrowed to float it equals 0.1f exactly, so no tolerance is
  // needed.
  EXPECT_EQ(GetObjectFloat(s, "f", 9.0f), 0.1f);
  EXPECT_EQ(GetObjectFloat(nullptr, "f", 9.0f), 9.0f);
  EXPECT_STREQ(GetObjectString(s, "s", "fallback"), "x");
  // A missing member gives null even though a fallback was passed. The fallback is for a member of
  // another kind, as with n below, so callers must be ready for null.
  EXPECT_EQ(GetObjectString(s, "gone", "fallback"), nullptr);
  EXPECT_STREQ(GetObjectString(s, "n", "fallback"), "fallback");
  EXPECT_EQ(GetObjectArray(s, "a"), array);
  EXPECT_EQ(GetObjectArray(s, "n"), nullptr);

  // The value form goes through the built-ins themselves.
  RValue read;
  RValue_SetUndefined(&read);
  GetObjectVar(read, s, "n");
  EXPECT_EQ(read.Kind(), VALUE_REAL);
  EXPECT_EQ(read.val, 7);
  // The value still holds 7 from the read above, so undefined here proves that a missing member
  // overwrites the result.
  GetObjectVar(read, s, "gone");
  EXPECT_EQ(read.Kind(), VALUE_UNDEFINED);
  GetObjectVar(read, nullptr, "n");
  EXPECT_EQ(read.Kind(), VALUE_UNDEFINED);
}

TEST_F(VariableBuiltins, CallObjectFuncCallsAMethodMemberWithTheObjectAsSelfAndNothingElse) {
  Function_Add("record_self", F_RecordSelf, -1, true);
  F_Method_ClearCache();  // methods of built-ins made by earlier tests at the same index
  QJObjectBase* s = NewStruct();
  // The method is bound to undefined, leaving self to be supplied by the call. Bound to a struct,
  // it could not show which self CallObjectFunc passes.
  RValue methodArguments[2] = {RValue{{0}, 0, VALUE_UNDEFINED}, Real(Function_FindBuiltin("record_self"))};
  RValue method;
  RValue_SetUndefined(&method);
  F_Method(method, nullptr, nullptr, 2, methodArguments);
  ASSERT_EQ(method.Kind(), VALUE_OBJECT);
  Call("struct_set", {ObjectValue(s), Text("go"), method});
  Call("struct_set", {ObjectValue(s), Text("number"), Real(3)});
  g_calls = 0;
  g_calledSelf = nullptr;
  CallObjectFunc(s, "go", 0, nullptr);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(g_calledSelf, s);
  // A member that is not a method, a missing member and a null object are all ignored without an
  // error; the counter stays at 1.
  for (const char* notMethod : {"number", "gone"}) CallObjectFunc(s, notMethod, 0, nullptr);
  CallObjectFunc(nullptr, "go", 0, nullptr);
  EXPECT_EQ(g_calls, 1);
}

}  // namespace
}  // namespace misc_game
