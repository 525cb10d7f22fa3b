// Finding, creating and changing layers; the target room.
#include "tests/Files/Function/Layer/LayerBuiltinsTestSupport.h"

namespace layer_builtins_test {
namespace {

using Ops = CLayerManager;

// Three ways to name a layer lead to the same one: text in any case, a handle, or a plain id.
// layer_get_id is the exception, since it searches by text only.
TEST_F(LayerBuiltinsTest, LayerArgumentsAreNamesIgnoringCaseOrHandlesOrNumbers) {
  CLayer* background = Ops::AddLayer(Room(), 10, "background");
  EXPECT_EQ(HandleId(Call("layer_get_id", {Str("Background")})), background->m_id);
  // A handle is searched for by its text, which names no layer.
  EXPECT_EQ(HandleId(Call("layer_get_id", {LayerRef(background->m_id)})), -1);

  // A reference of another type is refused by its type, even though its index is a valid number.
  // The message counts arguments from 1.
  EXPECT_EQ(ErrorOf("layer_get_depth", {Ref(REFTYPE_SPRITE, 0)}),
            "layer_get_depth argument 1 incorrect type (sprite) expecting a layer");
  EXPECT_EQ(ErrorOf("layer_get_depth", {Undefined()}),
            "layer_get_depth argument 1 incorrect type (undefined) expecting a layer");

  // The next layer takes the counter plus one, so 6 gives this layer the id 7, a number the calls
  // below can write out.
  Ops::m_CurrentLayerID = 6;
  CLayer* seventh = Ops::AddLayer(Room(), 70, "seventh");
  ASSERT_EQ(seventh->m_id, 7);
  EXPECT_EQ(Real("layer_get_depth", {Number(7)}), 70);
  EXPECT_EQ(Real("layer_get_depth", {LayerRef(7)}), 70);
  EXPECT_EQ(Real("layer_exists", {Str("SEVENTH")}), 1);
  EXPECT_EQ(Real("layer_exists", {Number(8)}), 0);
}

// A layer created without a name gets one made from its id, and a given name can also decide the
// layer's type.
TEST_F(LayerBuiltinsTest, CreatedLayersAreNamedByIdOrTypedByTheirName) {
  const int first = HandleId(Call("layer_create", {Number(100)}));
  const int second = HandleId(Call("layer_create", {Number(100)}));
  EXPECT_EQ(second, first + 1);
  for (int id : {first, second}) {
    CLayer* layer = Ops::GetLayerFromID(Room(), id);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->m_depth, 100);
    // Just large enough: seven characters of "_layer_", up to eight hex digits and the terminating
    // null make 16.
    char expected[16];
    std::snprintf(expected, sizeof expected, "_layer_%x", id);
    EXPECT_STREQ(layer->m_pName, expected);
    EXPECT_FALSE(layer->m_dynamic);
  }
  // Small ids look the same in decimal and in hex. From 0x2a the next id is 43, which must appear
  // as 2b.
  Ops::m_CurrentLayerID = 0x2a;
  EXPECT_STREQ(Ops::GetLayerFromID(Room(), HandleId(Call("layer_create", {Number(0)})))->m_pName,
               "_layer_2b");

  // The match is case-sensitive, unlike finding a layer by name. "hud_gui_gui_layer" contains
  // "_gui_layer" as well, so the longer form has to be recognised first or it would get the UI
  // view type.
  const struct {
    const char* name;
    int type;
  } cases[] = {{"hud_gui_layer", kLayerTypeUIView},
               {"hud_gui_gui_layer", kLayerTypeUIGui},
               {"HUD_GUI_LAYER", kLayerTypeRoom},
               {"HUD_GUI_GUI_LAYER", kLayerTypeRoom},
               {"plain", kLayerTypeRoom}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RValue& handle = Call("layer_create", {Number(5), Str(c.name)});
    CLayer* layer = Ops::GetLayerFromID(Room(), HandleId(handle));
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->m_pName, c.name);
    EXPECT_EQ(layer->m_layerType, c.type);
    EXPECT_EQ(Real("layer_get_type", {LayerRef(layer->m_id)}), c.type);
  }
}

// The room has two layers at depth 40, one of them dynamic, and only the named one may be listed.
TEST_F(LayerBuiltinsTest, LayersAtADepthLeaveDynamicOnesOut) {
  CLayer* named = Ops::AddLayer(Room(), 40, "named");
  Ops::AddDynamicLayer(Room(), 40);
  const RValue& held = Call("layer_get_id_at_depth", {Number(40)});
  ASSERT_EQ(held.Kind(), VALUE_ARRAY);
  ASSERT_EQ(held.pRefArray->m_length, 1);
  EXPECT_EQ(HandleId(held.pRefArray->m_Array[0]), named->m_id);

  // A depth without layers gives an array with one entry, the handle -1, and not an empty array. A
  // script that tests the length alone would take it for a hit.
  const RValue& empty = Call("layer_get_id_at_depth", {Number(41)});
  ASSERT_EQ(empty.Kind(), VALUE_ARRAY);
  ASSERT_EQ(empty.pRefArray->m_length, 1);
  EXPECT_EQ(HandleId(empty.pRefArray->m_Array[0]), -1);

  const RValue& all = Call("layer_get_all");
  ASSERT_EQ(all.Kind(), VALUE_ARRAY);
  ASSERT_EQ(all.pRefArray->m_length, 1);
  EXPECT_EQ(HandleId(all.pRefArray->m_Array[0]), named->m_id);
}

// The target is kept as an index and turned into a room at each call. The same index can therefore
// mean the template at one call and the running room at the next.
TEST_F(LayerBuiltinsTest, TheTargetRoomIsATemplateUnlessItRunsPersistently) {
  const int other = Template();
  const int current = Template();
  // Sized after both templates exist, so that their indices fit. The entry at current ties the
  // running room to that template.
  Run_Room_List.resize(size_t(Room_Number()));
  Run_Room_List[size_t(current)] = Room();

  // Another room's template: the running room does not see the layer, the
  // room has it once entered.
  Call("layer_set_target_room", {Number(other)});
  EXPECT_EQ(Real("layer_get_target_room"), other);
  const int made = HandleId(Call("layer_create", {Number(3), Str("made")}));
  EXPECT_EQ(Ops::GetLayerFromID(Room(), made), nullptr);
  ASSERT_NE(Ops::GetLayerFromID(Room_Data(other), made), nullptr);
  // The lookup goes to the target room too, so the layer exists for the built-ins although the
  // running room does not have it.
  EXPECT_EQ(Real("layer_exists", {Str("made")}), 1);
  {
    CRoom entered;
    // Copies the template the way entering the room would, which shows that the layer belongs to
    // the stored data.
    entered.Assign(Room_Data(other), false, false);
    EXPECT_NE(Ops::GetLayerFromName(&entered, "made"), nullptr);
    // The copied layers are released while the local room is still alive.
    Ops::CleanRoomLayers(&entered);
  }

  // The current room by index: its template while it is not persistent.
  Call("layer_set_target_room", {Ref(REFTYPE_ROOM, current)});
  Call("layer_create", {Number(3), Str("on_template")});
  EXPECT_EQ(Ops::GetLayerFromName(Room(), "on_template"), nullptr);
  EXPECT_NE(Ops::GetLayerFromName(Room_Data(current), "on_template"), nullptr);
  // The target is not set again: the flag alone turns the same index from the template to the
  // running room.
  Room()->m_persistent = true;
  Call("layer_create", {Number(3), Str("on_running")});
  EXPECT_NE(Ops::GetLayerFromName(Room(), "on_running"), nullptr);
  EXPECT_EQ(Ops::GetLayerFromName(Room_Data(current), "on_running"), nullptr);

  // An index naming no room leaves the built-ins on the current room.
  Call("layer_set_target_room", {Number(77)});
  EXPECT_EQ(Real("layer_exists", {Str("on_running")}), 1);

  // Back on the running room, "made" is no longer found, as it was created only in the other
  // template.
  Call("layer_reset_target_room");
  EXPECT_EQ(Real("layer_get_target_room"), -1);
  EXPECT_EQ(Real("layer_exists", {Str("made")}), 0);
}

// Values are written through one built-in and read back through its partner, first on a room layer
// and then on a UI-typed one, where the offsets are ignored.
TEST_F(LayerBuiltinsTest, OffsetsSpeedsShadersAndVisibility) {
  CLayer* layer = Ops::AddLayer(Room(), 0, "l");
  const RValue handle = LayerRef(layer->m_id);
  Call("layer_x", {handle, Number(1.5)});
  Call("layer_y", {handle, Number(-2)});
  Call("layer_hspeed", {handle, Number(3)});
  Call("layer_vspeed", {handle, Number(0.1)});
  EXPECT_EQ(Real("layer_get_x", {handle}), 1.5);
  EXPECT_EQ(Real("layer_get_y", {handle}), -2);
  EXPECT_EQ(Real("layer_get_hspeed", {handle}), 3);
  EXPECT_EQ(Real("layer_get_vspeed", {handle}), double(0.1f));  // stored as a float

  const RValue& noShader = Call("layer_get_shader", {handle});
  EXPECT_EQ(noShader.v64, Ref(REFTYPE_SHADER, -1).v64);
  // Given as a plain number, read back as a shader reference.
  Call("layer_shader", {handle, Number(4)});
  EXPECT_EQ(Call("layer_get_shader", {handle}).v64, Ref(REFTYPE_SHADER, 4).v64);

  EXPECT_EQ(Real("layer_get_visible", {handle}), 1);
  Call("layer_set_visible", {handle, Bool(false)});
  EXPECT_EQ(Real("layer_get_visible", {handle}), 0);

  // A UI-typed layer that no loaded UI layer owns: its offsets are not the
  // room layer's and nothing reads them; hiding and showing still switch it
  // and its instances.
  CLayer* ui = Ops::AddLayer(Room(), 0, "ui", kLayerTypeUIGui);
  CInstance* shown = Instance(0, 100001);
  Ops::AddInstanceToLayer(Room(), ui, shown, 0);
  const RValue uiHandle = LayerRef(ui->m_id);
  Call("layer_x", {uiHandle, Number(9)});
  // The write is dropped without an error, and the getter below answers 0 instead of the 9 that
  // was passed.
  EXPECT_EQ(ui->m_xoffset, 0);
  EXPECT_EQ(Real("layer_get_x", {uiHandle}), 0);
  // Hiding reaches past the layer's own flag: its instances are deactivated, and showing it
  // activates them again.
  Call("layer_set_visible", {uiHandle, Bool(false)});
  EXPECT_FALSE(ui->m_visible);
  EXPECT_TRUE(shown->Is(INSTANCE_DEACTIVATED));
  Call("layer_set_visible", {uiHandle, Bool(true)});
  EXPECT_TRUE(ui->m_visible);
  EXPECT_FALSE(shown->Is(INSTANCE_DEACTIVATED));
  // The layer is found, but no loaded UI layer gives it a node, so the result stays undefined.
  EXPECT_TRUE(Call("layer_get_flexpanel_node", {Str("ui")}).Kind() == VALUE_UNDEFINED);
}

// The kind of a script value is kept from the setter to the getter, and a refused value must leave
// the old one in place.
TEST_F(LayerBuiltinsTest, ScriptsAreStoredAsGivenAndReadBackAsCopies) {
  CLayer* layer = Ops::AddLayer(Room(), 0, "l");
  const RValue handle = LayerRef(layer->m_id);
  // An unset script on an existing layer reads as the real number -1, while a missing layer leaves
  // a script reference of -1. Code that compares kinds has to expect both.
  const RValue& none = Call("layer_get_script_begin", {handle});
  EXPECT_EQ(none.Kind(), VALUE_REAL);
  EXPECT_EQ(none.val, -1);
  const RValue& missing = Call("layer_get_script_begin", {Str("nope")});
  EXPECT_EQ(missing.Kind(), VALUE_REF);
  EXPECT_EQ(missing.v64, Ref(REFTYPE_SCRIPT, -1).v64);

  Call("layer_script_end", {handle, Ref(REFTYPE_SCRIPT, 3)});
  EXPECT_EQ(Call("layer_get_script_end", {handle}).v64, Ref(REFTYPE_SCRIPT, 3).v64);
  EXPECT_NE(Ops::m_pScriptInstance, nullptr) << "a script index needs the shared instance";
  // A string is refused with an error, and the stored begin script below is still its initial -1.
  EXPECT_EQ(ErrorOf("layer_script_begin", {handle, Str("x")}),
            "layer_script_begin :: invalid script reference");
  EXPECT_EQ(layer->m_beginScript.val, -1);
  EXPECT_EQ(layer->m_pGCProxy, nullptr) << "numbers need no proxy";
}

}  // namespace
}  // namespace layer_builtins_test
