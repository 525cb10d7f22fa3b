/*
 * Checks that a running game can be saved to a buffer or file and put back, and that a refused
 * save or load changes nothing. Most tests save, alter the score or the actor's position, load,
 * and compare. A load has two stages: Command_LoadGame only queues it, and Check_LoadGameState,
 * called directly or by way of a step, carries it out. Bad data is therefore accepted by the first
 * and refused by the second.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/RefStringRecord.h"
#include "Files/Code/ScriptError.h"
#include "Files/GameFlow/GameRun.h"
#include "Files/GameFlow/GameSave.h"
#include "Files/GameFlow/RoomCommands.h"
#include "Files/IO/LoadSave.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Room/RoomList.h"
#include "Files/Step/Step.h"
#include "Files/Step/StepHooks.h"
#include "tests/Files/GameFlow/GameFlowTestSupport.h"
#include "tests/common/ConsoleCapture.h"

namespace {

using gamedata::RoomSpec;
using gameflow_test::InstanceLayer;
using gameflow_test::kActor;
using gameflow_test::kKeeper;
using gameflow_test::Placed;

constexpr int kActorId = 100002;

// The fourth letter of the name picks the layer id, so "rm_a" gets 10 and "rm_b" gets 11. Names
// need at least four characters, and rooms of one game need different letters there.
RoomSpec Room(const char* name, std::vector<gamedata::RoomInstanceSpec> instances, bool persistent = false) {
  RoomSpec room;
  room.name = name;
  room.persistent = persistent;
  std::vector<int32_t> ids;
  // The ids are gathered before the instances are moved into the room, which leaves the parameter
  // unusable.
  for (const auto& placed : instances) ids.push_back(placed.id);
  room.instances = std::move(instances);
  room.creationOrder = ids;
  room.layers = {InstanceLayer("Instances", 10 + int(name[3] - 'a'), 0, ids)};
  return room;
}

// What a load must put back or leave alone.
struct Snapshot {
  // Compared by address: after a refused load the current room must be the very same object, not
  // an equal one.
  CRoom* room;
  int32_t score;
  float actorX;
  int instances;

  static Snapshot Take() {
    CInstance* actor = CInstance::Find(kActorId);
    // -1 stands for a missing actor. It cannot be mistaken for the positions used here, such as 20
    // from Placed, 8 or 33.
    return {Run_Room, Score, actor != nullptr ? actor->i_x : -1.0f, Instance_MapCount()};
  }
  void ExpectSame(const Snapshot& other) const {
    EXPECT_EQ(room, other.room);
    EXPECT_EQ(score, other.score);
    EXPECT_EQ(actorX, other.actorX);
    EXPECT_EQ(instances, other.instances);
  }
};

// Each test starts in rm_a, a persistent room with a keeper and an actor, while rm_b is empty and
// has not been entered. The base SetUp must come first, since Load and StartGame rely on the
// globals it sets.
class GameSaveTest : public gameflow_test::GameFlowTest {
 protected:
  void SetUp() override {
    GameFlowTest::SetUp();
    Load({Room("rm_a", {Placed(100001, kKeeper), Placed(kActorId, kActor)}, true), Room("rm_b", {})});
    StartGame(false);
    // Drops the lines from starting the game, so a test sees only what it caused itself.
    TakeTrace();
    Score = 0;
    m_buffer = CreateBuffer(256, eBuffer_Format_Grow, 1);
  }
  void TearDown() override {
    // The save state and the buffers go before the base class takes the game down.
    GameSave_Reset();
    BufferTable_Reset();
    GameFlowTest::TearDown();
  }

  // Saves the running game and answers the bytes written.
  std::vector<uint8_t> Save() {
    IBuffer* buffer = GetIBuffer(m_buffer);
    // Starting at 0 makes the final position equal to the length of the save, and lets a second
    // call overwrite the first save instead of adding to it.
    buffer->Seek(eBuffer_Start, 0);
    EXPECT_TRUE(Command_SaveGame(m_buffer));
    return std::vector<uint8_t>(buffer->Data(), buffer->Data() + buffer->Position());
  }
  // Queues a load from these bytes and carries it out as the next step does.
  bool LoadFrom(const std::vector<uint8_t>& bytes) {
    const int index = AllocateIBuffer(nullptr, 0, false, eBuffer_Format_Grow, 1);
    IBuffer* buffer = GetIBuffer(index);
    for (uint8_t byte : bytes) buffer->WriteScalar(eBuffer_U8, BufferScalar::Integer(byte));
    // Queuing succeeds even for empty or damaged bytes; the verdict comes from Check_LoadGameState
    // below. The buffer is freed only after that call.
    EXPECT_TRUE(Command_LoadGame(index));
    const bool loaded = Check_LoadGameState();
    FreeIBuffer(index);
    return loaded;
  }

  int m_buffer = -1;
};

// Every value is changed between save and load, 7 to 1 and 33 to 5, so a load that did nothing
// would fail the checks.
TEST_F(GameSaveTest, LoadPutsBackTheSavedStateWithoutEvents) {
  CInstance::Find(kActorId)->i_x = 33.0f;
  Score = 7;
  New_Room = 1;  // a change asked for in the saving step happens after the load
  const Snapshot saved = Snapshot::Take();
  const std::vector<uint8_t> bytes = Save();
  New_Room = ROOM_CHANGE_NONE;
  Score = 1;
  CInstance::Find(kActorId)->i_x = 5.0f;

  ASSERT_TRUE(LoadFrom(bytes));
  EXPECT_EQ(Get_SaveGameVersion(), kSaveGameVersion);
  EXPECT_EQ(Score, 7);
  ASSERT_NE(CInstance::Find(kActorId), nullptr);
  EXPECT_EQ(CInstance::Find(kActorId)->i_x, 33.0f);
  EXPECT_EQ(Instance_MapCount(), saved.instances);
  // Compared with the list entry and not with the saved pointer, since a successful load may build
  // the room anew.
  EXPECT_EQ(Run_Room, Run_Room_List[0]);
  EXPECT_EQ(New_Room, 1);
  ASSERT_NE(Score_Caption, nullptr);  // a caption that was none comes back empty
  EXPECT_STREQ(Score_Caption->get(), "");
  EXPECT_TRUE(TakeTrace().empty());
  // The loaded state saves to the same length (run-time flags of the
  // instances may differ).
  EXPECT_EQ(Save().size(), bytes.size());
}

TEST_F(GameSaveTest, StepsAfterALoadTraceWhatTheStepsAfterTheSaveTraced) {
  const std::vector<uint8_t> bytes = Save();
  for (int step = 0; step < 2; ++step) DoAStep();
  const std::vector<std::string> afterSave = TakeTrace();
  // Two empty traces would also be equal, so the comparison at the end needs this check to mean
  // anything.
  ASSERT_FALSE(afterSave.empty());
  const int index = AllocateIBuffer(nullptr, 0, false, eBuffer_Format_Grow, 1);
  GetIBuffer(index)->WriteArray(eBuffer_U8, bytes.data(), int(bytes.size()));
  // The trace was emptied by the take above, so what follows holds just the two steps after the
  // load.
  ASSERT_TRUE(Command_LoadGame(index));
  for (int step = 0; step < 2; ++step) DoAStep();  // the first step loads before anything runs
  EXPECT_EQ(TakeTrace(), afterSave);
}

// The save is made in rm_b while rm_a, being persistent, is kept in the background. After the load
// rm_a must be there again and its actor present on entry.
TEST_F(GameSaveTest, PersistentRoomNotCurrentIsRestoredAndEnteredWithoutCreation) {
  New_Room = 1;
  ApplyRoomChange();
  ASSERT_EQ(Current_Room, 1);
  const std::vector<uint8_t> bytes = Save();
  TakeTrace();
  ASSERT_TRUE(LoadFrom(bytes));
  ASSERT_NE(Run_Room_List[0], nullptr);
  EXPECT_EQ(Run_Room, Run_Room_List[1]);
  New_Room = 0;
  ApplyRoomChange();
  ASSERT_NE(CInstance::Find(kActorId), nullptr);
  // The search for "create" also catches "precreate" lines, so one test covers both events.
  for (const std::string& line : TakeTrace()) EXPECT_EQ(line.find("create"), std::string::npos) << line;
}

// The container's third field, after the version tag and the game id.
constexpr size_t kCurrentRoomAt = 8;

// Takes the bytes by value, so the caller's good save stays intact. They must hold at least 12
// bytes, as the four from offset 8 are overwritten.
std::vector<uint8_t> WithCurrentRoom(std::vector<uint8_t> bytes, int32_t room) {
  std::memcpy(bytes.data() + kCurrentRoomAt, &room, sizeof room);
  return bytes;
}

TEST_F(GameSaveTest, RefusedSaveLeavesTheGameAsItWasAndSaysWhy) {
  const std::vector<uint8_t> bytes = Save();
  // Both values differ from those in the save, 0 and 20, so a load that applied part of its data
  // before refusing would show up.
  Score = 3;
  CInstance::Find(kActorId)->i_x = 8.0f;
  const Snapshot before = Snapshot::Take();

  std::vector<uint8_t> otherTag = bytes;
  // Only the low byte of the tag changes. The next one stays 3, so the version reads 3 * 256 + 85
  // = 853.
  otherTag[0] = 0x55;  // 853
  constexpr const char* kDamaged = "WARNING: Game load failed, save data damaged or truncated\n";
  struct Case {
    std::string what;
    std::vector<uint8_t> bytes;
    std::string line;
  };
  // Room 1 was never entered, so the save holds no room there.
  std::vector<Case> cases = {{"tag 853", otherTag, "WARNING: Game load failed, save version 853\n"},
                             {"empty", {}, kDamaged}};
  // One room that exists but is not in the save, one index past the two rooms, and one negative
  // index.
  for (int32_t room : {1, 7, -5}) {
    cases.push_back(
        {"room " + std::to_string(room), WithCurrentRoom(bytes, room),
         "WARNING: Game load failed, current room " + std::to_string(room) + " is not in the save\n"});
  }
  // Cuts right after the version tag, a little further in, halfway, and one byte short of the end.
  // The casts give the list a single element type.
  for (size_t cut : {size_t(4), size_t(40), bytes.size() / 2, bytes.size() - 1}) {
    cases.push_back({"cut", std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut)), kDamaged});
  }
  // The cases run one after another on the same game, so each also shows that the refusal before
  // it left nothing behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + " at " + std::to_string(c.bytes.size()));
    // A fresh capture for each case, so the text must be exactly that one warning.
    runner_test::ConsoleCapture console;
    EXPECT_FALSE(LoadFrom(c.bytes));
    EXPECT_EQ(console.Text(), c.line);
    Snapshot::Take().ExpectSame(before);
    EXPECT_NE(CInstance::Find(kActorId), nullptr);
  }
  EXPECT_TRUE(TakeTrace().empty());
}

TEST_F(GameSaveTest, ALoadRefusedInAStepIsReportedAndAGoodOneIsNot) {
  const std::vector<uint8_t> bytes = Save();
  const int index = AllocateIBuffer(nullptr, 0, false, eBuffer_Format_Grow, 1);
  IBuffer* buffer = GetIBuffer(index);
  buffer->WriteArray(eBuffer_U8, bytes.data(), int(bytes.size() / 2));
  {
    runner_test::ConsoleCapture console;
    ASSERT_TRUE(Command_LoadGame(index));
    DoAStep();
    EXPECT_EQ(console.Text(), "WARNING: Game load failed, save data damaged or truncated\n");
  }
  // Back to the start, so the full save overwrites the half one in the same buffer. That the next
  // command is accepted also shows that the refused load has left the queue.
  buffer->Seek(eBuffer_Start, 0);
  buffer->WriteArray(eBuffer_U8, bytes.data(), int(bytes.size()));
  {
    runner_test::ConsoleCapture console;
    ASSERT_TRUE(Command_LoadGame(index));
    DoAStep();
    EXPECT_EQ(console.Text().find("WARNING"), std::string::npos) << console.Text();
  }
  FreeIBuffer(index);
}

// A save fits if start plus length stays within the size, unless the buffer can grow. A wrapping
// buffer does not let the save run round: size + 4 from position 5 is one byte short and refused,
// size + 5 fits exactly.
TEST_F(GameSaveTest, ASaveThatDoesNotFitIsRefusedAndTouchesNothing) {
  const std::vector<uint8_t> plain = Save();
  const int size = int(plain.size());
  struct Case {
    eBuffer_Format type;
    int size;
    int start;
    bool fits;
  };
  const Case cases[] = {
      {eBuffer_Format_Fixed, 64, 0, false},       {eBuffer_Format_Wrap, 64, 0, false},
      {eBuffer_Format_Fixed, 64, 5, false},       {eBuffer_Format_Wrap, size + 4, 5, false},
      {eBuffer_Format_Fixed, size - 1, 0, false}, {eBuffer_Format_Fixed, size, 0, true},
      {eBuffer_Format_Wrap, size + 5, 5, true},   {eBuffer_Format_Grow, 16, 3, true},
      {eBuffer_Format_Fast, size + 16, 0, false},  // bytes only: no typed field fits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(int(c.type)) + " size " + std::to_string(c.size) + " at " +
                 std::to_string(c.start));
    const int index = CreateBuffer(c.size, c.type, 1);
    IBuffer* buffer = GetIBuffer(index);
    std::vector<uint8_t> pattern(size_t(c.size));
    // Gives 1, 8, 15 and so on. Neighbouring bytes differ, so a stray write is very likely to show
    // in the comparison.
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint8_t(i * 7 + 1);
    buffer->WriteArray(eBuffer_U8, pattern.data(), c.size);
    buffer->Seek(eBuffer_Start, c.start);
    // Taken after the pattern has been written and the position moved, so it is the state a
    // refused save must leave.
    const int used = buffer->UsedSize();
    EXPECT_EQ(Command_SaveGame(index), c.fits);
    if (c.fits) {
      const int end = c.start + size;  // a wrapping buffer filled to its end may stand at 0
      // Both sides are reduced by the size, so a full buffer passes whether it stands at its end
      // or at 0: from 5 in size + 5 bytes, both sides give 0.
      EXPECT_EQ(buffer->Position() % buffer->Size(), end % buffer->Size());
      // The content does not depend on where it is written, so each save that fits must equal the
      // plain one.
      EXPECT_EQ(std::vector<uint8_t>(buffer->Data() + c.start, buffer->Data() + c.start + size), plain);
    } else {
      EXPECT_EQ(buffer->Position(), c.start);
      EXPECT_EQ(buffer->UsedSize(), used);
      EXPECT_EQ(std::vector<uint8_t>(buffer->Data(), buffer->Data() + c.size), pattern);
    }
    FreeIBuffer(index);
  }
}

TEST_F(GameSaveTest, SaveWritesAtThePositionAndLoadReadsFromTheStart) {
  const std::vector<uint8_t> plain = Save();
  IBuffer* buffer = GetIBuffer(m_buffer);
  buffer->Seek(eBuffer_Start, 0);
  buffer->WriteScalar(eBuffer_U8, BufferScalar::Integer(9));
  // The position is 1 after the single byte, so the save begins there and the 9 in front of it
  // survives.
  ASSERT_TRUE(Command_SaveGame(m_buffer));
  EXPECT_EQ(buffer->Data()[0], 9);
  EXPECT_EQ(std::memcmp(buffer->Data() + 1, plain.data(), plain.size()), 0);
  // A save at the start, then the position left at the end: the load starts at 0.
  buffer->Seek(eBuffer_Start, 0);
  ASSERT_TRUE(Command_SaveGame(m_buffer));
  // A value the save does not hold, so reading 0 afterwards proves that the load took place.
  Score = 99;
  ASSERT_TRUE(Command_LoadGame(m_buffer));
  EXPECT_TRUE(Check_LoadGameState());
  EXPECT_EQ(Score, 0);  // what the last save held
}

TEST_F(GameSaveTest, RoomWithAPhysicsWorldRefusesTheSaveBeforeAnyByte) {
  Run_Room_List[0]->m_physicsWorld = true;
  IBuffer* buffer = GetIBuffer(m_buffer);
  // The refusal also raises a script error, which is silenced for this one call and then checked
  // through Code_Error_Occured.
  g_fSuppressErrors = true;
  EXPECT_FALSE(Command_SaveGame(m_buffer));
  g_fSuppressErrors = false;
  EXPECT_TRUE(Code_Error_Occured);
  EXPECT_EQ(buffer->Position(), 0);
  EXPECT_EQ(buffer->UsedSize(), 0);
  // The test set only the flag and made no world, so it is cleared before TearDown frees the room.
  Run_Room_List[0]->m_physicsWorld = false;
}

TEST_F(GameSaveTest, QueueHoldsOneLoad) {
  const std::vector<uint8_t> bytes = Save();
  const int first = AllocateIBuffer(nullptr, 0, false, eBuffer_Format_Grow, 1);
  const int second = m_buffer;
  // A single byte cannot be loaded, so if the first request had won, the check below would answer
  // false.
  GetIBuffer(first)->WriteScalar(eBuffer_U8, BufferScalar::Integer(1));  // not a save
  {
    // Of two buffer loads the later is loaded.
    Score = 50;
    ASSERT_TRUE(Command_LoadGame(first));
    ASSERT_TRUE(Command_LoadGame(second));
    EXPECT_TRUE(Check_LoadGameState());
    EXPECT_EQ(Score, 0);
    EXPECT_FALSE(Check_LoadGameState());  // nothing left queued
  }
  {
    runner_test::ConsoleCapture console;
    EXPECT_FALSE(Command_LoadGame(77));
    EXPECT_TRUE(console.Has("WARNING: No buffer available for 77\n"));
    // The cast selects the overload that takes a file name.
    EXPECT_FALSE(Command_LoadGame(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(console.Has("WARNING: Game load failed, null filename passed\n"));
    EXPECT_FALSE(Command_LoadGame("no_such_save.dat"));
    EXPECT_TRUE(console.Has("WARNING: Game load failed, no_such_save.dat not found\n"));
  }
  FreeIBuffer(first);
}

TEST_F(GameSaveTest, FileLoadsKeepTheFirstAndRefuseBufferLoads) {
  char folder[] = "/tmp/gamesaveXXXXXX";
  // mkdtemp writes the final name over the X characters, so the path has to be a writable array.
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::filesystem::path root = folder;
  std::filesystem::create_directories(root / "bundle");
  std::filesystem::create_directories(root / "save");
  LoadSave::SetBundleDirectory((root / "bundle").string());
  LoadSave::SetSaveDirectory((root / "save").string());
  // Each file carries its own score, 5 or 6, which later tells which one was loaded.
  Score = 5;
  ASSERT_TRUE(Command_SaveGame("first.sav"));
  Score = 6;
  ASSERT_TRUE(Command_SaveGame("second.sav"));
  Score = 0;
  {
    runner_test::ConsoleCapture console;
    // A file load after a buffer load replaces it.
    ASSERT_TRUE(Command_LoadGame(m_buffer));
    ASSERT_TRUE(Command_LoadGame("first.sav"));
    EXPECT_FALSE(Command_LoadGame("second.sav"));
    EXPECT_FALSE(Command_LoadGame(m_buffer));
    EXPECT_EQ(console.Text(),
              "WARNING: Load game being ignored due to load game already queued\n"
              "WARNING: Load game being ignored due to load game already queued\n");
  }
  // m_buffer was never written in this test and could not have been loaded, so success means the
  // file took its place. A score of 5 means the second file did not replace the first.
  EXPECT_TRUE(Check_LoadGameState());
  EXPECT_EQ(Score, 5);
  int highest = 0, capacity = 0;
  // The one buffer left is the fixture's own m_buffer.
  EXPECT_EQ(CountBuffers(highest, capacity), 1) << "the file's buffer is freed after the load";
  // The frame loop's load-game room change reads the name it was given.
  Load_GameName = "second.sav";
  New_Room = ROOM_CHANGE_LOAD_GAME;
  // The room change only queues the load; the hook called below carries it out, without running
  // the rest of a step.
  ApplyRoomChange();
  ASSERT_NE(Step_Hooks().checkLoadGame, nullptr);
  Step_Hooks().checkLoadGame();  // the next step's first phase
  EXPECT_EQ(Score, 6);
  // The directories are reset before the folder they point to is deleted.
  LoadSave::Reset();
  std::filesystem::remove_all(folder);
}

}  // namespace
