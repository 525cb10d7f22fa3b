// variable_clone: copies that keep the shape of cyclic and shared
// containers, the depth limit, methods rebound to the copy, and the errors.
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Function/Misc/VariableClone.h"
#include "Files/Instance/Instance.h"
#include "tests/Files/Function/Math/ArrayTestSupport.h"

namespace {

// Clones values with variable_clone and compares pointers, since an equal pointer means shared and
// a different one means copied. The helpers build methods bound to a chosen struct and read that
// binding back from the clone; CompiledBar only gives those methods a function to refer to.
// VariableClone_RecordedCount must be back at 0 after a clone, whether it succeeded or raised an
// error, or a later clone could meet stale copies.
RValue& CompiledBar(CInstance*, CInstance*, RValue& result, int, RValue**) { return result; }

// Gathers console text across calls, so it is cleared before output is captured.
std::string g_console;
void CollectConsole(const char* text) { g_console += text; }

class VariableClone : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    AddVariableCloneFunction();
  }
  const RValue& Clone(std::vector<RValue> args) { return Call("variable_clone", std::move(args)); }
  // The lookup result is used without a null check, so the named member has to exist.
  static RValue Member(const RValue& object, const char* name) { return *object.pObj->FindValue(name); }
  static RValue MethodBoundTo(QJObjectBase* self) {
    RValue method;
    QJSetScriptRef(&method, CompiledBar, self);
    return method;
  }
  // The cast is valid only for a method value such as MethodBoundTo makes; other objects have no
  // m_boundThis.
  static QJObjectBase* BoundSelf(const RValue& method) {
    return static_cast<CScriptRef*>(method.pObj)->m_boundThis.pObj;
  }
};

TEST_F(VariableClone, PlainValuesAreCopied) {
  EXPECT_EQ(Clone({Number(5)}).val, 5);
  RValue text = Text("abc");
  // Share passes a counted reference, so the test's own one survives the call and can be compared
  // and then freed.
  const RValue& copy = Clone({Share(text)});
  EXPECT_EQ(copy.pRefString, text.pRefString) << "a string is a new reference to the same text";
  FREE_RValue(&text);
  // A kind that clone doesn't handle answers undefined and raises no error.
  EXPECT_EQ(Clone({Raw(VALUE_VEC3)}).Kind(), VALUE_UNDEFINED);
}

TEST_F(VariableClone, CyclesAndSharedContainersKeepTheirShape) {
  QJObjectBase* s = NewStruct();
  s->Add("me", s, 0);
  s->Add("n", 3.0, 0);
  const RValue& copy = Clone({ObjectValue(s)});
  ASSERT_EQ(copy.Kind(), VALUE_OBJECT);
  EXPECT_NE(copy.pObj, s);
  EXPECT_EQ(Member(copy, "me").pObj, copy.pObj) << "the copy refers to itself, not to the source";
  EXPECT_EQ(Member(copy, "n").val, 3);
  // The prototype is carried over as the same pointer; the statics are not cloned with the struct.
  EXPECT_EQ(copy.pObj->m_pPrototype, s->m_pPrototype);

  QJObjectBase* shared = NewStruct();
  // Both slots hold one struct. Copying slot by slot would give two separate structs, so the
  // second visit must find the copy made by the first.
  const RValue& twice = Clone({ArrayOf({ObjectValue(shared), ObjectValue(shared)})});
  ASSERT_EQ(twice.pRefArray->m_length, 2);
  const QJObjectBase* first = twice.pRefArray->m_Array[0].pObj;
  EXPECT_NE(first, shared);
  EXPECT_EQ(twice.pRefArray->m_Array[1].pObj, first) << "one copy, held twice";

  QJRValue cyclic = ArrayOf({1});
  // The single slot first holds 1 and is then replaced by the array itself, the smallest possible
  // cycle.
  RValue_Assign(&cyclic.pRefArray->m_Array[0], &cyclic);
  const RValue& cyclicCopy = Clone({Share(cyclic)});
  EXPECT_NE(cyclicCopy.pRefArray, cyclic.pRefArray);
  EXPECT_EQ(cyclicCopy.pRefArray->m_Array[0].pRefArray, cyclicCopy.pRefArray);
  // Break both cycles so the counts can reach zero.
  FREE_RValue(&cyclic.pRefArray->m_Array[0]);
  // The slot has just given up its reference. Left as it was, it would be released a second time
  // when the array itself is freed.
  RValue_SetUndefined(&cyclic.pRefArray->m_Array[0]);
  FREE_RValue(&cyclicCopy.pRefArray->m_Array[0]);
  RValue_SetUndefined(&cyclicCopy.pRefArray->m_Array[0]);
  EXPECT_EQ(VariableClone_RecordedCount(), 0);
}

TEST_F(VariableClone, MethodsBoundToACopiedStructAreRebound) {
  QJObjectBase* s = NewStruct();
  QJObjectBase* child = NewStruct();
  s->Add("child", child, 0);
  s->Add("m", MethodBoundTo(s), 0);
  QJObjectBase* elsewhere = NewStruct();
  // This target is reachable only as a method's bound self, not as a member, so it is not part of
  // what gets copied.
  s->Add("other", MethodBoundTo(elsewhere), 0);

  // With no depth given the clone goes all the way down, so child and both methods are visited.
  const RValue& deep = Clone({ObjectValue(s)});
  EXPECT_NE(Member(deep, "child").pObj, child);
  EXPECT_NE(Member(deep, "m").pObj, Member(ObjectValue(s), "m").pObj) << "a new method";
  EXPECT_EQ(BoundSelf(Member(deep, "m")), deep.pObj) << "bound to the copy";
  EXPECT_EQ(BoundSelf(Member(deep, "other")), elsewhere) << "a struct outside the value stays the target";

  const RValue& top = Clone({ObjectValue(s), Number(0)});
  EXPECT_NE(top.pObj, s);
  EXPECT_EQ(Member(top, "child").pObj, child) << "depth 0 copies the top alone";
  EXPECT_EQ(Member(top, "m").pObj, Member(ObjectValue(s), "m").pObj);
  EXPECT_EQ(BoundSelf(Member(top, "m")), s) << "no fix-up at depth 0";

  const RValue& negative = Clone({ObjectValue(s), Number(-3)});
  EXPECT_EQ(Member(negative, "child").pObj, child) << "a negative depth counts as 0";

  // Depth counts container levels below the top: levels is 0, middle is 1 and bottom is 2. A limit
  // of 1 copies the first two and shares the third.
  QJObjectBase* levels = NewStruct();
  QJObjectBase* middle = NewStruct();
  QJObjectBase* bottom = NewStruct();
  levels->Add("middle", middle, 0);
  middle->Add("bottom", bottom, 0);
  const RValue& one = Clone({ObjectValue(levels), Number(1)});
  const RValue copiedMiddle = Member(one, "middle");
  EXPECT_NE(copiedMiddle.pObj, middle);
  EXPECT_EQ(Member(copiedMiddle, "bottom").pObj, bottom) << "level 2 is shared at depth 1";
}

TEST_F(VariableClone, ErrorsLeaveNoRecordedCopiesAndOtherObjectsAreShared) {
  QJObjectBase* withStatic = NewStruct();
  withStatic->Add("a", 1.0, 0);
  // The static structure sits inside an ordinary struct, so the error comes up while the outer
  // copy is already under way and its record has to be dropped.
  withStatic->Add("statics", Create_StandardBuiltInObjectPrototype(), 0);
  EXPECT_EQ(ScriptErrorOf([&] { Clone({ObjectValue(withStatic)}); }),
            "variable_clone(): Unable to clone a static structure");
  EXPECT_EQ(VariableClone_RecordedCount(), 0);

  EXPECT_EQ(ScriptErrorOf([&] { Clone({Raw(VALUE_UNSET)}); }), "variable_clone :: argument is unset");
  // The same check applies to elements: the unset value is found inside an array, not only as the
  // argument itself.
  EXPECT_EQ(ScriptErrorOf([&] {
              Clone({ArrayOf({1, Raw(VALUE_UNSET)})});
            }),
            "variable_clone :: argument is unset");
  EXPECT_EQ(VariableClone_RecordedCount(), 0);
  // The value claims to be an object but carries a null pointer, which must be reported before it
  // is followed.
  EXPECT_EQ(ScriptErrorOf([&] { Clone({Raw(VALUE_OBJECT)}); }),
            "variable_clone(): Trying to clone variable of object type but object pointer is null");

  // An instance is an object but not a plain struct, so clone returns the same pointer and prints
  // a notice instead of raising an error.
  CInstance instance(0, 0, 100001, -1, false);
  g_console.clear();
  g_pOutputFunc = CollectConsole;
  g_fInhibitDefaultOutput = true;
  const RValue& same = Clone({ObjectValue(&instance)});
  // The hook and the flag are global, so they are put back before the checks and later output goes
  // its usual way.
  g_pOutputFunc = nullptr;
  g_fInhibitDefaultOutput = false;
  EXPECT_EQ(same.pObj, static_cast<QJObjectBase*>(&instance));
  EXPECT_EQ(
      g_console,
      "variable_clone(): Trying to clone unsupported object type - object will only be shallow copied\n");
}

}  // namespace
