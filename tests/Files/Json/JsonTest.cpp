// JSON of script values: the written text of every kind, structs and their
// prototypes, the marked strings that carry what JSON cannot, reading back,
// the reviver and the filter, and the built-ins' errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Files/Base/Setting.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Json/JsonBuiltins.h"
#include "Files/Json/JsonDecode.h"
#include "Files/Json/JsonEncode.h"
#include "Files/Json/JsonPlainReader.h"
#include "Files/Variable/VariableNames.h"
#include "tests/Files/Code/ObjectTestSupport.h"
#include "tests/Files/Json/SameValuesForTest.h"

namespace {

// Checks that script values become JSON text and come back again, both through the encoder and
// reader directly and through the script-facing F_JSON_Stringify and F_JSON_Parse. Tests build
// values with the small helpers below, convert them and compare exact text, kinds or payloads. The
// fixture gives each test fresh prototypes, which matters because structs are written together
// with what they inherit. Reading has two paths, a plain reader and json-c's tree, and both are
// held to the same results. Callbacks and the keep-strings option travel through globals, so the
// built-in tests also check that a call leaves those cleared.
class Json : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    // The test sweep frees what no global object is: fresh prototypes.
    StandardObjects_Reset();
    SharedPrototypes_Reset();
  }
  void TearDown() override {
    // One test points this global at the slot of "@@static@@". Putting it back to -1 keeps that
    // choice from reaching later tests.
    g_staticSlotIndex = -1;
    ObjectTest::TearDown();
  }
};

// Stores the payload bits without conversion, so the caller passes the form the kind uses. For
// VALUE_BOOL that is a double: 0x3FF0000000000000 is the bit pattern of 1.0, hence true. Reals go
// through Real, which sets val instead.
RValue Raw(uint32_t kind, int64_t payload = 0) {
  RValue value;
  value.v64 = payload;
  value.flags = 0;
  value.kind = kind;
  return value;
}
RValue Real(double number) {
  RValue value = Raw(VALUE_REAL);
  value.val = number;
  return value;
}

// JSON_RValue hands over a block that the caller must release. The scoped owner does so on return,
// after the std::string result has been copied out of it.
std::string Stringify(const RValue& value, bool pretty = false) {
  char* text = JSON_RValue(&value, pretty);
  QJScopedBlock owner(&text);
  return text;
}

// A native method that does nothing.
void NoBuiltin(RValue&, CInstance*, CInstance*, int, RValue*) {}

// The pointer is returned after its QJRValue holder is gone, so callers rely on the struct
// outliving that holder and do not free it themselves.
QJObjectBase* Struct() {
  QJRValue made;
  JS_StandardBuiltInObjectConstructor(made, nullptr, nullptr, 0, nullptr);
  return made.pObj;
}

// "name":text pairs in the member map's placement order (the order of the
// map's element array for names whose slots do not collide).
std::string Members(QJObjectBase* object, std::vector<std::pair<std::string, std::string>> members) {
  // Using capacity less one as a mask takes a power of two for granted: with 8 cells the mask is
  // 7, and a hash of 29 lands in slot 5. Call this after the last member is added, since a change
  // of capacity changes the mask and with it the order.
  const int mask = object->m_qjvarsMap->capacity() - 1;
  auto slot = [&](const std::string& name) {
    return StructVarsMap::HashOf(Code_Variable_FindAlloc_Slot_From_Name(nullptr, name.c_str())) & mask;
  };
  std::sort(members.begin(), members.end(), [&](auto& a, auto& b) { return slot(a.first) < slot(b.first); });
  std::string text;
  for (auto& [name, value] : members) text += (text.empty() ? "\"" : ",\"") + name + "\":" + value;
  return "{" + text + "}";
}

// Int64 values have three written forms. From -2147483647 to 2147483646 they are plain digits, and
// just outside that they gain ".0". 9007199254740993 is 2^53 + 1, which a double cannot hold, so
// it becomes a marked hex string; its negative is written in two's complement, as
// ffdfffffffffffff.
TEST_F(Json, ValuesOfEveryKindAsText) {
  QJRValue slash("a/b");
  struct {
    RValue value;
    const char* expected;
  } cases[] = {
      {Real(3), "3.0"},
      {Real(0.5), "0.5"},
      {Real(-2), "-2.0"},
      {slash, "\"a\\/b\""},
      {Raw(VALUE_UNDEFINED), "null"},
      {Raw(VALUE_NULL), "null"},
      {Raw(VALUE_INT32, 7), "7"},
      {Raw(VALUE_BOOL, 0x3FF0000000000000), "true"},
      {Raw(VALUE_BOOL, 0), "false"},
      {Raw(VALUE_PTR, 0), "null"},
      {Raw(VALUE_VEC3), "null"},
      {Raw(VALUE_INT64, 2147483646), "2147483646"},
      {Raw(VALUE_INT64, 2147483647), "2147483647.0"},
      {Raw(VALUE_INT64, -2147483647), "-2147483647"},
      {Raw(VALUE_INT64, -2147483648ll), "-2147483648.0"},
      {Raw(VALUE_INT64, 4294967296), "4294967296.0"},
      {Raw(VALUE_INT64, 9007199254740993), "\"@i64@20000000000001$i64$\""},
      {Raw(VALUE_INT64, -9007199254740993), "\"@i64@ffdfffffffffffff$i64$\""},
      {Real(std::nan("")), "\"@@nan$$\""},
      {Real(INFINITY), "\"@@infinity$$\""},
      {Real(-INFINITY), "\"@@-infinity$$\""},
      {Raw(VALUE_REF, MakeRefPayload(REFTYPE_DS_MAP, 3)), "\"@ref ds_map(3)\""},
      {Raw(VALUE_REF, MakeRefPayload(REFTYPE_INSTANCE, 100001)), "\"@ref instance(100001)\""},
      {Raw(VALUE_REF, MakeRefPayload(REFTYPE_SPRITE, 4)), "\"@ref sprite(-1)\""},  // no asset of that index
      {Raw(VALUE_OBJECT, 0), "{}"},
  };
  for (auto& c : cases) EXPECT_EQ(Stringify(c.value), c.expected) << c.expected;
}

// Own members come first, in map order, then those of the prototype that the object lacks.
// "shared" is in both, so it appears once with the object's 5.0, while "inherited" follows with
// 2.0.
TEST_F(Json, StructsSkipMethodsUnsetValuesAndTheStaticMemberAndHideInheritedNames) {
  QJObjectBase* prototype = Struct();
  prototype->Add("shared", 1.0, MEMBER_DEFAULT);
  prototype->Add("inherited", 2.0, MEMBER_DEFAULT);
  QJObjectBase* object = Struct();
  object->m_pPrototype = prototype;
  object->Add("shared", 5.0, MEMBER_DEFAULT);
  QJRValue text("a/b");
  object->Add("text", text, MEMBER_DEFAULT);
  // A member set to undefined is still written, as null, unlike the unset cell further down, which
  // leaves no trace in the text.
  object->Add("nothing", Raw(VALUE_UNDEFINED), MEMBER_DEFAULT);
  object->Add("method", JS_SetupFunction(NoBuiltin, 0, false), MEMBER_DEFAULT);
  object->Add("@@static@@", 9.0, MEMBER_DEFAULT);
  // The static member is recognised by its slot number, so this must be set before the struct is
  // written.
  g_staticSlotIndex = Code_Variable_FindAlloc_Slot_From_Name(nullptr, "@@static@@");
  object->FindOrAllocValue("unsetMember");  // a cell that holds nothing

  RValue value;
  RValue_SetObject(&value, object);
  const std::string own = Members(object, {{"shared", "5.0"}, {"text", "\"a\\/b\""}, {"nothing", "null"}});
  // Cuts the closing brace off the own members' text so that the inherited member can follow
  // inside the same braces.
  EXPECT_EQ(Stringify(value), own.substr(0, own.size() - 1) + ",\"inherited\":2.0}");
}

// The first struct holds itself, so without a stop the encoder would recurse forever; the inner
// mention comes out as null. The pretty form breaks lines and indents per level but puts no space
// after the colon.
TEST_F(Json, ACycleIsWrittenAsNullAndPrettyFormIndentsByTwo) {
  QJObjectBase* object = Struct();
  object->Add("me", object, MEMBER_DEFAULT);
  RValue value;
  RValue_SetObject(&value, object);
  EXPECT_EQ(Stringify(value), "{\"me\":null}");

  QJObjectBase* outer = Struct();
  QJRValue inner;
  JS_StandardBuiltInObjectConstructor(inner, nullptr, nullptr, 0, nullptr);
  inner.pObj->Add("n", 1.0, MEMBER_DEFAULT);
  outer->Add("inner", inner, MEMBER_DEFAULT);
  RValue_SetObject(&value, outer);
  EXPECT_EQ(Stringify(value, true), "{\n  \"inner\":{\n    \"n\":1.0\n  }\n}");
}

TEST_F(Json, ArraysKeepTheirOrder) {
  QJRValue array;
  QJArraySet(array, 0, QJRValue(1.0));
  QJArraySet(array, 1, QJRValue("x"));
  QJArraySet(array, 2, QJRValue());  // undefined
  EXPECT_EQ(Stringify(array), "[1.0,\"x\",null]");
  // The count passed in, not the array's length, decides how much is written: 2 leaves out the
  // undefined third element.
  char* text = JSON_RValueArray(2, &array.pRefArray->m_Array[0], false);
  QJScopedBlock owner(&text);
  EXPECT_STREQ(text, "[1.0,\"x\"]");
}

// ---- reading ----

RValue Parse(const char* text, bool expectOk = true) {
  RValue value;
  // The verdict is checked here, so a test that expects a failure must pass false. An array or
  // string in the result belongs to the caller, who frees it with FREE_RValue.
  EXPECT_EQ(JsonParse(&value, text), expectOk) << text;
  return value;
}

TEST_F(Json, ReadingScalarsAndArrays) {
  RValue array = Parse("[1, 2.5, true, null]");
  ASSERT_EQ(array.kind, VALUE_ARRAY);
  ASSERT_EQ(array.pRefArray->m_length, 4);
  EXPECT_EQ(array.pRefArray->m_Array[0].kind, VALUE_REAL);
  EXPECT_EQ(array.pRefArray->m_Array[0].val, 1);
  EXPECT_EQ(array.pRefArray->m_Array[1].val, 2.5);
  EXPECT_EQ(array.pRefArray->m_Array[2].kind, VALUE_BOOL);
  EXPECT_EQ(array.pRefArray->m_Array[2].val, 1);
  EXPECT_EQ(array.pRefArray->m_Array[3].kind, VALUE_UNDEFINED);
  FREE_RValue(&array);

  // Whole numbers read as reals from -2147483647 to 2147483647 and as int64 just beyond.
  // -2147483648 is therefore an int64 already, although it would fit in 32 bits.
  struct {
    const char* text;
    uint32_t kind;
    int64_t integer;
  } integers[] = {{"2147483647", VALUE_REAL, 2147483647},
                  {"2147483648", VALUE_INT64, 2147483648},
                  {"-2147483648", VALUE_INT64, -2147483648ll},
                  {"-2147483647", VALUE_REAL, -2147483647}};
  for (auto& c : integers) {
    RValue value = Parse(c.text);
    EXPECT_EQ(value.kind, c.kind) << c.text;
    // A real is compared through val and a cast, because its v64 would give the bits of the double
    // instead of the number.
    EXPECT_EQ(c.kind == VALUE_INT64 ? value.v64 : static_cast<int64_t>(value.val), c.integer) << c.text;
  }
  EXPECT_EQ(Parse("null").kind, VALUE_UNDEFINED);
  // No text at all counts as a successful read of undefined, not as a parse error.
  EXPECT_EQ(Parse(nullptr).kind, VALUE_UNDEFINED);
}

// References are looked up while they are read. A failed lookup keeps the kind but replaces the
// id: -1 for a missing map or sprite, -4 for a missing instance. An unknown type name, or no id in
// parentheses, gives undefined instead.
TEST_F(Json, MarkedStringsComeBackAsTheirValues) {
  struct {
    const char* text;
    uint32_t kind;
    int64_t payload;
  } cases[] = {
      {"\"@i64@20000000000001$i64$\"", VALUE_INT64, 9007199254740993},
      {"\"@i64@ffdfffffffffffff$i64$\"", VALUE_INT64, -9007199254740993},
      {"\"@ref layer(9)\"", VALUE_REF, MakeRefPayload(REFTYPE_LAYER, 9)},     // layers are always valid
      {"\"@ref ds_map(3)\"", VALUE_REF, MakeRefPayload(REFTYPE_DS_MAP, -1)},  // no such map
      {"\"@ref instance(100001)\"", VALUE_REF, MakeRefPayload(REFTYPE_INSTANCE, -4)},  // no such instance
      {"\"@ref sprite(nothing_named_so)\"", VALUE_REF, MakeRefPayload(REFTYPE_SPRITE, -1)},
      {"\"@ref no_such_type(3)\"", VALUE_UNDEFINED, 0},
      {"\"@ref ds_map\"", VALUE_UNDEFINED, 0},
  };
  for (auto& c : cases) {
    RValue value = Parse(c.text);
    EXPECT_EQ(value.kind, c.kind) << c.text;
    if (c.kind != VALUE_UNDEFINED) {
      EXPECT_EQ(value.v64, c.payload) << c.text;
    }
  }
  EXPECT_TRUE(std::isnan(Parse("\"@@nan$$\"").val));
  EXPECT_EQ(Parse("\"@@infinity$$\"").val, INFINITY);
  EXPECT_EQ(Parse("\"@@-infinity$$\"").val, -INFINITY);
  // A string is decoded when the whole mark fits. The first of these lacks the closing part, the
  // second has no hex digits and goes on after the close, and the third uses an unknown mark, so
  // all three stay text.
  for (const char* stays : {"\"@i64@ff\"", "\"@i64@zz$i64$x\"", "\"@other\""}) {
    RValue value = Parse(stays);
    ASSERT_EQ(value.kind, VALUE_STRING) << stays;
    // The quotes are put back because the source is JSON text, while the value read from it has
    // lost them.
    EXPECT_EQ(std::string("\"") + RValue_StringText(&value) + "\"", stays);
    FREE_RValue(&value);
  }
}

TEST_F(Json, ValuesRoundTripThroughText) {
  QJObjectBase* object = Struct();
  object->Add("nan", std::nan(""), MEMBER_DEFAULT);
  object->Add("inf", INFINITY, MEMBER_DEFAULT);
  // Passed through a double, this number would come back as 9007199254740992. The marked hex form
  // keeps its last digit.
  object->Add("big", 9007199254740993ll, MEMBER_DEFAULT);
  // A layer is used because its id survives reading without such a layer existing; a missing map
  // or instance would come back with another id.
  object->AddRef("handle", MakeRefPayload(REFTYPE_LAYER, 12), MEMBER_DEFAULT);
  QJRValue text("é \"quoted\" / \\");
  object->Add("text", text, MEMBER_DEFAULT);
  RValue value;
  RValue_SetObject(&value, object);
  const std::string json = Stringify(value);

  RValue back = Parse(json.c_str());
  ASSERT_EQ(back.kind, VALUE_OBJECT);
  QJObjectBase* read = back.pObj;
  EXPECT_STREQ(read->m_class, "Object");
  EXPECT_EQ(read->m_pPrototype, GetStructPrototype());
  EXPECT_TRUE(std::isnan(read->FindValue("nan")->val));
  EXPECT_EQ(read->FindValue("inf")->val, INFINITY);
  EXPECT_EQ(read->FindValue("big")->kind, VALUE_INT64);
  EXPECT_EQ(read->FindValue("big")->v64, 9007199254740993);
  EXPECT_EQ(read->FindValue("handle")->kind, VALUE_REF);
  EXPECT_EQ(read->FindValue("handle")->v64, MakeRefPayload(REFTYPE_LAYER, 12));
  EXPECT_STREQ(RValue_StringText(read->FindValue("text")), "é \"quoted\" / \\");
  // The look-ups above say nothing about member order or about extra members; comparing the whole
  // text covers both.
  EXPECT_EQ(Stringify(back), json) << "the text of what was read is the text it was read from";
}

TEST_F(Json, ParseErrorsAndStrictHandling) {
  struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"{} x", "extra characters at the end of JSON"},
      {"{\"a\":", "unexpected end of data"},
      {"[1,}", "unexpected character"},
  };
  // The result must be undefined, not the part read so far: "{} x" has a complete struct before
  // the stray x and still yields nothing.
  for (auto& c : cases) {
    RValue value = Parse(c.text, false);
    EXPECT_STREQ(g_JSONLastError, c.error) << c.text;
    EXPECT_EQ(value.kind, VALUE_UNDEFINED);
  }
  // The two texts pin both sides of the limit: 128 arrays inside one another are accepted, 129 are
  // refused.
  std::string deep(129, '[');
  deep += std::string(129, ']');
  Parse(deep.c_str(), false);
  EXPECT_STREQ(g_JSONLastError, "nesting too deep");
  std::string allowed(128, '[');
  allowed += std::string(128, ']');
  RValue nested = Parse(allowed.c_str());
  FREE_RValue(&nested);

  // A comment running to the very end leaves nothing after the value.
  EXPECT_EQ(Parse("{\"a\":1} //").kind, VALUE_OBJECT);

  // Strict handling is what makes trailing text an error. With it off, the "{} x" that failed
  // above gives the struct before the x.
  Setting<bool> lenientParse(g_strictJsonHandling, false);
  RValue lenient = Parse("{} x");
  EXPECT_EQ(lenient.kind, VALUE_OBJECT);
  EXPECT_EQ(Parse("{}  \n").kind, VALUE_OBJECT);
}

// Plain texts are read without json-c's tree; every other text still goes
// through it. Either way the values, the verdict and the error are the tree
// reader's, strict and lenient.
TEST_F(Json, PlainTextsReadAsThroughJsonCsTree) {
  // distinctMembers ends up with 21 names, k0 to k20. repeatedMember has as many members but names
  // k5 twice, so a repeat has to be noticed in a large struct as well as in the three-member one
  // in the table.
  std::string manyMembers = "{";
  for (int i = 0; i < 20; ++i) manyMembers += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  const std::string distinctMembers = manyMembers + "\"k20\":20}";
  const std::string repeatedMember = manyMembers + "\"k5\":5}";
  const std::string nested64 = std::string(64, '[') + std::string(64, ']');
  // This is deeper than the plain reader takes but within the limit of 128, so the text is handed
  // on to json-c rather than refused for its depth.
  const std::string nested100 = std::string(100, '[') + std::string(100, ']');
  // The flag says whether JsonReadPlain must take the text itself. False does not mean bad JSON: a
  // repeated name or a surrogate pair is merely left to json-c.
  struct {
    std::string text;
    bool plain;
  } cases[] = {
      {R"({"items":[{"id":1,"name":"a","pos":{"x":-2,"y":3.5}},{"id":2,"flags":[true,false,null]}],"":{}})",
       true},
      {" \t\r\n[ 1 , [ ] , { } ]\n ", true},
      {R"("\"\\\/\b\f\n\r\t\u0041\u00e9\u20AC\uFFFF")", true},
      {"\"raw \xC3\xA9 \xE2\x82\xAC \xFF bytes\x7F\"", true},
      {"[0,-0,2147483647,2147483648,-2147483647,-2147483648,999999999999999999,-999999999999999999]", true},
      {"[0.1,-0.0,1e5,1E+5,2.5e-3,-1.5E-7,1.7976931348623157e308,5e-324,123456789012345678901234.5]", true},
      {R"json(["@@nan$$","@@-infinity$$","@i64@20000000000001$i64$","@ref layer(9)","@ref nothing(1)"])json",
       true},
      {distinctMembers, true},
      {nested64, true},
      // Left to json-c: repeated names, numbers out of the plain range,
      // escapes of zero and surrogates, its leniencies, and errors.
      {R"([{"a":1,"b":2,"a":3}])", false},
      {repeatedMember, false},
      {"1234567890123456789", false},
      {"[1e400,1]", false},
      {"[1e-400]", false},
      {R"(["\u0000x"])", false},
      {R"(["\ud83d\ude00"])", false},
      {"[1,]", false},
      {R"({"a":1,})", false},
      {"[1] // note", false},
      {"/* note */ 1", false},
      {"['single']", false},
      {"[TRUE,Null,NaN,Infinity,-Infinity]", false},
      {"[01]", false},
      {"[1.]", false},
      {"[-]", false},
      {"\"tab\there\"", false},
      {"\f[1]\v", false},
      {"[1 2]", false},
      {"{} x", false},
      {"1 2", false},
      {R"({"a" 1})", false},
      {"[1", false},
      {"", false},
      {nested100, false},
  };
  for (auto& c : cases) {
    RValue plain;
    EXPECT_EQ(JsonReadPlain(&plain, c.text.c_str(), c.text.size()), c.plain) << c.text;
    // Freed after a refusal too, so the plain reader must leave a value that can be freed even
    // when it gives up partway.
    FREE_RValue(&plain);
    for (bool strict : {true, false}) {
      Setting<bool> handling(g_strictJsonHandling, strict);
      RValue read;
      // Each reader starts with an empty message, so one left by an earlier run cannot pass for
      // its own.
      g_JSONLastError = "";
      const bool readOk = JsonParse(&read, c.text.c_str());
      // Copied now because the tree reader's run below uses the same global.
      const std::string readError = g_JSONLastError;
      RValue tree;
      g_JSONLastError = "";
      const bool treeOk = JsonParseTree(&tree, c.text.c_str());
      EXPECT_EQ(readOk, treeOk) << c.text;
      EXPECT_EQ(readError, g_JSONLastError) << c.text;
      EXPECT_EQ(SameValuesForTest(read, tree), "") << c.text;
      FREE_RValue(&read);
      FREE_RValue(&tree);
    }
  }
}

// Reading names members it has not seen before: the plain reader names them
// in the order json-c's tree reader does (an array from its last element
// down), and the order of names decides the member order of later structs.
TEST_F(Json, PlainReaderNamesNewMembersInTheTreeReadersOrder) {
  // The two readers get different names on purpose. A name keeps the id it was first given, so
  // with shared names the second reader would meet the first one's ids and the comparison would
  // prove nothing.
  RValue plain = Parse(R"([{"plainFirst":1},{"plainSecond":{"plainInner":2}}])");
  RValue tree;
  ASSERT_TRUE(JsonParseTree(&tree, R"([{"treeFirst":1},{"treeSecond":{"treeInner":2}}])"));
  // This lookup would itself allocate a name not seen before, so it may run only after both texts
  // have been read.
  auto id = [](const char* name) { return Code_Variable_FindAlloc_Slot_From_Name(nullptr, name); };
  EXPECT_EQ(id("plainFirst") < id("plainSecond"), id("treeFirst") < id("treeSecond"));
  EXPECT_EQ(id("plainInner") < id("plainSecond"), id("treeInner") < id("treeSecond"));
  EXPECT_EQ(id("plainInner") < id("plainFirst"), id("treeInner") < id("treeFirst"));
  FREE_RValue(&plain);
  FREE_RValue(&tree);
}

// ---- the built-ins ----

std::vector<std::string> g_revived;
// Receives the key in arguments[0] and the value in arguments[1]; what it leaves in result takes
// the value's place. Reals are multiplied by ten, and other kinds, containers included, go back as
// they came.
void Reviver(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  g_revived.push_back(RValue_StringText(&arguments[0]));
  COPY_RValue(&result, &arguments[1]);
  if (result.Kind() == VALUE_REAL) result.val *= 10;
}

// Keys in the order of the calls. The list is global because a native callback is a plain function
// and cannot capture a test's locals.
std::vector<std::string> g_filtered;
// Adding 1 to reals makes the filter's work visible in the text: the list 1, 2 must come out as
// [2.0,3.0].
void Filter(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  g_filtered.push_back(RValue_StringText(&arguments[0]));
  COPY_RValue(&result, &arguments[1]);
  if (result.Kind() == VALUE_REAL) result.val += 1;
}

TEST_F(Json, ReviverRunsBottomUpWithKeysAndFilterSeesEveryValue) {
  QJRValue text("{\"a\":[1,2],\"b\":3}");
  QJRValue reviver;
  RValue_SetObject(&reviver, JS_SetupFunction(Reviver, 2, false));
  RValue arguments[2] = {text, reviver};
  g_revived.clear();
  QJRValue result;
  F_JSON_Parse(result, nullptr, nullptr, 2, arguments);
  // Children come before their container and array elements from the last down: "1" and "0", then
  // "a" that holds them, then "b", and the root last under an empty key.
  EXPECT_EQ(g_revived, (std::vector<std::string>{"1", "0", "a", "b", ""}));
  EXPECT_EQ(g_pJSONReviver, nullptr) << "the reviver is for that call only";
  ASSERT_EQ(result.kind, VALUE_OBJECT);
  EXPECT_EQ(result.pObj->FindValue("b")->val, 30);
  EXPECT_EQ(result.pObj->FindValue("a")->pRefArray->m_Array[1].val, 20);

  QJRValue filter;
  RValue_SetObject(&filter, JS_SetupFunction(Filter, 2, false));
  QJRValue list;
  QJArraySet(list, 0, QJRValue(1.0));
  QJArraySet(list, 1, QJRValue(2.0));
  RValue stringifyArguments[3] = {list, Raw(VALUE_BOOL, 0), filter};
  g_filtered.clear();
  QJRValue json;
  F_JSON_Stringify(json, nullptr, nullptr, 3, stringifyArguments);
  EXPECT_STREQ(RValue_StringText(&json), "[2.0,3.0]");
  // The filter goes the other way: the root first, under the empty key, then the elements in
  // rising order.
  EXPECT_EQ(g_filtered, (std::vector<std::string>{"", "0", "1"}));
  EXPECT_EQ(g_pJSONFilter, nullptr);
}

// Keeps the key it was handed, then fails.
QJRValue g_keptKey;
void KeepKeyAndFail(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // Must come before QJError, which throws. The copy holds its own count on the key's string, so
  // the test can inspect the string afterwards.
  g_keptKey = QJRValue(arguments[0]);
  QJError("callback failed");
}

TEST_F(Json, AFailingReviverOrFilterLeavesNoCountOnTheKey) {
  QJRValue failing;
  RValue_SetObject(&failing, JS_SetupFunction(KeepKeyAndFail, 2, false));
  QJRValue result;

  QJRValue text("{\"a\":1}");
  RValue parseArguments[2] = {text, failing};
  EXPECT_THROW(F_JSON_Parse(result, nullptr, nullptr, 2, parseArguments), QJKZLException);
  ASSERT_EQ(g_keptKey.Kind(), VALUE_STRING);
  EXPECT_STREQ(RValue_StringText(&g_keptKey), "a");
  // The one count is g_keptKey's own. A key not released while the exception passed through the
  // parser would show 2 here.
  EXPECT_EQ(g_keptKey.pRefString->m_refCount, 1);
  // The global has to be cleared even when the call ends in an exception, or a later parse could
  // run the failed reviver.
  EXPECT_EQ(g_pJSONReviver, nullptr);

  // Drops the key from the parse, so that the checks below can be met only by a key from the
  // filter call.
  g_keptKey = QJRValue();
  QJRValue list;
  QJArraySet(list, 0, QJRValue(1.0));
  RValue stringifyArguments[3] = {list, Raw(VALUE_BOOL, 0), failing};
  EXPECT_THROW(F_JSON_Stringify(result, nullptr, nullptr, 3, stringifyArguments), QJKZLException);
  ASSERT_EQ(g_keptKey.Kind(), VALUE_STRING);
  EXPECT_EQ(g_keptKey.pRefString->m_refCount, 1);
  EXPECT_EQ(g_pJSONFilter, nullptr);
  // Lets go of the string now instead of holding it in a global beyond the end of the test.
  g_keptKey = QJRValue();
}

TEST_F(Json, BuiltInsReportTheirErrors) {
  QJRValue result;
  // Gives an empty string when nothing is thrown, so a built-in that accepts bad arguments shows
  // up as a mismatch with the expected message.
  auto errorOf = [](auto&& fn) -> std::string {
    try {
      fn();
    } catch (const QJKZLException& e) {
      return e.message();
    }
    return "";
  };
  EXPECT_EQ(errorOf([&] { F_JSON_Stringify(result, nullptr, nullptr, 0, nullptr); }),
            "json_stringify expects a parameter");
  RValue number = Real(5);
  EXPECT_EQ(errorOf([&] { F_JSON_Parse(result, nullptr, nullptr, 1, &number); }),
            "json_parse : expects a string argument");
  QJRValue bad("{} x");
  EXPECT_EQ(errorOf([&] { F_JSON_Parse(result, nullptr, nullptr, 1, &bad); }),
            "JSON parse error : extra characters at the end of JSON");

  QJRValue nan("\"@@nan$$\"");
  // The third argument asks for marked strings to be kept, and the reviver's place before it is
  // filled with undefined. Without the third argument the same text would read as NaN.
  RValue keep[3] = {nan, Raw(VALUE_UNDEFINED), Raw(VALUE_BOOL, 0x3FF0000000000000)};
  F_JSON_Parse(result, nullptr, nullptr, 3, keep);
  EXPECT_STREQ(RValue_StringText(&result), "@@nan$$") << "keep-strings leaves marked strings alone";
  EXPECT_FALSE(g_JSONKeepStrings);

  QJRValue pretty;
  // The pretty layout changes nothing for a value that has neither members nor elements.
  RValue prettyArguments[2] = {Real(1), Raw(VALUE_BOOL, 0x3FF0000000000000)};
  F_JSON_Stringify(pretty, nullptr, nullptr, 2, prettyArguments);
  EXPECT_STREQ(RValue_StringText(&pretty), "1.0");
}

}  // namespace
