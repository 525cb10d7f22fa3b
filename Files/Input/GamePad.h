// One record per gamepad slot, in a process-wide table the back end fills:
// raw button, axis and hat values become buttons held, pressed and released
// against a threshold, axes with a dead zone, axes read as buttons and
// buttons read as axes. Connection changes post asynchronous system events.
// Main thread only.
#pragma once

#include <cstdint>

#include "Files/Code/RValue.h"

struct SGamepadMapping;

// Code bits of button and axis queries.
constexpr int32_t GAMEPAD_SWITCH_SOURCE = 0x1000;
constexpr int32_t GAMEPAD_SWITCH_SOURCE_NEG_AXIS = 0x2000;
constexpr int32_t GAMEPAD_SWITCH_SOURCE_FULL_AXIS = 0x4000;
constexpr int32_t GAMEPAD_AXIS_NEGATE = 0x8000;
// The asynchronous event subtype of connection changes.
constexpr int kGamepadEventSubtype = 75;

struct GamePadOption {
  const char* name = nullptr;  // the caller keeps it alive; null is a free slot
  RValue value{};
  bool initialised = false;
};

class KZGamePad {
 public:
  static KZGamePad** ms_ppGamePads;
  static int32_t msGamePadCount;

  static void SetGamePadCount(int count);
  static void ForgetAllGamePads();
  static void GamePadRestart();
  // The record of a valid device index, or null (empty slot or out of range).
  static KZGamePad* Get(int index);

  KZGamePad();
  KZGamePad(int buttons, int axes);
  KZGamePad(int buttons, int axes, int options);
  ~KZGamePad();
  KZGamePad(const KZGamePad&) = delete;
  KZGamePad& operator=(const KZGamePad&) = delete;

  void SetConnected(bool on);
  bool Connected() const { return m_connected; }
  void SetDeviceId(const char* text);
  const char* Description() const { return m_description; }
  void Clear();
  void UpdateCounts(int buttons, int axes);
  void UpdateCounts(int buttons, int axes, int hats);
  void Update(const float* buttons, const float* axes);
  void Update(const float* buttons, const float* axes, const uint32_t* hats);

  int32_t ButtonCount() const { return m_connected ? m_buttonCount : 0; }
  int32_t AxisCount() const { return m_connected ? m_axisCount : 0; }
  int32_t HatCount() const { return m_connected ? m_hatCount : 0; }
  bool ButtonDown(int32_t code) const;
  bool ButtonPressed(int32_t code) const;
  bool ButtonReleased(int32_t code) const;
  float ButtonValue(int32_t code) const;
  float AxisValue(int32_t code) const;
  float GetButtonValueFromAxis(int32_t code, const float* axes) const;
  uint32_t HatValue(int index) const;

  float ButtonThreshold() const { return m_buttonThreshold; }
  void SetButtonThreshold(float value) { m_buttonThreshold = value; }
  float AxisDeadZone() const { return m_axisDeadZone; }
  void SetAxisDeadZone(float value) { m_axisDeadZone = value; }
  void SetMotorSpeeds(float left, float right);
  float LeftMotor() const { return m_leftMotor; }
  float RightMotor() const { return m_rightMotor; }
  void SetColour(int index, uint32_t colour);

  void RemoveMapping();
  void AddMapping(const char* text);
  void FindMappingFromGUID(const uint8_t guid[16]);
  const SGamepadMapping* Mapping() const { return m_mapping; }
  char* GetMappingString() const;  // new[]; null without a mapping
  const char* GetGuid() const { return m_guid; }
  void SetGuid(const char* text);

  GamePadOption* GetOption(const char* name);
  bool SetOption(const char* name, const RValue& value);
  GamePadOption* SelectNextUninitializedOption(const char* name);
  void InitOptionBool(const char* name, bool value);
  void InitOptionInt32(const char* name, int32_t value);
  void InitOptionInt64(const char* name, int64_t value);
  void InitOptionDouble(const char* name, double value);
  void InitOptionString(const char* name, const char* value);
  void UpdateOptionCount(int count);

 private:
  int SlotIndex() const;
  void PostConnection(bool on) const;
  bool AxisButtonDown(int32_t code, const float* axes) const;
  GamePadOption* FreeOption(const char* name);

  bool m_connected = false;
  int32_t m_buttonCount = 0, m_axisCount = 0, m_hatCount = 0;
  float* m_previousButtons = nullptr;
  float* m_buttons = nullptr;
  float* m_axes = nullptr;
  float* m_previousAxes = nullptr;
  uint32_t* m_hats = nullptr;
  uint32_t* m_previousHats = nullptr;
  SGamepadMapping* m_mapping = nullptr;
  char* m_guid = nullptr;
  float m_buttonThreshold = 0.5f;
  float m_axisDeadZone = 0.0f;
  float m_leftMotor = 0.0f, m_rightMotor = 0.0f;
  char m_description[512] = {};
  GamePadOption* m_options = nullptr;
  int32_t m_optionCount = 0;
};
