// JSON of ds_maps and ds_lists: the written text in the map's own order,
// nested structures, cycles, the spaced form of the device-bound files, and
// reading texts back into new maps and lists.
#include <gtest/gtest.h>
#include <json.h>

#include <cmath>
#include <string>

#include "Files/Code/QJMemory.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Json/JsonBuiltins.h"
#include "Files/Json/JsonCallbacks.h"
#include "Files/Json/JsonDataStructures.h"
#include "Files/Json/JsonFirstMembers.h"
#include "tests/Files/Code/ObjectTestSupport.h"
#include "tests/Files/Json/DsPoolTestSupport.h"

namespace {

using json_test::Nested;
using json_test::NewList;
using json_test::NewMap;

class JsonDs : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    DataStructures_Reset();
    DataStructures_Init();
  }
  void TearDown() override {
    DataStructures_Reset();
    ObjectTest::TearDown();
  }

  static void Put(int map, const RValue& key, const RValue& value) { themaps.At(map)->Add(&key, &value); }
  static void Put(int map, const char* key, const RValue& value) { Put(map, QJRValue(key), value); }
  static std::string Encode(int map, bool pretty = false) {
    char* text = JsonEncodeDsMap(map, pretty);
    QJScopedBlock owner(&text);
    return text != nullptr ? text : "(none)";
  }
  static const RValue* Find(int map, const char* key) {
    const QJRValue name(key);
    const MapStore* entry = themaps.At(map)->Find(&name);
    return entry != nullptr ? &entry->m_value : nullptr;
  }
  static int Decode(const RValue& argument) {
    QJRValue result;
    F_JSON_Decode(result, nullptr, nullptr, 1, const_cast<RValue*>(&argument));
    EXPECT_EQ(RefTypeOf(result.v64), REFTYPE_DS_MAP);
    return RefIndexOf(result.v64);
  }
};

TEST_F(JsonDs, MapsWriteInTheirOwnOrderWithEscapedSlashes) {
  const int map = NewMap();
  Put(map, "a", QJRValue(1.0));
  Put(map, "b", QJRValue("x/y"));
  // Bucket order of the key hashes, never sorted.
  EXPECT_EQ(Encode(map), "{\"b\":\"x\\/y\",\"a\":1.0}");
  EXPECT_EQ(Encode(map, true), "{\n  \"b\":\"x\\/y\",\n  \"a\":1.0\n}");

  QJRValue result;
  RValue arguments[2];
  RValue_SetRef(&arguments[0], REFTYPE_DS_MAP, map);
  RValue_SetReal(&arguments[1], 0);
  F_JSON_Encode(result, nullptr, nullptr, 2, arguments);
  EXPECT_STREQ(RValue_StringText(&result), "{\"b\":\"x\\/y\",\"a\":1.0}");
  RValue_SetReal(&arguments[0], map + 1);
  F_JSON_Encode(result, nullptr, nullptr, 1, arguments);
  EXPECT_STREQ(RValue_StringText(&result), "");
}

TEST_F(JsonDs, NumberKeysUseTheValueTextAndAReusedTextKeepsThePosition) {
  const int map = NewMap();
  Put(map, QJRValue(1.5), QJRValue(2.0));
  EXPECT_EQ(Encode(map), "{\"1.50\":2.0}");
  const int clash = NewMap();
  Put(clash, QJRValue(1.0), QJRValue("number"));
  Put(clash, QJRValue("1"), QJRValue("string"));
  const std::string text = Encode(clash);
  EXPECT_EQ(text.find("\"1\""), text.rfind("\"1\"")) << text;  // one key
}

TEST_F(JsonDs, NestedStructuresAreExpandedAndACycleIsNull) {
  const int outer = NewMap();
  const int inner = NewMap();
  const int list = NewList();
  const QJRValue one(1.0), two("two");
  thelists.At(list)->Add(&one);
  thelists.At(list)->Add(&two);
  Put(inner, "l", Nested(list, KIND_MARK_NESTED_LIST));
  Put(outer, "m", Nested(inner, KIND_MARK_NESTED_MAP));
  Put(outer, "plain", QJRValue(static_cast<double>(inner)));  // unmarked: a number
  EXPECT_EQ(Encode(outer), "{\"plain\":1.0,\"m\":{\"l\":[1.0,\"two\"]}}");

  const int self = NewMap();
  Put(self, "me", Nested(self, KIND_MARK_NESTED_MAP));
  EXPECT_EQ(Encode(self), "{\"me\":null}");
}

TEST_F(JsonDs, SpacedFormForDeviceFiles) {
  const int map = NewMap();
  char* text = nullptr;
  DSMapToJSON(map, &text);
  EXPECT_STREQ(text, "{ }");
  Put(map, "a", QJRValue(1.0));
  DSMapToJSON(map, &text);
  EXPECT_STREQ(text, "{ \"a\": 1.0 }");
  DSMapToJSON(map + 5, &text);  // a free slot leaves the text
  EXPECT_STREQ(text, "{ \"a\": 1.0 }");
  QJFree(text);
}

TEST_F(JsonDs, DecodeMakesMapsAndMarkedListsAndWrapsEverythingElse) {
  const int array = Decode(QJRValue("[1,2]"));
  const RValue* wrapped = Find(array, "default");
  ASSERT_NE(wrapped, nullptr);
  EXPECT_NE(wrapped->kind & KIND_MARK_NESTED_LIST, 0u);
  const CDS_List* list = thelists.At(DS_NestedIndex(*wrapped));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Size(), 2);
  EXPECT_EQ(list->GetValue(1)->val, 2.0);
  EXPECT_EQ(Encode(array), "{\"default\":[1.0,2.0]}");

  for (const char* text : {"not json", "null", ""}) {
    SCOPED_TRACE(text);
    const RValue* value = Find(Decode(QJRValue(text)), "default");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(RValue_StringText(value), text);
  }
  EXPECT_EQ(Find(Decode(QJRValue(4.5)), "default")->val, 4.5);

  const int object =
      Decode(QJRValue("{\"t\": true, \"n\": null, \"big\": 4294967296, \"nan\": \"@@nan$$\", "
                      "\"o\": {\"x\": [ {} ]}} trailing"));
  EXPECT_EQ(Find(object, "t")->Kind(), VALUE_REAL);  // not a bool
  EXPECT_EQ(Find(object, "t")->val, 1.0);
  EXPECT_EQ(Find(object, "n")->Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Find(object, "big")->Kind(), VALUE_INT64);
  EXPECT_TRUE(std::isnan(Find(object, "nan")->val));
  EXPECT_NE(Find(object, "o")->kind & KIND_MARK_NESTED_MAP, 0u);
  EXPECT_EQ(Encode(object).find("\"o\":{\"x\":[{}]}") != std::string::npos, true) << Encode(object);
  // Destroying the top map takes every nested structure with it.
  DsPools_DestroyMap(object);
  int maxIndex = 0;
  int slots = 0;
  EXPECT_EQ(CountDsMapEntries(maxIndex, slots), 5);   // "array" and the four wrapped ones
  EXPECT_EQ(CountDsListEntries(maxIndex, slots), 1);  // the list of "array"
}

// A method value or script_execute can call them without arguments: the
// missing one reads as undefined instead of past the array.
TEST_F(JsonDs, CallsWithoutArgumentsReadUndefined) {
  using Routine = void (*)(RValue&, CInstance*, CInstance*, int, RValue*);
  // The error the call raises, or what it gives (a map as its encoded text).
  auto outcome = [](Routine routine, int count, RValue* arguments) {
    QJRValue result;
    try {
      routine(result, nullptr, nullptr, count, arguments);
    } catch (const QJKZLException& e) {
      return "error: " + std::string(e.message());
    }
    if (result.Kind() == VALUE_STRING) return std::string(RValue_StringText(&result));
    return RefTypeOf(result.v64) == REFTYPE_DS_MAP ? Encode(RefIndexOf(result.v64)) : "(neither)";
  };
  for (const Routine routine : {F_JSON_Encode, F_JSON_Decode}) {
    QJRValue undefined;
    EXPECT_EQ(outcome(routine, 0, nullptr), outcome(routine, 1, &undefined));
  }
}

TEST_F(JsonDs, ARepeatedKeyKeepsItsFirstValue) {
  const int map = Decode(QJRValue("{\"a\": 1, \"b\": {\"k\": 1, \"k\": [2]}, \"a\": {\"c\": 3}}"));
  EXPECT_EQ(Find(map, "a")->Kind(), VALUE_REAL);
  EXPECT_EQ(Find(map, "a")->val, 1.0);
  EXPECT_EQ(Encode(map), "{\"b\":{\"k\":1.0},\"a\":1.0}");
  int maxIndex = 0, slots = 0;
  EXPECT_EQ(CountDsMapEntries(maxIndex, slots), 2);  // the dropped value made nothing
  EXPECT_EQ(CountDsListEntries(maxIndex, slots), 0);

  const int added = JSONToDSMap("{\"x\": 1, \"\\u0078\": 2}", -1);
  EXPECT_EQ(Find(added, "x")->val, 1.0);
}

// A text json-c takes and what is left of it once its repeated members are
// cut (empty when none repeats).
struct CutCase {
  const char* text;
  const char* kept;
};

void ExpectCut(const CutCase& c) {
  SCOPED_TRACE(c.text);
  EXPECT_EQ(JsonDropRepeatedMembers(c.text), c.kept);
  JsonTree original(json_tokener_parse(c.text));
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(JsonTextMemberCount(c.text) == JsonTreeMemberCount(original.get()), *c.kept == '\0');
  if (*c.kept != '\0') {
    EXPECT_NE(JsonTree(json_tokener_parse(c.kept)), nullptr);
  }
}

// The text json-c is handed again: each member whose key its object already
// had goes with the comma before it, wherever the objects stand.
TEST(JsonFirstMembers, RepeatedMembersAreCutOut) {
  const CutCase cases[] = {
      {"{\"a\":1,\"b\":2}", ""},
      {"[1,{\"a\":1},{\"a\":2}]", ""},
      {"{\"a\":1,\"b\":2,\"a\":3}", "{\"a\":1,\"b\":2}"},
      {"{\"a\":1 , \"a\" : [3,{\"a\":4}] }", "{\"a\":1 }"},
      {"[{'a':1,'a':2}, {\"a\":\"}\",\"a\":0,}] tail", "[{'a':1}, {\"a\":\"}\",}]"},
      {"{\"a\":1, /* ,\"a\":2 */ \"a\":3 // c\n}", "{\"a\":1 // c\n}"},
      {"{\"é\":1,\"\\u00e9\":2,\"\\ud83d\\ude00\":3,\"😀\":4}", "{\"é\":1,\"\\ud83d\\ude00\":3}"},
      {"{\"a\\u0000b\":1,\"a\":2}", "{\"a\\u0000b\":1}"},
      {"{\"o\":{\"k\":1,\"k\":2},\"o\":{\"k\":3,\"k\":4}}", "{\"o\":{\"k\":1}}"},
  };
  for (const CutCase& c : cases) ExpectCut(c);
}

// A block comment ends where json-c ends it: stars inside it pair up, so a
// '/' closes it only after an odd run of them. A member json-c read as
// comment is neither counted nor cut, and the cut text keeps the comment.
TEST(JsonFirstMembers, BlockCommentsEndWhereJsonCEndsThem) {
  const CutCase cases[] = {
      {"{\"a\":1, /** x **/ \"a\":2 */ \"b\":3, \"a\":4}", "{\"a\":1, /** x **/ \"a\":2 */ \"b\":3}"},
      {"{\"a\":1, /***/ \"a\":2 */ \"b\":3}", ""},
      {"{\"a\":1, /****/ \"b\":2, \"a\":3}", "{\"a\":1, /****/ \"b\":2}"},
      {"{\"a\":1, /**/ \"a\":2}", "{\"a\":1}"},
      {"[{\"a\":1}/* *** */, {\"a\":1,\"a\":2}]", "[{\"a\":1}/* *** */, {\"a\":1}]"},
  };
  for (const CutCase& c : cases) ExpectCut(c);
}

TEST_F(JsonDs, TextToMapCreatesOnlyForObjects) {
  int before = 0, slots = 0, maxIndex = 0;
  for (const char* text : {"[1]", "3", "nope", "null"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(JSONToDSMap(text, -1), -1);
    EXPECT_EQ(CountDsMapEntries(maxIndex, slots), 0);
    EXPECT_EQ(CountDsListEntries(maxIndex, slots), 0);
  }
  const int made = JSONToDSMap("{\"a\": 1}", -1);
  ASSERT_GE(made, 0);
  EXPECT_EQ(Find(made, "a")->val, 1.0);
  EXPECT_EQ(JSONToDSMap("{\"a\": 2, \"b\": 3}", made), -1);
  EXPECT_EQ(Find(made, "a")->val, 1.0);  // present keys keep their value
  EXPECT_EQ(Find(made, "b")->val, 3.0);
  before = CountDsMapEntries(maxIndex, slots);
  EXPECT_EQ(JSONToDSMap("{\"a\": {}}", made + 3), -1);  // no map there: nothing kept
  EXPECT_EQ(CountDsMapEntries(maxIndex, slots), before);

  EXPECT_EQ(JSONToDSList("{\"k\": []}", "k", -1), -1);
  EXPECT_EQ(JSONToDSList("{\"k\": 1}", "k", -1), -1);
  const int list = JSONToDSList("{\"k\": [1, \"a\"]}", "k", -1);
  ASSERT_GE(list, 0);
  EXPECT_EQ(thelists.At(list)->Size(), 2);
  EXPECT_EQ(JSONToDSList("{\"k\": [2]}", "k", list), -1);
  EXPECT_EQ(thelists.At(list)->Size(), 3);
}

}  // namespace
