// The saved state of a frame as the listener writes and reads it: its layout,
// the round trip, a state from another machine (room first, refused whole
// when it does not fit), the dump and the compressed form.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Files/Base/QJRandom.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Instance/RollbackState.h"
#include "Files/Instance/Room.h"
#include "Files/Multiplayer/InputDefinition.h"
#include "Files/Multiplayer/MultiplayerVars.h"
#include "Files/Multiplayer/RollbackListener.h"
#include "Files/Multiplayer/SavedState.h"
#include "tests/Files/Multiplayer/RollbackGame.h"
#include "tests/Files/Multiplayer/TestValues.h"
#include "tests/common/ConsoleCapture.h"

namespace rollback_test {
namespace {

using namespace Rollback;

// Own copies of what the listener hands out, so its buffers can be freed at once.
struct Saved {
  std::vector<uint8_t> state;
  std::vector<uint8_t> ids;
};

class SavedState : public RollbackGame {
 protected:
  void SetUp() override {
    RollbackGame::SetUp();
    MakeDefaultInputDefinition();
    // Two players, which accounts for the four input bytes that the hand-built states below
    // contain.
    InitInputBuffers(2);
  }
  static Saved SaveNow() {
    unsigned char *state = nullptr, *extra = nullptr;
    int size = 0, extraSize = 0;
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(kzSessionListener.save_game_state(state, size, extra, extraSize));
    Saved saved{std::vector<uint8_t>(state, state + size), std::vector<uint8_t>(extra, extra + extraSize)};
    // Both buffers come from the listener and must go back through its free_buffer().
    kzSessionListener.free_buffer(state);
    kzSessionListener.free_buffer(extra);
    return saved;
  }
  // Takes a copy, so the load cannot change the caller's bytes, which the tests compare
  // afterwards. A null list is the form used for a state from another machine.
  static bool LoadNow(Saved saved, bool withIds) {
    return kzSessionListener.load_game_state(saved.state.data(), int(saved.state.size()),
                                             withIds ? saved.ids.data() : nullptr,
                                             withIds ? int(saved.ids.size()) : 0);
  }
  // Moves the generator on by n, so a save that should match an earlier one has to come before it.
  static std::vector<uint32_t> Draws(int n) {
    std::vector<uint32_t> draws;
    for (int i = 0; i < n; ++i) draws.push_back(QJRandom());
    return draws;
  }
};

TEST_F(SavedState, TwoPlayersWithoutManagedInstancesMakeNinetyTwoBytes) {
  multiplayerVars.current_frame = 7;
  GetInputState()->data[1] = 0x08;
  InitRandom(1234);
  RndState random{};
  GetRndState(&random);
  const Saved saved = SaveNow();
  // 8 bytes for the frame, 4 for the room, 4 for the instance count, 4 for the inputs and 72 for
  // the random state.
  ASSERT_EQ(saved.state.size(), 92u);
  Bytes expected;
  expected.u64(7).s32(Current_Room).s32(0).u8(0).u8(0x08).u8(0).u8(0).raw(&random, sizeof random);
  EXPECT_EQ(Difference(saved.state, expected.data), "");
  EXPECT_EQ(saved.ids, (Bytes().s32(0).data));
}

TEST_F(SavedState, ARoundTripLeavesTheNextRandomNumbersAndTheInstances) {
  CInstance* a = Make(kUnit, 10, 20);
  Set(a, "hp", Number(3));
  multiplayerVars.current_frame = 40;
  GetInputState()->data[0] = 0x05;
  InitRandom(99);
  // One draw moves the generator away from its freshly seeded state, so a load that merely seeded
  // it again would be caught.
  QJRandom();
  const Saved saved = SaveNow();
  // Drawn after the save, so the load must bring the generator back by five numbers.
  const std::vector<uint32_t> expected = Draws(5);

  a->i_x = 500;
  Set(a, "hp", Number(0));
  multiplayerVars.current_frame = 45;
  GetInputState()->data[0] = 0;
  ASSERT_TRUE(LoadNow(saved, true));
  // Comes before Draws(), which would change the random state and with it the saved bytes.
  EXPECT_EQ(SaveNow().state, saved.state) << "the reloaded frame saves the same bytes";
  EXPECT_EQ(Draws(5), expected);
  EXPECT_EQ(multiplayerVars.current_frame, 40);
  EXPECT_EQ(GetCurrentRollbackFrame(), 40);
  EXPECT_EQ(GetInputState()->data[0], 0x05);
  // Read through the old pointer: a load with the id list sets the living instance back and does
  // not replace it.
  EXPECT_FLOAT_EQ(a->i_x, 10);
  EXPECT_EQ(Get(a, "hp")->val, 3);
}

TEST_F(SavedState, AStateFromAnotherMachineForAnotherRoomSwitchesRoomFirst) {
  ASSERT_EQ(Current_Room, 0);
  CInstance* here = Make(kUnit, 1, 2);
  const int hereId = here->i_id;
  Bytes state;
  state.u64(12).s32(1);
  {
    // The section of one instance, saved in this room, then sent as from another machine.
    const std::vector<uint8_t> section = Save();
    state.raw(section.data(), section.size());
  }
  state.u8(0).u8(0).u8(0).u8(0);
  RndState random{};
  InitRandom(5);
  GetRndState(&random);
  state.raw(&random, sizeof random);
  InitRandom(6);

  ASSERT_TRUE(kzSessionListener.load_game_state(state.data.data(), int(state.data.size()), nullptr, 0));
  EXPECT_EQ(Current_Room, 1);
  EXPECT_EQ(multiplayerVars.current_frame, 12);
  int units = 0;
  for (CInstance* i = Run_Room->m_Active.first(); i != nullptr; i = i->m_pRoomNext)
    if (i->i_objindex == kUnit) ++units;
  EXPECT_EQ(units, 1) << "the instance of the state, in the new room";
  // Holds when the id is gone, or when the instance with that id stands at the saved x.
  EXPECT_EQ(CInstance::Find(hereId) == nullptr || CInstance::Find(hereId)->i_x == 1, true);
  // The expected numbers come from the random state set directly. The second load, now with room 1
  // already current, must rewind the generator to the same point.
  InitRandom(0);
  SetRndState(&random);
  const std::vector<uint32_t> fromState = Draws(3);
  ASSERT_TRUE(kzSessionListener.load_game_state(state.data.data(), int(state.data.size()), nullptr, 0));
  EXPECT_EQ(Draws(3), fromState);
}

TEST_F(SavedState, ABadStateFromAnotherMachineChangesNothing) {
  Make(kUnit, 3, 4);
  multiplayerVars.current_frame = 30;
  SetCurrentRollbackFrame(30);
  // The reference for the cases: after a refused state the game must still save these same bytes.
  const Saved good = SaveNow();
  const struct {
    const char* name;
    // Gets a copy of the good state, so the cases do not build on each other.
    std::vector<uint8_t> (*edit)(std::vector<uint8_t>);
    const char* line;
  } cases[] = {
      {"a room that does not exist",
       [](std::vector<uint8_t> s) {
         // Byte 8 is the room, after the 8-byte frame. The game has rooms 0 and 1.
         const int32_t room = 7;
         std::memcpy(s.data() + 8, &room, 4);
         return s;
       },
       "room 7 does not exist"},
      {"a negative room",
       [](std::vector<uint8_t> s) {
         // A negative number would slip past a check of the upper bound alone.
         const int32_t room = -3;
         std::memcpy(s.data() + 8, &room, 4);
         return s;
       },
       "room -3 does not exist"},
      {"an instance count past the bytes",
       [](std::vector<uint8_t> s) {
         // Byte 12 is the section's instance count; the bytes after it hold one instance, not
         // 1000.
         const int32_t count = 1000;
         std::memcpy(s.data() + 12, &count, 4);
         return s;
       },
       "Rollback state refused"},
      {"no random state after the section",
       [](std::vector<uint8_t> s) {
         // Cuts into the 72-byte random state and leaves 32 bytes of it, while the section and the
         // inputs before it are whole. The refusal must therefore come before the section is
         // applied.
         s.resize(s.size() - 40);
         return s;
       },
       "Rollback state refused"},
      {"shorter than a header", [](std::vector<uint8_t>) { return std::vector<uint8_t>(10, 0); },
       "the state is too short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case, so a line printed by an earlier one cannot satisfy the check.
    runner_test::ConsoleCapture console;
    std::vector<uint8_t> bad = c.edit(good.state);
    EXPECT_FALSE(kzSessionListener.load_game_state(bad.data(), int(bad.size()), nullptr, 0));
    EXPECT_TRUE(console.Has(c.line)) << console.Text();
    EXPECT_EQ(multiplayerVars.current_frame, 30);
    EXPECT_EQ(GetCurrentRollbackFrame(), 30);
    EXPECT_EQ(Current_Room, 0);
    // Covers the instances, the inputs and the random state in one comparison.
    EXPECT_EQ(SaveNow().state, good.state);
  }
}

TEST_F(SavedState, AnOwnStateWhoseListDoesNotFitLeavesTheFrame) {
  Make(kUnit, 3, 4);
  multiplayerVars.current_frame = 20;
  SetCurrentRollbackFrame(20);
  Saved saved = SaveNow();
  multiplayerVars.current_frame = 25;
  // The frame that has to stay: a load that took over 20 before checking the list would show
  // below.
  SetCurrentRollbackFrame(25);
  saved.ids = Bytes().s32(2).s32(100001).s32(100002).data;  // two ids for a section of one
  runner_test::ConsoleCapture console;
  EXPECT_FALSE(LoadNow(saved, true));
  EXPECT_TRUE(console.Has("Rollback state refused")) << console.Text();
  EXPECT_EQ(multiplayerVars.current_frame, 25);
  EXPECT_EQ(GetCurrentRollbackFrame(), 25);
}

TEST_F(SavedState, TheDumpPrintsThirtyTwoBytesALineBetweenHyphens) {
  const std::string hyphens = "--------------------------\n";
  // 64 bytes are two full rows, followed by an empty line; 70 leave a last row of 6 bytes with no
  // empty line after it.
  for (int size : {64, 70}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> blob(size_t(size), 0xab);
    runner_test::ConsoleCapture console;
    EXPECT_FALSE(kzSessionListener.log_game_state("ignored/state-original.log", blob.data(), size));
    const std::string& text = console.Text();
    ASSERT_EQ(text.rfind(hyphens, 0), 0u);
    std::string row;
    for (int i = 0; i < 32; ++i) row += "ab ";
    const size_t first = text.find(row + "\n");
    ASSERT_NE(first, std::string::npos);
    const std::string ending =
        size == 64 ? row + "\n" + row + "\n\n" + hyphens : "ab ab ab ab ab ab \n" + hyphens;
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
  }
  // The name given to the call is not used: the dump goes to the console and no file is made.
  EXPECT_FALSE(std::ifstream("ignored/state-original.log").good());
}

TEST_F(SavedState, TheSummaryNamesTheFrameTheInstancesTheInputsAndTheRandomState) {
  Make(kUnit, 10, 20);
  multiplayerVars.current_frame = 3;
  GetInputState()->data[0] = 0x21;
  InitRandom(77);
  Saved saved = SaveNow();
  runner_test::ConsoleCapture console;
  kzSessionListener.log_game_state("", saved.state.data(), int(saved.state.size()));
  for (const char* line : {"** state summary **\n", "current frame: 3, current room: 0\n",
                           "number of instances: 1\n", "- obj_unit, x: 10.000000, y: 20.000000\n",
                           "\ninput data:\n21 00 00 00 \n", "random state:\nseed: 77\nindex: 0\nstate: "})
    EXPECT_TRUE(console.Has(line)) << line << "\n" << console.Text();
}

TEST_F(SavedState, CompressionRoundTripsAndGarbageFails) {
  Make(kUnit, 1, 1);
  Saved saved = SaveNow();
  unsigned char* packed = nullptr;
  unsigned packedSize = 0;
  ASSERT_TRUE(kzSessionListener.compress_game_state(saved.state.data(), unsigned(saved.state.size()), packed,
                                                    packedSize));
  unsigned char* unpacked = nullptr;
  unsigned unpackedSize = 0;
  ASSERT_TRUE(kzSessionListener.decompress_game_state(packed, packedSize, unpacked, unpackedSize));
  EXPECT_EQ(std::vector<uint8_t>(unpacked, unpacked + unpackedSize), saved.state);
  kzSessionListener.free_buffer(packed);
  kzSessionListener.free_buffer(unpacked);

  std::vector<uint8_t> garbage(50, 0x5a);
  runner_test::ConsoleCapture console;
  EXPECT_FALSE(kzSessionListener.decompress_game_state(garbage.data(), unsigned(garbage.size()), unpacked,
                                                       unpackedSize));
  // The pointer still held the address freed above, so null here shows that a failure resets it
  // and leaves nothing to free twice.
  EXPECT_EQ(unpacked, nullptr);
  // Empty input is refused in both directions.
  EXPECT_FALSE(kzSessionListener.decompress_game_state(garbage.data(), 0, unpacked, unpackedSize));
  EXPECT_FALSE(kzSessionListener.compress_game_state(garbage.data(), 0, packed, packedSize));
  kzSessionListener.free_buffer(nullptr);
}

}  // namespace
}  // namespace rollback_test
