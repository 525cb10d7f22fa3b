// The script properties of curves, channels and points: reading, replacing
// lists, and the errors for wrong elements, indices and ranges.
#include <functional>
#include <string>

#include "tests/Files/Code/ValueTestSupport.h"
#include "tests/Files/Sequence/AnimCurveSupport.h"

namespace {

// Calls property getters and setters straight from their tables, with no script in between. A
// property is found by name, the object is passed as both self and other, and the index travels as
// an int64 value, where ARRAY_INDEX_NO_INDEX means the whole property. What a getter answers lands
// in one value held by the fixture, so a later read replaces an earlier one. The tests compare the
// objects' own fields with what the properties read back.
CInstance* Self(QJObjectBase* object) { return reinterpret_cast<CInstance*>(object); }

RValue IndexValue(int index) {
  RValue value;
  RValue_SetInt64(&value, index);
  return value;
}

class AnimCurvePropertiesTest : public AnimCurveTest {
 protected:
  // The result of the last Get may still hold an array or a string, so it is released before the
  // base fixture tears down.
  void TearDown() override {
    FREE_RValue(&m_result);
    AnimCurveTest::TearDown();
  }
  // The name must match exactly. A miss records a failure but still returns entry 0, because a
  // reference has to name something: the list may not be empty, and later failures in that test
  // may only follow from the wrong property.
  static PropListEntry& Find(PropListEntry* list, int count, const char* name) {
    for (int i = 0; i < count; ++i) {
      if (std::string(list[i].name) == name) return list[i];
    }
    ADD_FAILURE() << name;
    return list[0];
  }
  // Reads the property (index ARRAY_INDEX_NO_INDEX for the whole of it).
  const RValue& Get(PropListEntry& property, QJObjectBase* object, int index = ARRAY_INDEX_NO_INDEX) {
    // Releases the previous result, so a reference kept from an earlier Get now shows the new
    // value. Finish with one result before asking for the next.
    FREE_RValue(&m_result);
    RValue_SetUndefined(&m_result);
    RValue at = IndexValue(index);
    property.getter(m_result, Self(object), Self(object), 1, &at);
    return m_result;
  }
  void Set(PropListEntry& property, QJObjectBase* object, const RValue& value,
           int index = ARRAY_INDEX_NO_INDEX) {
    // The setter finds the value in the first slot and the index in the second, although the count
    // passed is 1. A getter has its index in the first slot.
    RValue arguments[2] = {value, IndexValue(index)};
    RValue scratch;
    RValue_SetUndefined(&scratch);
    property.setter(scratch, Self(object), Self(object), 1, arguments);
  }
  PropListEntry& CurveProperty(const char* name) {
    return Find(AnimCurve_Properties(), kAnimCurveProperties, name);
  }
  PropListEntry& ChannelProperty(const char* name) {
    return Find(AnimCurveChannel_Properties(), kAnimCurveChannelProperties, name);
  }

  RValue m_result{};
};

// Element i of the vector becomes entry i of the array. The caller releases the returned value
// with FREE_RValue.
RValue ArrayValue(std::vector<RValue> elements) {
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(int32_t(elements.size()));
  for (size_t i = 0; i < elements.size(); ++i) array->m_Array[i] = elements[i];
  RValue value;
  RValue_SetArray(&value, array);
  return value;
}

TEST_F(AnimCurvePropertiesTest, ChannelsReadAsANewArrayAndAreReplacedByAnArrayOfChannels) {
  CAnimCurve* curve = g_AnimCurveManager.GetNewCurve();
  CAnimCurveChannel* a = Channel(ANIMCURVE_LINEAR, 16, {});
  CAnimCurveChannel* b = Channel(ANIMCURVE_LINEAR, 16, {});
  const int64_t before = curve->changeIndex;
  RValue list = ArrayValue({ObjectValue(a), ObjectValue(b)});
  Set(CurveProperty("channels"), curve, list);
  // Released before the checks: the curve must keep its channels without help from the array it
  // was given.
  FREE_RValue(&list);
  EXPECT_EQ(curve->channels, (std::vector<CAnimCurveChannel*>{a, b}));
  EXPECT_GT(curve->changeIndex, before);
  // Refers to the fixture's result, so its checks come before the next Get.
  const RValue& whole = Get(CurveProperty("channels"), curve);
  ASSERT_EQ(whole.Kind(), uint32_t(VALUE_ARRAY));
  ASSERT_EQ(whole.pRefArray->m_length, 2);
  EXPECT_EQ(whole.pRefArray->m_Array[1].pObj, b);
  EXPECT_EQ(Get(CurveProperty("channels"), curve, 0).pObj, a);
  // A value that is not an array changes nothing.
  Set(CurveProperty("channels"), curve, Number(3));
  EXPECT_EQ(curve->channels.size(), 2u);
}

TEST_F(AnimCurvePropertiesTest, ErrorsNameTheEntryTheIndexAndTheProperty) {
  CAnimCurve* curve = g_AnimCurveManager.GetNewCurve();
  // Two channels and one point give the element counts quoted in the range errors below.
  curve->channels = {Channel(ANIMCURVE_LINEAR, 16, {}), Channel(ANIMCURVE_LINEAR, 16, {{0, 1}})};
  CAnimCurveChannel* channel = curve->channels[1];
  // The wrong element comes first in one array and second in the other, so the entry number in the
  // message has to be its real position.
  RValue numbers = ArrayValue({Number(1), ObjectValue(channel)});
  RValue points = ArrayValue({ObjectValue(channel->points[0]), ObjectValue(channel)});
  struct Case {
    const char* expected;
    std::function<void()> call;
  };
  // The calls capture by reference and run only in the loop below, so both arrays are released
  // after it.
  const Case cases[] = {
      {"Entry 0 in array passed to channels property is not an animation curve channel",
       [&] { Set(CurveProperty("channels"), curve, numbers); }},
      {"Entry 1 in array passed to points property is not a point",
       [&] { Set(ChannelProperty("points"), channel, points); }},
      {"trying to index a property which is not an array", [&] { Get(CurveProperty("name"), curve, 0); }},
      {"trying to index a property which is not an array",
       [&] { Set(ChannelProperty("type"), channel, Number(1), 2); }},
      {"Trying to access entry 5 in an array with 2 elements",
       [&] { Get(CurveProperty("channels"), curve, 5); }},
      {"Trying to access entry -1 in an array with 1 elements",
       [&] { Get(ChannelProperty("points"), channel, -1); }},
      {"Can't currently set an individual element of the channels property",
       [&] { Set(CurveProperty("channels"), curve, ObjectValue(channel), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(ScriptErrorOf(c.call), c.expected);
  }
  EXPECT_EQ(curve->channels.size(), 2u);  // refused settings change nothing
  EXPECT_EQ(channel->points.size(), 1u);
  FREE_RValue(&numbers);
  FREE_RValue(&points);
}

TEST_F(AnimCurvePropertiesTest, NamesAndNumbersReadBackAsSet) {
  CAnimCurve* curve = g_AnimCurveManager.GetNewCurve();
  CAnimCurveChannel* channel = Channel(ANIMCURVE_LINEAR, 16, {{0, 0}, {1, 1}});
  RValue name;
  RValue_SetUndefined(&name);
  QJCreateString(&name, "ac_x");
  Set(CurveProperty("name"), curve, name);
  // The script string is gone before the name is checked, so the curve cannot depend on this
  // value.
  FREE_RValue(&name);
  EXPECT_EQ(curve->name, "ac_x");
  EXPECT_STREQ(RValue_StringText(&Get(CurveProperty("name"), curve)), "ac_x");
  // A number given as a name is stored as its text.
  Set(ChannelProperty("name"), channel, Number(7));
  EXPECT_EQ(channel->name, "7");
  // The fraction is cut off, not rounded: 3.7 reads back as 3, not 4.
  Set(ChannelProperty("iterations"), channel, Number(3.7));
  EXPECT_EQ(Get(ChannelProperty("iterations"), channel).val, 3.0);
  PropListEntry& posx = Find(CurvePoint_Properties(), kCurvePointProperties, "posx");
  Set(posx, channel->points[1], Number(0.5));
  EXPECT_EQ(Get(posx, channel->points[1]).val, 0.5);
  // With the second point moved from x 1 to 0.5, the line runs from (0, 0) to (0.5, 1), so 0.25
  // lies halfway and gives 0.5. At the old position it would give 0.25.
  EXPECT_EQ(channel->Evaluate(0.25f), 0.5f);
}

}  // namespace
