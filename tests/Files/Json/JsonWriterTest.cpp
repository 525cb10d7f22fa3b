// The text writer against json-c printing the tree EncodeValue builds: every
// kind of value, nesting, cycles, keys that share a text, in the three
// layouts. Any difference is a fault of the writer.
#include <gtest/gtest.h>
#include <json.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Code/StandardObjects.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Json/JsonCallbacks.h"
#include "Files/Json/JsonEncode.h"
#include "Files/Json/JsonWriter.h"
#include "tests/Files/Code/ObjectTestSupport.h"
#include "tests/Files/Json/DsPoolTestSupport.h"

namespace {

using json_test::Nested;
using json_test::NewList;
using json_test::NewMap;

// Builds values, writes them with JsonWriter and demands the very text json-c prints for the
// matching tree. ExpectSameText does this for one value in all three layouts; whole maps and runs
// of values have their own entry points and are compared in the last test. Take and TreeText turn
// the two results into std::string and release what they came from. Each test starts with fresh
// prototypes and newly initialised map and list pools, so nothing carries over from the test
// before.
class JsonWriterTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    StandardObjects_Reset();
    SharedPrototypes_Reset();
    DataStructures_Reset();
    DataStructures_Init();
  }
  void TearDown() override {
    // Maps and lists can hold script values, so they are emptied before the base class tears down.
    DataStructures_Reset();
    ObjectTest::TearDown();
  }

  static RValue Raw(uint32_t kind, int64_t payload) {
    RValue value;
    value.v64 = payload;
    value.flags = 0;
    value.kind = kind;
    return value;
  }
  static QJObjectBase* Struct() {
    QJRValue made;
    JS_StandardBuiltInObjectConstructor(made, nullptr, nullptr, 0, nullptr);
    return made.pObj;
  }

  // A null result becomes "(none)", which keeps "wrote nothing" apart from the JSON text null. The
  // block is released on return, after the text has been copied.
  static std::string Take(char* text) {
    QJScopedBlock owner(&text);
    return text != nullptr ? text : "(none)";
  }
  // Takes over the tree. json-c keeps the printed text inside the object, so it has to be copied
  // out before the tree is released, which the std::string result does. A null pointer is json-c's
  // form of the value null.
  static std::string TreeText(json_object* json, int flags) {
    const JsonTree tree(json);
    return json != nullptr ? json_object_to_json_string_ext(json, flags) : "null";
  }

  // The writer's text equals json-c's in every layout.
  static void ExpectSameText(const RValue& value) {
    for (const auto& [layout, flags] : kLayouts) {
      SCOPED_TRACE(flags);
      EXPECT_EQ(Take(JsonWriter_Value(&value, layout)), TreeText(EncodeValue("", &value), flags));
    }
  }
  // Each writer layout is paired with the json-c flags that must print the same. A wrong pair
  // would report differences that are not the writer's.
  static constexpr std::pair<JsonLayout, int> kLayouts[] = {
      {JsonLayout::Plain, JSON_C_TO_STRING_PLAIN},
      {JsonLayout::Spaced, JSON_C_TO_STRING_SPACED},
      {JsonLayout::Pretty, JSON_C_TO_STRING_PRETTY},
  };
};

TEST_F(JsonWriterTest, ScalarsAreWrittenAsJsonCPrintsThem) {
  // Covers a signed zero, fractions with no exact binary form such as 0.1 and 2.0 / 3, and the
  // smallest and largest positive doubles, 5e-324 and 1.7976931348623157e308. NaN and the
  // infinities are no JSON numbers and take the marked-string form.
  const double reals[] = {0.0,
                          -0.0,
                          0.1,
                          3.0,
                          -2.5,
                          1e21,
                          1e-7,
                          1e100,
                          5e-324,
                          1.7976931348623157e308,
                          123456789012345678.0,
                          2.0 / 3,
                          NAN,
                          INFINITY,
                          -INFINITY,
                          100.0,
                          1e16,
                          123.456e-300};
  for (double real : reals) {
    SCOPED_TRACE(real);
    ExpectSameText(QJRValue(real));
  }
  // Chosen around the points where the form changes: 2147483646 is plain digits, 2147483647 gains
  // ".0", and 9007199254740993 needs the marked hex string.
  const int64_t int64s[] = {0,
                            2147483646,
                            2147483647,
                            -2147483647,
                            -2147483648LL,
                            4294967296,
                            9007199254740993,
                            std::numeric_limits<int64_t>::min(),
                            std::numeric_limits<int64_t>::max()};
  for (int64_t number : int64s) {
    SCOPED_TRACE(number);
    ExpectSameText(Raw(VALUE_INT64, number));
  }
  for (const char* text :
       {"", "a/b", "quote \" back \\", "\b\f\n\r\t", "\x01\x1f\x7f", "é ü 😀", "</script>"}) {
    SCOPED_TRACE(text);
    ExpectSameText(QJRValue(text));
  }
  const RValue others[] = {
      Raw(VALUE_INT32, -7),
      Raw(VALUE_BOOL, 0x3FF0000000000000),
      Raw(VALUE_BOOL, 0),
      Raw(VALUE_UNDEFINED, 0),
      Raw(VALUE_PTR, 0),
      Raw(VALUE_PTR, 0x1234),
      Raw(VALUE_VEC3, 0),
      Raw(VALUE_OBJECT, 0),
      Raw(VALUE_REF, MakeRefPayload(REFTYPE_DS_MAP, 3)),
      Raw(VALUE_REF, MakeRefPayload(REFTYPE_SPRITE, 4)),
  };
  for (const RValue& other : others) {
    SCOPED_TRACE(other.kind);
    ExpectSameText(other);
  }
}

TEST_F(JsonWriterTest, InheritedNamesAreHiddenInSmallAndLargeStructsAlike) {
  // A few members, and more members than the writer compares in place.
  for (int members : {3, 40}) {
    SCOPED_TRACE(members);
    QJObjectBase* prototype = Struct();
    // The prototype's values are the string "p" and the object's are numbers, so the text shows
    // whose member was written.
    for (const char* name : {"m0", "m2", "m30", "own"}) prototype->Add(name, QJRValue("p"), MEMBER_DEFAULT);
    QJObjectBase* object = Struct();
    object->m_pPrototype = prototype;
    for (int i = 0; i < members; ++i)
      object->Add(("m" + std::to_string(i)).c_str(), double(i), MEMBER_DEFAULT);
    RValue value;
    RValue_SetObject(&value, object);
    ExpectSameText(value);
    const std::string text = Take(JsonWriter_Value(&value, JsonLayout::Plain));
    for (const char* name : {"\"m0\"", "\"m2\"", "\"m30\"", "\"own\""}) {
      SCOPED_TRACE(name);
      // Finds the name once and then searches on from the next character; a second hit would mean
      // that the hidden member was written too.
      const size_t first = text.find(name);
      ASSERT_NE(first, std::string::npos);
      EXPECT_EQ(text.find(name, first + 1), std::string::npos);
    }
    // With 3 members the object stops at m2, so m30 is inherited and reads "p". With 40 it has its
    // own m30, and the prototype's must not appear.
    EXPECT_EQ(text.find("\"m30\":\"p\""), members > 30 ? std::string::npos : text.find("\"m30\""));
  }
}

TEST_F(JsonWriterTest, ContainersNestingAndCyclesAreWrittenAsJsonCPrintsThem) {
  QJObjectBase* prototype = Struct();
  prototype->Add("shared", 1.0, MEMBER_DEFAULT);
  prototype->Add("inherited", QJRValue("p"), MEMBER_DEFAULT);
  QJObjectBase* object = Struct();
  object->m_pPrototype = prototype;
  object->Add("shared", 5.0, MEMBER_DEFAULT);
  object->Add("me", object, MEMBER_DEFAULT);  // a cycle: null
  QJObjectBase* empty = Struct();
  object->Add("empty", empty, MEMBER_DEFAULT);

  QJRValue array;
  QJArraySet(array, 0, QJRValue(1.0));
  // Index 1 is skipped, so the array has an element that was never assigned, and both paths must
  // write it alike.
  QJArraySet(array, 2, QJRValue("x"));
  QJRValue emptyArray;
  RValue_SetArray(&emptyArray, ARRAY_RefAlloc());
  QJArraySet(array, 3, emptyArray);
  object->Add("array", array, MEMBER_DEFAULT);

  // A map whose keys 1 and "1" share a text, a nested list, a nested empty
  // map and itself.
  const int map = NewMap();
  const int list = NewList();
  const int inner = NewMap();
  CDS_Map* m = themaps.At(map);
  const QJRValue one(1.0), oneText("1"), half(1.5), a("a"), l("l"), e("e"), self("self");
  const QJRValue two(2.0), three(3.0);
  m->Add(&a, &two);
  // The real 1 and the string "1" are separate map keys, but a json-c object holds one value per
  // key text. The writer must settle on the same single member and the same value.
  m->Add(&one, &two);
  m->Add(&oneText, &three);
  m->Add(&half, &three);
  // The mark makes the number stand for the contents of that list or map, not for a plain number.
  const QJRValue nestedList = Nested(list, KIND_MARK_NESTED_LIST);
  const QJRValue nestedInner = Nested(inner, KIND_MARK_NESTED_MAP);
  const QJRValue nestedSelf = Nested(map, KIND_MARK_NESTED_MAP);
  m->Add(&l, &nestedList);
  m->Add(&e, &nestedInner);
  m->Add(&self, &nestedSelf);
  thelists.At(list)->Add(&array);
  thelists.At(list)->Add(&half);
  // A reference, unlike a nested mark, is written as its "@ref ds_map(...)" string, so the map's
  // contents do not appear here.
  object->Add("map", Raw(VALUE_REF, MakeRefPayload(REFTYPE_DS_MAP, map)), MEMBER_DEFAULT);

  RValue value;
  RValue_SetObject(&value, object);
  ExpectSameText(value);
  ExpectSameText(array);
  ExpectSameText(nestedSelf);
  ExpectSameText(nestedList);
  // A mark naming no map is the reference reader's error on both paths.
  const QJRValue dangling = Nested(map + 7, KIND_MARK_NESTED_MAP);
  // QJFree, like json_object_put below, matters only if nothing is thrown: the result is then
  // released while the test fails.
  EXPECT_ANY_THROW(QJFree(JsonWriter_Value(&dangling, JsonLayout::Plain)));
  EXPECT_ANY_THROW(json_object_put(EncodeValue("", &dangling)));

  for (const auto& [layout, flags] : kLayouts) {
    SCOPED_TRACE(flags);
    EXPECT_EQ(Take(JsonWriter_DsMap(map, layout)), TreeText(EncodeDSMap(map), flags));
    EXPECT_EQ(Take(JsonWriter_DsMap(inner, layout)), TreeText(EncodeDSMap(inner), flags));
    // At the top level an id without a map gives no text, where the same id inside a nested mark
    // throws.
    EXPECT_EQ(Take(JsonWriter_DsMap(map + 7, layout)), "(none)");
    const RValue values[] = {value, array, two};
    JsonTree tree(json_object_new_array());
    // json_object_array_add takes over each encoded element, so releasing the array releases them
    // all.
    for (const RValue& v : values) json_object_array_add(tree.get(), EncodeValue("", &v));
    EXPECT_EQ(Take(JsonWriter_Values(3, values, layout)), json_object_to_json_string_ext(tree.get(), flags));
    // With a count of 0 the result is an empty array, whatever the pointer leads to.
    EXPECT_EQ(Take(JsonWriter_Values(0, values, layout)), TreeText(json_object_new_array(), flags));
  }
}

}  // namespace
