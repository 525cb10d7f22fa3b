/*
 * Checks the debugger's wire encoding by comparing written bytes with bytes built by hand, first
 * for strings and blocks, then for script values, object references, globals and struct members.
 * Encoded() hands a writer to a lambda and returns what the lambda wrote, so no connection is
 * needed. Strings travel as a u32 length that counts the closing zero, then the text and the zero.
 * The later tests run in the world set up by DebugWorld, and some set globals that steer the
 * encoding.
 */
#include <cstring>
#include <string>

#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptRef.h"
#include "tests/Files/Debug/DebugTestSupport.h"

namespace debug_test {
namespace {

using runner_test::DbgBytes;

TEST(DebugWire, StringsAndBlocksTakeTheirWireForms) {
  // 255 characters is the longest text kept: with the closing zero it fills 256 bytes, which after
  // the length word gives the 260 checked below.
  const std::string long256(256, 'a');
  const std::string long255(255, 'a');
  struct Case {
    const char* name;
    std::vector<uint8_t> written;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"null text", Encoded([](DbgWriter& out) { WriteString(out, static_cast<const char*>(nullptr)); }),
       DbgBytes().Str("<null>").bytes()},
      {"plain text", Encoded([](DbgWriter& out) { WriteString(out, "abc"); }), DbgBytes().Str("abc").bytes()},
      {"256 bytes truncated", Encoded([&](DbgWriter& out) { WriteStringTruncated(out, long256.c_str()); }),
       DbgBytes().Str(long255).bytes()},
      {"255 bytes kept", Encoded([&](DbgWriter& out) { WriteStringTruncated(out, long255.c_str()); }),
       DbgBytes().Str(long255).bytes()},
      {"5 data bytes padded", Encoded([](DbgWriter& out) { WriteData(out, "12345", 5); }),
       DbgBytes().U32(5).Raw("12345", 5).U8(0).U8(0).U8(0).bytes()},
      {"8 data bytes unpadded", Encoded([](DbgWriter& out) { WriteData(out, "12345678", 8); }),
       DbgBytes().U32(8).Raw("12345678", 8).bytes()},
  };
  for (const Case& c : cases) EXPECT_EQ(c.written, c.expected) << c.name;
  EXPECT_EQ(cases[0].written.size(), 11u);  // u32 7 and "<null>" with its zero
  EXPECT_EQ(cases[2].written.size(), 4u + 256u);
  // Length word 5, five bytes and three zeros that fill up to a multiple of four: 4 + 8 = 12. The
  // length word keeps the unpadded 5.
  EXPECT_EQ(cases[4].written.size(), 12u);
}

TEST(DebugWire, ReadStringStopsAtTheBlockAndAtThePacket) {
  // The length word decides how far a block reaches. Length 3 before "abcdef" reads "abc"; a zero
  // inside the block ends the text sooner. A length of 100 with 3 bytes left, or fewer than four
  // bytes for the length itself, fails the read.
  struct Case {
    const char* name;
    std::vector<uint8_t> request;
    bool read;
    std::string text;
  } cases[] = {
      {"with its zero", DbgBytes().Str("hi").bytes(), true, "hi"},
      {"no zero in the block", DbgBytes().U32(3).Raw("abcdef", 6).bytes(), true, "abc"},
      {"early zero", DbgBytes().U32(4).Raw("a\0bc", 4).bytes(), true, "a"},
      {"longer than the packet", DbgBytes().U32(100).Raw("abc", 3).bytes(), false, ""},
      {"no length word", DbgBytes().U16(1).bytes(), false, ""},
  };
  for (const Case& c : cases) {
    DbgReader in(c.request.data(), c.request.size());
    std::string text;
    EXPECT_EQ(ReadString(in, text), c.read) << c.name;
    if (c.read) {
      EXPECT_EQ(text, c.text) << c.name;
    } else {
      EXPECT_TRUE(in.Failed()) << c.name;
    }
  }
}

class DebugValues : public DebugWorld {};

TEST_F(DebugValues, ValuesAreTheirKindWordAndPayload) {
  RValue real, text, undefined, unset, int32, boolean, int64;
  RValue_SetReal(&real, 2.5);
  RValue_SetUndefined(&text);
  QJCreateString(&text, "hey");
  RValue_SetUndefined(&undefined);
  RValue_SetUnset(&unset);
  RValue_SetInt32(&int32, -7);
  RValue_SetBool(&boolean, true);
  RValue_SetInt64(&int64, 0x1122334455667788LL);
  QJObjectBase* object = NewStruct();
  RValue structValue;
  RValue_SetUndefined(&structValue);
  structValue.kind = VALUE_OBJECT;
  structValue.pObj = object;
  const auto address = reinterpret_cast<uintptr_t>(object);
  struct Case {
    const char* name;
    const RValue* value;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"real", &real, DbgBytes().U32(VALUE_REAL).F64(2.5).bytes()},
      {"string", &text, DbgBytes().U32(VALUE_STRING).Str("hey").bytes()},
      {"undefined", &undefined, DbgBytes().U32(VALUE_UNDEFINED).bytes()},
      {"unset", &unset, DbgBytes().U32(VALUE_UNSET).bytes()},
      {"int32", &int32, DbgBytes().U32(VALUE_INT32).S32(-7).bytes()},
      {"bool", &boolean, DbgBytes().U32(VALUE_BOOL).F64(1.0).bytes()},
      {"int64", &int64, DbgBytes().U32(VALUE_INT64).U64(0x1122334455667788ULL).bytes()},
      {"struct", &structValue, DbgBytes().U32(VALUE_OBJECT).U64(address).S32(OBJECT_KIND_STRUCT).bytes()},
  };
  for (const Case& c : cases) {
    // A bool travels as a double, 1.0 for true, and undefined and unset carry nothing after their
    // kind word, hence the 4-byte sizes below.
    EXPECT_EQ(Encoded([&](DbgWriter& out) { VM::WriteRValueToBuffer(c.value, out); }), c.expected) << c.name;
  }
  EXPECT_EQ(cases[2].expected.size(), 4u);
  EXPECT_EQ(cases[3].expected.size(), 4u);
  FREE_RValue(&text);
}

TEST_F(DebugValues, ObjectReferencesNameInstancesByIdAndOthersByAddress) {
  CInstance* instance = Make(misc_game::kLoner);
  QJObjectBase* object = NewStruct();
  // The first word tells the forms apart: an id for an instance, 0xFFFFFFFF for the other two.
  // After that a kind word introduces an object's address, while 0xFFFFFF, with six digits, stands
  // for null.
  EXPECT_EQ(Encoded([&](DbgWriter& out) { VM::WriteInstanceID(out, instance); }),
            DbgBytes().U32(static_cast<uint32_t>(instance->i_id)).bytes());
  EXPECT_EQ(
      Encoded([&](DbgWriter& out) { VM::WriteInstanceID(out, object); }),
      DbgBytes().U32(0xFFFFFFFF).U32(VALUE_OBJECT).U64(reinterpret_cast<uintptr_t>(object)).S32(0).bytes());
  EXPECT_EQ(Encoded([&](DbgWriter& out) { VM::WriteInstanceID(out, nullptr); }),
            DbgBytes().U32(0xFFFFFFFF).U32(0xFFFFFF).bytes());
}

TEST_F(DebugValues, GlobalsSkipMethodsAndBuiltInSlotsAndNameWhatTheDebuggerWasNotSent) {
  // The order of these calls matters: dbg_tries must get a higher id than dbg_points, so that the
  // limit set below falls between them.
  const int score = Id("dbg_points");
  const int lives = Id("dbg_tries");
  const int method = Id("dbg_on_hit");
  RValue number;
  RValue_SetReal(&number, 12);
  Variable_Global_SetVar(score, ARRAY_INDEX_NO_INDEX, &number);
  RValue_SetReal(&number, 3);
  Variable_Global_SetVar(lives, ARRAY_INDEX_NO_INDEX, &number);
  RValue scriptRef;
  RValue_SetUndefined(&scriptRef);
  scriptRef.kind = VALUE_OBJECT;
  scriptRef.pObj = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_SCRIPTREF, false);
  Variable_Global_SetVar(method, ARRAY_INDEX_NO_INDEX, &scriptRef);
  RValue_SetReal(&number, 99);
  g_pGlobal->InternalGetQJVarRefL(5)->val = 99;  // a slot below 100000
  g_pGlobal->InternalGetQJVarRefL(5)->kind = VALUE_REAL;
  // The debugger was sent the names up to and including "score" only.
  g_DebugVarNamesInst_Max = score + 1;
  // Ids below the limit just set go out as an index, those from it on as -1 and the name.
  const std::vector<uint8_t> bytes = Encoded([](DbgWriter& out) { VM::GetGlobalVariables(out, true); });
  runner_test::DbgParse parse(bytes);
  // Four globals were set, but the method and slot 5 are left out.
  ASSERT_EQ(parse.U32(), 2u);
  std::map<std::string, double> seen;
  for (int i = 0; i < 2; ++i) {
    const int32_t index = parse.S32();
    const std::string name = index == -1 ? parse.Str() : "#" + std::to_string(index);
    EXPECT_EQ(parse.U32(), uint32_t(VALUE_REAL));
    seen[name] = parse.F64();
  }
  // An index on the wire is the id less 100000, so id 100007 would be sent as 7. Comparing maps
  // makes the order of the two entries irrelevant.
  EXPECT_EQ(seen,
            (std::map<std::string, double>{{"#" + std::to_string(score - 100000), 12}, {"dbg_tries", 3}}));
  EXPECT_EQ(parse.Left(), 0u);
  EXPECT_EQ(Encoded([](DbgWriter& out) { VM::GetGlobalVariables(out, false); }), DbgBytes().U32(0).bytes());
}

TEST_F(DebugValues, MemberListWalksPrototypesButNotTheInstancePrototypeOrMethods) {
  const int own = Id("own_member");
  const int inherited = Id("inherited_member");
  const int hidden = Id("instance_proto_member");
  const int methodMember = Id("method_member");
  RValue number;
  RValue_SetReal(&number, 1);
  QJObjectBase* object = NewStruct();
  object->Add(own, number, 0);
  QJObjectBase* method = NewStruct();
  method->m_class = "[[Method]]";
  method->Add(methodMember, number, 0);
  QJObjectBase* parent = NewStruct();
  parent->Add(inherited, number, 0);
  QJObjectBase* instancePrototype = NewStruct();
  instancePrototype->Add(hidden, number, 0);
  QJObjectBase* savedPrototype = g_pInstancePrototype;
  g_pInstancePrototype = instancePrototype;
  // The chain runs object, method, instancePrototype, parent. The two middle links are left out of
  // the list, yet the walk goes on through them, which is why inherited_member still appears.
  object->m_pPrototype = method;
  method->m_pPrototype = instancePrototype;
  instancePrototype->m_pPrototype = parent;
  const std::vector<uint8_t> bytes =
      Encoded([&](DbgWriter& out) { VM::GetObjectBaseVariables(out, object, true); });
  // Restored before the first check, because a failing ASSERT returns from the test at once.
  g_pInstancePrototype = savedPrototype;
  runner_test::DbgParse parse(bytes);
  ASSERT_EQ(parse.U32(), 2u);
  std::vector<std::string> names;
  for (int i = 0; i < 2; ++i) {
    // Here a member is sent by name with no index before it, unlike the globals.
    names.push_back(parse.Str());
    parse.U32();
    parse.F64();
  }
  // Order counts here: own members come before inherited ones.
  EXPECT_EQ(names, (std::vector<std::string>{"own_member", "inherited_member"}));
}

}  // namespace
}  // namespace debug_test
