// The text field's edit, line layout and metrics over arbitrary text in the
// runner's built-in font: a text from
// outside, then an insertion at its end, each laid out and measured as a
// field's Step does. Every run must end, and leave a line list that rises
// from 0 to the length plus 1, no more lines than the limit allows, no more
// characters than the length limit, and the cursor inside the text.
//
// Input: wrapping width (byte, -1 for 255), line limit and length limit
// (bytes, -1 for 255), a layout byte (multi-line, alignments, fit style), the
// insertion's length; then the insertion and the text. A field's text is
// always UTF-8 (typed, or a script's string), so each byte stands for one
// character: bytes below 128 for themselves (line feeds and spaces
// included), the others for letters of two and three bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptException.h"
#include "Files/Runner/Startup.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/textfield/TextField.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

using namespace text_field;

namespace {

QJBuiltin s_fuzzListCreate("ds_list_create");
QJBuiltin s_fuzzListDestroy("ds_list_destroy");
QJBuiltin s_fuzzListSize("ds_list_size");
QJBuiltin s_fuzzListValue("ds_list_find_value");
QJBuiltin s_fuzzLength("string_length");
QJBuiltin s_fuzzHeight("string_height");

bool Setup() {
  g_fInhibitDefaultOutput = true;
  EnsureTestObjectContainer();
  InitKZLFunctions();
  Variable_CreateGlobalObject(nullptr);
  return true;
}

std::string Characters(const uint8_t* bytes, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t b = bytes[i];
    if (b == 0) continue;
    const uint32_t c = b < 0x80 ? b : b < 0xc0 ? 0xc0 + b : 0x3000 + b;
    if (c < 0x80) {
      text += char(c);
    } else if (c < 0x800) {
      text += char(0xc0 | c >> 6);
      text += char(0x80 | (c & 0x3f));
    } else {
      text += char(0xe0 | c >> 12);
      text += char(0x80 | (c >> 6 & 0x3f));
      text += char(0x80 | (c & 0x3f));
    }
  }
  return text;
}

double Limit(uint8_t byte) { return byte == 255 ? -1 : double(byte); }

// A field's members as input_text_create leaves them, over a plain struct.
void MakeField(const Field& field, const uint8_t* head) {
  const uint8_t layout = head[3];
  field.Set(kMultiline, QJRValue((layout & 1) != 0));
  field.Set(kWrappingWidth, QJRValue(head[0] == 255 ? -1.0 : double(head[0]) * 4));
  field.Set(kMaxLines, QJRValue(Limit(head[1])));
  field.Set(kMaxLength, QJRValue(Limit(head[2])));
  field.Set(kHAlign, QJRValue(double(layout >> 1 & 3)));
  field.Set(kVAlign, QJRValue(double(layout >> 3 & 3)));
  field.Set(kFitStyle, QJRValue(double(layout >> 5 & 3)));
  field.Set(kSelectionEnabled, QJRValue(false));
  const QJRValue line = FieldCall(s_fuzzHeight, field, {QJRValue(" ")});
  field.Set(kCharHeight, line);
  field.Set(kLineSeparation, line);
  field.Set(kWidth, QJRValue(200.0));
  field.Set(kHeight, QJRValue(3 * line.asReal()));
  for (QJMemberName* zero : {&kOriginX, &kOriginY, &kOffsetX, &kOffsetY, &kX, &kY, &kImageAngle})
    field.Set(*zero, QJRValue(0.0));
  for (QJMemberName* one : {&kLocalScaleX, &kLocalScaleY, &kGlobalScaleX, &kGlobalScaleY})
    field.Set(*one, QJRValue(1.0));
  field.Set(kNewLineList, FieldCall(s_fuzzListCreate, field));
  field.Set(kText, QJRValue(""));
  field.Set(kCursorPosition, QJRValue(1.0));
}

void Check(const Field& field) {
  const double length = FieldCall(s_fuzzLength, field, {field.Get(kText)}).asReal();
  const double cursor = field.Get(kCursorPosition).asReal();
  if (cursor < 1 || cursor > length + 1) std::abort();
  const double maxLength = field.Get(kMaxLength).asReal();
  if (maxLength != -1 && length > maxLength) std::abort();
  if (!field.Is(kMultiline)) return;
  const QJRValue list = field.Get(kNewLineList);
  const int size = FieldCall(s_fuzzListSize, field, {list}).asInt32();
  if (size < 2 || field.Get(kLines).asReal() != size - 1) std::abort();
  double previous = -1;
  for (int i = 0; i < size; ++i) {
    const double entry = FieldCall(s_fuzzListValue, field, {list, QJRValue(double(i))}).asReal();
    if (entry <= previous || (i == 0 && entry != 0)) std::abort();
    previous = entry;
  }
  if (previous != length + 1) std::abort();
  const double maxLines = field.Get(kMaxLines).asReal();
  if (maxLines != -1 && size - 1 > std::max(maxLines, 1.0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  if (!ready || size < 5) return 0;
  const size_t insertion = std::min<size_t>(data[4], size - 5);
  {
    QJRValue object;
    QJSetInstance(&object);
    const Field field(AsInstance(object.pObj));
    MakeField(field, data);
    try {
      StepWork outside;
      field.Set(kTextChangeFromOutside,
                QJRValue(Characters(data + 5 + insertion, size - 5 - insertion).c_str()));
      TakeOutsideText(field, outside);
      ApplyEdit(field, outside);
      LayOut(field, outside.action);
      Measure(field);
      Check(field);
      StepWork typed;
      typed.action = kTyped;
      typed.insertion = QJRValue(Characters(data + 5, insertion).c_str());
      ApplyEdit(field, typed);
      LayOut(field, typed.action);
      Measure(field);
      Check(field);
    } catch (const QJKZLException&) {
      std::abort();  // the layout raises nothing on any text
    }
    FieldCall(s_fuzzListDestroy, field, {field.Get(kNewLineList)});
  }
  SweepUnreachableForTest();
  return 0;
}
