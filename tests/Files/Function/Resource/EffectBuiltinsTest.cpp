// The fx built-ins: their messages, parameters as scripts set and read them,
// the single-layer flag and the effect a layer carries.
#include <cstring>
#include <string>
#include <vector>

#include "Files/Effects/EffectInstance.h"
#include "Files/Effects/EffectsManager.h"
#include "Files/Function/Resource/ResourceFunctions.h"
#include "Files/Room/LayerRecords.h"
#include "tests/Files/Function/Layer/LayerBuiltinsTestSupport.h"

namespace {

using layer_builtins_test::LayerBuiltinsTest;
using layer_builtins_test::LayerRef;
using layer_builtins_test::Str;

// Checks the fx built-ins from a script's side: their error texts, how parameters are stored and
// read back, and how an effect is attached to a layer, switched and cleared. SetUp describes one
// filter with two parameters in m_info, and Fx wraps a new effect built on that description in a
// script value. The layer test goes through the room and the global effects manager, which
// TearDown resets before the layer fixture goes. Effects are handed the address of m_info, so they
// must not be used after the test object is gone.
class EffectBuiltinsTest : public LayerBuiltinsTest {
 protected:
  void SetUp() override {
    LayerBuiltinsTest::SetUp();
    InitResourceFunctions();
    // Declared with two elements and no defaults, so that setting one or four values shows whether
    // the declared size is enforced.
    EffectParameterInfo vector;
    vector.name = "g_Vector";
    vector.type = kEffectTypeFloat;
    vector.elements = 2;
    EffectParameterInfo radius;
    radius.name = "g_Radius";
    radius.type = kEffectTypeFloat;
    radius.elements = 1;
    const float five = 5;
    // Defaults are held as raw bytes, so the float 5 is copied in as its four bytes.
    radius.defaults.resize(4);
    std::memcpy(radius.defaults.data(), &five, 4);
    m_info.name = "_filter_test";
    m_info.kind = kEffectKindFilter;
    // The order here is the order in which fx_get_parameter_names lists them, so g_Radius has
    // index 1.
    m_info.parameters = {vector, radius};
  }
  void TearDown() override {
    Effects_Manager().Reset();
    LayerBuiltinsTest::TearDown();
  }
  // An FX object over a plain struct owner, as a filter host would hold it.
  RValue Fx() {
    // The effect needs an owner object to be built on; an empty struct is enough because no test
    // looks at it.
    QJObjectBase* owner = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    auto* effect = new EffectInstance(owner, &m_info);
    // Copies the declared defaults into the effect, which is why g_Radius reads 5 before any
    // script sets it.
    effect->SetDefaultValues();
    const uint8_t off = 0;
    // The single-layer flag is not one of the declared parameters, so the defaults do not cover it
    // and it is given its starting value by hand, as one byte.
    effect->SetParam(kSingleLayerVar, kEffectTypeBool, 1, &off);
    RValue value;
    RValue_SetObject(&value, effect);
    return value;
  }

  EffectInfo m_info;
};

TEST_F(EffectBuiltinsTest, Messages) {
  struct Case {
    const char* name;
    std::vector<RValue> args;
    const char* message;
  };
  // The number of arguments is checked before their types: fx_get_parameter with only the number 3
  // complains about the count, not about the missing FX object. A real effect is passed to
  // fx_set_parameters once, to get past the first check and reach the second.
  std::vector<Case> cases = {
      {"fx_create", {}, "fx_create() - wrong number of arguments"},
      {"fx_get_name", {}, "fx_get_name() - wrong number of arguments"},
      {"fx_get_name", {Number(3)}, "fx_get_name() - parameter should be an FX object"},
      {"fx_get_parameter_names", {Number(3)}, "fx_get_parameter_names() - parameter should be an FX object"},
      {"fx_get_parameter",
       {Number(3), Str("a")},
       "fx_get_parameter() - first parameter should be an FX object"},
      {"fx_get_parameter", {Number(3)}, "fx_get_parameter() - wrong number of arguments"},
      {"fx_get_parameters", {Number(3)}, "fx_get_parameters() - parameter should be an FX object"},
      {"fx_get_single_layer", {Number(3)}, "fx_get_single_layer() - parameter should be an FX object"},
      {"fx_set_parameter", {Number(3), Str("a")}, "fx_set_parameter() - wrong number of arguments"},
      {"fx_set_parameter",
       {Number(3), Str("a"), Number(1)},
       "fx_set_parameter() - first parameter should be an FX object"},
      {"fx_set_parameters",
       {Number(3), Number(1)},
       "fx_set_parameters() - first parameter should be an FX object"},
      {"fx_set_parameters",
       {Fx(), Number(1)},
       "fx_set_parameters() - second parameter should be a parameter struct"},
      {"fx_set_single_layer",
       {Number(3), Number(1)},
       "fx_set_single_layer() - first parameter should be an FX object"},
      {"fx_set_single_layer", {Number(3)}, "fx_set_single_layer() - wrong number of arguments"},
      // The FX check comes before the layer is looked up.
      {"layer_set_fx",
       {Str("no such layer"), Number(1)},
       "layer_set_fx() - second parameter should be an FX object"},
      {"layer_set_fx", {Str("x")}, "layer_set_fx() - wrong number of arguments"},
      {"layer_get_fx", {}, "layer_get_fx() - wrong number of arguments"},
      {"layer_clear_fx", {}, "layer_clear_fx() - wrong number of arguments"},
      {"layer_enable_fx", {Str("x")}, "layer_enable_fx() - wrong number of arguments"},
      {"layer_fx_is_enabled", {}, "layer_fx_is_enabled() - wrong number of arguments"},
  };
  // The messages begin with the function's name, so the trace mostly helps to tell apart the
  // several cases of one function.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf(c.name, c.args), c.message);
  }
}

TEST_F(EffectBuiltinsTest, ParametersAsScriptsSeeThem) {
  const RValue fx = Fx();
  // A parameter with one element comes back as a plain number and not as an array of length 1.
  EXPECT_EQ(Real("fx_get_parameter", {fx, Str("g_Radius")}), 5.0);
  EXPECT_EQ(Real("fx_get_parameter", {fx, Str("kzAffectsSingleLayerOnly")}), -1.0);  // not declared

  Call("fx_set_parameter", {fx, Str("g_Vector"), Number(1), Number(2), Number(3), Number(4)});
  const RValue& four = Call("fx_get_parameter", {fx, Str("g_Vector")});
  ASSERT_EQ(four.Kind(), VALUE_ARRAY);
  ASSERT_EQ(four.pRefArray->m_length, 4);  // stored as given, no conversion
  EXPECT_EQ(four.pRefArray->m_Array[3].val, 4.0);
  // A single value replaces the four stored before, so the next read gives a number again and no
  // longer an array.
  Call("fx_set_parameter", {fx, Str("g_Vector"), Number(7)});
  EXPECT_EQ(Real("fx_get_parameter", {fx, Str("g_Vector")}), 7.0);
  Call("fx_set_parameter", {fx, Str("g_Missing"), Number(7)});  // ignored
  // Reading an undeclared name gives -1 and no error, so the ignored write above is seen only in
  // this answer.
  EXPECT_EQ(Real("fx_get_parameter", {fx, Str("g_Missing")}), -1.0);

  const RValue& names = Call("fx_get_parameter_names", {fx});
  ASSERT_EQ(names.Kind(), VALUE_ARRAY);
  // Just the two declared parameters: the single-layer flag is set on the effect but must not be
  // listed.
  ASSERT_EQ(names.pRefArray->m_length, 2);
  EXPECT_STREQ(RValue_StringText(&names.pRefArray->m_Array[1]), "g_Radius");

  const RValue& values = Call("fx_get_parameters", {fx});
  ASSERT_EQ(values.Kind(), VALUE_OBJECT);
  EXPECT_STREQ(values.pObj->m_class, "EffectParameterObject");
  RValue* radius = values.pObj->FindValue("g_Radius");
  ASSERT_NE(radius, nullptr);
  EXPECT_EQ(radius->val, 5.0);
  // Written back with one member changed: only declared names are taken.
  RValue changed = values;
  changed.pObj->Add("g_Radius", 9.0, MEMBER_DEFAULT);
  // The effect does not declare this name, so writing the struct back has to skip it while still
  // taking g_Radius.
  changed.pObj->Add("g_Other", 1.0, MEMBER_DEFAULT);
  Call("fx_set_parameters", {fx, changed});
  EXPECT_EQ(Real("fx_get_parameter", {fx, Str("g_Radius")}), 9.0);
  // Looks into the effect itself, because fx_get_parameter answers -1 for an undeclared name and
  // would not show whether a value had been stored.
  EXPECT_EQ(static_cast<EffectInstance*>(fx.pObj)->GetVar("g_Other"), nullptr);

  // The flag is reached through its own pair of built-ins, which answer it as 0 or 1.
  EXPECT_EQ(Real("fx_get_single_layer", {fx}), 0.0);
  Call("fx_set_single_layer", {fx, layer_builtins_test::Bool(true)});
  EXPECT_EQ(Real("fx_get_single_layer", {fx}), 1.0);

  const RValue& name = Call("fx_get_name", {fx});
  EXPECT_STREQ(RValue_StringText(&name), "_filter_test");
  // No shader of that name: no FX object, and no error.
  EXPECT_EQ(Real("fx_create", {Str("_filter_unknown")}), -1.0);
}

TEST_F(EffectBuiltinsTest, TheEffectALayerCarries) {
  CLayer* layer = CLayerManager::AddLayer(Room(), 100, "FX");
  const RValue fx = Fx();
  EXPECT_EQ(Real("layer_get_fx", {Str("FX")}), -1.0);
  Call("layer_set_fx", {Str("FX"), fx});
  // The effect was set by the layer's name and is fetched by its id, so both ways of naming a
  // layer must reach the same record.
  const RValue& got = Call("layer_get_fx", {LayerRef(layer->m_id)});
  ASSERT_EQ(got.Kind(), VALUE_OBJECT);
  // The layer gives back the very object it was given, not a copy, so scripts can go on changing
  // it through either value.
  EXPECT_EQ(got.pObj, fx.pObj);
  // The room keeps a list of the layers that carry effects, and it must follow both setting and
  // clearing.
  EXPECT_EQ(Room()->m_EffectLayerIds.count, 1);

  EXPECT_EQ(Real("layer_fx_is_enabled", {Str("FX")}), 1.0);
  Call("layer_enable_fx", {Str("FX"), layer_builtins_test::Bool(false)});
  EXPECT_EQ(Real("layer_fx_is_enabled", {Str("FX")}), 1.0);  // from the next step
  // Enabling and disabling are only noted by the call and take effect when the manager steps the
  // room, so the flag reads 1 before this line and 0 after it.
  Effects_Manager().StepEffectsForRoom(Room());
  EXPECT_EQ(Real("layer_fx_is_enabled", {Str("FX")}), 0.0);
  // A layer that does not exist counts as enabled, so this answer does not tell scripts whether
  // the layer is there.
  EXPECT_EQ(Real("layer_fx_is_enabled", {Str("no such layer")}), 1.0);

  // Clearing acts at once, without a step: the layer's value becomes undefined and its id leaves
  // the room's list.
  Call("layer_clear_fx", {Str("FX")});
  EXPECT_EQ(Real("layer_get_fx", {Str("FX")}), -1.0);
  EXPECT_EQ(layer->m_effect.Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Room()->m_EffectLayerIds.count, 0);
  // A missing layer is no error.
  EXPECT_EQ(Real("layer_set_fx", {Str("no such layer"), fx}), -1.0);
}

}  // namespace
