// Effect instances on room layers: ids, parameters as the owner's members,
// the once-a-frame step, the room events and what enabling changes.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>

#include "Files/Code/ObjectCasts.h"
#include "Files/Code/RefString.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Effects/EffectInstance.h"
#include "Files/Effects/EffectsManager.h"
#include "Files/Room/LayerRecords.h"
#include "tests/Files/Room/LayerTestSupport.h"

namespace {

// Owners with counting methods are put on room layers through effect instances, the shared manager
// is driven by hand, and the counts show whom it called. Keys join method name and owner tag, as
// in "step:1", so one map tells instances apart, and a key never counted reads 0. The map and the
// manager outlive a single test, so SetUp clears the one and TearDown resets the other. The
// parameter tests use the same owners but read values back through the instance.
std::map<std::string, int> g_calls;

// An owner method that counts its calls under the owner's "tag".
template <const char* Name>
void Count(RValue&, CInstance* self, CInstance*, int, RValue*) {
  // An owner without a tag counts under -1, so a call on the wrong object shows up under its own
  // key.
  const RValue* tag = AsObject(self)->FindValue("tag");
  g_calls[std::string(Name) + ":" + std::to_string(tag != nullptr ? int(tag->val) : -1)]++;
}
// Named arrays because a string literal cannot be a template argument; Count needs an object with
// static storage.
constexpr char kStep[] = "step";
constexpr char kRoomStart[] = "room_start";

class EffectsManagerTest : public layer_test::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    g_calls.clear();
  }
  void TearDown() override {
    // Before the base fixture goes down, the reverse of the order in SetUp.
    Effects_Manager().Reset();
    LayerTest::TearDown();
  }
  // An instance whose owner struct counts "step" and "room_start".
  EffectInstance* Counting(int tag) {
    QJObjectBase* owner = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    owner->Add("tag", double(tag), MEMBER_DEFAULT);
    owner->Add("step", JS_SetupFunction(Count<kStep>, 0, false), MEMBER_DEFAULT);
    owner->Add("room_start", JS_SetupFunction(Count<kRoomStart>, 0, false), MEMBER_DEFAULT);
    return new EffectInstance(owner, &m_info);
  }
  CLayer* LayerWith(const char* name, EffectInstance* effect) {
    CLayer* layer = CLayerManager::AddLayer(Room(), 0, name);
    RValue value;
    RValue_SetObject(&value, effect);
    layer->SetEffect(&value);
    // The room lists its effect layers by id, separately from the effect the layer holds, so both
    // are set.
    Room()->AddEffectLayerID(layer->m_id);
    return layer;
  }

  // Instances are given its address, so it is a fixture member and lasts through TearDown. A test
  // that needs parameters fills it before calling Counting.
  EffectInfo m_info;
};

TEST_F(EffectsManagerTest, IdsCountFromOneAndWrapToZero) {
  EffectID_Set(0);
  EXPECT_EQ(GetNextEffectID(), 1);
  // One past the largest int32 would overflow; the counter goes to 0 instead of a negative id,
  // then on to 1.
  EffectID_Set(INT32_MAX);
  EXPECT_EQ(GetNextEffectID(), 0);
  EXPECT_EQ(GetNextEffectID(), 1);
}

TEST_F(EffectsManagerTest, ASharedInstanceStepsOnceAFrameAndHiddenLayersOnlyGetRoomEvents) {
  EffectsManager& manager = Effects_Manager();
  EffectInstance* shared = Counting(1);
  LayerWith("a", shared);
  LayerWith("b", shared);
  CLayer* hidden = LayerWith("c", Counting(2));
  hidden->m_visible = false;
  manager.StepEffectsForRoom(Room());
  manager.StepEffectsForRoom(Room());
  // Two layers over two frames would make 4 if each layer stepped its effect.
  EXPECT_EQ(g_calls["step:1"], 2);
  EXPECT_EQ(g_calls["step:2"], 0);
  manager.ExecuteEffectEventsForRoom("room_start", Room(), false);
  EXPECT_EQ(g_calls["room_start:2"], 1);
  EXPECT_EQ(g_calls["room_start:1"], 2);  // once per layer: events are not deduplicated
  // With true the hidden layer is passed over, so its count stays at the 1 that the call with
  // false gave it.
  manager.ExecuteEffectEventsForRoom("room_start", Room(), true);
  EXPECT_EQ(g_calls["room_start:2"], 1);
}

TEST_F(EffectsManagerTest, EnablingActsFromTheNextStep) {
  CLayer* layer = LayerWith("a", Counting(1));
  layer->m_effectEnabledRequested = false;  // what layer_enable_fx(false) does
  EXPECT_TRUE(layer->m_effectEnabled);
  Effects_Manager().StepEffectsForRoom(Room());
  EXPECT_FALSE(layer->m_effectEnabled);
  // The request is taken up before effects are stepped, so the same call that disables the layer
  // already skips it.
  EXPECT_EQ(g_calls["step:1"], 0);
  layer->m_effectEnabledRequested = true;
  Effects_Manager().StepEffectsForRoom(Room());
  EXPECT_EQ(g_calls["step:1"], 1);
}

TEST_F(EffectsManagerTest, ParametersLiveOnTheOwner) {
  EffectParameterInfo scale;
  scale.name = "g_Scale";
  scale.type = kEffectTypeFloat;
  scale.elements = 2;
  const float pair[2] = {1.5f, -2.0f};
  // Defaults are raw bytes: two floats of 4 bytes each. Both values are exact in binary, so the
  // doubles read back compare equal.
  scale.defaults.resize(8);
  std::memcpy(scale.defaults.data(), pair, 8);
  EffectParameterInfo count;
  count.name = "g_Count";
  count.type = kEffectTypeInt;
  count.elements = 1;
  // The int 7 as four bytes, lowest first.
  count.defaults = {7, 0, 0, 0};
  m_info.parameters = {scale, count};

  EffectInstance* effect = Counting(1);
  effect->SetDefaultValues();
  const RValue* pairValue = effect->GetParamVar("g_Scale");
  ASSERT_NE(pairValue, nullptr);
  ASSERT_EQ(pairValue->Kind(), VALUE_ARRAY);
  ASSERT_EQ(pairValue->pRefArray->m_length, 2);
  EXPECT_EQ(pairValue->pRefArray->m_Array[1].val, -2.0);
  const RValue* countValue = effect->GetParamVar("g_Count");
  ASSERT_EQ(countValue->Kind(), VALUE_INT32);
  EXPECT_EQ(countValue->v32, 7);

  // A member that is no parameter is not one, even when the owner has it.
  EXPECT_EQ(effect->GetParamVar("tag"), nullptr);
  RValue five;
  RValue_SetReal(&five, 5);
  EXPECT_FALSE(effect->SetParamVar("tag", &five));
  EXPECT_TRUE(effect->SetParamVar("g_Count", &five));
  // Read as a real: the set replaced the int32 default with the kind it was given.
  EXPECT_EQ(effect->GetParamVar("g_Count")->val, 5.0);

  RValue names;
  RValue_SetUndefined(&names);
  ASSERT_TRUE(effect->GetParamNames(&names));
  ASSERT_EQ(names.pRefArray->m_length, 2);
  EXPECT_STREQ(RValue_StringText(&names.pRefArray->m_Array[0]), "g_Scale");
  FREE_RValue(&names);
}

TEST_F(EffectsManagerTest, InstancesNeedTheirShaderOrScript) {
  EffectsManager& manager = Effects_Manager();
  EXPECT_EQ(manager.CreateNewEffectInstance(nullptr), nullptr);
  EXPECT_EQ(manager.CreateNewEffectInstance("_filter_missing"), nullptr);
  EXPECT_EQ(manager.CreateNewEffectInstance("effect_missing"), nullptr);
  // The definitions were registered all the same.
  EXPECT_NE(manager.FindEffectInfo("_filter_missing"), nullptr);
}

TEST_F(EffectsManagerTest, AFilterLayerWithAnEffectAlreadyIsLeftAlone) {
  EffectInstance* own = Counting(3);
  CLayer* layer = LayerWith("filter_x", own);
  Effects_Manager().SetupLayerEffect(Room(), layer);
  // Compares pointers: the layer must still hold the very instance it was given.
  EXPECT_EQ(layer->m_effect.pObj, own);
}

}  // namespace
