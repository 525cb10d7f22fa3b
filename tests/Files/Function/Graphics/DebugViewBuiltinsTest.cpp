// ref_create and the dbg_* built-ins called by name: their defaults, the
// references and controls they make, button targets and their error texts.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "Files/Code/DebugRef.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptRef.h"
#include "Files/DebugOverlay/DebugViewControls.h"
#include "Files/DebugOverlay/DebugViews.h"
#include "Files/DebugOverlay/ImGuiSetup.h"
#include "Files/Function/Graphics/DebugViewBuiltins.h"
#include "Files/Function/Graphics/GraphicFunctions.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"

namespace {

// Calls ref_create and the dbg_* built-ins by name, then inspects what they leave behind: views,
// sections and controls, debug references, numbered globals and error texts. The fixture supplies
// a fresh global struct and an object with a speed variable. Ref turns a variable of that object
// into a reference index, Dbg wraps the index as an argument, and Controls lists the resulting
// controls, whose last entry is the one just made. Views, references and display flags outlive a
// call, so TearDown clears them. CompiledFoo merely gives script references a function to point
// at.
RValue& CompiledFoo(CInstance*, CInstance*, RValue& result, int, RValue**) { return result; }

// A fresh script reference around CompiledFoo with no further data, which the button built-ins
// accept as a function to run.
RValue Method() {
  RValue value;
  QJSetScriptRef(&value, CompiledFoo, nullptr);
  return value;
}

// The value's counts handed to the caller (the built-in's argument list).
RValue Owned(QJRValue value) {
  RValue out;
  RValue_CopyFields(&out, &value);
  // The fields were copied as they are, so two values now name the same data. Marking the source
  // undefined keeps its destruction from releasing what the returned value still carries.
  RValue_SetUndefined(&value);
  return out;
}

// Takes the type tag as a parameter so that tests can also build references of the wrong type,
// such as the buffer handles in ErrorTexts.
RValue RefValue(uint32_t tag, int index) {
  RValue value;
  RValue_SetRef(&value, tag, index);
  return value;
}

class DebugViewBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    InitGraphicFunctions();
    // Buttons store their functions as globals, so each test gets its own global struct. The old
    // pointer is kept and must be put back before the base fixture is torn down.
    m_savedGlobal = g_pGlobal;
    g_pGlobal = NewStruct();
    m_object = NewStruct();
    Put("speed", Number(2.5));
  }
  void TearDown() override {
    DebugViews_Reset();
    DebugRef_Reset();
    DebugViewBuiltins_Reset();
    GraphicsPerf::ms_DisplayFlags = 0;
    g_pGlobal = m_savedGlobal;
    BuiltinTest::TearDown();
  }
  // Creates the variable if the object lacks it, otherwise overwrites it. ARRAY_INDEX_NO_INDEX
  // addresses the variable as a whole, so an array is stored as one value.
  void Put(const char* name, RValue value) {
    Variable_SetValue_Direct(m_object, Code_Variable_FindAlloc_Slot_From_Name(m_object, name),
                             ARRAY_INDEX_NO_INDEX, &value);
  }
  // ref_create(object, name): the reference's index.
  int Ref(const char* name) {
    // The variable need not have been set: the watch test makes a reference to "other" without a
    // Put. The two checks make sure the result is a debug reference before its index is taken out.
    const RValue& ref = Call("ref_create", {ObjectValue(m_object), Text(name)});
    EXPECT_EQ(ref.Kind(), VALUE_REF);
    EXPECT_EQ(RefTypeOf(ref.v64), uint32_t(REFTYPE_DBGREF));
    return RefIndexOf(ref.v64);
  }
  static RValue Dbg(int index) { return RefValue(REFTYPE_DBGREF, index); }
  // Flattens the three nested lists, views, then their sections, then their controls, in list
  // order. Tests read back() as the newest control, so at least one must exist by then.
  static std::vector<DBGControl*> Controls() {
    std::vector<DBGControl*> out;
    for (DBGView* v = DebugViews_First(); v != nullptr; v = static_cast<DBGView*>(v->m_pNext))
      for (DBGSection* s = v->m_pFirst; s != nullptr; s = static_cast<DBGSection*>(s->m_pNext))
        for (DBGControl* c = s->m_pFirst; c != nullptr; c = c->m_pNext) out.push_back(c);
    return out;
  }
  std::string ErrorOf(const char* name, std::vector<RValue> args) {
    return ScriptErrorOf([&] { Call(name, std::move(args)); });
  }
  QJObjectBase* m_savedGlobal = nullptr;
  QJObjectBase* m_object = nullptr;
};

// Missing bounds become DBL_MIN and DBL_MAX, a missing step becomes -1, and a missing label
// becomes the name of the referenced variable. The last row shows that an undefined argument
// counts as a missing one.
TEST_F(DebugViewBuiltins, SliderDefaultsAndTheArgumentsTheyTake) {
  const int speed = Ref("speed");
  struct Case {
    std::vector<RValue> args;
    double min, max, step;
    const char* label;
  } cases[] = {
      {{Dbg(speed)}, DBL_MIN, DBL_MAX, -1, "speed"},
      {{Dbg(speed), Number(1), Number(3)}, 1, 3, -1, "speed"},
      {{Dbg(speed), Number(1), Number(3), Text("Speed"), Number(0.5)}, 1, 3, 0.5, "Speed"},
      {{Dbg(speed), Raw(VALUE_UNDEFINED), Raw(VALUE_UNDEFINED), Raw(VALUE_UNDEFINED)},
       DBL_MIN,
       DBL_MAX,
       -1,
       "speed"},
  };
  for (Case& c : cases) {
    Call("dbg_slider", c.args);
    auto* slider = dynamic_cast<DBGSlider*>(Controls().back());
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->m_min, c.min);
    EXPECT_EQ(slider->m_max, c.max);
    EXPECT_EQ(slider->m_step, c.step);
    EXPECT_STREQ(slider->m_pLabel, c.label);
    // Whole-number bounds such as 1 and 3 do not make an integer slider; only dbg_slider_int sets
    // the flag.
    EXPECT_FALSE(slider->m_integer);
  }
  // Pins the default bounds as numbers. DBL_MIN is the smallest positive normal double.
  EXPECT_EQ(DBL_MIN, 2.2250738585072014e-308);
  EXPECT_EQ(DBL_MAX, 1.7976931348623157e308);

  // The integer slider: a defined maximum, bounds Dear ImGui accepts.
  Call("dbg_slider_int", {Dbg(speed)});
  auto* whole = dynamic_cast<DBGSlider*>(Controls().back());
  ASSERT_NE(whole, nullptr);
  EXPECT_TRUE(whole->m_integer);
  EXPECT_EQ(whole->m_min, 0);
  EXPECT_EQ(whole->m_max, 1073741823);
  Call("dbg_slider_int", {Dbg(speed), Number(-5e9), Number(5e9), Text("n"), Number(2.7)});
  whole = dynamic_cast<DBGSlider*>(Controls().back());
  // Bounds are clamped to half the 32-bit range, 2147483647 / 2 = 1073741823, on both sides; 5e9
  // would not fit an int at all. The step loses its fraction, so 2.7 becomes 2.
  EXPECT_EQ(whole->m_min, -1073741823);
  EXPECT_EQ(whole->m_max, 1073741823);
  EXPECT_EQ(whole->m_step, 2);
}

TEST_F(DebugViewBuiltins, TheFirstControlShowsTheOverlayAndAnArrayTargetAddsOnePerElement) {
  const int a = Ref("speed"), b = Ref("other");
  Call("dbg_watch", {Owned(ArrayOf({Dbg(a), Number(7), Dbg(b)}))});
  // Both bits must be set, while other display flags may be set as well. That is why the value is
  // masked before it is compared.
  EXPECT_EQ(GraphicsPerf::ms_DisplayFlags & 0x40000100u, 0x40000100u);
  const std::vector<DBGControl*> controls = Controls();
  ASSERT_EQ(controls.size(), 2u);  // the number is no reference
  EXPECT_STREQ(controls[0]->m_pLabel, "speed");
  EXPECT_STREQ(controls[1]->m_pLabel, "other");
  // An index inside the table's capacity but naming no reference adds nothing.
  Call("dbg_checkbox", {Dbg(a + 5)});
  EXPECT_EQ(Controls().size(), 2u);
}

TEST_F(DebugViewBuiltins, DropDownsFromTextsAndArrays) {
  const int speed = Ref("speed");
  Call("dbg_drop_down", {Dbg(speed), Text("a,b:5,c")});
  auto* text = dynamic_cast<DBGDropDown*>(Controls().back());
  ASSERT_NE(text, nullptr);
  // An entry without a number takes the previous code plus one, starting at 0: a is 0, b is given
  // 5, and c continues with 6.
  EXPECT_EQ(text->m_codes, (std::vector<int64_t>{0, 5, 6}));

  // Values without labels show their text; a short labels array is filled the same way.
  Call("dbg_drop_down", {Dbg(speed), Owned(ArrayOf({QJRValue(1.0), QJRValue(2.5)}))});
  auto* values = dynamic_cast<DBGDropDown*>(Controls().back());
  ASSERT_NE(values, nullptr);
  // Whole numbers print without decimals and others with two, so 1.0 gives "1" and 2.5 gives
  // "2.50".
  EXPECT_EQ(values->m_labels, (std::vector<std::string>{"1", "2.50"}));
  Call("dbg_drop_down", {Dbg(speed), Owned(ArrayOf({QJRValue(1.0), QJRValue(2.0), QJRValue(3.0)})),
                         Owned(ArrayOf({QJRValue("one")}))});
  auto* shortLabels = dynamic_cast<DBGDropDown*>(Controls().back());
  // One label for three values: the first entry uses it, and the other two fall back to the text
  // of their values.
  EXPECT_EQ(shortLabels->m_labels, (std::vector<std::string>{"one", "2", "3"}));
  // An array in third place supplies the entries' labels, so the control itself still takes the
  // name of the variable.
  EXPECT_STREQ(shortLabels->m_pLabel, "speed");

  // Three arguments, the third not an array: the control's label.
  Call("dbg_drop_down", {Dbg(speed), Text("x,y"), Text("Pick")});
  EXPECT_STREQ(Controls().back()->m_pLabel, "Pick");
  // Four: the fourth is the label, a non-array third replaces it.
  Call("dbg_drop_down", {Dbg(speed), Text("x,y"), Text("Third"), Text("Fourth")});
  EXPECT_STREQ(Controls().back()->m_pLabel, "Third");
}

TEST_F(DebugViewBuiltins, ButtonsKeepTheirFunctionsInNumberedGlobals) {
  Call("dbg_button", {Text("Go"), Method()});
  // Here the function comes first, where dbg_button has it second. Both built-ins draw on one
  // numbering, so this function lands in @@DbgRef1@@ after the button's @@DbgRef0@@.
  Call("dbg_sprite_button", {Method(), Dbg(Ref("speed")), Dbg(Ref("speed"))});
  for (const char* name : {"@@DbgRef0@@", "@@DbgRef1@@"}) {
    QJRValue held;
    // The slot lookup also succeeds for names that were never used, so the result of the read is
    // what proves that the built-in stored something.
    ASSERT_TRUE(Variable_GetValue_Direct(g_pGlobal, Code_Variable_FindAlloc_Slot_From_Name(g_pGlobal, name),
                                         ARRAY_INDEX_NO_INDEX, &held, false, false))
        << name;
    EXPECT_EQ(held.Kind(), VALUE_OBJECT) << name;
  }
  // Counted after the two valid buttons, so the refused targets below must leave the number
  // unchanged and the reference target must raise it by exactly one.
  const size_t before = Controls().size();
  // A string or an array gives no target: nothing is added, nothing raised.
  Call("dbg_button", {Text("Go"), Text("not a function")});
  Call("dbg_button", {Text("Go"), Owned(ArrayOf({}))});
  EXPECT_EQ(Controls().size(), before);
  // A debug reference is taken as it is.
  Call("dbg_button", {Text("Ref"), Dbg(Ref("speed"))});
  EXPECT_EQ(Controls().size(), before + 1);
}

TEST_F(DebugViewBuiltins, RefCreateForms) {
  QJRValue items = ArrayOf({QJRValue(10.0), QJRValue(20.0), QJRValue(30.0)});
  Put("items", items);
  Put("i", Number(1));
  // The second reference serves as an index: i holds 1, so a reference named items@i reads
  // items[1], which is 20.
  const int d = Ref("items"), i = Ref("i");
  struct Case {
    std::vector<RValue> args;
    const char* name;
    double value;  // NaN: the whole array
  } cases[] = {
      {{Dbg(d)}, "items", NAN},
      {{Dbg(d), Number(2)}, "items@2", 30},
      {{Dbg(d), Number(2), Number(-1)}, "items", NAN},
      {{Dbg(d), Number(5), Number(0)}, "items@0", 10},
      {{Dbg(d), Dbg(i)}, "items@i", 20},
      {{ObjectValue(m_object), Text("items"), Number(2)}, "items@2", 30},
      {{ObjectValue(m_object), Text("items"), Dbg(i)}, "items@i", 20},
  };
  // With two numbers after a reference the second one decides: 5, 0 reads items[0] = 10, and 2, -1
  // has a negative index and gives the whole array. A single 2 reads items[2] = 30.
  for (Case& c : cases) {
    const RValue& ref = Call("ref_create", c.args);
    DBGRef* made = DebugRef_Find(RefIndexOf(ref.v64));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->m_pName, c.name);
    QJRValue value;
    ASSERT_TRUE(made->Get(&value)) << c.name;
    // NaN never compares equal, not even to itself, so the whole-array rows have to be told apart
    // with isnan and checked by kind.
    if (std::isnan(c.value))
      EXPECT_EQ(value.Kind(), VALUE_ARRAY) << c.name;
    else
      EXPECT_EQ(value.val, c.value) << c.name;
  }
}

TEST_F(DebugViewBuiltins, ErrorTexts) {
  const int d = Ref("speed");
  // Asks for the type's registered name instead of spelling it out, so the expected texts follow
  // the name table.
  const std::string buffer = RefName(REFTYPE_BUFFER);
  struct Case {
    const char* name;
    std::vector<RValue> args;
    std::string error;
  } cases[] = {
      {"ref_create",
       {RefValue(REFTYPE_BUFFER, 0), Text("x")},
       "argument 0 invalid handle, expecting dbgref got " + buffer},
      {"ref_create",
       {Dbg(d), RefValue(REFTYPE_BUFFER, 0)},
       "argument 1 invalid handle, expecting dbgref got " + buffer},
      {"ref_create", {ObjectValue(m_object)}, "Unable to create a ref"},
      {"ref_create", {}, "Unable to create a ref"},
      {"dbg_button", {Text("b"), Number(99999)}, "argument 1 needs to be function"},
      {"dbg_sprite_button", {Number(99999), Dbg(d), Dbg(d)}, "argument 0 needs to be function"},
      {"dbg_drop_down",
       {Dbg(d), Text("a,b"), Owned(ArrayOf({QJRValue("x")}))},
       "dbg_drop_down :: when value array is not provided, label array is not supported."},
  };
  // Looks for the text anywhere in the message, so a prefix or suffix around it is allowed. A call
  // that raises nothing fails too, as the expected text is then not found.
  for (Case& c : cases) EXPECT_NE(ErrorOf(c.name, c.args).find(c.error), std::string::npos) << c.error;
}

TEST_F(DebugViewBuiltins, ViewsAndSectionsByHandle) {
  // After the title and the visible flag come x, y, width and height; the checks below read back x
  // = 100 and height = 200. The handle is copied into a local because it is used again after
  // further calls.
  const RValue view =
      Call("dbg_view", {Text("Tuning"), BoolValue(1), Number(100), Number(100), Number(300), Number(200)});
  ASSERT_EQ(view.Kind(), VALUE_PTR);
  const RValue section = Call("dbg_section", {Text("S")});
  ASSERT_EQ(section.Kind(), VALUE_PTR);
  // The section was given only a name, so being open is the default.
  EXPECT_TRUE(DebugViews_First()->m_pFirst->m_open);
  EXPECT_EQ(DebugViews_First()->m_x, 100);
  EXPECT_EQ(DebugViews_First()->m_height, 200);
  struct Case {
    const char* name;
    RValue arg;
    bool expected;
  } cases[] = {
      {"dbg_view_exists", view, true},       {"dbg_section_exists", section, true},
      {"dbg_view_exists", Number(5), false}, {"dbg_view_exists", section, false},
      {"dbg_section_exists", view, false},   {"dbg_section_exists", Text("x"), false},
  };
  // A handle counts only for its own kind: a view is no section and a section is no view. Plain
  // numbers and strings answer false instead of raising an error.
  for (Case& c : cases) {
    std::vector<RValue> args{c.arg};
    RValue result = CallRegistered(c.name, args);
    EXPECT_EQ(result.Kind(), VALUE_BOOL) << c.name;
    EXPECT_EQ(result.val != 0, c.expected) << c.name;
    FREE_RValue(&c.arg);
  }
  Call("dbg_view_delete", {Number(5)});  // ignored
  Call("dbg_view_delete", {view});
  std::vector<RValue> args{view};
  EXPECT_EQ(CallRegistered("dbg_view_exists", args).val, 0);
  // Only the view was deleted, yet its section's handle no longer answers either: sections go with
  // the view that holds them.
  EXPECT_EQ(CallRegistered("dbg_section_exists", args = {section}).val, 0);
}

TEST_F(DebugViewBuiltins, AMissingFontFileDoesNothing) {
  // The count is compared with its earlier value and not with zero, so fonts already queued do not
  // disturb the test.
  const int before = Debug_QueuedFontCount();
  Call("dbg_add_font_glyphs", {Text("no_such_font.ttf"), Number(12), Number(1)});
  EXPECT_EQ(Debug_QueuedFontCount(), before);
}

}  // namespace
