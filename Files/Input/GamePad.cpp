/*
 * Keeps the table of gamepad records and answers button and axis queries from two sets of raw
 * values, the current and the previous. Update shifts one into the other before copying new values
 * in, and the pressed and released tests compare both with m_buttonThreshold. A code with
 * GAMEPAD_SWITCH_SOURCE reads the other kind of input: a button query looks at an axis, an axis
 * query at a button. A disconnect wipes values and options but keeps the record in its slot.
 */
#include "Files/Input/GamePad.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/Base/Console.h"
#include "Files/Code/RefString.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Input/GamepadMapping.h"

KZGamePad** KZGamePad::ms_ppGamePads = nullptr;
int32_t KZGamePad::msGamePadCount = 0;

namespace {

// Replaces the array with a zeroed one, so the old values are lost. A count of 0 leaves null,
// which Zero and delete[] both accept.
template <typename T>
void Resize(T*& array, int count) {
  delete[] array;
  array = count > 0 ? new T[count]() : nullptr;
}

template <typename T>
void Zero(T* array, int count) {
  if (array != nullptr) std::fill(array, array + count, T());
}

// Stripped from a button code to leave the axis index: 0x3002 is axis 2, read on its negative
// side.
constexpr int32_t kAxisCodeBits =
    GAMEPAD_SWITCH_SOURCE | GAMEPAD_SWITCH_SOURCE_NEG_AXIS | GAMEPAD_SWITCH_SOURCE_FULL_AXIS;

}  // namespace

void KZGamePad::SetGamePadCount(int count) {
  rel_csol->Output("Attempting to set gamepadcount to %d\n", count);
  if (count < 0 || count == msGamePadCount) return;
  auto** table = count > 0 ? new KZGamePad*[count]() : nullptr;
  // Only pointers are carried over, and new slots start null. Records past a smaller count are not
  // deleted here, so the caller must free them first, as Gamepad_DestroySlots does.
  for (int i = 0; i < std::min(count, msGamePadCount); ++i) table[i] = ms_ppGamePads[i];
  delete[] ms_ppGamePads;
  ms_ppGamePads = table;
  msGamePadCount = count;
}

void KZGamePad::ForgetAllGamePads() {
  for (int i = 0; i < msGamePadCount; ++i) {
    if (ms_ppGamePads[i] != nullptr) ms_ppGamePads[i]->SetConnected(false);
  }
}

void KZGamePad::GamePadRestart() {
  for (int i = 0; i < msGamePadCount; ++i) {
    // Posts directly because SetConnected(true) says nothing for a pad that is already connected.
    if (ms_ppGamePads[i] != nullptr && ms_ppGamePads[i]->m_connected) ms_ppGamePads[i]->PostConnection(true);
  }
}

KZGamePad* KZGamePad::Get(int index) {
  if (index < 0 || index >= msGamePadCount) return nullptr;
  return ms_ppGamePads[index];
}

KZGamePad::KZGamePad() = default;

KZGamePad::KZGamePad(int buttons, int axes) : KZGamePad(buttons, axes, 0) {}

KZGamePad::KZGamePad(int buttons, int axes, int options) {
  // The counts start at 0 with null arrays, so these two calls allocate whatever is asked for;
  // Clear then walks arrays that match their counts.
  UpdateCounts(buttons, axes);
  UpdateOptionCount(options);
  Clear();
}

KZGamePad::~KZGamePad() {
  // The record takes itself out of the table, so no slot is left pointing at freed memory.
  for (int i = 0; i < msGamePadCount; ++i) {
    if (ms_ppGamePads[i] == this) ms_ppGamePads[i] = nullptr;
  }
  // Releases the option values, which must happen while m_options still exists.
  Clear();
  delete[] m_previousButtons;
  delete[] m_buttons;
  delete[] m_axes;
  delete[] m_previousAxes;
  delete[] m_hats;
  delete[] m_previousHats;
  delete[] m_guid;
  delete[] m_options;
  RemoveMapping();
}

// Gives -1 for a record that is in no slot. PostConnection sends this number as pad_index, so a
// record belongs in the table before it is connected.
int KZGamePad::SlotIndex() const {
  for (int i = 0; i < msGamePadCount; ++i) {
    if (ms_ppGamePads[i] == this) return i;
  }
  return -1;
}

void KZGamePad::PostConnection(bool on) const {
  const int map = CreateDsMap(2, "event_type", 0.0, on ? "gamepad discovered" : "gamepad lost", "pad_index",
                              static_cast<double>(SlotIndex()), nullptr);
  CreateAsynEventWithDSMap(map, kGamepadEventSubtype);
}

void KZGamePad::SetConnected(bool on) {
  // Only a real change posts an event, while the clearing below also runs for a pad that was
  // already off.
  if (on != m_connected) {
    m_connected = on;
    PostConnection(on);
  }
  if (!m_connected) Clear();
}

void KZGamePad::SetDeviceId(const char* text) {
  if (text == nullptr || std::strcmp(text, m_description) == 0) return;
  // Longer text is cut to 511 characters; strncpy adds no terminator in that case, so the next
  // line does.
  std::strncpy(m_description, text, sizeof m_description - 1);
  m_description[sizeof m_description - 1] = '\0';
}

void KZGamePad::Clear() {
  Zero(m_buttons, m_buttonCount);
  Zero(m_previousButtons, m_buttonCount);
  Zero(m_axes, m_axisCount);
  Zero(m_previousAxes, m_axisCount);
  Zero(m_hats, m_hatCount);
  Zero(m_previousHats, m_hatCount);
  // The names go too, which turns every option slot into a free one: options must be registered
  // again after a disconnect.
  for (int i = 0; i < m_optionCount; ++i) {
    FREE_RValue(&m_options[i].value);
    RValue_SetUndefined(&m_options[i].value);
    m_options[i].name = nullptr;
    m_options[i].initialised = false;
  }
}

void KZGamePad::UpdateCounts(int buttons, int axes) {
  // An unchanged count keeps the current values. Both arrays of a kind are resized together
  // because one count bounds them both.
  if (buttons != m_buttonCount) {
    m_buttonCount = std::max(buttons, 0);
    Resize(m_buttons, m_buttonCount);
    Resize(m_previousButtons, m_buttonCount);
  }
  if (axes != m_axisCount) {
    m_axisCount = std::max(axes, 0);
    Resize(m_axes, m_axisCount);
    Resize(m_previousAxes, m_axisCount);
  }
}

void KZGamePad::UpdateCounts(int buttons, int axes, int hats) {
  UpdateCounts(buttons, axes);
  if (hats != m_hatCount) {
    m_hatCount = std::max(hats, 0);
    Resize(m_hats, m_hatCount);
    Resize(m_previousHats, m_hatCount);
  }
}

void KZGamePad::Update(const float* buttons, const float* axes) {
  // The shift must come before the new values are copied in, or both sets would be equal and no
  // press would be seen. A null input keeps the current values, so a held button stays down but
  // stops counting as pressed. Inputs that are given must hold at least as many values as the
  // record's counts.
  std::copy(m_buttons, m_buttons + m_buttonCount, m_previousButtons);
  if (m_axisCount > 0) std::copy(m_axes, m_axes + m_axisCount, m_previousAxes);
  if (buttons != nullptr) std::copy(buttons, buttons + m_buttonCount, m_buttons);
  if (axes != nullptr && m_axisCount > 0) std::copy(axes, axes + m_axisCount, m_axes);
}

void KZGamePad::Update(const float* buttons, const float* axes, const uint32_t* hats) {
  Update(buttons, axes);
  if (m_hatCount > 0) std::copy(m_hats, m_hats + m_hatCount, m_previousHats);
  if (hats != nullptr && m_hatCount > 0) std::copy(hats, hats + m_hatCount, m_hats);
}

// The caller chooses the axis array, so the same code can be judged on current or previous values.
float KZGamePad::GetButtonValueFromAxis(int32_t code, const float* axes) const {
  const int index = code & ~kAxisCodeBits;
  if (axes == nullptr || index < 0 || index >= m_axisCount) return 0.0f;
  const float v = axes[index];
  // The negative side is returned as a positive amount: -0.8 with a dead zone of 0.2 gives 0.8,
  // which can then be held against the button threshold.
  if (code & GAMEPAD_SWITCH_SOURCE_NEG_AXIS) return v < -m_axisDeadZone ? std::fabs(v) : 0.0f;
  return v > -m_axisDeadZone ? v : 0.0f;
}

// Current value, previous value, and whether the code names anything.
bool KZGamePad::AxisButtonDown(int32_t code, const float* axes) const {
  return GetButtonValueFromAxis(code, axes) >= m_buttonThreshold;
}

bool KZGamePad::ButtonDown(int32_t code) const {
  // Negative codes mean no button; TranslateGamepadButtonM returns -1 for codes it cannot place.
  if (code < 0) return false;
  if (code & GAMEPAD_SWITCH_SOURCE) return AxisButtonDown(code, m_axes);
  return code < m_buttonCount && m_buttons[code] >= m_buttonThreshold;
}

bool KZGamePad::ButtonPressed(int32_t code) const {
  if (code < 0) return false;
  if (code & GAMEPAD_SWITCH_SOURCE)
    return AxisButtonDown(code, m_axes) && !AxisButtonDown(code, m_previousAxes);
  // With a threshold of 0.5, going from 0.3 to 0.7 is a press; after the next Update the previous
  // value is 0.7 and the test fails. Both values are judged by the threshold in force now.
  return code < m_buttonCount && m_buttons[code] >= m_buttonThreshold &&
         m_previousButtons[code] < m_buttonThreshold;
}

bool KZGamePad::ButtonReleased(int32_t code) const {
  if (code < 0) return false;
  if (code & GAMEPAD_SWITCH_SOURCE)
    return !AxisButtonDown(code, m_axes) && AxisButtonDown(code, m_previousAxes);
  // Clear zeroes both sets, so a button held while the pad disconnects gives no release.
  return code < m_buttonCount && m_buttons[code] < m_buttonThreshold &&
         m_previousButtons[code] >= m_buttonThreshold;
}

float KZGamePad::ButtonValue(int32_t code) const {
  if (code < 0) return 0.0f;
  if (code & GAMEPAD_SWITCH_SOURCE) return GetButtonValueFromAxis(code, m_axes);
  return code < m_buttonCount ? m_buttons[code] : 0.0f;
}

float KZGamePad::AxisValue(int32_t code) const {
  if (code < 0) return 0.0f;
  if (code & GAMEPAD_SWITCH_SOURCE) {
    const int button = code & ~GAMEPAD_SWITCH_SOURCE;
    // A button stands in for an axis with its raw value, without dead zone or sign: 0x1003 reads
    // button 3.
    return button < m_buttonCount ? m_buttons[button] : 0.0f;
  }
  const int index = code & ~GAMEPAD_AXIS_NEGATE;
  if (index >= m_axisCount) return 0.0f;
  const float v = m_axes[index];
  float result = v;
  if (m_axisDeadZone > 0.0f) {
    const float sign = v >= 0.0f ? 1.0f : -1.0f;
    if (std::fabs(v) < m_axisDeadZone) {
      result = 0.0f;
    } else if (m_axisDeadZone >= 1.0f) {
      // A dead zone of 1 or more would make the divisor below zero or negative, so a value that
      // reaches it counts as full deflection.
      result = sign;
    } else {
      // Rescales what lies beyond the dead zone to start at 0 and still reach 1: with a dead zone
      // of 0.2, -0.6 becomes -(0.6 - 0.2) / 0.8 = -0.5.
      result = sign * (std::fabs(v) - m_axisDeadZone) / (1.0f - m_axisDeadZone);
    }
  }
  // The sign is flipped last, so 0x8001 is axis 1 reversed with the same dead zone.
  return (code & GAMEPAD_AXIS_NEGATE) ? -result : result;
}

uint32_t KZGamePad::HatValue(int index) const {
  return index >= 0 && index < m_hatCount ? m_hats[index] : 0u;
}

void KZGamePad::SetMotorSpeeds(float left, float right) {
  // Only stored here, limited to 0 to 1; no device is called.
  m_leftMotor = std::clamp(left, 0.0f, 1.0f);
  m_rightMotor = std::clamp(right, 0.0f, 1.0f);
}

// Light bars are not driven on this platform.
void KZGamePad::SetColour(int, uint32_t) {}

void KZGamePad::RemoveMapping() {
  // Database entries are not owned by the pad and must outlive it, so only other mappings are
  // deleted.
  if (m_mapping != nullptr && !m_mapping->databaseEntry) delete m_mapping;
  m_mapping = nullptr;
}

void KZGamePad::AddMapping(const char* text) {
  // The old mapping is gone before text is read, so text must not point into it.
  RemoveMapping();
  m_mapping = SGamepadMapping::CreateFromString(text);
}

void KZGamePad::FindMappingFromGUID(const uint8_t guid[16]) {
  RemoveMapping();
  char text[33];
  GamepadGuidText(guid, text);
  // The GUID is kept even when the search below finds no mapping.
  SetGuid(text);
  m_mapping = SGamepadMapping::FindFromGUID(guid);
  if (m_mapping == nullptr) dbg_csol->Output("No gamepad mapping found for GUID %s\n", text);
}

char* KZGamePad::GetMappingString() const { return m_mapping != nullptr ? m_mapping->ToString() : nullptr; }

void KZGamePad::SetGuid(const char* text) {
  delete[] m_guid;
  m_guid = nullptr;
  if (text == nullptr) return;
  const size_t length = std::strlen(text);
  m_guid = new char[length + 1];
  std::memcpy(m_guid, text, length + 1);
}

// Matches without regard to case and skips free slots. The pointer lasts only until
// UpdateOptionCount replaces the array.
GamePadOption* KZGamePad::GetOption(const char* name) {
  if (name == nullptr) return nullptr;
  for (int i = 0; i < m_optionCount; ++i) {
    if (m_options[i].name != nullptr && strcasecmp(m_options[i].name, name) == 0) return &m_options[i];
  }
  return nullptr;
}

bool KZGamePad::SetOption(const char* name, const RValue& value) {
  GamePadOption* option = GetOption(name);
  // Only registered options can be set; an unknown name is refused rather than added.
  if (option == nullptr) return false;
  FREE_RValue(&option->value);
  COPY_RValue(&option->value, &value);
  option->initialised = true;
  return true;
}

// Claims the first unnamed slot, or returns null when all are taken, in which case the InitOption
// calls do nothing. Names are not checked for duplicates: a second registration takes another
// slot, and GetOption keeps finding the first.
GamePadOption* KZGamePad::FreeOption(const char* name) {
  for (int i = 0; i < m_optionCount; ++i) {
    if (m_options[i].name == nullptr) {
      m_options[i].name = name;
      m_options[i].initialised = true;
      return &m_options[i];
    }
  }
  return nullptr;
}

GamePadOption* KZGamePad::SelectNextUninitializedOption(const char* name) { return FreeOption(name); }

void KZGamePad::InitOptionBool(const char* name, bool value) {
  if (GamePadOption* option = FreeOption(name)) {
    FREE_RValue(&option->value);
    RValue_SetBool(&option->value, value);
  }
}

void KZGamePad::InitOptionInt32(const char* name, int32_t value) {
  if (GamePadOption* option = FreeOption(name)) {
    FREE_RValue(&option->value);
    RValue_SetInt32(&option->value, value);
  }
}

void KZGamePad::InitOptionInt64(const char* name, int64_t value) {
  if (GamePadOption* option = FreeOption(name)) {
    FREE_RValue(&option->value);
    RValue_SetInt64(&option->value, value);
  }
}

void KZGamePad::InitOptionDouble(const char* name, double value) {
  if (GamePadOption* option = FreeOption(name)) {
    FREE_RValue(&option->value);
    RValue_SetReal(&option->value, value);
  }
}

void KZGamePad::InitOptionString(const char* name, const char* value) {
  if (GamePadOption* option = FreeOption(name)) QJCreateString(&option->value, value);
}

void KZGamePad::UpdateOptionCount(int count) {
  if (count == m_optionCount || count < 0) return;
  auto* options = count > 0 ? new GamePadOption[count] : nullptr;
  for (int i = 0; i < count; ++i) RValue_SetUndefined(&options[i].value);
  // Kept values pass to the new array without being released; only those past the new count are
  // freed. Going from 5 to 3 moves slots 0 to 2 and frees 3 and 4.
  for (int i = 0; i < std::min(count, m_optionCount); ++i) options[i] = m_options[i];
  for (int i = count; i < m_optionCount; ++i) FREE_RValue(&m_options[i].value);
  delete[] m_options;
  m_options = options;
  m_optionCount = count;
}
