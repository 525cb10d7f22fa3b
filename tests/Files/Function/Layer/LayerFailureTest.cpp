// Wrong counts, missing layers and elements: the script errors and console
// lines of the layer built-ins, and the results they leave.
#include "tests/Files/Function/Layer/LayerBuiltinsTestSupport.h"

namespace layer_builtins_test {
namespace {

// One table row: a call that fails, or does nothing, and everything it must leave behind. Check
// makes the call twice, once for the error text and console line and once for the result. A null
// error or line is itself an expectation: that output must not appear. The strings are raw
// pointers, so whatever they point at has to outlive the row.
struct Failure {
  const char* name;
  std::vector<RValue> args;
  const char* error;  // script error, or null
  const char* line;   // console line, or null
  RValue result;      // after the call with errors suppressed
};

// Expected where a built-in stops before it writes any result. 12345 differs from the -1, the 0
// and the references the other rows expect, so a default written by mistake would show.
RValue Given() { return Number(12345); }  // the seed: left as given

// Adds the table-driven checks to the shared fixture; the tests build vectors of Failure and hand
// them to CheckAll.
class LayerFailureTest : public LayerBuiltinsTest {
 protected:
  // Raised text (or none) and console line, then the result the same call
  // leaves when errors are suppressed.
  void Check(const Failure& f) {
    // All rows go through the same EXPECT lines, so the trace is what tells which built-in failed.
    SCOPED_TRACE(f.name);
    // Lines gather across rows. Without the clear, the exact comparison below would also see what
    // the previous row printed, including the lines from its second call.
    m_lines.lines.clear();
    std::vector<RValue> copy;
    for (const RValue& value : f.args) {
      RValue held;
      // The copy starts from a defined value before COPY_RValue writes over it. Passing copies
      // leaves f.args whole for the second call and for the final FREE_RValue in CheckAll.
      RValue_SetUndefined(&held);
      COPY_RValue(&held, &value);
      copy.push_back(held);
    }
    // ErrorOf is compared with an empty text when the row expects no error, so a silent row fails
    // as soon as anything is raised.
    EXPECT_EQ(ErrorOf(f.name, copy), f.error != nullptr ? f.error : "");
    // Exactly one line has to match, trailing newline included. A row that names an error but no
    // line also checks that the built-in does not report the same failure on the console.
    if (f.line != nullptr)
      EXPECT_EQ(m_lines.lines, std::vector<std::string>{f.line});
    else
      EXPECT_TRUE(m_lines.lines.empty()) << m_lines.lines[0];
    // The second call gets its own copies instead of reusing what was handed to the first one.
    copy.clear();
    for (const RValue& value : f.args) {
      RValue held;
      RValue_SetUndefined(&held);
      COPY_RValue(&held, &value);
      copy.push_back(held);
    }
    // The flag is global and is set around this one call only. Left on, it would suppress the
    // error that ErrorOf looks for in the next row.
    g_fSuppressErrors = true;
    const RValue& result = Call(f.name, copy);
    g_fSuppressErrors = false;
    // The kind is printed with the value because several defaults differ only there: Number(-1)
    // and LayerRef(-1) are both -1.
    EXPECT_TRUE(SameValue(result, f.result)) << "kind " << result.Kind() << " value " << result.val;
  }
  // Checks all rows first and then frees their arguments, so a vector can be passed here only
  // once. The parameter is not const because FREE_RValue works on the row's own values.
  void CheckAll(std::vector<Failure>& failures) {
    for (const Failure& f : failures) Check(f);
    for (Failure& f : failures)
      for (RValue& value : f.args) FREE_RValue(&value);
  }
};

// Built-ins put a default into the result before they test the argument count, and this test pins
// that default along with the text. The defaults differ in kind from one built-in to the next, so
// they are listed row by row.
TEST_F(LayerFailureTest, AWrongCountRaisesTheBuiltinsTextAndLeavesItsInitialResult) {
  CLayerManager::AddLayer(Room(), 0, "l");
  // Each argument is this same plain number; only the count is meant to be wrong.
  const RValue one = Number(0);
  // Builds a row with count copies of the number and no console line. The name and text pointers
  // are kept, not copied.
  const auto wrong = [&](const char* name, int count, const char* text, RValue result) {
    return Failure{name, std::vector<RValue>(size_t(count), one), text, nullptr, result};
  };
  // Joined to a name it gives the whole text, for example "layer_x() - wrong number of arguments".
  const char* argumentsText = "() - wrong number of arguments";
  // Two rows here expect Given(): layer_get_id_at_depth and layer_force_draw_depth leave the
  // result untouched on a wrong count. The others have already stored their own default.
  std::vector<Failure> failures = {
      wrong("layer_get_id", 2, "layer_get_id() - takes a single argument", LayerRef(-1)),
      wrong("layer_get_id_at_depth", 0, "layer_get_id_at_depth() - takes a single argument", Given()),
      wrong("layer_create", 0, "layer_create() - must have at least 1 argument", LayerRef(-1)),
      wrong("layer_destroy_instances", 2, "layer_destroy_instances() - takes one argument", Number(-1)),
      wrong("layer_get_flexpanel_node", 0, "layer_get_flexpanel_node() - wrong number of arguments",
            Undefined()),
      wrong("layer_get_script_begin", 2, "layer_get_script_begin() - wrong number of arguments",
            Ref(REFTYPE_SCRIPT, -1)),
      wrong("layer_get_script_end", 0, "layer_get_script_end() - wrong number of arguments",
            Ref(REFTYPE_SCRIPT, -1)),
      wrong("layer_get_shader", 2, "layer_get_shader() - wrong number of arguments", Ref(REFTYPE_SHADER, -1)),
      wrong("layer_has_instance", 1, "layer_has_instance() - wrong number of arguments", Bool(false)),
      wrong("layer_get_all", 1, "layer_get_all() - doesn't take any arguments", Number(-1)),
      wrong("layer_get_all_elements", 2, "layer_get_all_elements() - takes one argument", Number(-1)),
      wrong("layer_get_name", 0, "layer_get_name() - takes a layer name or ID", Number(-1)),
      wrong("layer_depth", 1, "layer_depth() - wrong number of parameters", Number(-1)),
      wrong("layer_get_element_layer", 2, "layer_get_element_layer() - takes a single parameter", Number(-1)),
      wrong("layer_get_element_type", 0, "layer_get_element_type() - takes a single parameter", Number(-1)),
      wrong("layer_element_move", 1, "layer_element_move() - takes two parameters", Number(-1)),
      wrong("layer_force_draw_depth", 3, "layer_force_draw_depth() - takes two parameters", Given()),
      wrong("layer_instance_get_instance", 2, "layer_instance_get_instance() - wrong number of arguments",
            Ref(REFTYPE_INSTANCE, -4)),
  };
  // The rest share one form of text.
  struct Plain {
    const char* name;
    // One argument too many or too few, for example 2 for layer_get_depth, which takes one.
    int wrongCount;
    // The numeric default: -1 for the setters, 0 for the offset, speed and visibility getters.
    // layer_get_depth is a getter that starts from -1.
    double initial;
  };
  static const Plain plain[] = {
      {"layer_get_depth", 2, -1},
      {"layer_destroy", 0, -1},
      {"layer_add_instance", 1, -1},
      {"layer_set_visible", 1, -1},
      {"layer_get_visible", 2, 0},
      {"layer_exists", 0, 0},
      {"layer_x", 3, -1},
      {"layer_y", 1, -1},
      {"layer_get_x", 2, 0},
      {"layer_get_y", 0, 0},
      {"layer_hspeed", 1, -1},
      {"layer_vspeed", 3, -1},
      {"layer_get_hspeed", 2, 0},
      {"layer_get_vspeed", 0, 0},
      {"layer_script_begin", 1, -1},
      {"layer_script_end", 3, -1},
      {"layer_shader", 1, -1},
      {"instance_activate_layer", 2, 0},
      {"instance_deactivate_layer", 0, 0},
  };
  // Owns the joined texts. The rows keep c_str() pointers into these strings, so the vector must
  // live until CheckAll returns and must not change once the second loop has taken the pointers.
  std::vector<std::string> texts;
  texts.reserve(std::size(plain));
  for (const Plain& p : plain) texts.push_back(std::string(p.name) + argumentsText);
  for (size_t i = 0; i < std::size(plain); ++i)
    failures.push_back(wrong(plain[i].name, plain[i].wrongCount, texts[i].c_str(), Number(plain[i].initial)));
  CheckAll(failures);
}

// A failed lookup shows in one of three ways: a script error, a console line, or nothing but the
// default result. The layer "l" and one sprite do exist, so rows can combine a valid argument with
// a missing one.
TEST_F(LayerFailureTest, AMissingLayerOrElementIsReportedAsEachBuiltinSays) {
  CLayer* layer = CLayerManager::AddLayer(Room(), 0, "l");
  // A real element id, needed to get layer_element_move past its element lookup and on to the
  // missing target layer.
  const int sprite = CLayerManager::AddNewElement(Room(), layer, CLayerManager::GetNewSpriteElement(), false);
  // Only layer_add_instance raises an error in this table; the other built-ins print one line and
  // carry on. That is why each row fills either the error or the line and leaves the other null.
  std::vector<Failure> failures = {
      {"layer_add_instance",
       {Str("nope"), Number(100001)},
       "layer_add_instance() - could not find specified layer in current room",
       nullptr,
       Number(-1)},
      {"layer_get_depth",
       {Str("nope")},
       nullptr,
       "layer_get_depth() - layer not found in current room\n",
       Number(-1)},
      {"layer_destroy",
       {LayerRef(99)},
       nullptr,
       "layer_destroy() - layer not found in current room\n",
       Number(-1)},
      {"layer_destroy_instances",
       {Str("nope")},
       nullptr,
       "layer_destroy_instances() - can't find specified layer\n",
       Number(-1)},
      {"layer_has_instance",
       {Str("nope"), Number(0)},
       nullptr,
       "layer_has_instance() - could not find specified layer in current room\n",
       Bool(false)},
      {"layer_set_visible",
       {Str("nope"), Number(1)},
       nullptr,
       "layer_set_visible() - could not find specified layer in current room\n",
       Number(-1)},
      {"layer_get_visible",
       {Str("nope")},
       nullptr,
       "layer_get_visible() - could not find specified layer in current room\n",
       Number(0)},
      {"layer_get_all_elements",
       {Str("nope")},
       nullptr,
       "layer_get_all_elements() - can't find specified layer\n",
       Number(-1)},
      {"layer_get_name",
       {LayerRef(99)},
       nullptr,
       "layer_get_name() - can't find specified layer\n",
       Number(-1)},
      {"layer_depth",
       {Str("nope"), Number(5)},
       nullptr,
       "layer_depth() - can't find specified layer\n",
       Number(-1)},
      {"layer_get_element_layer",
       {Number(999)},
       nullptr,
       "layer_get_element_layer() - can't find specified element\n",
       Number(-1)},
      {"layer_get_element_type",
       {Number(999)},
       nullptr,
       "layer_get_element_type() - can't find specified element\n",
       Number(-1)},
      {"layer_element_move",
       {Number(999), Str("l")},
       nullptr,
       "layer_element_move() - can't find specified element\n",
       Number(-1)},
      {"layer_element_move",
       {Number(sprite), Str("nope")},
       nullptr,
       "layer_element_move() - can't find target layer\n",
       Number(-1)},
      // Instances that do not exist.
      {"layer_add_instance",
       {Str("l"), Number(100500)},
       "layer_add_instance() - could not find specified instance",
       nullptr,
       Number(-1)},
      {"layer_add_instance",
       {Str("l"), Number(-3)},
       "layer_add_instance() - could not find specified instance",
       nullptr,
       Number(-1)},
      {"layer_has_instance",
       {Str("l"), Number(100500)},
       nullptr,
       "layer_has_instance() - could not find specified instance\n",
       Bool(false)},
  };
  // Silent: the initial result stays.
  const struct {
    const char* name;
    // The correct number of arguments, so that the count check passes and the lookup itself is
    // what fails.
    int count;
    // The kind matters as much as the number: layer_get_script_end must leave a script reference
    // of -1, not a plain -1.
    RValue initial;
  } silent[] = {
      {"layer_get_id", 1, LayerRef(-1)},
      {"layer_exists", 1, Number(0)},
      {"layer_x", 2, Number(-1)},
      {"layer_get_y", 1, Number(0)},
      {"layer_hspeed", 2, Number(-1)},
      {"layer_get_vspeed", 1, Number(0)},
      {"layer_script_begin", 2, Number(-1)},
      {"layer_get_script_end", 1, Ref(REFTYPE_SCRIPT, -1)},
      {"layer_shader", 2, Number(-1)},
      {"layer_get_shader", 1, Ref(REFTYPE_SHADER, -1)},
      {"instance_activate_layer", 1, Number(0)},
      {"layer_get_type", 1, Number(-1)},
      {"layer_instance_get_instance", 1, Ref(REFTYPE_INSTANCE, -4)},
  };
  for (const auto& s : silent) {
    // Element built-ins read an element id: a sprite is not an instance.
    const bool element = std::string(s.name) == "layer_instance_get_instance";
    std::vector<RValue> args = {element ? Number(sprite) : Str("nope")};
    // The value for the two-argument setters. It plays no part, since no layer is found to store
    // it in.
    if (s.count == 2) args.push_back(Number(1));
    // Both texts are null, which makes Check insist on no error and no console line.
    failures.push_back({s.name, args, nullptr, nullptr, s.initial});
  }
  CheckAll(failures);
}

// Covers two states that ordinary calls do not reach: an element the room knows but no layer
// holds, and then no running room at all.
TEST_F(LayerFailureTest, WithoutARoomTheElementBuiltinsSayTheRoomIsInvalid) {
  CLayerSpriteElement* loose = CLayerManager::GetNewSpriteElement();
  // The id is set by hand and the element goes straight into the lookup. AddNewElement would have
  // put it on a layer, which is just what must not happen here.
  loose->m_id = 500;
  Room()->m_ElementLookup.Insert(500, loose);
  // The same element fails one query and passes the other: its type is read without a layer, so
  // the second row expects 4 and no message.
  std::vector<Failure> onNoLayer = {
      {"layer_get_element_layer",
       {Number(500)},
       nullptr,
       "layer_get_element_layer() - element is not on a valid layer\n",
       Number(-1)},
      {"layer_get_element_type", {Number(500)}, nullptr, nullptr, Number(4)},
  };
  CheckAll(onNoLayer);
  // Undone by hand, as no layer owns the element. The lookup entry and the last-element pointer go
  // first, so that the room keeps no pointer to an element that is back in the pool.
  Room()->m_ElementLookup.Delete(500);
  Room()->m_pLastElement = nullptr;
  CLayerManager::m_SpriteElementPool.Give(loose);

  // Comes after the cleanup above, which still works on the room.
  Run_Room = nullptr;
  // The element built-ins name the room, not a missing element, so the room is tested before the
  // id. The layer built-ins stay silent and leave their defaults.
  std::vector<Failure> failures = {
      {"layer_get_element_layer",
       {Number(0)},
       nullptr,
       "layer_get_element_layer() - room is invalid\n",
       Number(-1)},
      {"layer_get_element_type",
       {Number(0)},
       nullptr,
       "layer_get_element_type() - room is invalid\n",
       Number(-1)},
      {"layer_element_move",
       {Number(0), Number(0)},
       nullptr,
       "layer_element_move() - room is invalid\n",
       Number(-1)},
      {"layer_destroy_instances", {Number(0)}, nullptr, nullptr, Number(-1)},
      {"layer_get_id",
       {Str("x"), Str("y")},
       nullptr,
       nullptr,
       LayerRef(-1)},  // no count check without a room
      {"layer_get_all", {}, nullptr, nullptr, Number(-1)},
      {"layer_create", {Number(3)}, nullptr, nullptr, LayerRef(-1)},
  };
  CheckAll(failures);
  // Check called layer_create twice without a room. The counter is still 0, so neither call used
  // up an id.
  EXPECT_EQ(CLayerManager::m_CurrentLayerID, 0) << "no id taken for a layer in no room";
}

}  // namespace
}  // namespace layer_builtins_test
