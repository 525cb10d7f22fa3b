/*
 * Draws the widgets of the script debug views and carries values between them and the script
 * variables reached through DBGRef. A control that shows a variable reads it afresh at each Render
 * and writes it back only when the widget reports a change, so the variable itself holds the
 * state. The Debug_Add functions turn reference numbers into DBGRef pointers and pass a new
 * control to Debug_AddControl. The arithmetic for slider steps, drop-down texts, colours, typed
 * text and sprite sizes sits in free functions without ImGui calls, which the controls use. Copy
 * and paste go through a JSON object keyed by the reference's name.
 */
#include "Files/DebugOverlay/DebugViewControls.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <json-c/json.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Code/Compare.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/DebugRef.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/TextForm.h"
#include "Files/Graphics/TexturePageEntry.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Json/JsonDecode.h"
#include "Files/Json/JsonEncode.h"
#include "Files/MainLoop/AsyncPhase.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

namespace {

constexpr const char* kUnable = "Unable to evaluate";
constexpr double kMathsEpsilon = 1e-5;

// The value's text form, as printing shows it.
std::string ValueText(const RValue& value) {
  if (value.Kind() == VALUE_STRING) {
    const char* text = RValue_StringText(&value);
    return text != nullptr ? text : "";
  }
  char* start = nullptr;
  char* position = nullptr;
  int capacity = 0;
  // STRING_RValue allocates the buffer, since start is null, and leaves position at the end of the
  // text. The length is therefore position - start, and the buffer has to be freed here.
  STRING_RValue(&position, &start, &capacity, &value);
  std::string text(start, size_t(position - start));
  QJFree(start);
  return text;
}

// On failure out still receives 0, so a caller may go on with a usable number; the sprite controls
// rely on this for an unreadable frame.
bool Read(const DBGRef* ref, QJRValue* out) {
  if (ref != nullptr && ref->Get(out)) return true;
  *out = QJRValue(0.0);
  return false;
}

// A variable read as a number: false (and 0) when it cannot be read or holds
// no number; such a control is drawn disabled.
bool ReadNumber(const DBGRef* ref, double* out) {
  QJRValue value;
  *out = 0;
  return Read(ref, &value) && DebugRef_NumberOf(value, out);
}

void Write(const DBGRef* ref, RValue value) {
  QJRValue kept;
  static_cast<RValue&>(kept) = value;  // takes ownership of what value holds
  if (ref != nullptr) ref->Set(&kept);
}

RValue Real(double number) {
  RValue value;
  RValue_SetReal(&value, number);
  return value;
}

RValue Int64(int64_t number) {
  RValue value;
  value.v64 = number;
  value.flags = 0;
  value.kind = VALUE_INT64;
  return value;
}

// Two-column controls: the label, then the widget in the next column.
void Label(const char* label) {
  ImGui::TextUnformatted(label);
  ImGui::NextColumn();
}

// ImGui hides what follows "##" but counts it in the identity, so the control's address keeps two
// controls with the same label apart. The longest 64-bit form, "##0x" and 16 digits, takes 21
// bytes with its terminator.
void WidgetId(char (&id)[32], const void* control) { std::snprintf(id, sizeof id, "##%p", control); }

// A variable that cannot be read is left out of the object rather than stored as 0. The object
// takes over the encoded value, so it is not released here.
void CopyMember(json_object* object, const DBGRef* ref) {
  QJRValue value;
  if (ref == nullptr || !ref->Get(&value)) return;
  json_object_object_add(object, ref->m_pName, EncodeValue(ref->m_pName, &value));
}

// A control is offered a key that may belong to another one, and ignores it unless it equals the
// name of its own reference.
void PasteMember(const char* key, json_object* json, const DBGRef* ref) {
  if (ref == nullptr || std::strcmp(key, ref->m_pName) != 0) return;
  QJRValue value;
  json_parse_ext(&value, key, json);
  ref->Set(&value);
}

}  // namespace

// A null label is replaced by the reference's name, so ref must not be null in that case.
RefControl::RefControl(const char* label, DBGRef* ref, int layout)
    : DBGControl(label != nullptr ? label : ref->m_pName, layout), m_pRef(ref) {}

void RefControl::CopyToClipboard(json_object* object) { CopyMember(object, m_pRef); }

void RefControl::CopyFromClipboard(const char* key, json_object* value) { PasteMember(key, value, m_pRef); }

// A negative step selects a continuous slider; any other step makes the slider move over step
// numbers instead of values.
DBGSlider::DBGSlider(const char* label, DBGRef* ref, double minimum, double maximum, double step,
                     bool integer)
    : RefControl(label, ref), m_min(minimum), m_max(maximum), m_step(step), m_integer(integer) {}

void DBGSlider::Render() {
  Label(m_pLabel);
  double value;
  const bool readable = ReadNumber(m_pRef, &value);
  char id[32];
  WidgetId(id, this);
  // The disabled state is a stack in ImGui: each BeginDisabled needs its EndDisabled on every path
  // through Render.
  ImGui::BeginDisabled(!readable);
  if (m_integer)
    RenderInt(id, value);
  else
    RenderReal(id, value);
  ImGui::EndDisabled();
  ImGui::NextColumn();
}

void DBGSlider::RenderReal(const char* id, double value) {
  if (m_step < 0) {
    // Computed in doubles: the default bounds made float would be an
    // infinite range that writes infinity into the variable. Dear ImGui
    // 1.86 asserts on double bounds from half the range on.
    const double limit = DBL_MAX / 4;
    const double low = std::fmax(m_min, -limit), high = std::fmin(m_max, limit);
    double number = value;
    if (ImGui::SliderScalar(id, ImGuiDataType_Double, &number, &low, &high, "%.3f"))
      Write(m_pRef, Real(number));
    return;
  }
  Stepped(id, value);
}

void DBGSlider::RenderInt(const char* id, double value) {
  // The casts of the bounds to int cannot overflow, because Debug_AddSliderInt clamps them before
  // it makes the control. The result is written as a real even though the slider is an integer
  // one.
  if (m_step < 0) {
    int number = DebugRef_ToInt32(value);
    if (ImGui::SliderInt(id, &number, int(m_min), int(m_max), "%d")) Write(m_pRef, Real(number));
    return;
  }
  Stepped(id, double(DebugRef_ToInt32(value)));
}

void DBGSlider::Stepped(const char* id, double value) {
  // The slider runs over step numbers from 0 to count, while its format is the finished text of
  // the value. From 0 to 10 by 2.5, a value of 5 stands at step 2 of 4 and shows "5.000"; dragging
  // it to step 3 writes 7.5.
  SliderSteps steps = Slider_Steps(value, m_min, m_max, m_step, m_integer);
  // The shown text is a format of its own: any "%" in it is doubled.
  std::string format;
  for (char c : steps.text) format += c == '%' ? std::string("%%") : std::string(1, c);
  if (ImGui::SliderInt(id, &steps.current, 0, steps.count, format.c_str()))
    Write(m_pRef, Real(Slider_StepValue(steps.current, m_min, m_step, m_integer)));
}

DBGDropDown::DBGDropDown(const char* label, DBGRef* ref, const char* text)
    : RefControl(label, ref), m_text(true) {
  // This form gets integer codes out of the text and compares them as numbers; the form with
  // arrays compares whole script values. m_text tells Render which of m_codes and m_values is
  // filled.
  DropDownEntries entries = DropDown_Parse(text);
  m_labels = std::move(entries.labels);
  m_codes = std::move(entries.values);
}

DBGDropDown::DBGDropDown(const char* label, DBGRef* ref, int count, const char** labels, const RValue* values)
    : RefControl(label, ref), m_text(false) {
  // Labels and values are taken over one by one into vectors of equal length, so one index serves
  // both. A null label becomes an empty one.
  for (int i = 0; i < count; ++i) {
    m_labels.emplace_back(labels[i] != nullptr ? labels[i] : "");
    m_values.emplace_back();
    COPY_RValue(&m_values.back(), &values[i]);
  }
}

DBGDropDown::~DBGDropDown() = default;

void DBGDropDown::Render() {
  Label(m_pLabel);
  QJRValue value;
  const bool readable = Read(m_pRef, &value);
  // A value that matches no entry leaves the first entry shown; nothing is written until an entry
  // is picked.
  int selected = 0;
  if (readable) {
    double number;
    if (m_text) {
      if (DebugRef_NumberOf(value, &number)) selected = DropDown_Selected(m_codes, number);
    } else {
      for (size_t i = 0; i < m_values.size(); ++i) {
        if (QJCompareVal(m_values[i], value, kMathsEpsilon, false) == 0) {
          selected = int(i);
          break;
        }
      }
    }
  }
  char id[32];
  WidgetId(id, this);
  ImGui::BeginDisabled(!readable);
  // ImGui takes a plain function pointer here, so the lambda captures nothing and gets the control
  // through data.
  const auto item = [](void* data, int index, const char** text) {
    *text = static_cast<DBGDropDown*>(data)->m_labels[size_t(index)].c_str();
    return true;
  };
  // The 4 limits the opened list to the height of four entries. The range test keeps an empty list
  // from being indexed.
  if (ImGui::Combo(id, &selected, item, this, int(m_labels.size()), 4) && selected >= 0 &&
      size_t(selected) < m_labels.size()) {
    if (m_text) {
      Write(m_pRef, Real(double(m_codes[size_t(selected)])));
    } else {
      // Set receives a copy, so the stored entry stays as it is for the next choice.
      QJRValue chosen(m_values[size_t(selected)]);
      m_pRef->Set(&chosen);
    }
  }
  ImGui::EndDisabled();
  ImGui::NextColumn();
}

namespace {

class DBGWatch final : public RefControl {
 public:
  using RefControl::RefControl;
  void Render() override {
    Label(m_pLabel);
    QJRValue value;
    if (Read(m_pRef, &value))
      ImGui::TextUnformatted(ValueText(value).c_str());
    else
      ImGui::TextUnformatted(kUnable);
    ImGui::NextColumn();
  }
  // A watch only shows its variable: these empty overrides keep it out of copied data and stop a
  // paste from changing it.
  void CopyToClipboard(json_object*) override {}
  void CopyFromClipboard(const char*, json_object*) override {}
};

class DBGSameLine final : public DBGControl {
 public:
  // The controls made with layout 1 draw no label of their own in a first column and never call
  // NextColumn.
  DBGSameLine() : DBGControl("", 1) {}
  void Render() override { ImGui::SameLine(); }
};

bool Callable(const DBGRef* ref, QJRValue* method) {
  // Fetches the method as well as testing it, so the value that was checked is the one that later
  // gets queued.
  return ref != nullptr && ref->Get(method) && RValue_IsCallable(method);
}

class DBGButton final : public DBGControl {
 public:
  DBGButton(const char* label, DBGRef* ref, int width, int height)
      : DBGControl(label, 1), m_pRef(ref), m_width(width), m_height(height) {}
  void Render() override {
    QJRValue method;
    const bool callable = Callable(m_pRef, &method);
    ImGui::BeginDisabled(!callable);
    // The method is passed to AddAsyncMethod instead of being called directly in the middle of the
    // ImGui frame. A width or height of 0 lets ImGui fit the button to its label.
    if (ImGui::Button(m_pLabel, ImVec2(float(m_width), float(m_height))) && callable)
      AddAsyncMethod(&method, nullptr);
    ImGui::EndDisabled();
  }

 private:
  DBGRef* m_pRef;
  int m_width, m_height;
};

// The frame a sprite control shows: its page entry and texture.
struct FrameImage {
  const QJTPageEntry* entry = nullptr;
  void* texture = nullptr;
  float texelW = 0, texelH = 0;
  std::string name;
  int frame = 0, count = 0;
};

// Works down from the sprite number to its texture and gives up at the first missing link. The
// name and the frame numbers may already be set by then, so out may be used only when the answer
// is true. A frame value that is no number counts as frame 0.
bool LookUpFrame(const RValue& spriteValue, const RValue& frameValue, FrameImage* out) {
  double spriteNumber, frameNumber;
  if (!DebugRef_NumberOf(spriteValue, &spriteNumber)) return false;
  if (!DebugRef_NumberOf(frameValue, &frameNumber)) frameNumber = 0;
  const int index = DebugRef_ToInt32(spriteNumber);
  CSprite* sprite = Sprite_Data(index);
  if (sprite == nullptr || sprite->GetCount() <= 0) return false;
  out->count = sprite->GetCount();
  out->frame = Sprite_FrameIndex(DebugRef_ToInt32(frameNumber), out->count);
  const char* name = Sprite_Name(index);
  out->name = name != nullptr ? name : "";
  // The frame was wrapped by the sprite's frame count, but the page entries have a count of their
  // own, so the index is tested again.
  if (sprite->i_pageEntries == nullptr || out->frame >= sprite->PageEntryCount()) return false;
  out->entry = sprite->i_pageEntries[out->frame];
  if (out->entry == nullptr) return false;
  TextureTableEntry* page = GR_Texture_Get(out->entry->tp, false, false, false, false);
  if (page == nullptr || page->texture == nullptr) return false;
  out->texture = page->texture;
  out->texelW = page->inverseTextureWidth;
  out->texelH = page->inverseTextureHeight;
  return true;
}

class DBGSprite : public DBGControl {
 public:
  DBGSprite(const char* label, DBGRef* sprite, DBGRef* frame, int width, int height)
      : DBGControl(label != nullptr ? label : sprite->m_pName),
        m_pSprite(sprite),
        m_pFrame(frame),
        m_width(width),
        m_height(height) {}
  void Render() override {
    Label(m_pLabel);
    QJRValue sprite, frame;
    const bool haveSprite = Read(m_pSprite, &sprite);
    // An unreadable frame comes back as 0: the sprite then shows its first frame, drawn disabled.
    const bool haveFrame = Read(m_pFrame, &frame);
    FrameImage image;
    if (haveSprite && LookUpFrame(sprite, frame, &image)) {
      ImGui::BeginDisabled(!haveFrame);
      ImGui::Text("%s - frame %d/%d", image.name.c_str(), image.frame, image.count);
      Draw(image);
      ImGui::EndDisabled();
    }
    ImGui::NextColumn();
  }
  void CopyToClipboard(json_object* object) override {
    CopyMember(object, m_pSprite);
    CopyMember(object, m_pFrame);
  }
  void CopyFromClipboard(const char* key, json_object* value) override {
    PasteMember(key, value, m_pSprite);
    PasteMember(key, value, m_pFrame);
  }

 protected:
  virtual void Draw(const FrameImage& image) {
    const QJTPageEntry& e = *image.entry;
    int width, height;
    // The image is shifted by the entry's offset, and its page pixels become texture coordinates
    // by multiplying with the texel size: with texelW at 1/1024, a crop at x 128 starts at 0.125.
    Sprite_DrawSize(m_width, m_height, e.CropWidth, e.CropHeight, &width, &height);
    const ImVec2 start = ImGui::GetCursorPos();
    ImGui::SetCursorPos(ImVec2(start.x + e.XOffset, start.y + e.YOffset));
    ImGui::Image(image.texture, ImVec2(float(width), float(height)),
                 ImVec2(e.x * image.texelW, e.y * image.texelH),
                 ImVec2((e.x + e.CropWidth) * image.texelW, (e.y + e.CropHeight) * image.texelH));
    ImGui::SetCursorPos(ImVec2(start.x + float(width), start.y + float(height)));
  }

  DBGRef* m_pSprite;
  DBGRef* m_pFrame;
  int m_width, m_height;
};

class DBGSpriteButton final : public DBGSprite {
 public:
  DBGSpriteButton(DBGRef* method, DBGRef* sprite, DBGRef* frame, int width, int height, int left, int top,
                  int partWidth, int partHeight, uint32_t background, uint32_t tint)
      : DBGSprite(nullptr, sprite, frame, width, height),
        m_pMethod(method),
        m_left(left),
        m_top(top),
        m_partWidth(partWidth),
        m_partHeight(partHeight),
        m_background(background),
        m_tint(tint) {
    // The base constructor got a null label and fell back to the sprite reference's name. An id
    // made from the address replaces it, so several buttons can show the same sprite.
    char id[32];
    std::snprintf(id, sizeof id, "#%p", static_cast<void*>(this));
    SetLabel(id);
  }
  void Render() override {
    QJRValue method, sprite, frame;
    // Nothing is drawn at all, not even a disabled button, when the method is not callable or the
    // sprite is unreadable. These returns have to stay ahead of BeginDisabled to keep its calls
    // paired.
    if (!Callable(m_pMethod, &method) || !Read(m_pSprite, &sprite)) return;
    const bool haveFrame = Read(m_pFrame, &frame);
    FrameImage image;
    if (!LookUpFrame(sprite, frame, &image)) return;
    ImGui::BeginDisabled(!haveFrame);
    const QJTPageEntry& e = *image.entry;
    int width, height;
    Sprite_DrawSize(m_width, m_height, e.CropWidth, e.CropHeight, &width, &height);
    // The part is fitted into the crop: a start at or past its edge falls back to 0, a size below
    // 1 means the whole crop, and the rest is cut at the far edge. With a crop 32 wide, left 8 and
    // part width 40 give 24.
    const int left = m_left < e.CropWidth ? m_left : 0;
    const int top = m_top < e.CropHeight ? m_top : 0;
    int partW = m_partWidth < 1 ? e.CropWidth : m_partWidth;
    int partH = m_partHeight < 1 ? e.CropHeight : m_partHeight;
    if (left + partW > e.CropWidth) partW = e.CropWidth - left;
    if (top + partH > e.CropHeight) partH = e.CropHeight - top;
    const ImVec2 start = ImGui::GetCursorPos();
    ImGui::SetCursorPos(ImVec2(start.x + float(e.XOffset + left), start.y + float(e.YOffset + top)));
    const float u = float(e.x + left), v = float(e.y + top);
    // ImageButton derives its identity from the texture alone, and sprites can share a page, so
    // the control's own id is pushed around it.
    ImGui::PushID(m_pLabel);
    // The -1 asks for the style's own frame padding.
    const bool pressed = ImGui::ImageButton(
        image.texture, ImVec2(float(width), float(height)), ImVec2(u * image.texelW, v * image.texelH),
        ImVec2((u + float(partW)) * image.texelW, (v + float(partH)) * image.texelH), -1,
        ImGui::ColorConvertU32ToFloat4(m_background), ImGui::ColorConvertU32ToFloat4(m_tint));
    ImGui::PopID();
    ImGui::SetCursorPos(ImVec2(start.x + float(width), start.y + float(height)));
    ImGui::EndDisabled();
    if (pressed && haveFrame) AddAsyncMethod(&method, nullptr);
  }

 private:
  DBGRef* m_pMethod;
  int m_left, m_top, m_partWidth, m_partHeight;
  uint32_t m_background, m_tint;
};

class DBGTextInput final : public RefControl {
 public:
  DBGTextInput(const char* label, DBGRef* ref, int kind) : RefControl(label, ref), m_kind(kind) {
    m_pBuffer = static_cast<char*>(QJAlloc(kSize));
    m_pBuffer[0] = '\0';
  }
  ~DBGTextInput() override { QJFree(m_pBuffer); }
  void Render() override {
    Label(m_pLabel);
    QJRValue value;
    const bool readable = Read(m_pRef, &value);
    const std::string text =
        !readable || value.Kind() == VALUE_UNSET ? std::string("unset") : ValueText(value);
    // Keeps at most 1023 bytes, so that the terminator fits into the buffer.
    const size_t kept = text.size() < kSize - 1 ? text.size() : kSize - 1;
    std::memcpy(m_pBuffer, text.data(), kept);
    m_pBuffer[kept] = '\0';
    char id[32];
    WidgetId(id, this);
    ImGui::BeginDisabled(!readable);
    // True at each edit, not only when typing ends, so the variable follows key by key. Refilling
    // the buffer every frame does not disturb this, because ImGui works on its own copy of the
    // text while the box is active.
    if (ImGui::InputText(id, m_pBuffer, kSize)) {
      QJRValue typed;
      TextInput_Value(m_kind, m_pBuffer, &typed);
      m_pRef->Set(&typed);
    }
    ImGui::EndDisabled();
    ImGui::NextColumn();
  }

 private:
  static constexpr size_t kSize = 1024;
  char* m_pBuffer;
  int m_kind;
};

class DBGCheckBox final : public RefControl {
 public:
  using RefControl::RefControl;
  void Render() override {
    Label(m_pLabel);
    double number;
    const bool readable = ReadNumber(m_pRef, &number);
    // Exactly 0.5 still counts as off. A click stores a bool, whatever kind of number the variable
    // held before.
    bool state = readable && number > 0.5;
    char id[32];
    WidgetId(id, this);
    ImGui::BeginDisabled(!readable);
    if (ImGui::Checkbox(id, &state)) {
      RValue written;
      RValue_SetBool(&written, state);
      Write(m_pRef, written);
    }
    ImGui::EndDisabled();
    ImGui::NextColumn();
  }
};

class DBGColour final : public RefControl {
 public:
  using RefControl::RefControl;
  void Render() override {
    Label(m_pLabel);
    double number;
    const bool readable = ReadNumber(m_pRef, &number);
    // The remainder by 2^32 comes before the cast, since converting a double beyond the 64-bit
    // range is undefined. The low 32 bits are kept, so -1 becomes 0xFFFFFFFF, which also stands in
    // for an unreadable or infinite number.
    const int64_t packed = readable && std::isfinite(number)
                               ? int64_t(uint32_t(int64_t(std::fmod(number, 4294967296.0))))
                               : 0xFFFFFFFF;
    float rgba[4];
    Colour_Unpack(packed, rgba);
    char id[32];
    WidgetId(id, this);
    ImGui::BeginDisabled(!readable);
    // ColorEdit3 changes three channels only; packed is passed along so that the top byte survives
    // the edit.
    if (ImGui::ColorEdit3(id, rgba)) Write(m_pRef, Int64(Colour_Pack(rgba, packed)));
    ImGui::EndDisabled();
    ImGui::NextColumn();
  }
};

// Text of an optional reference: its value or "Unable to evaluate"; the
// label without one.
std::string ShownText(const DBGControl* control, const DBGRef* ref) {
  if (ref == nullptr) return control->m_pLabel;
  QJRValue value;
  return ref->Get(&value) ? ValueText(value) : std::string(kUnable);
}

class DBGText final : public DBGControl {
 public:
  DBGText(const char* label, DBGRef* ref) : DBGControl(label, 1), m_pRef(ref) {}
  void Render() override { ImGui::TextUnformatted(ShownText(this, m_pRef).c_str()); }

 private:
  DBGRef* m_pRef;
};

// A separator line carrying a text placed by the alignment (0 left, 0.5
// centred, 1 right); Dear ImGui 1.86 has no widget for it.
void SeparatorText(const char* text, float alignment) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 textSize = ImGui::CalcTextSize(text);
  const float width = ImGui::GetContentRegionAvail().x;
  const ImVec2 pos = window->DC.CursorPos;
  const float padding = 20.0f;  // line drawn before a left text and after a right one
  const float spacing = style.ItemSpacing.x;
  const ImRect box(pos, ImVec2(pos.x + width, pos.y + textSize.y + style.FramePadding.y * 2));
  // The space is claimed before ItemAdd can refuse a clipped box, so the controls below keep their
  // place while this one is scrolled out of view.
  ImGui::ItemSize(box);
  if (!ImGui::ItemAdd(box, 0)) return;
  // The room left after the text, both paddings and both spacings. With a width of 300, a text of
  // 100 and a spacing of 8 it is 144; centred, the text starts 100 from the left and the lines run
  // from 0 to 92 and from 208 to 300. A text too wide starts at the left padding.
  const float free = width - textSize.x - 2 * (padding + spacing);
  const float textX = pos.x + padding + spacing + (free > 0 ? free * alignment : 0);
  const float lineY = pos.y + (box.Max.y - box.Min.y) / 2;
  const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Separator);
  ImDrawList* draw = window->DrawList;
  if (textX - spacing > pos.x) draw->AddLine(ImVec2(pos.x, lineY), ImVec2(textX - spacing, lineY), colour);
  if (textX + textSize.x + spacing < box.Max.x)
    draw->AddLine(ImVec2(textX + textSize.x + spacing, lineY), ImVec2(box.Max.x, lineY), colour);
  draw->AddText(ImVec2(textX, pos.y + style.FramePadding.y), ImGui::GetColorU32(ImGuiCol_Text), text);
}

class DBGTextSeparator final : public DBGControl {
 public:
  DBGTextSeparator(const char* label, DBGRef* ref, float alignment)
      : DBGControl(label, 1), m_pRef(ref), m_alignment(alignment) {}
  void Render() override { SeparatorText(ShownText(this, m_pRef).c_str(), m_alignment); }

 private:
  DBGRef* m_pRef;
  float m_alignment;
};

}  // namespace

// Only whole steps count: from 0 to 10 by 3, count is 3, and a value of 5 stands at step 1 while
// the text still says "5.000". A step that is not positive gives 0 for both, which avoids the
// division.
SliderSteps Slider_Steps(double value, double minimum, double maximum, double step, bool integer) {
  SliderSteps steps;
  const double range = step > 0 ? (maximum - minimum) / step : 0;
  const double at = step > 0 ? (value - minimum) / step : 0;
  // Clamped while still a double, because converting one outside the range of int is undefined.
  steps.count = int(std::fmin(std::fmax(std::trunc(range), 0.0), double(kDebugSliderIntLimit)));
  steps.current =
      int(std::fmin(std::fmax(std::trunc(at), double(-kDebugSliderIntLimit)), double(kDebugSliderIntLimit)));
  char text[64];
  if (integer)
    std::snprintf(text, sizeof text, "%d", int(value));
  else
    std::snprintf(text, sizeof text, "%.3f", value);
  steps.text = text;
  return steps;
}

// Turns a slider position back into a value: position 3 with minimum 1 and step 0.25 gives 1.75.
// For integers the minimum and the distance are each cut to whole numbers before they are added.
double Slider_StepValue(int index, double minimum, double step, bool integer) {
  if (integer) return std::trunc(minimum) + std::trunc(index * step);
  return index * step + minimum;
}

// An entry without a number takes the previous value plus one, starting from 0:
// "Red:5,Green,Blue:1" gives 5, 6 and 1. Empty entries are kept, so an empty text gives one entry
// with an empty label, while a null text gives none.
DropDownEntries DropDown_Parse(const char* text) {
  DropDownEntries entries;
  if (text == nullptr) return entries;
  int64_t next = 0;
  const char* start = text;
  for (;;) {
    const char* end = std::strchr(start, ',');
    std::string element = end != nullptr ? std::string(start, size_t(end - start)) : std::string(start);
    // The last colon splits, so a label may contain colons itself: "a:b:3" is the label "a:b" with
    // the value 3. Text after the colon that is no number counts as 0.
    const size_t colon = element.rfind(':');
    int64_t value = next;
    if (colon != std::string::npos) {
      value = std::strtoll(element.c_str() + colon + 1, nullptr, 10);
      element.resize(colon);
    }
    entries.labels.push_back(element);
    entries.values.push_back(value);
    next = value + 1;
    if (end == nullptr) break;
    start = end + 1;
  }
  return entries;
}

// Of several entries with the same value the first is chosen, and 0 is also the answer when none
// matches.
int DropDown_Selected(const std::vector<int64_t>& values, double value) {
  for (size_t i = 0; i < values.size(); ++i)
    if (double(values[i]) == value) return int(i);
  return 0;
}

// The lowest byte becomes the first channel; 0x0000FF gives 1, 0, 0, 0. The unsigned cast keeps
// the sign bit out of the shift.
void Colour_Unpack(int64_t packed, float rgba[4]) {
  for (int i = 0; i < 4; ++i) rgba[i] = float((uint64_t(packed) >> (8 * i)) & 0xFF) / 255.0f;
}

// Channels are clamped so that none spills into the next byte, and are cut rather than rounded:
// 0.5 becomes 127. The channels 1, 0.5 and 0 with a read value of 0xFF000000 give 0xFF007FFF, as
// the multiplication puts the old top byte back in place.
int64_t Colour_Pack(const float rgb[3], int64_t readValue) {
  int64_t result = 0;
  for (int i = 0; i < 3; ++i) {
    const float channel = std::fmin(std::fmax(rgb[i], 0.0f), 1.0f);
    result += int64_t(channel * 255.0f) << (8 * i);
  }
  return result + ((readValue >> 24) & 0xFF) * 16777216;
}

// Only the first letter decides: "real" gives 3, a real number, "int" gives 2, an integer, and
// anything else, null or empty included, gives 1, plain text.
int TextInput_Kind(const char* kind) {
  switch (kind != nullptr ? kind[0] : '\0') {
    case 'f':
    case 'g':
    case 'r':
      return 3;
    case 'd':
    case 'i':
      return 2;
    default:
      return 1;
  }
}

void TextInput_Value(int kind, const char* text, RValue* out) {
  // Releases what out held before, so out must already be a valid value when it comes in.
  FREE_RValue(out);
  if (kind == 2) {
    char* end = nullptr;
    // Reads as far as the digits go: "12abc" gives 12, and a text that does not start with a
    // number gives 0.
    const long long number = std::strtoll(text, &end, 10);
    *out = Int64(end != text ? number : 0);
  } else if (kind == 3) {
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    RValue_SetReal(out, end != text ? number : 0.0);
  } else {
    QJCreateString(out, text);
  }
}

// A missing width is the crop's width, and a missing height follows the width in the crop's
// proportion: a crop of 100 by 40 drawn 50 wide becomes 20 high. The product is formed in 64 bits
// so that it cannot overflow, and a crop without width is not divided by.
void Sprite_DrawSize(int width, int height, int cropWidth, int cropHeight, int* outWidth, int* outHeight) {
  *outWidth = width >= 1 ? width : cropWidth;
  if (height >= 1)
    *outHeight = height;
  else
    *outHeight = cropWidth > 0 ? int(int64_t(cropHeight) * *outWidth / cropWidth) : cropHeight;
}

// Wraps a frame number into 0 to count - 1. The remainder keeps its sign in C++, hence the
// correction: with 3 frames, 7 gives 1, and -1 gives 2.
int Sprite_FrameIndex(int64_t frame, int count) {
  if (count <= 0) return 0;
  const int64_t index = frame % count;
  return int(index < 0 ? index + count : index);
}

// An unknown reference number adds no control, so a slider can count on a reference that is not
// null. The other functions that make a control derived from RefControl keep the same rule.
void Debug_AddSlider(const char* label, int ref, double minimum, double maximum, double step) {
  DBGRef* target = DebugRef_Find(ref);
  if (target != nullptr) Debug_AddControl(new DBGSlider(label, target, minimum, maximum, step, false));
}

void Debug_AddSliderInt(const char* label, int ref, int minimum, int maximum, int step) {
  DBGRef* target = DebugRef_Find(ref);
  if (target == nullptr) return;
  // Dear ImGui's integer sliders assert beyond half the 32-bit range.
  const auto clamp = [](int v) {
    return v < -kDebugSliderIntLimit  ? -kDebugSliderIntLimit
           : v > kDebugSliderIntLimit ? kDebugSliderIntLimit
                                      : v;
  };
  Debug_AddControl(new DBGSlider(label, target, clamp(minimum), clamp(maximum), step, true));
}

void Debug_AddDropDown(const char* label, int ref, const char* entries) {
  DBGRef* target = DebugRef_Find(ref);
  if (target != nullptr) Debug_AddControl(new DBGDropDown(label, target, entries));
}

void Debug_AddDropDown(const char* label, int ref, int count, const char** labels, const RValue* values) {
  DBGRef* target = DebugRef_Find(ref);
  if (target != nullptr) Debug_AddControl(new DBGDropDown(label, target, count, labels, values));
}

void Debug_AddWatch(const char* label, int ref) {
  DBGRef* target = DebugRef_Find(ref);
  if (target != nullptr) Debug_AddControl(new DBGWatch(label, target));
}

void Debug_AddSameLine() { Debug_AddControl(new DBGSameLine()); }

void Debug_AddButton(const char* label, int ref, int width, int height) {
  DBGRef* target = DebugRef_Find(ref);
  if (target != nullptr) Debug_AddControl(new DBGButton(label, target, width, height));
}

// The label is ignored, since the button makes its own id. All three references have to exist, or
// no button is added.
void Debug_AddSpriteButton(const char*, int method, int sprite, int frame, int width, int height, int left,
                           int top, int partWidth, int partHeight, uint32_t background, uint32_t tint) {
  DBGRef* m = DebugRef_Find(method);
  DBGRef* s = DebugRef_Find(sprite);
  DBGRef* f = DebugRef_Find(frame);
  if (m == nullptr || s == nullptr || f == nullptr) return;
  Debug_AddControl(
      new DBGSpriteButton(m, s, f, width, height, left, top, partWidth, partHeight, background, tint));
}

void Debug_AddTextInput(const char* label, int ref, const char* kind) {
  DBGRef* target = DebugRef_Find(ref);
  if (target != nullptr) Debug_AddControl(new DBGTextInput(label, target, TextInput_Kind(kind)));
}

void Debug_AddCheckBox(const char* label, int ref) {
  DBGRef* target = DebugRef_Find(ref);
  if (target != nullptr) Debug_AddControl(new DBGCheckBox(label, target));
}

void Debug_AddColour(const char* label, int ref) {
  DBGRef* target = DebugRef_Find(ref);
  if (target != nullptr) Debug_AddControl(new DBGColour(label, target));
}

// A reference that is not found is accepted here: the control then shows its label as fixed text.
void Debug_AddText(const char* label, int ref) { Debug_AddControl(new DBGText(label, DebugRef_Find(ref))); }

void Debug_AddTextSeparator(const char* label, int ref, int alignment) {
  // 1 centres the text and 2 puts it to the right; every other number means left.
  const float align = alignment == 1 ? 0.5f : alignment == 2 ? 1.0f : 0.0f;
  Debug_AddControl(new DBGTextSeparator(label, DebugRef_Find(ref), align));
}

void Debug_AddSprite(const char* label, int sprite, int frame, int width, int height) {
  DBGRef* s = DebugRef_Find(sprite);
  DBGRef* f = DebugRef_Find(frame);
  // The sprite reference is tested before the control is made, because its name replaces a null
  // label.
  if (s != nullptr && f != nullptr) Debug_AddControl(new DBGSprite(label, s, f, width, height));
}
