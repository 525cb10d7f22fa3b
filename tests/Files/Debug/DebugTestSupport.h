// A small world for the debugger link's tests: the misc game's objects and
// room with real instances, the built-in variables, a global object, and
// data structures and buffers that are freed again. The link's state goes
// back to nothing after every test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Files/Base/GameTimer.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsPriority.h"
#include "Files/DataStructures/DsQueue.h"
#include "Files/DataStructures/DsStack.h"
#include "Files/Debug/DebugCommands.h"
#include "Files/Debug/DebugLink.h"
#include "Files/Debug/DebugRemoteInterface.h"
#include "Files/Debug/DebugValues.h"
#include "Files/Debug/DebugWire.h"
#include "Files/Function/Variables/BuiltInVariableRoutines.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunControl.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"
#include "tests/Files/Function/Common/MiscGameSupport.h"
#include "tests/common/DebuggerClient.h"

namespace debug_test {

// Bytes one encoder wrote.
template <typename Write>
std::vector<uint8_t> Encoded(Write write) {
  // The writer appends to this vector, so the bytes must be returned after write() has run, never
  // before.
  std::vector<uint8_t> bytes;
  DbgWriter out(bytes);
  write(out);
  return bytes;
}

// Each Make helper puts a new object into a free slot of its pool and notes the index in the
// matching vector; TearDown walks those vectors to free what the test made. A test that replaces
// or frees such an object itself must leave its slot holding either a live object or null, because
// whatever pointer is found there is deleted.
class DebugWorld : public misc_game::MiscGame {
 protected:
  void SetUp() override {
    MiscGame::SetUp();
    // Read before the table is built below, so that TearDown can tell a table that was already
    // there from one this fixture made.
    m_tableWasBuilt = builtin_numb > 0;
    INITIALIZE_Variable_BuiltIn();
    InitBuiltInVariableRoutines();
    g_nGlobalVariables = 4;
    g_nInstanceVariables = 4;
    Variable_CreateGlobalObject(nullptr);
    Variable_Global_Init();
    g_DebugVarNamesInst_Max = 0;
    Run_Paused = false;
    Run_Exit = false;
    g_bRoomSpeedSync = true;
  }
  void TearDown() override {
    // The link goes first, so nothing can ask it about the structures while they are being
    // deleted.
    DebugLink_Remove();
    // The object is deleted while its slot still holds the pointer; Empty comes second, since the
    // index is the only way back to the object.
    for (int index : m_lists) {
      delete thelists.items[index];
      thelists.Empty(index);
    }
    for (int index : m_grids) {
      delete Function_Data_Structures::thegrids.items[index];
      Function_Data_Structures::thegrids.Empty(index);
    }
    for (int index : m_stacks) {
      delete Function_Data_Structures::thestacks.items[index];
      Function_Data_Structures::thestacks.Empty(index);
    }
    for (int index : m_queues) {
      delete Function_Data_Structures::thequeues.items[index];
      Function_Data_Structures::thequeues.Empty(index);
    }
    for (int index : m_priorities) {
      delete Function_Data_Structures::theprio.items[index];
      Function_Data_Structures::theprio.Empty(index);
    }
    // Buffers were made by CreateBuffer and not by new, so they go back by index through their own
    // call.
    for (int index : m_buffers) FreeIBuffer(index);
    g_DebugVarNamesInst_Max = 0;
    Run_Paused = false;
    g_bRoomSpeedSync = true;
    g_bWaitForDebuggerConnect = false;
    // OpenLink sets the port to 0; without this a later test would start from that value.
    g_DebuggerServerPort = 6502;
    g_pszDebuggerIP.clear();
    Variable_Global_Forget();
    Variable_Global_ReleaseDeclarations();
    g_nGlobalVariables = 0;
    g_nInstanceVariables = 0;
    // Leaves the built-in table as the test found it: built again if it was there before,
    // finalized if this fixture was the first to build it.
    if (m_tableWasBuilt)
      INITIALIZE_Variable_BuiltIn();
    else
      FINALIZE_Variable_Main();
    MiscGame::TearDown();
  }

  static int Id(const char* name) { return Code_Variable_FindAlloc_Slot_From_Name(nullptr, name); }

  // A list of `count` numbers 0, 1, 2 ...; its index.
  int MakeList(int count) {
    // The slot is filled right after FindFree names it, so no second request for a free slot can
    // come between and be given the same index.
    const int index = thelists.FindFree();
    auto* list = new CDS_List;
    thelists.items[index] = list;
    for (int i = 0; i < count; ++i) {
      RValue value;
      RValue_SetReal(&value, i);
      list->Add(&value);
    }
    m_lists.push_back(index);
    return index;
  }
  // The cells are left as the constructor makes them; a test that needs values in them has to
  // write them itself.
  int MakeGrid(int width, int height) {
    const int index = Function_Data_Structures::thegrids.FindFree();
    Function_Data_Structures::thegrids.items[index] = new CDS_Grid(width, height);
    m_grids.push_back(index);
    return index;
  }
  // A stack, queue and priority queue of the numbers 1, 2, 3 in that order
  // (priorities 10, 20, 30); their indexes.
  int MakeStack() {
    const int index = Function_Data_Structures::thestacks.FindFree();
    auto* stack = new CDS_Stack;
    Function_Data_Structures::thestacks.items[index] = stack;
    // 3 is pushed last, so it is the one on top.
    for (double n : {1.0, 2.0, 3.0}) {
      RValue value;
      RValue_SetReal(&value, n);
      stack->Push(&value);
    }
    m_stacks.push_back(index);
    return index;
  }
  int MakeQueue() {
    const int index = Function_Data_Structures::thequeues.FindFree();
    auto* queue = new CDS_Queue;
    Function_Data_Structures::thequeues.items[index] = queue;
    // 1 goes in first, so it is the one at the head.
    for (double n : {1.0, 2.0, 3.0}) {
      RValue value;
      RValue_SetReal(&value, n);
      queue->Enqueue(&value);
    }
    m_queues.push_back(index);
    return index;
  }
  int MakePriority() {
    const int index = Function_Data_Structures::theprio.FindFree();
    auto* priority = new CDS_Priority;
    Function_Data_Structures::theprio.items[index] = priority;
    for (double n : {1.0, 2.0, 3.0}) {
      RValue value;
      RValue key;
      RValue_SetReal(&value, n);
      // The key rises with the value (2 gets 20), so the smallest value also has the smallest
      // priority.
      RValue_SetReal(&key, n * 10);
      priority->Add(&value, &key);
    }
    m_priorities.push_back(index);
    return index;
  }
  int MakeBuffer(int size) {
    const int index = CreateBuffer(size, eBuffer_Format_Fixed, 1);
    m_buffers.push_back(index);
    return index;
  }

  // The link with a server on an ephemeral loopback port; answers the port.
  int OpenLink() {
    DebugLink_Install();
    // Port 0 lets the system pick a free port, so tests cannot collide on a fixed one. It has to
    // be set before the server starts, and the real number is known only after Init, which is why
    // Port() is asked last.
    g_DebuggerServerPort = 0;
    g_pServer = new DbgServer(true);
    EXPECT_TRUE(g_pServer->Init());
    return g_pServer->Port();
  }

  // A logged-in client whose waits let the server run (the frame tick).
  std::unique_ptr<runner_test::DebuggerClient> Connected() {
    // Client and server share the test's thread: unless the client's waits tick the debugger, it
    // would wait for answers that nobody is producing.
    auto client = std::make_unique<runner_test::DebuggerClient>([] { TickDebugger(); });
    EXPECT_TRUE(client->Connect(OpenLink()));
    EXPECT_TRUE(client->LogIn());
    return client;
  }

  bool m_tableWasBuilt = false;
  std::vector<int> m_lists;
  std::vector<int> m_grids;
  std::vector<int> m_buffers;
  std::vector<int> m_stacks;
  std::vector<int> m_queues;
  std::vector<int> m_priorities;
};

}  // namespace debug_test
