// The controls of the script debug views. Each reads its variable through
// its reference every time it is drawn (never a cached value) and writes it
// back only when the user changes the widget; a reference that cannot be
// read gives a disabled widget or "Unable to evaluate". A pressed button
// queues its method for the asynchronous phase instead of calling it while
// drawing. The Debug_Add* operations take reference indices and add nothing
// when an index names no reference.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Code/QJRValue.h"
#include "Files/DebugOverlay/DebugViews.h"

class DBGRef;

// A control bound to one reference, copied and pasted under its name.
class RefControl : public DBGControl {
 public:
  RefControl(const char* label, DBGRef* ref, int layout = 0);
  void CopyToClipboard(json_object* object) override;
  void CopyFromClipboard(const char* key, json_object* value) override;

  DBGRef* m_pRef;
};

// A slider over a real (or, integer set, over a 32-bit integer): continuous
// with a negative step, else in steps of that size from the minimum.
class DBGSlider final : public RefControl {
 public:
  DBGSlider(const char* label, DBGRef* ref, double minimum, double maximum, double step, bool integer);
  void Render() override;

  double m_min, m_max, m_step;
  bool m_integer;

 private:
  void RenderReal(const char* id, double value);
  void RenderInt(const char* id, double value);
  void Stepped(const char* id, double value);
};

// A drop-down of labels with values: integers from an entries text, or
// script values (kept counted) from an array.
class DBGDropDown final : public RefControl {
 public:
  DBGDropDown(const char* label, DBGRef* ref, const char* text);
  DBGDropDown(const char* label, DBGRef* ref, int count, const char** labels, const RValue* values);
  ~DBGDropDown() override;
  void Render() override;

  bool m_text;
  std::vector<std::string> m_labels;
  std::vector<int64_t> m_codes;    // entries text
  std::vector<QJRValue> m_values;  // values array
};

// Integer bounds Dear ImGui 1.86's integer sliders accept without asserting.
constexpr int kDebugSliderIntLimit = 0x3FFFFFFF;

// A stepped slider: steps 0..count, the current one, and the text shown.
struct SliderSteps {
  int count;
  int current;
  std::string text;
};
SliderSteps Slider_Steps(double value, double minimum, double maximum, double step, bool integer);
// The value step index gives.
double Slider_StepValue(int index, double minimum, double step, bool integer);

// "low,mid:5,high" → labels low, mid, high with values 0, 5, 6.
struct DropDownEntries {
  std::vector<std::string> labels;
  std::vector<int64_t> values;
};
DropDownEntries DropDown_Parse(const char* text);
// The entry whose value equals value (0 when none does).
int DropDown_Selected(const std::vector<int64_t>& values, double value);

// A packed colour (red in the low byte, alpha in the top one) as four
// channels 0-1, and back (alpha from the packed value read).
void Colour_Unpack(int64_t packed, float rgba[4]);
int64_t Colour_Pack(const float rgb[3], int64_t readValue);

// The value a text input of kind (1 string, 2 integer, 3 real) writes.
void TextInput_Value(int kind, const char* text, RValue* out);
int TextInput_Kind(const char* kind);

// The drawn size of a sprite frame: width, else the crop width; height, else
// the crop height scaled to the width.
void Sprite_DrawSize(int width, int height, int cropWidth, int cropHeight, int* outWidth, int* outHeight);
// A frame value as an index into count frames (negative values wrap).
int Sprite_FrameIndex(int64_t frame, int count);

void Debug_AddSlider(const char* label, int ref, double minimum, double maximum, double step);
void Debug_AddSliderInt(const char* label, int ref, int minimum, int maximum, int step);
void Debug_AddDropDown(const char* label, int ref, const char* entries);
void Debug_AddDropDown(const char* label, int ref, int count, const char** labels, const RValue* values);
void Debug_AddWatch(const char* label, int ref);
void Debug_AddSameLine();
void Debug_AddButton(const char* label, int ref, int width, int height);
void Debug_AddSpriteButton(const char* label, int method, int sprite, int frame, int width, int height,
                           int left, int top, int partWidth, int partHeight, uint32_t background,
                           uint32_t tint);
void Debug_AddTextInput(const char* label, int ref, const char* kind);
void Debug_AddCheckBox(const char* label, int ref);
void Debug_AddColour(const char* label, int ref);
void Debug_AddText(const char* label, int ref);
void Debug_AddTextSeparator(const char* label, int ref, int alignment);
void Debug_AddSprite(const char* label, int sprite, int frame, int width, int height);
