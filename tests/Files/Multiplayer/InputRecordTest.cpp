// The packed input record: the definition built from a struct or the
// default keys, the bit layout, the buffers, and the record read back into
// the struct scripts get (digital keys with their pressed and released keys,
// quantised gamepad values, shared labels, sync-test mocks).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Code/ScriptException.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/IO/InputState.h"
#include "Files/Input/GamePad.h"
#include "Files/Input/GamepadBackend.h"
#include "Files/Input/GamepadMapping.h"
#include "Files/Multiplayer/InputDefinition.h"
#include "Files/Multiplayer/InputPolling.h"
#include "tests/Files/Multiplayer/RollbackGame.h"
#include "tests/Files/Multiplayer/TestValues.h"
#include "tests/common/ConsoleCapture.h"

namespace rollback_test {
namespace {

using namespace Rollback;

constexpr int kSpace = 32, kLeft = 37, kA = 65, kZ = 90;

class InputRecord : public RollbackGame {
 protected:
  // Key states are global, so a key left down would be polled by the next test.
  void TearDown() override {
    IO_Key_Clear_All();
    RollbackGame::TearDown();
  }
  // The script error the call raises, "" when none.
  template <typename F>
  static std::string ErrorOf(F call) {
    try {
      call();
    } catch (const QJKZLException& error) {
      return error.message();
    }
    return "";
  }
  // A struct of the given members (numbers, arrays of numbers or a text).
  static QJObjectBase* Definition(std::initializer_list<std::pair<const char*, RValue>> members) {
    RValue holder = Struct();
    for (const auto& [name, value] : members) Set(holder.pObj, name, value);
    return holder.pObj;
  }
  // Builds an array value of numbers, which in a definition puts several codes under one label.
  static RValue Codes(std::initializer_list<double> codes) {
    RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(static_cast<int32_t>(codes.size()));
    array->m_refCount = 1;
    int i = 0;
    for (double code : codes) RValue_SetReal(&array->m_Array[i++], code);
    RValue value;
    RValue_SetArray(&value, array);
    return value;
  }
  static std::vector<int> Bytes(InputBuffer& buffer) {
    return std::vector<int>(buffer.data, buffer.data + buffer.size);
  }
  // One synchronised frame for a one-player game: the polled local record
  // becomes player 0's, and the struct of it is read.
  static std::vector<std::string> PollFrame(std::initializer_list<int> keysDown) {
    // Starts from no keys down, so each call describes the whole keyboard for its frame. Calls
    // made in a row are consecutive frames, and the pressed and released members depend on that.
    IO_Key_Clear_All();
    for (int key : keysDown) IO_Key_Set_Down(key, true);
    InputBuffer* local = PollInput();
    // Player 0's record lies at the start of the combined buffer, so no offset is needed. The copy
    // has to come before the commit, which hands the combined bytes on to the players' records.
    std::memcpy(GetInputBuffer()->data, local->data, static_cast<size_t>(local->size));
    CommitInputBuffer();
    return Members(CreateInputStruct(0, false));
  }
  static bool Has(const std::vector<std::string>& members, const std::string& member) {
    return std::find(members.begin(), members.end(), member) != members.end();
  }
};

TEST_F(InputRecord, DefinitionsAndTheirRecords) {
  runner_test::ConsoleCapture console;
  MakeDefaultInputDefinition();
  // The default definition has 12 keys of one bit each, and 12 bits take 2 bytes.
  EXPECT_EQ(input_size, 2);
  InitInputBuffers(1);
  IO_Key_Set_Down(kSpace, true);
  // Space is the first entry, bit 0, which is the lowest bit of the first byte: 0x01.
  EXPECT_EQ(Bytes(*PollInput()), (std::vector<int>{0x01, 0x00}));
  IO_Key_Clear_All();
  IO_Key_Set_Down(kZ, true);
  // Z is the twelfth entry, bit 11. That is byte 1, bit 3, so the value there is 0x08.
  EXPECT_EQ(Bytes(*PollInput()), (std::vector<int>{0x00, 0x08}));

  const struct {
    const char* name;
    std::vector<std::pair<const char*, double>> numbers;
    // Bytes in one player's record: the bits of all entries together, rounded up. An axis takes 9
    // bits and a key 1, so the first case has 10 bits and needs 2 bytes; three axes have 27 and
    // need 4; a trigger's 8 fit in 1.
    int size;
    size_t entries;
  } cases[] = {
      {"an axis and a key", {{"stick", kPadAxisFirst}, {"jump", kSpace}}, 2, 2},
      {"three axes", {{"x", kPadAxisFirst}, {"y", kPadAxisFirst + 1}, {"z", kPadAxisFirst + 2}}, 4, 3},
      {"a trigger", {{"fire", kPadTriggerLeft}}, 1, 1},
      {"mouse room and window positions", {{"mx", kMouseRoomX}, {"wx", kMouseWindowX}}, 6, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RValue holder = Struct();
    for (const auto& [name, code] : c.numbers) Set(holder.pObj, name, Number(code));
    SetInputDefinition(holder.pObj);
    EXPECT_EQ(input_size, c.size);
    EXPECT_EQ(definition.size(), c.entries);
    // The bit positions follow from this order, so writing and reading must both go through the
    // sorted list.
    EXPECT_TRUE(std::is_sorted(definition.begin(), definition.end(), compareInput));
  }

  // Two members become three entries, since each code of an array gets its own under the shared
  // label. The definition is given with left first, yet jump sorts before it.
  SetInputDefinition(Definition({{"left", Codes({kLeft, kA})}, {"jump", Number(kSpace)}}));
  ASSERT_EQ(definition.size(), 3u);
  EXPECT_EQ(definition[0].label, "jump");
  EXPECT_EQ(definition[1].label, "left");
  EXPECT_EQ(definition[1].code, kLeft);
  EXPECT_EQ(definition[2].label, "left");
  EXPECT_EQ(definition[2].code, kA);
  EXPECT_TRUE(console.Has("Pushing 'left' with keycode '65' to input definition, size "));
}

TEST_F(InputRecord, BadDefinitionsAreRefusedAndKeepTheRecordSize) {
  // Gives a valid record size of 2 first, so that each refusal below can be seen to leave it
  // alone.
  MakeDefaultInputDefinition();
  const struct {
    const char* name;
    QJObjectBase* (*make)();
    std::string error;
  } cases[] = {
      {"a code twice",
       [] {
         return Definition({{"left", Number(kLeft)}, {"also_left", Number(kLeft)}});
       },
       "Input definition contains constant 37 twice which is not allowed."},
      {"a code twice inside one array",
       [] {
         return Definition({{"left", Codes({kA, kA})}});
       },
       "Input definition contains constant 65 twice which is not allowed."},
      {"a string value",
       [] {
         return Definition({{"name", Text("space")}});
       },
       "Input definition with label name is not a real value or array of reals."},
      {"a string in an array",
       [] {
         RValue array = Codes({kA, 0});
         // Replaces the second number by a text, so the first element is fine and the check has to
         // look further into the array.
         QJCreateString(&array.pRefArray->m_Array[1], "b");
         return Definition({{"keys", array}});
       },
       "Input definition with label keys is not a real value or array of reals."},
      {"an empty struct", [] { return Definition({}); }, "Empty input definition."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QJObjectBase* def = c.make();
    EXPECT_EQ(ErrorOf([def] { SetInputDefinition(def); }), c.error);
    EXPECT_EQ(input_size, 2);
  }
  // Mock definitions have checks and messages of their own. The empty one names the player, the
  // other does not.
  EXPECT_EQ(ErrorOf([] { SetMockInputDefinition(1, Definition({})); }),
            "Empty mock input definition for player_id 1.");
  EXPECT_EQ(ErrorOf([] {
              SetMockInputDefinition(1, Definition({{"a", Text("x")}}));
            }),
            "Mock definition contains non-real value.");
}

TEST_F(InputRecord, BuffersKeepTheirBytesWhenTheCountStaysAndCommitShiftsFrames) {
  MakeDefaultInputDefinition();
  InitInputBuffers(2);
  GetInputBuffer()->data[0] = 0x11;
  // With 2-byte records player 1 begins at byte 2 of the combined buffer.
  GetInputBuffer()->data[2] = 0x22;
  CommitInputBuffer();
  GetInputBuffer()->data[0] = 0x33;
  // The second commit moves the earlier record, 0x11, to the last frame and makes 0x33 the current
  // one. Player 1 was not written again and keeps 0x22, because a commit does not clear the
  // combined buffer.
  CommitInputBuffer();
  EXPECT_EQ(player_input[0]->data[0], 0x33);
  EXPECT_EQ(player_input_last[0]->data[0], 0x11);
  EXPECT_EQ(player_input[1]->data[0], 0x22);
  EXPECT_EQ(Bytes(combined_input), (std::vector<int>{0x33, 0, 0x22, 0}));

  // Initialising again for the same number of players keeps the current and the last records.
  InitInputBuffers(2);
  EXPECT_EQ(Bytes(combined_input), (std::vector<int>{0x33, 0, 0x22, 0}));
  EXPECT_EQ(player_input_last[0]->data[0], 0x11);
  // Another player count makes new, zeroed buffers: 3 players of 2 bytes are 6.
  InitInputBuffers(3);
  EXPECT_EQ(Bytes(combined_input), (std::vector<int>(6, 0)));
  EXPECT_EQ(player_input.size(), 3u);

  // Resetting drops the buffers and the player count but not the definition, so its 12 entries and
  // the record size of 2 are still there for the next game.
  ResetInputBuffers();
  EXPECT_TRUE(player_input.empty());
  EXPECT_EQ(num_players, 0);
  EXPECT_EQ(input_size, 2);
  EXPECT_EQ(definition.size(), 12u);
}

TEST_F(InputRecord, TheStructHasThirtySixKeysAndPressAndReleaseOverFrames) {
  MakeDefaultInputDefinition();
  InitInputBuffers(1);
  std::vector<std::string> frame = PollFrame({kSpace});
  // Each of the 12 keys gives three members, the key itself with its pressed and released forms:
  // 12 * 3 = 36.
  EXPECT_EQ(frame.size(), 36u);
  for (const char* member : {"space=1", "space_pressed=1", "space_released=0", "left=0", "z_pressed=0"})
    EXPECT_TRUE(Has(frame, member)) << member;
  // Space is still down, so it reads 1 but no longer counts as pressed: that takes a record with
  // the key up in the frame before.
  frame = PollFrame({kSpace});
  EXPECT_TRUE(Has(frame, "space=1"));
  EXPECT_TRUE(Has(frame, "space_pressed=0"));
  // Released is the reverse, up now and down in the last record, and it too lasts for one frame.
  frame = PollFrame({});
  EXPECT_TRUE(Has(frame, "space=0"));
  EXPECT_TRUE(Has(frame, "space_released=1"));
  frame = PollFrame({});
  EXPECT_TRUE(Has(frame, "space_released=0"));
}

// The two keys have separate bits in the record but share one member, which is the two combined.
// The rows run as consecutive frames, and the last shows the member going back to 0.
TEST_F(InputRecord, ALabelOnTwoKeysReadsOneWhileEitherIsDown) {
  SetInputDefinition(Definition({{"left", Codes({kLeft, kA})}}));
  InitInputBuffers(1);
  const struct {
    std::vector<int> down;
    const char* expected;
  } cases[] = {
      {{}, "left=0"}, {{kLeft}, "left=1"}, {{kA}, "left=1"}, {{kLeft, kA}, "left=1"}, {{}, "left=0"}};
  for (const auto& c : cases) {
    IO_Key_Clear_All();
    for (int key : c.down) IO_Key_Set_Down(key, true);
    InputBuffer* local = PollInput();
    std::memcpy(GetInputBuffer()->data, local->data, static_cast<size_t>(local->size));
    CommitInputBuffer();
    const std::vector<std::string> members = Members(CreateInputStruct(0, false));
    EXPECT_TRUE(Has(members, c.expected)) << c.down.size() << " keys, " << members[0];
  }
}

TEST_F(InputRecord, APlayerOutsideTheGameIsAnError) {
  MakeDefaultInputDefinition();
  InitInputBuffers(2);
  // Ids count from 0, so with two players 2 is the first one out of range.
  EXPECT_EQ(ErrorOf([] { CreateInputStruct(2, false); }), "Input player_id 2 is out of range.");
  EXPECT_EQ(ErrorOf([] { CreateInputStruct(-1, false); }), "Input player_id -1 is out of range.");
  EXPECT_EQ(ErrorOf([] { CreateInputStruct(1, false); }), "");
}

TEST_F(InputRecord, AMockForPlayerOneReportsTheLiveKeysInASyncTestOnly) {
  MakeDefaultInputDefinition();
  InitInputBuffers(2);
  SetMockInputDefinition(1, Definition({{"space", Number(kA)}}));
  // Nothing is polled or committed here, so the players' records stay zero. A mocked member can be
  // true only by looking at the keyboard directly.
  IO_Key_Set_Down(kA, true);
  // Down and pressed are separate key states, and the mock reports both, so the test sets each.
  IO_Key_Set_Pressed(kA, true);
  const std::vector<std::string> mocked = Members(CreateInputStruct(1, true));
  EXPECT_TRUE(Has(mocked, "space=true"));
  EXPECT_TRUE(Has(mocked, "space_pressed=true"));
  EXPECT_TRUE(Has(mocked, "space_released=false"));
  // The mock applies only with the sync test flag and only to the player it was set for; otherwise
  // the stored record is read. Its members are numbers, while the mock's are booleans.
  EXPECT_TRUE(Has(Members(CreateInputStruct(1, false)), "space=0"));
  EXPECT_TRUE(Has(Members(CreateInputStruct(0, true)), "space=0"));
}

TEST_F(InputRecord, BitsAreWrittenAndReadMostSignificantFirst) {
  RValue holder = Struct();
  Set(holder.pObj, "key", Number(kSpace));
  Set(holder.pObj, "stick", Number(kPadAxisFirst));
  SetInputDefinition(holder.pObj);  // key at bit 0, the axis at bits 1 to 9
  InitInputBuffers(1);
  local_input.Clear();
  // The arguments are the value, its width in bits and the bit position to start from.
  WriteLocalBits(1, 1, 0);
  // 0x155 is 1 0101 0101 in nine bits. The pattern reads differently from each end, so a reversed
  // bit order would show, and at bits 1 to 9 it crosses into the second byte.
  WriteLocalBits(0x155, 9, 1);
  // 1, then 1 0101 0101 from bit 1: bits 0-7 are 1 1 0 1 0 1 0 1, bits 8-9 are 0 1.
  EXPECT_EQ(Bytes(local_input), (std::vector<int>{0xAB, 0x02}));
  // Starts after the key's bit. The width comes from the code, and reading moves the position on
  // by it: 1 + 9 = 10.
  int position = 1;
  EXPECT_EQ(ReadBits(local_input, kPadAxisFirst, position), 0x155u);
  EXPECT_EQ(position, 10);
  EXPECT_EQ(BitsNeeded(0), 0);
  EXPECT_EQ(BitsNeeded(1), 1);
  // 500 lies between 256 and 511 and so needs 9 bits, which is the width of an axis.
  EXPECT_EQ(BitsNeeded(500), 9);
}

// Gamepads through SDL's virtual joystick, as the runner's SDL back end sees them.
class PadInput : public InputRecord {
 protected:
  // Pads left by earlier tests are removed before the gamepad back end starts.
  void SetUp() override {
    InputRecord::SetUp();
    ResetPads();
    GamepadInitM();
  }
  void TearDown() override {
    if (m_joystick != nullptr) {
      // The instance id is read while the joystick is still open, and the loop then finds the
      // device by it, because a device index can change when devices come and go.
      const SDL_JoystickID id = SDL_JoystickInstanceID(m_joystick);
      SDL_JoystickClose(m_joystick);
      for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    GamepadQuitM();
    ResetPads();
    InputRecord::TearDown();
  }
  static void ResetPads() {
    // The pads are deleted while the count still says how many there are; setting it to 0 first
    // would leave the loop nothing to delete.
    for (int i = 0; i < KZGamePad::msGamePadCount; ++i) delete KZGamePad::ms_ppGamePads[i];
    KZGamePad::SetGamePadCount(0);
    SGamepadMapping::ClearDatabase();
    HttpRequests_Clear(true);
    DataStructures_Reset();
  }
  void Attach() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 6;
    desc.nbuttons = 15;
    desc.name = "Rollback Pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    // SDL finds a mapping by the device's GUID, so the text begins with the one just read. Its 15
    // buttons and 6 axes match the description above. The plus sign before a4 and a5 takes the
    // positive half of the axis, so a trigger rests at 0 for any raw value up to 0.
    const std::string mapping = std::string(guid) +
                                ",Rollback Pad,a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,"
                                "rightstick:b8,leftshoulder:b9,rightshoulder:b10,dpup:b11,dpdown:b12,"
                                "dpleft:b13,dpright:b14,leftx:a0,lefty:a1,rightx:a2,righty:a3,"
                                "lefttrigger:+a4,righttrigger:+a5,";
    ASSERT_GE(SDL_GameControllerAddMapping(mapping.c_str()), 0) << SDL_GetError();
    m_joystick = SDL_JoystickOpen(index);
    ASSERT_NE(m_joystick, nullptr) << SDL_GetError();
  }
  // The axis and trigger as stored and as read back.
  std::pair<std::vector<int>, std::vector<std::string>> Read() {
    // The first update after a change may only report the connection.
    GamepadUpdateM();
    GamepadUpdateM();
    InputBuffer* local = PollInput();
    std::vector<int> stored;
    int position = 0;
    // Each read moves the position past its entry, so the entries have to be taken in definition
    // order, without leaving one out.
    for (const InputEntry& entry : definition) stored.push_back(int(ReadBits(*local, entry.code, position)));
    std::memcpy(GetInputBuffer()->data, local->data, static_cast<size_t>(local->size));
    CommitInputBuffer();
    return {stored, Members(CreateInputStruct(0, false))};
  }

  // Null until a pad is attached, which is how the teardown knows whether there is a device to
  // detach.
  SDL_Joystick* m_joystick = nullptr;
};

TEST_F(PadInput, AxesAndTriggersAreQuantisedAndReadBack) {
  RValue holder = Struct();
  Set(holder.pObj, "stick", Number(kPadAxisFirst));
  Set(holder.pObj, "fire", Number(kPadTriggerLeft));
  Set(holder.pObj, "button", Number(kPadButtonFirst));
  SetInputDefinition(holder.pObj);  // sorted: button, fire (8 bits), stick (9 bits)
  InitInputBuffers(1);

  auto [stored, members] = Read();
  // Without a pad all bits are zero. For the stick that is the low end of its range, so it reads
  // -1 and not the centre.
  EXPECT_EQ(stored, (std::vector<int>{0, 0, 0})) << "no gamepad";
  EXPECT_TRUE(Has(members, "stick=-1"));
  EXPECT_TRUE(Has(members, "fire=0"));

  Attach();
  const struct {
    Sint16 axis, trigger;
    bool button;
    // Button, trigger and axis in sorted order. A trigger from 0 to 1 is stored in 250 steps, and
    // an axis as (value + 1) * 250, so the centre gives 250 and full right 500. Reading back turns
    // 250 into 0 and 500 into 1.
    std::vector<int> stored;
    const char* stick;
    const char* fire;
  } cases[] = {
      {0, -32768, false, {0, 0, 250}, "stick=0", "fire=0"},
      {-32768, -32768, false, {0, 0, 0}, "stick=-1", "fire=0"},
      {32767, 32767, true, {1, 250, 500}, "stick=1", "fire=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stick);
    SDL_JoystickSetVirtualAxis(m_joystick, 0, c.axis);
    // Raw axis 4 is the left trigger in the mapping, as raw axis 0 is the left stick's x and raw
    // button 0 the first button.
    SDL_JoystickSetVirtualAxis(m_joystick, 4, c.trigger);
    SDL_JoystickSetVirtualButton(m_joystick, 0, c.button ? 1 : 0);
    std::tie(stored, members) = Read();
    EXPECT_EQ(stored, c.stored);
    EXPECT_TRUE(Has(members, c.stick)) << members[0];
    EXPECT_TRUE(Has(members, c.fire));
  }
}

}  // namespace
}  // namespace rollback_test
