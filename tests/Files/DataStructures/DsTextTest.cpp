// The data-structure text form: the value record byte for byte, the older
// layouts, the list and map records, the legacy map text, and texts that are
// refused rather than trusted.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/RefArray.h"
#include "Files/DataStructures/DsText.h"
#include "tests/Files/DataStructures/DsTestSupport.h"
#include "tests/common/RecordingConsole.h"

namespace {

// Tests the text form from both sides, writing structures with TextOf and parsing hand-built
// HexRecord texts back into lists and maps. The fixture routes dbg_csol to a recording console, so
// a test can check the complaint about an unsupported kind as well as the value that results.
class DsTextTest : public DsTest {
 protected:
  void SetUp() override {
    DsTest::SetUp();
    // The global console pointer is saved before it is replaced, so TearDown can put back whatever
    // the base fixture left there.
    saved_ = dbg_csol;
    dbg_csol = &console_;
  }
  void TearDown() override {
    // Restored before console_ is destroyed with the fixture; otherwise the global would point at
    // a dead object.
    dbg_csol = saved_;
    DsTest::TearDown();
  }

  RecordingConsole console_;
  tagIConsole* saved_ = nullptr;
};

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative char values.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Shows a value with its kind, arrays element by element.
std::string Described(const RValue& value) {
  switch (value.Kind()) {
    case VALUE_ARRAY: {
      std::string shown = "[";
      const RefDynamicArrayOfRValue* array = value.pRefArray;
      // A missing array object ends the loop at once and shows as "[]", the same as an array of
      // length zero.
      for (int i = 0; array != nullptr && i < array->m_length; ++i) {
        if (i > 0) shown += ",";
        shown += Described(array->m_Array[i]);
      }
      return shown + "]";
    }
    case VALUE_STRING: {
      const char* text = RValue_StringText(&value);
      // A null text pointer and an empty text are shown differently, because the layouts differ
      // here: an empty string reads back as <no text> in the current layout but as "" in layouts 1
      // and 2.
      return text != nullptr ? "\"" + std::string(text) + "\"" : "<no text>";
    }
    case VALUE_BOOL:
      return value.val != 0 ? "true" : "false";
    case VALUE_INT32:
      return "i32:" + std::to_string(value.v32);
    case VALUE_UNDEFINED:
      return "undefined";
    default:
      // Numbers land here, and so do 64-bit integers and references, which carry no prefix of
      // their own.
      return TextForm(value);
  }
}

std::string ListShown(const CDS_List& list) {
  std::string shown;
  list.ForEach([&shown](const RValue& value) {
    if (!shown.empty()) shown += " ";
    shown += Described(value);
  });
  return shown;
}

TEST_F(DsTextTest, ListTextByteForByte) {
  CDS_List list;
  const QJRValue one(1.0);
  const QJRValue a = Str("a");
  const QJRValue undefined;
  list.Add(&one);
  list.Add(&a);
  list.Add(&undefined);
  // Words are little-endian: 2F010000 is 0x12F, the list tag 303, followed by the count 3. Then
  // come kind 0 with the eight bytes of 1.0, kind 1 with length 1 and the byte 61 for "a", and
  // kind 5, which has no payload.
  const std::string expected =
      "2F010000"
      "03000000"
      "00000000"
      "000000000000F03F"
      "01000000"
      "01000000"
      "61"
      "05000000";
  EXPECT_EQ(TextOf(list), expected);

  // The writer produces upper-case digits, but the reader has to take both cases.
  for (const std::string& text : {expected, Lower(expected)}) {
    SCOPED_TRACE(text);
    CDS_List read;
    ASSERT_TRUE(read.ReadFromString(text.c_str(), false));
    EXPECT_EQ(ListShown(read), "1 \"a\" undefined");
    EXPECT_EQ(read.Capacity(), 3) << "storage sized to the count read";
  }
}

TEST_F(DsTextTest, EveryKindRoundTripsOrIsReportedUnsupported) {
  CDS_List list;
  const QJRValue nested = ArrayOf({QJRValue(2.0), ArrayOf({Str("x")}), QJRValue()});
  // The top bit and the low digits are both set, so a trip through a double or a 32-bit field
  // would change the value.
  RValue int64 = Raw(VALUE_INT64, static_cast<int64_t>(0x8123456789ABCDEFull));
  RValue reference = Raw(VALUE_REF, static_cast<int64_t>(0x0200000100000007ull));
  const RValue truth = BoolValue(1.0);
  const RValue small = Int32Value(-5);
  // A struct is kind 6, which the writer reports and cannot store. It sits before the last
  // element, so the test also shows that the elements after it stay aligned when read back.
  const RValue structValue = ObjectValue(NewStruct());
  const QJRValue empty = Str("");
  for (const RValue* value : {static_cast<const RValue*>(&nested), static_cast<const RValue*>(&int64),
                              static_cast<const RValue*>(&reference), &truth, &small, &structValue,
                              static_cast<const RValue*>(&empty)}) {
    list.Add(value);
  }
  const std::string text = TextOf(list);
  EXPECT_NE(console_.text.find("Attempting to WriteValue for unsupported type 6\n"), std::string::npos);

  CDS_List read;
  ASSERT_TRUE(read.ReadFromString(text.c_str(), false));
  EXPECT_EQ(ListShown(read), "[2,[\"x\"],undefined] " + TextForm(int64) + " " + TextForm(reference) +
                                 " true i32:-5 undefined <no text>");
  // The text comparison above could hide a lost bit or a changed kind, so the raw 64 bits and the
  // kind are compared as well.
  EXPECT_EQ(read.GetValue(1)->v64, int64.v64);
  EXPECT_EQ(read.GetValue(1)->Kind(), VALUE_INT64);
  EXPECT_EQ(read.GetValue(2)->v64, reference.v64);
  EXPECT_EQ(read.GetValue(2)->Kind(), VALUE_REF);
  EXPECT_NE(read.Proxy(), nullptr) << "the array read back makes the list's proxy";
}

TEST_F(DsTextTest, NestedMarksAreNotWritten) {
  CDS_List list;
  const RValue marked = Marked(4, KIND_MARK_NESTED_MAP);
  list.Add(&marked);
  // The mark is stripped from the kind word: the record holds plain kind 0 and the number 4.
  EXPECT_EQ(TextOf(list), HexRecord().Int(303).Int(1).Int(0).Real(4).Hex());
  CDS_List read;
  // The top bit is set on kind 0 and no number follows. The reader must not mask the bit off and
  // treat the element as a number; it yields a plain undefined, and the whole list is still
  // accepted.
  const std::string markedText = HexRecord().Int(303).Int(1).Int(static_cast<int32_t>(0x80000000u)).Hex();
  ASSERT_TRUE(read.ReadFromString(markedText.c_str(), false));
  EXPECT_EQ(read.GetValue(0)->kind, static_cast<uint32_t>(VALUE_UNDEFINED))
      << "a kind word with a mark is unsupported";
}

// Hand-built texts in the older layouts: tag 302 reads layout 3, tag 301
// layout 2, and the old-format flag layout 1 whatever the tag.
TEST_F(DsTextTest, OlderLayouts) {
  struct Case {
    const char* name;
    std::string text;
    bool oldFormat;
    const char* shown;
  };
  // In layout 3 an array starts with a row count: one row of length 2 becomes the flat [1,2],
  // while two rows of lengths 1 and 0 become [[5],[]]. Layout 2 keeps even a single row nested,
  // giving [[6]], and its kinds 13 and 7 are bare words that read as false and 0. Layout 1 stores
  // a kind, a number and a text for an element, and the text is what survives.
  const Case cases[] = {
      {"layout 3, one row",
       HexRecord().Int(302).Int(1).Int(2).Int(1).Int(2).Int(0).Real(1).Int(0).Real(2).Hex(), false, "[1,2]"},
      {"layout 3, rows", HexRecord().Int(302).Int(1).Int(2).Int(2).Int(1).Int(0).Real(5).Int(0).Hex(), false,
       "[[5],[]]"},
      {"layout 3, other kinds as now", HexRecord().Int(302).Int(2).Int(7).Int(9).Int(1).Int(0).Hex(), false,
       "i32:9 <no text>"},
      {"layout 2", HexRecord().Int(301).Int(5).Int(0).Real(3).Int(1).Int(0).Int(13).Int(7).Int(5).Hex(),
       false, "3 \"\" false i32:0 undefined"},
      {"layout 2, arrays always rows", HexRecord().Int(301).Int(1).Int(2).Int(1).Int(1).Int(0).Real(6).Hex(),
       false, "[[6]]"},
      {"layout 2, a struct with no object", HexRecord().Int(301).Int(2).Int(6).Int(0).Real(1).Hex(), false,
       "undefined 1"},
      {"layout 1", HexRecord().Int(303).Int(2).Int(0).Real(9).Text("nine").Int(1).Real(0).Text(nullptr).Hex(),
       true, "\"nine\" \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDS_List list;
    ASSERT_TRUE(list.ReadFromString(c.text.c_str(), c.oldFormat));
    EXPECT_EQ(ListShown(list), c.shown);
  }
}

TEST_F(DsTextTest, OldFormatFlagTurnsElementsIntoTexts) {
  CDS_List list;
  // The kinds 0, 5 and 2 would normally mean a number, an undefined and an array. With the flag
  // set they do not matter, and kind 2 is not followed by any array data.
  const std::string text = HexRecord()
                               .Int(301)
                               .Int(3)
                               .Int(0)
                               .Real(1)
                               .Text("1")
                               .Int(5)
                               .Real(0)
                               .Text("u")
                               .Int(2)
                               .Real(0)
                               .Text("a")
                               .Hex();
  ASSERT_TRUE(list.ReadFromString(text.c_str(), true));
  EXPECT_EQ(ListShown(list), "\"1\" \"u\" \"a\"");
  list.ForEach([](const RValue& value) { EXPECT_EQ(value.Kind(), VALUE_STRING); });
}

// A text the list cannot take leaves it as it was, whatever the reason.
TEST_F(DsTextTest, RefusedListTextsLeaveTheList) {
  std::string deep = HexRecord().Int(303).Int(1).Hex();
  // One level is a kind word 2 and a length 1, so the loop wraps the final undefined in one array
  // more than the limit. The list itself does not count as a level, as deepEnough shows with
  // exactly kDsTextMaxDepth arrays.
  for (int i = 0; i < kDsTextMaxDepth + 1; ++i) deep += HexRecord().Int(2).Int(1).Hex();
  deep += HexRecord().Int(5).Hex();
  std::string deepEnough = HexRecord().Int(303).Int(1).Hex();
  for (int i = 0; i < kDsTextMaxDepth; ++i) deepEnough += HexRecord().Int(2).Int(1).Hex();
  deepEnough += HexRecord().Int(5).Hex();

  struct Case {
    const char* name;
    std::string text;
  };
  // In the nested-counts case the lengths 8, 6, 4 and 2 are followed by exactly 8, 6, 4 and 2
  // words, so each passes a check of one word per element. Together with the outermost array they
  // claim 21 elements, yet only 10 words follow the list's count. Refusing it takes a running
  // total, not just a check per array.
  const Case cases[] = {
      {"a stack's tag", HexRecord().Int(103).Int(0).Hex()},
      {"the lowest tag", HexRecord().Int(INT32_MIN + 3).Int(0).Hex()},
      {"no text", ""},
      {"not hex", "zz"},
      {"a count beyond the bytes", HexRecord().Int(303).Int(0x10000000).Int(5).Hex()},
      {"a negative count", HexRecord().Int(303).Int(-1).Hex()},
      {"an array count beyond the bytes", HexRecord().Int(303).Int(1).Int(2).Int(0x7FFFFFFF).Hex()},
      {"arrays nested too deep", deep},
      // Each count fits what remains after it, but together they claim far
      // more elements than the text could hold.
      {"nested counts claiming more than the text together", HexRecord()
                                                                 .Int(303)
                                                                 .Int(1)
                                                                 .Int(2)
                                                                 .Int(8)
                                                                 .Int(2)
                                                                 .Int(6)
                                                                 .Int(2)
                                                                 .Int(4)
                                                                 .Int(2)
                                                                 .Int(2)
                                                                 .Int(2)
                                                                 .Int(0)
                                                                 .Hex()},
      {"layout 3 rows beyond the bytes", HexRecord().Int(302).Int(1).Int(2).Int(3).Int(1000).Hex()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDS_List list;
    const QJRValue kept = Str("kept");
    // An element is put in first so that a reader which clears or partly fills the list before
    // failing would be noticed.
    list.Add(&kept);
    EXPECT_FALSE(list.ReadFromString(c.text.c_str(), false));
    EXPECT_EQ(ListShown(list), "\"kept\"");
  }
  CDS_List list;
  EXPECT_TRUE(list.ReadFromString(deepEnough.c_str(), false)) << "256 levels are read";
}

// Records cut short read as zeros, numbers and empty texts; the count still
// has to fit in the bytes that are there.
TEST_F(DsTextTest, TruncatedRecordsReadAsZero) {
  CDS_List list;
  // The second element has its kind word 7 but only two of the four value bytes. The count of 2
  // still fits the bytes present, so the text is accepted and the value becomes 0.
  const std::string text = HexRecord().Int(303).Int(2).Int(0).Real(1).Int(7).Hex() + "0000";
  ASSERT_TRUE(list.ReadFromString(text.c_str(), false));
  EXPECT_EQ(ListShown(list), "1 i32:0");
}

TEST_F(DsTextTest, MapRecordsAndLegacyText) {
  CDS_Map map;
  const QJRValue key = Str("k");
  const QJRValue value(2.0);
  map.Add(&key, &value);
  const std::string text = TextOf(map);
  // An entry is two value records in a row, key then value, after the tag 403 and the entry count.
  EXPECT_EQ(text, HexRecord().Int(403).Int(1).Int(1).Text("k").Int(0).Real(2).Hex());

  struct Case {
    const char* name;
    std::string text;
    bool accepted;
    const char* entries;  // key=value, sorted
  };
  // A legacy entry is flag:key:value, with commas between entries. Flag bit 1 marks a string key
  // and bit 2 a string value, so 2:3FF0:6263 gives 1="bc". Numbers are the hex of a double with
  // the high byte first, filled with zeros on the right: 40 is 2 and 3FF0 is 1. An odd last digit
  // is dropped, as in 3FF0F, and digits past the sixteenth are ignored.
  const Case cases[] = {
      {"current", text, true, "\"k\"=2"},
      {"a key twice keeps the first",
       HexRecord().Int(403).Int(2).Int(1).Text("k").Int(0).Real(1).Int(1).Text("k").Int(0).Real(2).Hex(),
       true, "\"k\"=1"},
      {"tag 402 reads layout 3", HexRecord().Int(402).Int(1).Int(0).Real(1).Int(2).Int(1).Int(1).Int(5).Hex(),
       true, "1=[undefined]"},
      {"legacy", "1:61:3FF0000000000000", true, "\"a\"=1"},
      {"legacy duplicates kept", "1:61:3FF0,1:61:4000,2:3FF0:6263", true, "\"a\"=1 \"a\"=2 1=\"bc\""},
      {"legacy, short number", "0:40:3FF0F", true, "2=1"},
      {"legacy, odd string digits", "3:616:626", true, "\"a\"=\"b\""},
      {"legacy, lower case", "1:6a:3FF0", true, "\"j\"=1"},
      {"legacy, long number", "0:3FF00000000000001234:0", true, "1=0"},
      {"legacy, cut after the key", "1:61", true, "\"a\"=0"},
      {"legacy, trailing comma", "1:61:3FF0,", true, "\"a\"=1"},
      {"legacy, flag only", "1:", true, ""},
      {"a list's tag", HexRecord().Int(303).Int(0).Hex(), false, ""},
      {"one character", "1", false, ""},
      {"a count beyond the bytes", HexRecord().Int(403).Int(3).Int(5).Int(5).Hex(), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDS_Map read;
    const QJRValue old = Str("old");
    // Unlike a list, a map loses its old entries even when the text is refused, and this entry
    // makes that visible.
    read.Add(&old, &old);
    EXPECT_EQ(read.ReadFromString(c.text.c_str(), false), c.accepted);
    std::vector<std::string> shown;
    read.ForEach([&shown](const MapStore& entry) {
      shown.push_back(Described(entry.m_key) + "=" + Described(entry.m_value));
    });
    // A quote sorts before a digit, so string keys come ahead of number keys in the expected text.
    std::sort(shown.begin(), shown.end());  // iteration follows the hash buckets
    std::string entries;
    for (const std::string& entry : shown) {
      if (!entries.empty()) entries += " ";
      entries += entry;
    }
    EXPECT_EQ(entries, c.entries) << "the map is emptied first, also for a refused text";
  }
  CDS_Map nothing;
  // A null text is refused like an unreadable one.
  EXPECT_FALSE(nothing.ReadFromString(nullptr, false));
}

TEST_F(DsTextTest, ValueRecordsAlone) {
  CStream stream;
  const QJRValue values[] = {QJRValue(0.5), Str("hi"), ArrayOf({})};
  for (const QJRValue& value : values) WriteValue(stream, value);
  const RValue unset = Raw(VALUE_UNSET);
  WriteValue(stream, unset);
  // Checked before anything is read back, so the match can only come from the writer's message.
  EXPECT_NE(console_.text.find("unsupported type 16777215"), std::string::npos);
  // Writing leaves the position at the end, so the stream must be rewound before the records are
  // read.
  stream.SetPosition(0);
  std::string shown;
  for (int i = 0; i < 4; ++i) {
    QJRValue read;
    // An unsupported kind is not a failure: the fourth read reports it on the console, gives
    // undefined and still returns true.
    EXPECT_TRUE(ReadValue(read, stream, DS_LAYOUT_CURRENT));
    shown += Described(read) + " ";
  }
  EXPECT_EQ(shown, "0.50 \"hi\" [] undefined ");
  EXPECT_NE(console_.text.find("Attempting to ReadValue for unsupported type 16777215\n"), std::string::npos);
}

}  // namespace
