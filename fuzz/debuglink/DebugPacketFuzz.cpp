// Hands fuzzed debugger requests to the link's dispatch against a small
// world: a list, a grid, a map-free buffer and a struct. Whatever a request
// claims, replies read only inside it and name only live objects.
//
// Input: bytes 0-3 = command (little-endian); the rest is the payload after
// the 16-byte head.
//
// Watches (10, also inside a batch, 19) run the debugger's code, which may
// loop for ever as game code may: such requests holding any byte that could
// be a branch word's opcode byte are left out (debug_expression fuzzes the
// watches themselves).
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Code/VM.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Debug/DebugCommands.h"
#include "Files/Debug/DebugLink.h"
#include "Files/MainLoop/RunControl.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Networking/Sockets/qjSocket.h"

namespace {

struct World {
  World() {
    g_fInhibitDefaultOutput = true;
    const int list = thelists.FindFree();
    thelists.items[list] = new CDS_List;
    for (int i = 0; i < 60; ++i) {
      RValue value;
      RValue_SetReal(&value, i);
      thelists.items[list]->Add(&value);
    }
    const int grid = Function_Data_Structures::thegrids.FindFree();
    Function_Data_Structures::thegrids.items[grid] = new CDS_Grid(21, 20);
    CreateBuffer(3000, eBuffer_Format_Fixed, 1);
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends) != 0) std::abort();
    int big = 4 << 20;
    setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    socket.sock = ends[0];
  }
  void Drain() {
    char scratch[65536];
    while (read(ends[1], scratch, sizeof scratch) > 0) {
    }
  }
  int ends[2];
  qjSocket socket{eSocketType_tcp};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  if (size < 4) return 0;
  uint32_t command = 0;
  std::memcpy(&command, data, 4);
  if (command == 10 || command == 19) {
    for (size_t i = 4; i < size; ++i) {
      const uint8_t opcode = data[i] & 0x1F;
      if (opcode >= 22 && opcode <= 24) return 0;
    }
  }
  std::vector<uint8_t> packet(16 + size - 4);
  const uint32_t magic = 0xBE11C0DE;
  const uint32_t head = 44;
  const uint32_t length = static_cast<uint32_t>(packet.size());
  std::memcpy(packet.data(), &magic, 4);
  std::memcpy(packet.data() + 4, &head, 4);
  std::memcpy(packet.data() + 8, &length, 4);
  std::memcpy(packet.data() + 12, data, 4);
  std::memcpy(packet.data() + 16, data + 4, size - 4);
  std::vector<uint8_t> reply;
  DbgSocket socket{&world.socket, reply};
  ProcessDebugPacket(socket, packet.data(), static_cast<int>(packet.size()));
  world.Drain();
  // A data reply's length word is its size.
  if (reply.size() >= 8) {
    uint32_t total = 0;
    std::memcpy(&total, reply.data() + 4, 4);
    if (total != reply.size()) std::abort();
  }
  Run_Paused = false;
  g_bKillDebugServer = false;
  g_DebugStepType = -1;
  return 0;
}
