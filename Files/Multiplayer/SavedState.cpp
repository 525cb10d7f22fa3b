/*
 * Turns the running game into one block of bytes per frame and back. SaveGameState writes frame,
 * room, instance section, inputs and random state in that order, and LoadGameState must read them
 * in the same order, since the inputs carry no length of their own. Whether an instance id list
 * comes with a state decides how it is loaded: with one it is this machine's own, without one it
 * is checked first and may switch rooms. The compress and log functions work on finished blocks
 * and do not load them into the game.
 */
#include "Files/Multiplayer/SavedState.h"

#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Base/QJRandom.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/NewRoom.h"
#include "Files/GameFlow/RoomTransitions.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/RollbackState.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Multiplayer/DumpDiff.h"
#include "Files/Multiplayer/InputDefinition.h"
#include "Files/Multiplayer/InstanceDeserializer.h"
#include "Files/Multiplayer/InstanceSerializer.h"
#include "Files/Multiplayer/ManagedInstances.h"
#include "Files/Multiplayer/MultiplayerVars.h"
#include "Files/Multiplayer/Players.h"
#include "Files/Multiplayer/SectionCheck.h"
#include "Files/Multiplayer/SectionWire.h"
#include "Files/Multiplayer/Session/Session.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/RoomList.h"

namespace Rollback {

using namespace wire;

// The generator state is written and read as raw bytes of the struct, while the length checks
// count kRndStateBytes. If the two differed, those checks would pass or refuse the wrong sizes.
static_assert(sizeof(RndState) == kRndStateBytes, "the saved random state is 72 bytes");

namespace {

// Returns a non-null array even for no bytes. SaveGameState depends on this: a null id list would
// make LoadGameState treat the machine's own state as one from elsewhere.
unsigned char* CopyToNewArray(const unsigned char* bytes, size_t size) {
  auto* copy = new unsigned char[size > 0 ? size : 1];
  if (size > 0) std::memcpy(copy, bytes, size);
  return copy;
}

// Answers false so that a caller can report and give up in a single return statement.
bool Refuse(const std::string& why) {
  dbg_csol->Output("Rollback state refused: %s\n", why.c_str());
  return false;
}

// A state from another machine, checked before anything changes: its room,
// its section and the input and random state after it.
bool CheckForeignState(const unsigned char* state, int size, int32_t room) {
  const int64_t tail = static_cast<int64_t>(GetInputState()->GetSize()) + kRndStateBytes;
  if (!Room_Exists(room)) return Refuse("room " + std::to_string(room) + " does not exist");
  std::string why;
  int64_t length = 0;
  if (!CheckSection(state + kStateHeadBytes, size - kStateHeadBytes, &why, &length)) return Refuse(why);
  // What follows the head and the section must hold the inputs and the random state. With 16 input
  // bytes the tail is 16 + 72 = 88, so a section of 400 bytes needs a state of at least 12 + 400 +
  // 88 = 500 bytes.
  if (size - kStateHeadBytes - length < tail)
    return Refuse("the state ends before its inputs and random state");
  return true;
}

}  // namespace

bool SaveGameState(unsigned char*& state, int& size, unsigned char*& extra, int& extra_size) {
  // The outputs are cleared first, so a failed save hands the session null pointers and zero
  // sizes.
  state = nullptr;
  size = 0;
  extra = nullptr;
  extra_size = 0;
  IBuffer buffer(128, eBuffer_Format_Grow, 1);
  PutU64(&buffer, static_cast<uint64_t>(multiplayerVars.current_frame));
  PutS32(&buffer, Current_Room);
  const int sectionStart = buffer.Position();
  unsigned char* ids = nullptr;
  int idsLength = 0, count = 0;
  if (!SaveManagedInstances(&buffer, ids, idsLength, count)) {
    FreeInstanceIdList(ids);
    return false;
  }
  // The byte count covers the instance section alone, without the 12 bytes of frame and room
  // before it.
  if (multiplayer != nullptr) {
    multiplayer->stats().state_instance_bytes = buffer.Position() - sectionStart;
    multiplayer->stats().state_instance_count = count;
  }
  InputBuffer* inputs = GetInputState();
  // No length is written with the inputs. The loader takes it from its own GetInputState, so both
  // sides must have set up their input buffers for the same number of players.
  if (inputs->GetSize() > 0) buffer.Write(inputs->GetBuffer(), 1, static_cast<size_t>(inputs->GetSize()));
  RndState random{};
  GetRndState(&random);
  buffer.Write(&random, 1, sizeof random);

  size = buffer.Position();
  state = CopyToNewArray(buffer.Data(), static_cast<size_t>(size));
  // The session frees what it is handed with free_buffer (array delete), so
  // the list is copied out of the memory manager's block.
  extra_size = idsLength;
  extra = CopyToNewArray(ids, static_cast<size_t>(idsLength));
  FreeInstanceIdList(ids);
  return true;
}

bool LoadGameState(unsigned char* state, int size, unsigned char* extra, int extra_size) {
  const int64_t inputBytes = GetInputState()->GetSize();
  // The smallest possible state is the head, a 4-byte instance count of zero, the inputs and the
  // random state. With 16 input bytes that is 12 + 4 + 16 + 72 = 104 bytes.
  if (state == nullptr || size < kStateHeadBytes + 4 + inputBytes + kRndStateBytes)
    return Refuse("the state is too short (" + std::to_string(size) + " bytes)");
  // The buffer reads from this copy, so the session's block is left alone. The copy has to live as
  // long as the buffer does.
  std::vector<unsigned char> copy(state, state + size);
  IBuffer buffer(copy.data(), size, eBuffer_Format_Fixed, 1, false);
  const auto frame = static_cast<int64_t>(GetU64(&buffer));
  const int32_t room = GetS32(&buffer);
  // Has to come before the frame, the room or any instance changes, because the steps below cannot
  // all be undone.
  if (extra == nullptr && !CheckForeignState(copy.data(), size, room)) return false;

  const int64_t previousFrame = multiplayerVars.current_frame;
  multiplayerVars.current_frame = frame;
  SetCurrentRollbackFrame(frame);
  if (extra == nullptr) {
    // Only a state from another machine can move the game to another room. Run_Room is looked at
    // after the switch, so the managed instances cleared are those of the room now running.
    if (room != Current_Room) SwitchRoom(room);
    if (Run_Room != nullptr) Run_Room->ClearManagedInstances();
  }
  if (!LoadManagedInstances(&buffer, extra, extra_size)) {
    // Our own state (the foreign one was checked whole): the instances are
    // untouched, so the frame goes back too.
    multiplayerVars.current_frame = previousFrame;
    SetCurrentRollbackFrame(previousFrame);
    return false;
  }
  // Saved as false on every machine: this machine's player object is its own again.
  RefreshLocalPlayerFlags();
  if (buffer.BytesLeft() < inputBytes + kRndStateBytes) return Refuse("the state ends before its inputs");
  InputBuffer* inputs = GetInputState();
  if (inputBytes > 0) buffer.Read(inputs->GetBuffer(), 1, static_cast<size_t>(inputBytes));
  RndState random{};
  buffer.Read(&random, 1, sizeof random);
  // Restoring the generator makes re-simulated frames draw the same random numbers as the first
  // time.
  SetRndState(&random);
  // A room change still pending here is reported, but the load counts as done.
  if (New_Room != ROOM_CHANGE_NONE) QJAssertFailed("New_Room == -1", __FILE__, __LINE__);
  return true;
}

bool CompressGameState(unsigned char* state, unsigned size, unsigned char*& out, unsigned& out_size) {
  out = nullptr;
  out_size = 0;
  // The buffer takes its length as an int, so a size above 0x7FFFFFFF could not be passed on.
  if (state == nullptr || size == 0 || size > 0x7FFFFFFFu) return false;
  IBuffer buffer(static_cast<int>(size), eBuffer_Format_Fixed, 1);
  buffer.Write(state, 1, size);
  unsigned int length = 0;
  unsigned char* block = buffer.Compress(0, static_cast<int>(size), length);
  if (block == nullptr || length == 0) {
    if (block != nullptr) MemoryManager::Free(block);
    return false;
  }
  // The compressed block belongs to the memory manager, while the session releases with array
  // delete. It is therefore copied and the original freed here.
  out = CopyToNewArray(block, length);
  out_size = length;
  MemoryManager::Free(block);
  return true;
}

bool DecompressGameState(unsigned char* data, unsigned size, unsigned char*& out, unsigned& out_size) {
  out = nullptr;
  out_size = 0;
  if (data == nullptr || size == 0 || size > 0x7FFFFFFFu) return false;
  IBuffer buffer(static_cast<int>(size), eBuffer_Format_Fixed, 1);
  buffer.Write(data, 1, size);
  // Writing left the position at the end of the data; it goes back to the start before
  // decompressing.
  buffer.Seek(eBuffer_Start, 0);
  unsigned int length = 0;
  unsigned char* block = buffer.Decompress(length);
  if (block == nullptr || length == 0) {
    if (block != nullptr) MemoryManager::Free(block);
    return false;
  }
  out = CopyToNewArray(block, length);
  out_size = length;
  MemoryManager::Free(block);
  return true;
}

// Prints the readable summary, then every byte in hex. The answer is always false.
bool LogGameState(const char*, unsigned char* state, int size) {
  dbg_csol->Output("--------------------------\n");
  LogGameStateSummary(state, size);
  dbg_csol->Output("\n");
  for (int i = 0; i < size; ++i) {
    dbg_csol->Output("%02x ", state[i]);
    // Breaks the line after 32 bytes: at i = 31, 63 and so on.
    if (i % 32 == 31) dbg_csol->Output("\n");
  }
  dbg_csol->Output("\n--------------------------\n");
  return false;
}

bool LogGameStateDiff(unsigned char* a, int a_size, unsigned char* b, int b_size) {
  DumpDiff diff;
  diff.Show(a, a_size, b, b_size);
  return true;
}

void LogInstanceInfo(CInstance* instance) {
  dbg_csol->Output("- %s, x: %4f, y: %4f\n", Object_Name(instance->i_objindex),
                   static_cast<double>(instance->i_x), static_cast<double>(instance->i_y));
}

// Reads the state in the order SaveGameState wrote it and prints each part. A block too short for
// the head prints nothing, and one that ends after the instances prints only those.
void LogGameStateSummary(unsigned char* state, int size) {
  if (state == nullptr || size < kStateHeadBytes) return;
  std::vector<unsigned char> copy(state, state + size);
  IBuffer buffer(copy.data(), size, eBuffer_Format_Fixed, 1, false);
  const auto frame = static_cast<int64_t>(GetU64(&buffer));
  const int32_t room = GetS32(&buffer);
  dbg_csol->Output("** state summary **\n");
  dbg_csol->Output("current frame: %d, current room: %d\n", static_cast<int>(frame), room);
  dbg_csol->Output("size: %d bytes\n\n", size);
  std::vector<CInstance*> instances;
  if (!DeserializeInstances(&buffer, instances)) return;
  dbg_csol->Output("number of instances: %d\n", static_cast<int>(instances.size()));
  for (CInstance* instance : instances) LogInstanceInfo(instance);
  dbg_csol->Output("\n");
  // The instances were made just for this listing, so they are deleted once printed.
  for (CInstance* instance : instances) delete instance;

  const int inputBytes = GetInputState()->GetSize();
  if (buffer.BytesLeft() < static_cast<int64_t>(inputBytes) + kRndStateBytes) return;
  std::vector<unsigned char> inputs(static_cast<size_t>(inputBytes));
  if (inputBytes > 0) buffer.Read(inputs.data(), 1, inputs.size());
  dbg_csol->Output("\ninput data:\n");
  for (unsigned char byte : inputs) dbg_csol->Output("%02x ", byte);
  dbg_csol->Output("\n");
  RndState random{};
  buffer.Read(&random, 1, sizeof random);
  dbg_csol->Output("random state:\n");
  dbg_csol->Output("seed: %d\n", static_cast<int>(random.seed));
  dbg_csol->Output("index: %d\n", static_cast<int>(random.index));
  dbg_csol->Output("state: ");
  for (uint32_t word : random.state) dbg_csol->Output("%04x ", word);
  dbg_csol->Output("\n");
}

}  // namespace Rollback
