// A small fixture game for event dispatch: objects written as an OBJT chunk
// (a parent with most event kinds, its child and grandchild, an object whose
// user event re-enters itself, one that asks for a room change in its step,
// and two with collision events), a TMLN chunk, compiled event functions and
// one compiled script, and a room whose active list the test fills.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/ScriptError.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"

namespace event_test {

enum : int {
  kParent = 0,
  kChild = 1,
  kOther = 2,
  kRecursive = 3,
  kRoomChanger = 4,
  kCollider = 5,
  kGrandchild = 6,
  kObjectCount = 7,
};

// What one event function saw when it ran.
struct Call {
  std::string what;
  int object, type, number, self, other;
  bool operator==(const Call&) const = default;
};

std::vector<Call>& Calls();
// The memory manager's running-object name each event function saw.
std::vector<std::string>& RunningNames();
// The deepest nesting the re-entering user event reached.
int& DeepestRecursion();
// How deep the re-entering user event goes before it stops calling itself.
int& RecursionLimit();
// The room number the room-changing step asks for.
constexpr int kRequestedRoom = 2;

class EventGame : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  CInstance* Make(int object, int id, bool created = true);
  // Makes the room current with these instances as its active list.
  void Activate(const std::vector<CInstance*>& instances);
  static int Id(CInstance* instance) { return instance != nullptr ? instance->i_id : -1; }

  CRoom m_room;
  std::vector<uint8_t> m_image;
  std::vector<CInstance*> m_made;
  std::string m_form;
  int m_exitCode = -1;
  int m_scriptIndex = -1;
};

}  // namespace event_test
