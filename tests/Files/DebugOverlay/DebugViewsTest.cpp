// Script debug views drawn by the overlay frame with injected pointer and
// text input: structure, controls reading and writing live variables, and a
// section's copy and paste through the clipboard.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <string>
#include <typeinfo>

#include "Files/Code/Conversions.h"
#include "Files/Code/DebugRef.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptRef.h"
#include "Files/DebugOverlay/DebugOverlay.h"
#include "Files/DebugOverlay/DebugViewControls.h"
#include "Files/DebugOverlay/DebugViews.h"
#include "Files/DebugOverlay/DebugWindows.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/IO/Clipboard.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/PlatformInput.h"
#include "Files/Input/InputDispatch.h"
#include "Files/Input/VirtualKeys.h"
#include "Files/MainLoop/AsyncPhase.h"
#include "Files/Step/StepHooks.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"
#include "tests/Files/DebugOverlay/BatchCapture.h"

namespace {

// Each test calls the script debug functions to build views, sections and controls, draws them
// with overlay frames, then injects mouse or text input and reads the variables back. The
// variables sit in one struct, m_object, and controls reach them through references made from a
// name and a slot. The overlay, references, input and clipboard are state shared by the whole
// process, so the constructor and destructor put them back around each test. New windows need a
// few frames to get their place, so a test calls Settle before it asks for a rectangle or presses
// anything.
struct DebugViews : ::testing::Test {
  DebugViews() {
    GraphicsPerf_Reset();
    DebugOverlay_Install(nullptr);
    g_DeviceWidth = 1280;
    g_DeviceHeight = 720;
    // Whatever frame or menu an earlier test left open is finished first.
    GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen;
    // ClosePopupToLevel is called between BeginFrame and EndFrame, while the overlay's open bit is
    // set, so it works on a running ImGui frame. The flags go back to 0 afterwards, which lets a
    // test see whether adding a control turns the overlay on by itself.
    GraphicsPerf::BeginFrame();
    if (ImGui::GetCurrentContext()->OpenPopupStack.Size > 0) ImGui::ClosePopupToLevel(0, false);
    GraphicsPerf::EndFrame();
    GraphicsPerf::ms_DisplayFlags = 0;
    m_object = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  }
  // The views are dropped before the two closing frames, so those frames draw none of the test's
  // controls. The input state is cleared first as well, so a button left down by a failed test
  // does not reach them. The references go before m_object is freed, because they name it as their
  // owner.
  ~DebugViews() override {
    DebugViews_Reset();
    GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen;
    InputState_Reset();
    Frame();
    Frame();
    GraphicsPerf_Reset();
    Input_OverlayFocus() = InputOverlayFocus();
    VirtualKeys_DrawHooks() = VirtualKeysDrawHooks();
    Step_ResetHooks();
    InputSource_SetTypedHook(nullptr);
    DebugRef_Reset();
    QJObjectBase::Free(m_object, false);
    Clipboard_Get()->SetText("");
  }
  ScopedBatchCapture batch;
  QJObjectBase* m_object;

  static void Frame() {
    GraphicsPerf::BeginFrame();
    GraphicsPerf::EndFrame();
  }
  int Slot(const char* name) { return Code_Variable_FindAlloc_Slot_From_Name(m_object, name); }
  // Takes over the value it is given: after the store the passed RValue is freed, so a caller with
  // a raw RValue must not free it again.
  void Put(const char* name, RValue value) {
    Variable_SetValue_Direct(m_object, Slot(name), ARRAY_INDEX_NO_INDEX, &value);
    FREE_RValue(&value);
  }
  QJRValue Get(const char* name) {
    QJRValue value;
    Variable_GetValue_Direct(m_object, Slot(name), ARRAY_INDEX_NO_INDEX, &value, false, false);
    return value;
  }
  // Reads any numeric kind as a double. Tests that care which kind was written use Get and look at
  // Kind() instead.
  double Number(const char* name) {
    QJRValue value = Get(name);
    return REAL_RValue_Ex(&value);
  }
  // The reference carries the variable's own name, which serves as the label when a control is
  // added with a null label and as the key when a section is copied.
  int Ref(const char* name) { return Debug_CreateRef(name, m_object, Slot(name), kDbgRefNoIndex); }
  // Walks to the last view, then takes its last section and that section's last control, which is
  // the one just added. There must be a view holding a section with a control, as none of the
  // pointers is checked for null.
  static DBGControl* LastControl() {
    DBGView* view = DebugViews_First();
    while (view->m_pNext != nullptr) view = static_cast<DBGView*>(view->m_pNext);
    return view->m_pLast->m_pLast;
  }
  // Looks the control up by its id among the items the overlay has drawn. It fails for a control
  // not drawn, and then leaves rect unchanged.
  static bool Rect(DBGControl* control, ImRect* rect) {
    float r[4];
    if (!DebugOverlay_ItemRect("#" + std::to_string(control->m_id), r)) return false;
    *rect = ImRect(r[0], r[1], r[2], r[3]);
    return true;
  }
  // The position is cut to whole pixels. IO_UpdateM then carries the platform's mouse state over
  // to the input state, and without it the next frame would not see the move.
  static void MoveTo(float x, float y) {
    PlatformInput_MouseMove(int(x), int(y));
    IO_UpdateM();
  }
  // ImGui decides what is hovered from the windows of the frame before, so two frames pass between
  // the move and the button going down. Down and up each get their own frame, since a press and
  // release inside one frame could be missed and buttons act on the release.
  static void Press(float x, float y) {
    MoveTo(x, y);
    Frame();
    Frame();
    PlatformInput_ButtonDown(1);
    IO_UpdateM();
    Frame();
    PlatformInput_ButtonUp(1);
    IO_UpdateM();
    Frame();
  }
  // Draws a few frames so that the new windows have their size and place.
  static void Settle() {
    GraphicsPerf::ms_DisplayFlags |= kPerfOverlayOpen;
    for (int i = 0; i < 3; ++i) Frame();
  }
};

TEST_F(DebugViews, TheFirstControlMakesTheDefaultViewAndSectionAndShowsTheOverlay) {
  Put("speed", QJRValue(1.0));
  // The null label makes the control take the reference's name, which is why "speed" is expected
  // as its label further down.
  Debug_AddWatch(nullptr, Ref("speed"));
  DBGView* view = DebugViews_First();
  ASSERT_NE(view, nullptr);
  EXPECT_STREQ(view->m_pLabel, "Default");
  EXPECT_EQ(view->m_width, 500);
  EXPECT_EQ(view->m_height, 400);
  EXPECT_EQ(view->m_x, -1);
  EXPECT_EQ(view->m_y, -1);
  EXPECT_TRUE(view->m_visible);
  ASSERT_NE(view->m_pFirst, nullptr);
  EXPECT_STREQ(view->m_pFirst->m_pLabel, "Default");
  EXPECT_TRUE(view->m_pFirst->m_open);
  EXPECT_STREQ(view->m_pFirst->m_pFirst->m_pLabel, "speed");
  // Comparing the masked value with the full mask demands both bits, where a plain test for
  // non-zero would pass with just one of them set.
  EXPECT_EQ(GraphicsPerf::ms_DisplayFlags & 0x40000100u, 0x40000100u);
  // An index that names no reference adds nothing.
  Debug_AddSlider("x", 99, 0, 1, -1);
  Debug_AddCheckBox("x", -1);
  EXPECT_EQ(view->m_pFirst->m_pFirst->m_pNext, nullptr);
}

TEST_F(DebugViews, ViewsOfOneNameAreTwoWindowsAndADeletedViewIsGoneForGood) {
  DBGView* a = Debug_AddView("Tuning", true, 10, 30, 200, 100);
  DBGView* b = Debug_AddView("Tuning", true, 300, 30, 200, 100);
  const uintptr_t handleA = DebugView_Handle(a), handleB = DebugView_Handle(b);
  DBGSection* section = Debug_AddSection("S", true);
  const uintptr_t handleS = DebugView_Handle(section);
  Settle();
  int windows = 0;
  // rfind with position 0 can match only at the start, so this is a prefix test. Child windows
  // carry their parent's name in front of their own and would be counted too. ImGui also keeps
  // windows in this list after they stop being drawn, hence the check of Active.
  for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
    if (std::string(window->Name).rfind("Tuning##", 0) == 0 &&
        (window->Flags & ImGuiWindowFlags_ChildWindow) == 0 && window->Active)
      ++windows;
  EXPECT_EQ(windows, 2);

  EXPECT_TRUE(Debug_ViewExists(handleA));
  EXPECT_TRUE(Debug_SectionExists(handleS));
  EXPECT_FALSE(Debug_SectionExists(handleA));  // a view is no section
  EXPECT_TRUE(Debug_DeleteSection(handleS));
  EXPECT_FALSE(Debug_SectionExists(handleS));
  EXPECT_TRUE(Debug_DeleteView(handleA));
  EXPECT_FALSE(Debug_ViewExists(handleA));
  // Deleting by a handle that is already gone reports false and leaves the other view of the same
  // name alone.
  EXPECT_FALSE(Debug_DeleteView(handleA));
  EXPECT_TRUE(Debug_ViewExists(handleB));
  // A later view never takes the deleted one's handle.
  DBGView* c = Debug_AddView("Tuning", true, -1, -1, 500, 400);
  EXPECT_NE(DebugView_Handle(c), handleA);
  EXPECT_FALSE(Debug_ViewExists(handleA));

  // The "Views" menu lists the live views only.
  float rect[4];
  GraphicsPerf::ms_DisplayFlags |= kPerfOverlayOpen;
  Frame();
  ASSERT_TRUE(DebugOverlay_ItemRect("Views", rect));
  // The menu's entries have rectangles only while it is open, so it is clicked open before they
  // are looked up.
  Press((rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2);
  // A view's handle is its id plus one, so subtracting one gives the number behind "##" in the
  // window name. The deleted view can no longer be asked for its m_id, so the saved handle stands
  // in for it.
  EXPECT_FALSE(DebugOverlay_ItemRect("Tuning##" + std::to_string(handleA - 1), rect));
  EXPECT_TRUE(DebugOverlay_ItemRect("Tuning##" + std::to_string(handleB - 1), rect));
  EXPECT_TRUE(DebugOverlay_ItemRect("Tuning##" + std::to_string(c->m_id), rect));
  ImGui::ClosePopupToLevel(0, false);
}

// A hidden view's position must not move the next view's window.
TEST_F(DebugViews, AHiddenViewLeavesTheNextWindowAlone) {
  // ImGui holds a position set for the next window until some window begins. If it were set for
  // the hidden view and no window followed, the view drawn next would land at 300, 300.
  Debug_AddView("Hidden", false, 300, 300, 100, 100);
  DBGView* shown = Debug_AddView("Shown", true, -1, -1, 200, 150);
  Settle();
  ImGuiWindow* window = ImGui::FindWindowByName(("Shown##" + std::to_string(shown->m_id)).c_str());
  ASSERT_NE(window, nullptr);
  EXPECT_NE(window->Pos.x, 300);
  EXPECT_EQ(window->Size.x, 200);
  EXPECT_EQ(window->Size.y, 150);
  // Shown again from the menu, the hidden view takes its own place.
  DebugViews_First()->m_visible = true;
  Settle();
  ImGuiWindow* hidden =
      ImGui::FindWindowByName(("Hidden##" + std::to_string(DebugViews_First()->m_id)).c_str());
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->Pos.x, 300);
  EXPECT_EQ(hidden->Pos.y, 300);
}

// Plain text takes the full width while labelled controls use two columns, so the layout must
// leave the columns for the text and enter them again afterwards. The window starts at x 0 and is
// 400 wide, which makes 150 and 50 clear limits for the right-hand column and the left edge.
TEST_F(DebugViews, ASliderATextAndASliderSwitchTwoOneTwoColumns) {
  Put("a", QJRValue(0.5));
  Debug_AddView("Cols", true, 0, 20, 400, 300);
  Debug_AddSlider(nullptr, Ref("a"), 0, 1, -1);
  DBGControl* first = LastControl();
  Debug_AddText("plain words", -1);
  DBGControl* text = LastControl();
  Debug_AddSlider(nullptr, Ref("a"), 0, 1, -1);
  DBGControl* second = LastControl();
  Settle();
  ImRect r1, rt, r2;
  ASSERT_TRUE(Rect(first, &r1));
  ASSERT_TRUE(Rect(text, &rt));
  ASSERT_TRUE(Rect(second, &r2));
  // Sliders sit in the right-hand column, the text starts at the left edge.
  EXPECT_GT(r1.Min.x, 150);
  EXPECT_LT(rt.Min.x, 50);
  EXPECT_GT(r2.Min.x, 150);
  EXPECT_GT(rt.Min.y, r1.Min.y);
  EXPECT_GT(r2.Min.y, rt.Min.y);
}

// The step count is the range divided by the step, and the current step is the distance from the
// minimum divided by the step, cut down. For 7 in 0 to 10 by 2 that is 5 steps and 3.5, so step 3.
// The text shows the variable's real value, not the step's: 0.6 lies on step 2, worth 0.5, yet
// reads 0.600.
TEST_F(DebugViews, SteppedSlidersShowTheirStepAndWriteTheChosenOne) {
  struct Case {
    double value, minimum, maximum, step;
    bool integer;
    int count, current;
    const char* text;
  } cases[] = {
      {0.6, 0, 1, 0.25, false, 4, 2, "0.600"},
      {7, 0, 10, 2, true, 5, 3, "7"},
      {-3, -10, 10, 5, false, 4, 1, "-3.000"},
  };
  for (const Case& c : cases) {
    const SliderSteps steps = Slider_Steps(c.value, c.minimum, c.maximum, c.step, c.integer);
    EXPECT_EQ(steps.count, c.count) << c.value;
    EXPECT_EQ(steps.current, c.current) << c.value;
    EXPECT_EQ(steps.text, c.text) << c.value;
  }
  EXPECT_EQ(Slider_StepValue(3, 0, 0.25, false), 0.75);
  // Two steps of 2.5 from 1.5 reach 6.5, which an integer slider turns into 6.
  EXPECT_EQ(Slider_StepValue(2, 1.5, 2.5, true), 6);

  Put("v", QJRValue(0.6));
  Debug_AddView("Slide", true, 0, 20, 400, 200);
  Debug_AddSlider(nullptr, Ref("v"), 0, 1, 0.25);
  DBGControl* slider = LastControl();
  Settle();
  ImRect r;
  ASSERT_TRUE(Rect(slider, &r));
  // Step 3 of 4: the grab's centre three quarters along its travel.
  const float inner = r.GetWidth() - 4;
  const float grab = std::fmax(inner / 5, ImGui::GetStyle().GrabMinSize);
  Press(r.Min.x + 2 + grab / 2 + (inner - grab) * 0.75f, r.GetCenter().y);
  QJRValue v = Get("v");
  EXPECT_EQ(v.Kind(), VALUE_REAL);
  EXPECT_DOUBLE_EQ(v.val, 0.75);
}

// The bounds are the smallest normal and the largest double, and a step of -1 asks for a slider
// without steps. The upper bound is far beyond what a float can hold, so passing it through a
// float would give infinity. The second expectation proves that the press did write something, as
// an untouched 1.0 would also be finite.
TEST_F(DebugViews, AContinuousSliderWithTheDefaultBoundsWritesFiniteValues) {
  Put("v", QJRValue(1.0));
  Debug_AddView("Wide", true, 0, 20, 400, 200);
  Debug_AddSlider(nullptr, Ref("v"), 2.2250738585072014e-308, 1.7976931348623157e308, -1);
  DBGControl* slider = LastControl();
  Settle();
  ImRect r;
  ASSERT_TRUE(Rect(slider, &r));
  Press(r.GetCenter().x, r.GetCenter().y);
  QJRValue v = Get("v");
  EXPECT_TRUE(std::isfinite(REAL_RValue_Ex(&v)));
  EXPECT_NE(REAL_RValue_Ex(&v), 1.0);
}

// An entry without a number gets the value before it plus one, and the first starts at 0. So
// "a,b:10,c" gives 0, 10 and 11, and "x:-2,y" gives -2 and -1.
TEST_F(DebugViews, DropDownTextsGiveTheirValuesAndSelectByValue) {
  struct Case {
    const char* text;
    std::vector<std::string> labels;
    std::vector<int64_t> values;
  } cases[] = {
      {"a,b:10,c", {"a", "b", "c"}, {0, 10, 11}},
      {"low,mid:5,high", {"low", "mid", "high"}, {0, 5, 6}},
      {"x:-2,y", {"x", "y"}, {-2, -1}},
      {"", {""}, {0}},
  };
  for (const Case& c : cases) {
    const DropDownEntries entries = DropDown_Parse(c.text);
    EXPECT_EQ(entries.labels, c.labels) << c.text;
    EXPECT_EQ(entries.values, c.values) << c.text;
  }
  const std::vector<int64_t> values = DropDown_Parse("a,b:10,c").values;
  // The result is an index into the entries, not a value: 11 is found at index 2. A value that no
  // entry has, such as 3, selects the first entry.
  EXPECT_EQ(DropDown_Selected(values, 11), 2);
  EXPECT_EQ(DropDown_Selected(values, 3), 0);
  EXPECT_EQ(DropDown_Selected(values, 10), 1);
}

TEST_F(DebugViews, ColoursUnpackAndPackWithTheReadAlpha) {
  float rgba[4];
  // Red is the lowest byte and alpha the highest, so 0xFF0000FF is opaque red.
  Colour_Unpack(0xFF0000FF, rgba);
  EXPECT_EQ(rgba[0], 1.0f);
  EXPECT_EQ(rgba[1], 0.0f);
  EXPECT_EQ(rgba[2], 0.0f);
  EXPECT_EQ(rgba[3], 1.0f);
  const float green[3] = {0, 1, 0};
  // Only three channels are passed in. The alpha byte comes from the second argument, the colour
  // read before the edit, whose other bytes are dropped.
  EXPECT_EQ(Colour_Pack(green, 0xFF0000FF), int64_t(0xFF00FF00));
  const float grey[3] = {0.5f, 0.5f, 0.5f};
  // Channels are cut, not rounded: 0.5 times 255 is 127.5 and becomes 0x7F. The alpha of 0x10
  // comes through unchanged.
  EXPECT_EQ(Colour_Pack(grey, 0x10000000), int64_t(0x107F7F7F));
}

// "i" and "d" write a 64-bit integer, "f", "g" and "r" a real, and "s", an empty kind or a null
// one the text itself. Text that is no number becomes 0 for the numeric kinds, so something is
// written even then.
TEST_F(DebugViews, TextInputKindsChooseWhatIsWritten) {
  struct Case {
    const char* kind;
    const char* text;
    uint32_t writtenKind;
    double number;
  } cases[] = {
      {"i", "42", VALUE_INT64, 42},    {"d", "-7", VALUE_INT64, -7},   {"i", "abc", VALUE_INT64, 0},
      {"f", "2.5", VALUE_REAL, 2.5},   {"g", "1e3", VALUE_REAL, 1000}, {"r", "nope", VALUE_REAL, 0},
      {"s", "hello", VALUE_STRING, 0}, {"", "12", VALUE_STRING, 0},    {nullptr, "x", VALUE_STRING, 0},
  };
  for (const Case& c : cases) {
    QJRValue out;
    TextInput_Value(TextInput_Kind(c.kind), c.text, &out);
    EXPECT_EQ(out.Kind(), c.writtenKind) << c.text;
    if (c.writtenKind == VALUE_STRING)
      EXPECT_STREQ(RValue_StringText(&out), c.text);
    else
      EXPECT_EQ(REAL_RValue_Ex(&out), c.number) << c.text;
  }

  Put("n", QJRValue(5.0));
  Debug_AddView("Type", true, 0, 20, 400, 200);
  Debug_AddTextInput(nullptr, Ref("n"), "i");
  DBGControl* input = LastControl();
  Settle();
  ImRect r;
  ASSERT_TRUE(Rect(input, &r));
  Press(r.GetCenter().x, r.GetCenter().y);
  // The press before this gave the field the keyboard focus. ImGui queues the character and hands
  // it to the focused field in a following frame.
  ImGui::GetIO().AddInputCharacter('3');
  Frame();
  Frame();
  QJRValue n = Get("n");
  // The variable held the real 5.0, so the integer kind shows that the field's own kind decides
  // what is stored, not the kind that was there.
  EXPECT_EQ(n.Kind(), VALUE_INT64);
  EXPECT_EQ(n.v64 % 10, 3);  // the typed digit, with or without the shown 5 before it
}

TEST_F(DebugViews, ACheckBoxWritesABool) {
  Put("on", QJRValue(0.0));
  Debug_AddView("Check", true, 0, 20, 400, 200);
  Debug_AddCheckBox(nullptr, Ref("on"));
  DBGControl* box = LastControl();
  Settle();
  ImRect r;
  ASSERT_TRUE(Rect(box, &r));
  Press(r.GetCenter().x, r.GetCenter().y);
  QJRValue on = Get("on");
  // The variable started as the real 0.0. The box writes a bool in its place and does not keep the
  // old kind.
  EXPECT_EQ(on.Kind(), VALUE_BOOL);
  EXPECT_TRUE(BOOL_RValue(&on));
}

TEST_F(DebugViews, AControlOnACollectedOwnerIsDisabledAndWritesNothing) {
  QJObjectBase* owner = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  const int slot = Code_Variable_FindAlloc_Slot_From_Name(owner, "on");
  QJRValue zero(0.0);
  Variable_SetValue_Direct(owner, slot, ARRAY_INDEX_NO_INDEX, &zero);
  Debug_AddView("Gone", true, 0, 20, 400, 200);
  Debug_AddCheckBox(nullptr, Debug_CreateRef("on", owner, slot, kDbgRefNoIndex));
  Debug_AddWatch(nullptr, Debug_CreateRef("on", owner, slot, kDbgRefNoIndex));
  // The watch was added last, so the check box is the control before it.
  DBGControl* box = LastControl()->m_pPrev;
  // Freed before the first frame, so the controls have never been drawn with a living owner. Their
  // references still name it. The variable cannot be read back afterwards, so the test passes by
  // getting through the frames and the press.
  QJObjectBase::Free(owner, false);
  Settle();
  ImRect r;
  ASSERT_TRUE(Rect(box, &r));
  Press(r.GetCenter().x, r.GetCenter().y);  // nothing to write into, nothing raised
}

// Drawing must raise no script error whatever a variable holds: a control
// whose variable holds no number is disabled and writes nothing.
TEST_F(DebugViews, ControlsOnVariablesHoldingNoNumberAreDisabled) {
  RValue text;
  RValue_SetUndefined(&text);
  QJCreateString(&text, "words");
  Put("v", text);  // released there
  Debug_AddView("Kinds", true, 0, 20, 400, 300);
  const int ref = Ref("v");
  Debug_AddSlider(nullptr, ref, 0, 1, -1);
  Debug_AddSliderInt(nullptr, ref, 0, 10, 2);
  Debug_AddCheckBox(nullptr, ref);
  Debug_AddColour(nullptr, ref);
  Debug_AddWatch(nullptr, ref);
  Settle();
  // The one view holds one section with all five controls on the same variable. Each is pressed in
  // turn and the string checked right after, so a failure names the class of the control that
  // wrote.
  for (DBGControl* control = DebugViews_First()->m_pLast->m_pFirst; control != nullptr;
       control = control->m_pNext) {
    ImRect r;
    ASSERT_TRUE(Rect(control, &r));
    Press(r.GetCenter().x, r.GetCenter().y);
    QJRValue v = Get("v");
    ASSERT_EQ(v.Kind(), VALUE_STRING) << typeid(*control).name();
    EXPECT_STREQ(RValue_StringText(&v), "words");
  }
}

// Set to zero at the start of each round, as Counted has no other way to report that it ran.
int s_calls = 0;
// Has the signature of a script function so that a method value can point at it. It leaves result
// as it came and only counts.
RValue& Counted(CInstance*, CInstance*, RValue& result, int, RValue**) {
  ++s_calls;
  return result;
}

// A button on a callable value queues one call for the asynchronous phase;
// on anything else it is disabled and queues nothing.
TEST_F(DebugViews, AButtonQueuesItsMethodOnlyWhenTheValueIsCallable) {
  RValue method;
  RValue_SetUndefined(&method);
  QJSetScriptRef(&method, Counted, nullptr);
  struct Case {
    RValue value;
    int calls;
  } cases[] = {{method, 1}, {QJRValue(99999.0), 0}};
  for (Case& c : cases) {
    // Removes the previous round's view, so its button can't lie under the new one or be pressed
    // by mistake.
    DebugViews_Reset();
    s_calls = 0;
    Put("f", c.value);
    Debug_AddView("Buttons", true, 0, 20, 400, 200);
    Debug_AddButton("Go", Ref("f"), 150, 25);
    DBGControl* button = LastControl();
    Settle();
    ImRect r;
    ASSERT_TRUE(Rect(button, &r));
    Press(r.GetCenter().x, r.GetCenter().y);
    EXPECT_EQ(s_calls, 0);  // never while drawing
    // Runs the calls queued while drawing. Only now may the count rise to 1 for the method, and it
    // stays 0 for the number.
    HandleAsyncEvents();
    EXPECT_EQ(s_calls, c.calls);
  }
}

// A size of -1 means it is not given. With only the width given, the height keeps the crop's
// proportions: 64 wide from a 32 x 16 crop is 32 high. With neither given the crop's own size is
// used, and two given sizes are taken as they are. The last row has a crop width of 0, which a
// ratio cannot be divided by.
TEST_F(DebugViews, SpriteSizesAndFrames) {
  struct Case {
    int width, height, cropW, cropH, w, h;
  } cases[] = {
      {64, -1, 32, 16, 64, 32}, {-1, -1, 32, 16, 32, 16}, {10, 7, 32, 16, 10, 7}, {0, 0, 0, 5, 0, 5}};
  for (const Case& c : cases) {
    int w, h;
    Sprite_DrawSize(c.width, c.height, c.cropW, c.cropH, &w, &h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
  // Frames wrap round in both directions. In C++ -1 % 4 is -1, so a plain remainder would give a
  // negative index where 3 is expected. With no frames at all the index is 0, without a division
  // by zero.
  EXPECT_EQ(Sprite_FrameIndex(-1, 4), 3);
  EXPECT_EQ(Sprite_FrameIndex(-9, 4), 3);
  EXPECT_EQ(Sprite_FrameIndex(9, 4), 1);
  EXPECT_EQ(Sprite_FrameIndex(5, 0), 0);
}

TEST_F(DebugViews, CopyAndPasteASectionThroughTheClipboard) {
  Put("speed", QJRValue(2.5));
  Put("other", QJRValue(0.0));
  Debug_AddView("Copy", true, 0, 20, 400, 300);
  DBGSection* from = Debug_AddSection("From", true);
  Debug_AddSlider(nullptr, Ref("speed"), 0, 10, -1);
  // The caller owns the returned array and must release it with delete[].
  char* text = from->CopyText();
  EXPECT_NE(std::string(text).find("\"speed\":2.5"), std::string::npos) << text;
  EXPECT_NE(std::string(text).find('\n'), std::string::npos) << text;  // pretty-printed
  delete[] text;

  // "Copy" by the pointer, then "Paste" into another section.
  Settle();
  float rect[4];
  ASSERT_TRUE(DebugOverlay_ItemRect("Copy#" + std::to_string(from->m_id), rect));
  Press((rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2);
  std::string clip;
  ASSERT_TRUE(Clipboard_Get()->GetText(clip));
  EXPECT_NE(clip.find("2.5"), std::string::npos);

  DBGSection* to = Debug_AddSection("To", true);
  const int otherSlot = Slot("other");
  // The reference is named "speed" but points at the slot of "other". This shows that a paste
  // matches values by the reference's name and writes to wherever that reference leads.
  Debug_AddCheckBox(nullptr, Debug_CreateRef("speed", m_object, otherSlot, kDbgRefNoIndex));
  Debug_AddWatch(nullptr, Debug_CreateRef("speed", m_object, otherSlot, kDbgRefNoIndex));
  // Moved away from the copied 2.5, so that a paste reaching the "From" section as well would
  // show.
  Put("speed", QJRValue(1.0));
  to->PasteClipboard();
  EXPECT_EQ(Number("other"), 2.5);  // the check box's reference is named speed
  EXPECT_EQ(Number("speed"), 1.0);  // another section: untouched

  // Text that does not parse, an object without the key, an array and an empty clipboard must each
  // leave the variable as it was. It is set to 7 every round so that one bad write can't hide the
  // next.
  for (const char* bad : {"not json", "{\"nothing\": 4}", "[1,2]", ""}) {
    Put("other", QJRValue(7.0));
    Clipboard_Get()->SetText(bad);
    to->PasteClipboard();
    EXPECT_EQ(Number("other"), 7.0) << bad;
  }
}

}  // namespace
