// The text field's Step with the focus, frame by frame, over arbitrary input:
// each frame holds a key press (the editing and moving keys, or any key)
// with Control and Shift, the left button pressed, held or let go at a
// pointer position, typed text, a text from outside, and the game's and the
// system's clipboards; texts are raw bytes, so invalid UTF-8 reaches every
// handler. After every Step the cursor is inside the text (its end-of-line
// marker counted by its size), both undo lists are as long as each other,
// within the undo limit, with their position inside them (past their end
// after an edit), and a selection
// has both ends inside the text.
//
// Input: a layout byte (multi-line, selection, pasting, alignments, fit
// style), the wrapping width, line and length limits and the undo limit;
// then frames until the input ends.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptException.h"
#include "Files/Function/Interaction/InputBuiltins.h"
#include "Files/Function/Variables/BuiltInVariableRoutines.h"
#include "Files/IO/Clipboard.h"
#include "Files/IO/InputState.h"
#include "Files/Runner/Startup.h"
#include "Files/Step/Step.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/GlobalVariables.h"
#include "Platform/Timing.h"
#include "fuzz/function/BuiltinFuzzInput.h"
#include "game/code/textfield/TextField.h"

void kzl_Object_obj_input_text_Create_0(CInstance* self, CInstance* other);
void kzl_Object_obj_input_text_Step_0(CInstance* self, CInstance* other);

using namespace text_field;

namespace {

QJBuiltin s_stepFuzzListCreate("ds_list_create");
QJBuiltin s_stepFuzzListDestroy("ds_list_destroy");
QJBuiltin s_stepFuzzListSize("ds_list_size");
QJBuiltin s_stepFuzzLength("string_length");
QJBuiltin s_stepFuzzHeight("string_height");
QJMemberName s_stepFuzzClipboardLocal("clipboard_local");

constexpr int kLeftButton = 1;
constexpr int kKeys[] = {8, 13, 33, 34, 35, 36, 37, 38, 39, 40, 46, 65, 67, 86, 88, 89, 90};

// The pointer in GUI space, as the frame sets it.
double s_pointerX = 0, s_pointerY = 0;
void PointerX(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_SetReal(&result, s_pointerX); }
void PointerY(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_SetReal(&result, s_pointerY); }

class FrameClock final : public ITimingClock {
 public:
  int64_t NowMicroseconds() override { return now; }
  void SleepMicroseconds(int64_t microseconds) override { now += microseconds; }
  int64_t now = 1000000;
};
FrameClock s_clock;

bool Setup() {
  g_fInhibitDefaultOutput = true;
  EnsureTestObjectContainer();
  InitKZLFunctions();
  INITIALIZE_Variable_BuiltIn();
  InitBuiltInVariableRoutines();
  InputVariables_Install();  // keyboard_key and keyboard_string read the input state
  Variable_CreateGlobalObject(nullptr);
  GC_AddDynamicRootSource([]() -> QJObjectBase* { return g_pGlobal; });
  // Without a window the GUI has no size: the frame gives the pointer.
  Function_Replace("device_mouse_x_to_gui", PointerX);
  Function_Replace("device_mouse_y_to_gui", PointerY);
  Timing_SetClock(&s_clock);
  return true;
}

double Limit(uint8_t byte) { return byte == 255 ? -1 : double(byte % 40); }

// A field as input_text_create leaves it (no sprite or shader without a
// game), with its first Step on the empty text, then given the focus.
void MakeField(const Field& field, Input& input) {
  kzl_Object_obj_input_text_Create_0(field.Instance(), field.Instance());
  const uint8_t layout = input.Byte();
  const bool multiline = (layout & 1) != 0, selection = (layout & 2) != 0;
  field.Set(kMultiline, QJRValue(multiline));
  field.Set(kSelectionEnabled, QJRValue(selection));
  field.Set(kHAlign, QJRValue(double(layout >> 3 & 3)));
  field.Set(kVAlign, QJRValue(double(layout >> 5 & 3)));
  field.Set(kFitStyle, QJRValue(double(layout >> 7)));
  const uint8_t wrap = input.Byte();
  field.Set(kWrappingWidth, QJRValue(wrap == 255 ? -1.0 : double(wrap) * 4));
  field.Set(kMaxLines, QJRValue(Limit(input.Byte())));
  field.Set(kMaxLength, QJRValue(Limit(input.Byte())));
  const uint8_t undo = input.Byte();
  field.Set(kMaxUndoRedoStates, QJRValue(undo == 255 ? -1.0 : double(undo % 6)));
  const QJRValue line = FieldCall(s_stepFuzzHeight, field, {QJRValue(" ")});
  field.Set(kCharHeight, line);
  field.Set(kLineSeparation, line);
  field.Set(kWidth, QJRValue(200.0));
  field.Set(kHeight, QJRValue(3 * line.asReal()));
  field.Set(kEolnWidth, QJRValue(6.0));
  field.Set(kAlpha, QJRValue(1.0));
  for (QJMemberName* zero : {&kFont, &kColor, &kOriginX, &kOriginY, &kX, &kY, &kImageAngle, &kCursorStyle,
                             &kEnabledStep, &kSelectionStart, &kNewLineOffset})
    field.Set(*zero, QJRValue(0.0));
  for (QJMemberName* one : {&kLocalScaleX, &kLocalScaleY, &kGlobalScaleX, &kGlobalScaleY, &kImageXscale,
                            &kImageYscale, &kCursorPosition, &kCursorPositionPrevious})
    field.Set(*one, QJRValue(1.0));
  field.Set(kCursorTime, QJRValue(700000.0));
  field.Set(kActionPrevious, QJRValue(double(kFromOutside)));
  field.Set(kClipboardPastingEnabled, QJRValue((layout & 4) != 0));
  field.Set(kDoubleClickTime, QJRValue(500000.0));
  field.Set(kMousePressedPrevious, QJRValue(-500000.0));
  field.Set(kUndoRedoTextList, FieldCall(s_stepFuzzListCreate, field));
  field.Set(kUndoRedoCursorPositionList, FieldCall(s_stepFuzzListCreate, field));
  field.Set(kUndoRedoPosition, QJRValue(0.0));
  if (multiline) field.Set(kNewLineList, FieldCall(s_stepFuzzListCreate, field));
  field.Set(kEnabled, QJRValue(false));
  field.Set(kEnabledPrevious, QJRValue(false));
  field.Set(kTextChangeFromOutside, QJRValue(""));
  kzl_Object_obj_input_text_Step_0(field.Instance(), field.Instance());
  // The focus, as input_text_set_enabled gives it.
  field.Set(kEnabled, QJRValue(true));
  field.Set(kEnabledStep, QJRValue(0.0));
  field.Set(kCursorTimer, field.Get(kCursorTime));
  field.Set(kKeyPressedTimer, QJRValue(-1.0));
  field.Set(kKeyDown, QJRValue(-1.0));
  kzl_Object_obj_input_text_Step_0(field.Instance(), field.Instance());
}

// One frame's input state, as the runner's copy would leave it.
void Frame(const Field& field, Input& input) {
  IO_ClearStepEdges();
  const uint8_t what = input.Byte();
  IO_Key_Set_Down(17, (what & 1) != 0);
  IO_Key_Set_Down(16, (what & 2) != 0);
  if (what & 4) {
    const uint8_t choice = input.Byte();
    const int key = choice < 200 ? kKeys[choice % std::size(kKeys)] : choice;
    IO_Key_Set_Pressed(key, true);
    IO_Key_Set_Pressed(1, true);
    IO_Key_Set_Down(key, true);
    IO_Key_Current_Set(key);
  }
  if (what & 8) {
    const bool press = (what & 16) != 0;
    IO_Button_Current_Set(kLeftButton, 0);
    IO_Button_Or_Down(kLeftButton, 0, true);
    IO_Button_Or_Pressed(kLeftButton, 0, press);
    s_pointerX = double(int8_t(input.Byte())) * 4;
    s_pointerY = double(int8_t(input.Byte())) * 2;
  } else {
    IO_Button_Clear_All(0);
  }
  if (what & 32) {
    QJRValue typed(input.Text().c_str());
    Variable_SetBuiltIn_Direct(field.Instance(), Variable_BuiltIn_Find("keyboard_string"),
                               ARRAY_INDEX_NO_INDEX, &typed);
  }
  if (what & 64) {
    const uint8_t source = input.Byte();
    const std::string text = input.Text();
    if (source % 3 == 0) {
      // input_text_set_text removes carriage returns before the Step sees the text.
      std::string outside = text;
      outside.erase(std::remove(outside.begin(), outside.end(), '\r'), outside.end());
      field.Set(kTextChangeFromOutside, QJRValue(outside.c_str()));
    }
    if (source % 3 == 1) QJMemberSet(g_pGlobal, s_stepFuzzClipboardLocal.Id(), QJRValue(text.c_str()));
    if (source % 3 == 2) Clipboard_Get()->SetText(text.c_str());
  }
  const int64_t delta = (what & 128) ? 16667 : int64_t(input.Byte()) * 10000;
  s_clock.now += delta;
  g_KZL_DeltaTime = delta;
}

double Size(const Field& field, QJMemberName& list) {
  return FieldCall(s_stepFuzzListSize, field, {field.Get(list)}).asReal();
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void Check(const Field& field) {
  const double length = FieldCall(s_stepFuzzLength, field, {field.Get(kText)}).asReal();
  const double cursor = std::fabs(field.Get(kCursorPosition).asReal());
  if (!(cursor >= 1 && cursor <= length + 1)) Fail("the cursor left the text");
  const double texts = Size(field, kUndoRedoTextList), cursors = Size(field, kUndoRedoCursorPositionList);
  const double limit = field.Get(kMaxUndoRedoStates).asReal();
  const double position = field.Get(kUndoRedoPosition).asReal();
  if (texts != cursors) Fail("the undo lists differ in length");
  if (limit > 0 && texts > limit) Fail("the undo lists outgrew their limit");
  // After an undo that pushed the shown text out, the position is -1.
  if (position < -1 || position > texts) Fail("the undo position left the lists");
  // After an edit the position is past the end, so that undo reaches it.
  const int previous = field.Get(kActionPrevious).asInt32();
  const bool edited = previous != kMoved && previous != kUndoRedo && previous != kRepositioned;
  if (limit != 0 && edited && position != texts) Fail("an edit left the undo position inside the lists");
  if (!field.Is(kSelectionEnabled) || field.Get(kSelectionStart).asReal() == 0) return;
  for (QJMemberName* end :
       {&kSelectionStart, &kSelectionEnd, &kSelectionStartOrdered, &kSelectionEndOrdered}) {
    const double at = field.Get(*end).asReal();
    if (!(at >= 1 && at <= length + 1)) Fail("a selection end left the text");
  }
  if (field.Get(kSelectionStartOrdered).asReal() >= field.Get(kSelectionEndOrdered).asReal())
    Fail("the selection is empty or out of order");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  if (!ready || size < 5) return 0;
  Input input(data, size);
  InputState_Reset();
  Clipboard_Get()->SetText("");
  QJMemberSet(g_pGlobal, s_stepFuzzClipboardLocal.Id(), QJRValue(""));
  {
    QJRValue object;
    QJSetInstance(&object);
    const Field field(AsInstance(object.pObj));
    try {
      MakeField(field, input);
      Check(field);
      for (int frame = 0; frame < 64 && input.Byte() != 0; ++frame) {
        Frame(field, input);
        kzl_Object_obj_input_text_Step_0(field.Instance(), field.Instance());
        Check(field);
      }
    } catch (const QJKZLException& error) {
      Fail(std::string(error.message()).c_str());  // the Step raises nothing on any input
    }
    FieldCall(s_stepFuzzListDestroy, field, {field.Get(kUndoRedoTextList)});
    FieldCall(s_stepFuzzListDestroy, field, {field.Get(kUndoRedoCursorPositionList)});
    if (field.Is(kMultiline)) FieldCall(s_stepFuzzListDestroy, field, {field.Get(kNewLineList)});
  }
  SweepUnreachableForTest();
  return 0;
}
