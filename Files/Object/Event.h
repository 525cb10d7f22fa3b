// One event of an object (or one timeline moment): the code it runs and the
// index of the object that declared it. An inherited event is the ancestor's
// own CEvent, so its owner stays the ancestor.
#pragma once

#include <cstdint>

class CCode;
class CInstance;

// Event types of an object's event map (the key is type << 32 | subtype).
enum : int {
  EVENT_CREATE = 0,
  EVENT_DESTROY = 1,
  EVENT_ALARM = 2,
  EVENT_STEP = 3,
  EVENT_COLLISION = 4,
  EVENT_KEYBOARD = 5,
  EVENT_MOUSE = 6,
  EVENT_OTHER = 7,
  EVENT_DRAW = 8,
  EVENT_KEYPRESS = 9,
  EVENT_KEYRELEASE = 10,
  EVENT_CLEANUP = 12,
  EVENT_GESTURE = 13,
  EVENT_PRE_CREATE = 14,
  MAX_EVENT_TYPE = 14,
};

inline uint64_t EventKey(int type, int subtype) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(type)) << 32) | static_cast<uint32_t>(subtype);
}
inline int EventKeyType(uint64_t key) { return static_cast<int>(static_cast<uint32_t>(key >> 32)); }
inline int EventKeySubtype(uint64_t key) { return static_cast<int>(static_cast<uint32_t>(key)); }

class CEvent {
 public:
  CEvent() = default;
  ~CEvent();
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  // Reads the event record at record (a count of actions, then their
  // offsets); only the first action's code index (its word at byte 32)
  // matters. False when the record or its action lies outside the game
  // image, or (after "Error on load" naming user) when no compiled function
  // answers the code index; the event then has no code.
  bool LoadFromChunk(const uint8_t* record, uint8_t* base, const char* user = nullptr);
  // Runs the event's code with Argument_Relative cleared, then restores it.
  void Execute(CInstance* self, CInstance* other);
  bool Compile() { return true; }
  void Clear() {}

  CCode* m_pCode = nullptr;  // owned
  int32_t m_OwnerObject = -1;
};
