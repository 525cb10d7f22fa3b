/*
 * Checks global variables: storing and reading them, their declaration flags, writes through the
 * scope chain, the saved form and the text printed for a value. Tests mostly write through
 * Variable_Global_SetVar and then look at the stored cell in g_pGlobal with InternalReadQJVar.
 * Variable_Global_Serialise writes the numbered globals, the declaration flags and then key and
 * value pairs, and Variable_Global_DeSerialise takes them back in that order. The tests share
 * global state such as g_pScopeHead and g_fSuppressErrors, and those that change these two put
 * them back before they end.
 */
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Variable/GlobalSaveForm.h"
#include "tests/Files/Variable/VariableTestSupport.h"
#include "tests/common/SavedFormBuffer.h"

namespace {

constexpr int kNoIndex = ARRAY_INDEX_NO_INDEX;

using GlobalsTest = VariableTest;

// Only the address of this routine matters: the test compares it with the one held by the method
// value.
void TestRoutine(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_SetUndefined(&result); }

TEST_F(GlobalsTest, NeverAssignedGlobalNamedLikeABuiltInFunctionReadsAsAMethod) {
  Function_Add("sprite_exists_for_test", TestRoutine, 1, false);
  const int id = Id("sprite_exists_for_test");
  QJRValue result;
  EXPECT_TRUE(Variable_Global_GetVar(id, kNoIndex, &result));
  ASSERT_EQ(result.Kind(), VALUE_OBJECT);
  // The kind is checked before the static_cast below, which does no check of its own.
  ASSERT_EQ(result.pObj->m_kind, OBJECT_KIND_SCRIPTREF);
  EXPECT_EQ(static_cast<CScriptRef*>(result.pObj)->m_callCpp, &TestRoutine);
  // Any other never-assigned global stays unset.
  QJRValue other;
  Variable_Global_GetVar(Id("plain_global"), kNoIndex, &other);
  EXPECT_EQ(other.Kind(), VALUE_UNSET);
  RValue_SetUndefined(&other);
}

TEST_F(GlobalsTest, WritesGiveNewVariablesTheOrdinaryMemberFlags) {
  const int id = Id("coins");
  QJRValue value(3.0);
  EXPECT_TRUE(Variable_Global_SetVar(id, kNoIndex, &value));
  // This pointer to the live cell is used again after the second store, so the test also relies on
  // that store keeping the cell in place.
  RValue* cell = g_pGlobal->InternalReadQJVar(id);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->flags, MEMBER_DEFAULT);
  cell->flags = MEMBER_ENUMERABLE;  // a later store keeps what is there
  QJRValue next(4.0);
  Variable_Global_SetVar(id, kNoIndex, &next);
  EXPECT_EQ(cell->flags, static_cast<uint32_t>(MEMBER_ENUMERABLE));
  QJRValue result;
  EXPECT_TRUE(Variable_Global_GetVar(id, kNoIndex, &result));
  EXPECT_EQ(result.val, 4);
}

TEST_F(GlobalsTest, PrepareModeReplacesANonArrayWithAnArray) {
  const int id = Id("table");
  QJRValue text("was text");
  Variable_Global_SetVar(id, kNoIndex, &text);
  QJRValue result;
  // With both last arguments true the read changes the variable: the text is dropped and an array
  // takes its place, ready for a store into an element.
  Variable_Global_GetVar(id, 0, &result, true, true);
  EXPECT_EQ(g_pGlobal->InternalReadQJVar(id)->Kind(), VALUE_ARRAY);
  RValue_SetUndefined(&result);
}

TEST_F(GlobalsTest, GlobalObjectWithoutMembersReadsAndWritesNothing) {
  // A member count of zero is enough for both calls to return false. The count is set again at the
  // end because the object is still the global one.
  g_pGlobal->m_numVars = 0;
  QJRValue value(1.0);
  QJRValue result;
  EXPECT_FALSE(Variable_Global_SetVar(Id("g"), kNoIndex, &value));
  EXPECT_FALSE(Variable_Global_GetVar(Id("g"), kNoIndex, &result));
  g_pGlobal->m_numVars = 4;
}

TEST_F(GlobalsTest, DeclarationsGrowInStepsOfAThousand) {
  // A flag's index is the id less 100000. Id 101000 has index 1000 and fits the first 10000 flags,
  // while 115000 has index 15000, needs 15001 flags and gets 16000. An id below 100000, such as 5,
  // is not recorded, and one past the flags reads as undeclared.
  EXPECT_EQ(globdecl.length, 10000);
  Variable_Global_Declare(101000);
  EXPECT_EQ(globdecl.length, 10000);
  EXPECT_TRUE(Variable_Global_Declared(101000));
  EXPECT_FALSE(Variable_Global_Declared(101001));
  Variable_Global_Declare(115000);
  EXPECT_EQ(globdecl.length, 16000);
  EXPECT_TRUE(Variable_Global_Declared(115000));
  Variable_Global_Declare(5);
  EXPECT_FALSE(Variable_Global_Declared(5));
  EXPECT_FALSE(Variable_Global_Declared(200000));
}

TEST_F(GlobalsTest, ScopeChainWritesWhereTheVariableLives) {
  // The new scope is the head of the chain and the global object comes after it. A write looks for
  // a holder of the variable along the chain and, when there is none, creates it in the head.
  QJObjectBase* scope = QJObjectBase::Alloc(4, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  scope->m_pPrev = g_pGlobal;
  g_pScopeHead = scope;
  const int inGlobal = Id("in_global");
  const int nowhere = Id("nowhere");
  QJRValue one(1.0);
  Variable_Global_SetVar(inGlobal, kNoIndex, &one);
  QJRValue two(2.0);
  EXPECT_TRUE(Variable_Scope_SetVar(inGlobal, kNoIndex, &two));
  EXPECT_TRUE(Variable_Scope_SetVar(nowhere, kNoIndex, &two));
  EXPECT_EQ(g_pGlobal->InternalReadQJVar(inGlobal)->val, 2);
  EXPECT_EQ(scope->InternalReadQJVar(inGlobal), nullptr);
  ASSERT_NE(scope->InternalReadQJVar(nowhere), nullptr);
  EXPECT_EQ(scope->InternalReadQJVar(nowhere)->flags, MEMBER_DEFAULT);

  // With just these two flags the member may not be deleted, so the call returns false.
  scope->InternalReadQJVar(nowhere)->flags = MEMBER_ENUMERABLE | MEMBER_WRITABLE;
  EXPECT_FALSE(Variable_Scope_DeleteVar(nowhere, kNoIndex));
  EXPECT_TRUE(Variable_Scope_DeleteVar(inGlobal, kNoIndex));
  // Deleting leaves the cell in place and unset. Deleting a name that was never set also counts as
  // success.
  EXPECT_EQ(g_pGlobal->InternalReadQJVar(inGlobal)->Kind(), VALUE_UNSET);
  EXPECT_TRUE(Variable_Scope_DeleteVar(Id("never_set"), kNoIndex));
  g_pScopeHead = g_pGlobal;
}

// The saved form and its reader ---------------------------------------------

void SetGlobal(int id, const RValue& value) {
  // The local copy lets callers pass a temporary.
  QJRValue copy(value);
  Variable_Global_SetVar(id, kNoIndex, &copy);
}

// Gives the live cell, not a copy, or null when the object has no such member.
RValue* GlobalOf(int id) { return g_pGlobal->InternalReadQJVar(id); }

TEST_F(GlobalsTest, SavedFormRoundTrips) {
  const int name = Id("player_name");
  const int list = Id("inventory");
  SetGlobal(0, QJRValue(1.5));
  SetGlobal(2, QJRValue("two"));
  SetGlobal(name, QJRValue("Ana"));
  // Storing by index builds the array 0, 10, 20 one element at a time.
  for (int i = 0; i < 3; ++i) {
    QJRValue element(static_cast<double>(10 * i));
    Variable_Global_SetVar(list, i, &element);
  }
  Variable_Global_Declare(name);
  SavedFormBuffer buffer;
  // Seven pairs are written: globals 0 to 3, player_name, inventory and the object container.
  Variable_Global_Serialise(&buffer);
  // Globals 0..3 are created when missing and count among the pairs, beside
  // the object container.
  EXPECT_EQ(g_pGlobal->m_qjvarsMap->count(), 7);

  // These globals get other values and the declarations are dropped, so the old contents found
  // below must come from the buffer. The list becomes a plain number, which means its array has to
  // be built again too.
  SetGlobal(0, QJRValue(-1.0));
  SetGlobal(name, QJRValue("Bea"));
  SetGlobal(list, QJRValue(0.0));
  Variable_Global_ResizeDeclarations(0);
  buffer.Rewind();
  EXPECT_TRUE(Variable_Global_DeSerialise(&buffer));
  // Nothing is left over, so the reader consumed exactly as much as the writer produced.
  EXPECT_EQ(buffer.BytesLeft(), 0);
  EXPECT_EQ(GlobalOf(0)->val, 1.5);
  EXPECT_STREQ(RValue_StringText(GlobalOf(2)), "two");
  EXPECT_STREQ(RValue_StringText(GlobalOf(name)), "Ana");
  ASSERT_EQ(GlobalOf(list)->Kind(), VALUE_ARRAY);
  ASSERT_EQ(GlobalOf(list)->pRefArray->m_length, 3);
  EXPECT_EQ(GlobalOf(list)->pRefArray->m_Array[2].val, 20);
  EXPECT_EQ(globdecl.length, 10000);
  EXPECT_TRUE(Variable_Global_Declared(name));
  // Structs are saved as their kind only: the live container stays.
  RValue* container = GlobalOf(Id("@@ObjectContainer@@"));
  ASSERT_EQ(container->Kind(), VALUE_OBJECT);
  EXPECT_EQ(container->pObj, static_cast<QJObjectBase*>(g_pGCObjectContainer));
}

TEST_F(GlobalsTest, SavedFormWritesTheFieldsInOrder) {
  // Two flags and one numbered global keep the form short enough to spell out. Id 100001 is the
  // second flag, hence 0 and then 1 below.
  Variable_Global_ResizeDeclarations(2);
  Variable_Global_Declare(100001);
  g_nGlobalVariables = 1;
  SetGlobal(0, QJRValue(2.0));
  SavedFormBuffer buffer;
  Variable_Global_Serialise(&buffer);
  // Numbers are stored low byte first, so the double 2.0 ends in 0x40.
  const std::vector<uint8_t> expected = {
      1, 0, 0, 0,                 // N
      0, 0, 0, 0,                 // kind word: real
      0, 0, 0, 0, 0, 0, 0, 0x40,  // 2.0
      2, 0, 0, 0,                 // M
      0, 0, 0, 0, 1, 0, 0, 0,     // the flags
      2, 0, 0, 0,                 // K: global 0 and the object container
  };
  const std::vector<uint8_t>& bytes = buffer.bytes();
  // Without this stop, a shorter form would make the range below run past its end.
  ASSERT_GE(bytes.size(), expected.size());
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(expected.size())),
            expected);
  // Each pair: the key, then the value's saved form (a struct is its kind word alone).
  const std::vector<uint8_t> realPair = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40};
  // The fixed part is 32 bytes, the pair for global 0 is 16 (key, kind word, double) and the
  // container's pair is 8 (key, kind word), 56 in all.
  EXPECT_EQ(bytes.size(), expected.size() + realPair.size() + 8);
  // The pair is searched for because the order of the pairs is not something this test relies on.
  EXPECT_NE(std::search(bytes.begin() + static_cast<long>(expected.size()), bytes.end(), realPair.begin(),
                        realPair.end()),
            bytes.end());
}

TEST_F(GlobalsTest, SavedStateWithAnotherGlobalCountIsRefusedBeforeReading) {
  SetGlobal(0, QJRValue(5.0));
  SavedFormBuffer saved;
  // Saved with three numbered globals and read back with four, so the very first field does not
  // match.
  g_nGlobalVariables = 3;
  Variable_Global_Serialise(&saved);
  g_nGlobalVariables = 4;
  SavedFormBuffer buffer(saved.bytes().data(), saved.bytes().size());
  const int64_t size = buffer.BytesLeft();
  SetGlobal(0, QJRValue(6.0));
  EXPECT_EQ(ErrorOf([&] { Variable_Global_DeSerialise(&buffer); }), "Save game format has changed");
  // Only the four bytes of the count were read before the error, which is why global 0 still holds
  // 6.
  EXPECT_EQ(buffer.BytesLeft(), size - 4);
  EXPECT_EQ(GlobalOf(0)->val, 6);
  // With errors suppressed the call returns instead of raising, so its result can be checked.
  g_fSuppressErrors = true;
  buffer.Rewind();
  EXPECT_FALSE(Variable_Global_DeSerialise(&buffer));
  EXPECT_EQ(GlobalOf(0)->val, 6);
  g_fSuppressErrors = false;
}

TEST_F(GlobalsTest, MismatchedPairCountRaisesAndTheReadGoesOn) {
  const int extra = Id("extra");
  SetGlobal(extra, QJRValue(9.0));
  SavedFormBuffer buffer;
  Variable_Global_Serialise(&buffer);
  // One more global than at the time of saving makes the live count differ from the saved number
  // of pairs.
  SetGlobal(Id("added_since"), QJRValue(1.0));
  SetGlobal(extra, QJRValue(0.0));
  buffer.Rewind();
  EXPECT_EQ(ErrorOf([&] { Variable_Global_DeSerialise(&buffer); }), "Save game format has changed");
  g_fSuppressErrors = true;
  buffer.Rewind();
  // Unlike a wrong count of numbered globals, this mismatch does not end the read: the pairs are
  // still applied and extra is 9 again.
  EXPECT_TRUE(Variable_Global_DeSerialise(&buffer));
  EXPECT_EQ(GlobalOf(extra)->val, 9);
  g_fSuppressErrors = false;
}

TEST_F(GlobalsTest, DamagedSavedStatesFailWithoutHarm) {
  Variable_Global_ResizeDeclarations(3);
  SetGlobal(0, QJRValue("text"));
  SavedFormBuffer saved;
  Variable_Global_Serialise(&saved);
  const std::vector<uint8_t>& bytes = saved.bytes();
  g_fSuppressErrors = true;
  // The cut stops one byte short of the full size, so each proper prefix, the empty one included,
  // has to be refused.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SavedFormBuffer shortened(bytes.data(), cut);
    EXPECT_FALSE(Variable_Global_DeSerialise(&shortened)) << "cut at " << cut;
  }
  // A declaration count far beyond the data allocates nothing.
  std::vector<uint8_t> huge = {4, 0, 0, 0};
  // The count of 4 matches the live one and kind 5 carries no data, so the reader passes the
  // values and reaches the declaration count, 0x7FFFFFFF, with no bytes behind it.
  for (int i = 0; i < 4; ++i) huge.insert(huge.end(), {5, 0, 0, 0});  // undefined values
  huge.insert(huge.end(), {0xFF, 0xFF, 0xFF, 0x7F});
  SavedFormBuffer hostile(huge.data(), huge.size());
  EXPECT_FALSE(Variable_Global_DeSerialise(&hostile));
  g_fSuppressErrors = false;
}

// Printing values -------------------------------------------------------------

struct RecordingConsole : tagIConsole {
  bool Create(const wchar_t*, bool) override { return true; }
  void Output(const char* format, ...) override {
    // One call's text is cut at 511 characters plus the terminator. The pieces of several calls
    // are joined in text.
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text += line;
  }
  std::string text;
};

std::string Printed(const RValue& value) {
  RecordingConsole console;
  OutputValue(&console, &value);
  return console.text;
}

TEST_F(GlobalsTest, OutputValueByKind) {
  RValue special;
  special.v64 = 0;
  special.flags = 0;
  // A whole number prints without decimals, but 3e10, which is whole and beyond 32 bits, prints
  // with six like 2.5.
  const struct {
    uint32_t kind;
    double number;
    const char* expected;
  } plain[] = {
      {VALUE_UNDEFINED, 0, "undefined"},
      {VALUE_BOOL, 1, "true"},
      {VALUE_BOOL, 0, "false"},
      {VALUE_ITERATOR, 0, "iterator"},
      {VALUE_UNSET, 0, "unset"},
      {VALUE_VEC3, 0, "UNKNOWN TYPE!!!"},
      {VALUE_REAL, 12, "12"},
      {VALUE_REAL, 2.5, "2.500000"},
      {VALUE_REAL, 3e10, "30000000000.000000"},
  };
  for (const auto& c : plain) {
    // The kind is set by hand so that one value can pose as each kind. A bool keeps its truth in
    // the number, 1 or 0.
    special.val = c.number;
    special.kind = c.kind;
    EXPECT_EQ(Printed(special), c.expected) << c.kind;
  }
  EXPECT_EQ(Printed(QJRValue("hi")), "\"hi\"");
  EXPECT_EQ(Printed(QJRValue(-7)), "-7");
  // The cast comes before the shift, as shifting a 32-bit int by 40 is undefined. The result needs
  // more than 32 bits and must print in full.
  EXPECT_EQ(Printed(QJRValue(static_cast<long long>(1) << 40)), "1099511627776");
}

TEST_F(GlobalsTest, OutputValueShowsThirtyElements) {
  const int id = Id("long_array");
  // One element more than is shown, so the last one, 30, gives way to the dots.
  for (int i = 0; i < 31; ++i) {
    QJRValue element(static_cast<double>(i));
    Variable_Global_SetVar(id, i, &element);
  }
  std::string expected = "{ 0";
  for (int i = 1; i < 30; ++i) expected += " ," + std::to_string(i);
  expected += " ...  }";
  EXPECT_EQ(Printed(*GlobalOf(id)), expected);
  QJRValue nested(3.0);
  // Storing at index 1 first leaves element 0 without a value. The read below turns it into an
  // empty array, printed as the inner pair of braces.
  Variable_Global_SetVar(Id("short_array"), 1, &nested);
  QJRValue inner;
  // A prepare-mode element read makes the element an array of its own.
  Variable_Global_GetVar(Id("short_array"), 0, &inner, true, true);
  EXPECT_EQ(Printed(*GlobalOf(Id("short_array"))), "{ {  } ,3 }");
  RValue_SetUndefined(&inner);
}

}  // namespace
