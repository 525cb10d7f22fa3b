// debug_event: commands chosen by their leading characters, the switches
// they flip, the resource figures, the instance dump, the OpenGL check and
// the tag every command leaves for the debugger link.
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/DebugCollectors.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Code/Collector.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Code/VM.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Function/Misc/ResourceCounts.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "tests/Files/Function/Common/MiscGameSupport.h"
#include "tests/common/RecordingConsole.h"
#include "tests/common/opengl/RecordingGL.h"

namespace misc_game {
namespace {

// Fixture that runs debug_event with a recording console in place of the real one and an empty tag
// queue. The command writes to global switches, tables and counters, so TearDown has to undo all
// that a test may have touched.
class DebugEvent : public MiscGame {
 protected:
  void SetUp() override {
    MiscGame::SetUp();
    m_saved = dbg_csol;
    dbg_csol = &m_console;
    Debug_FreeTags();
  }
  void TearDown() override {
    // The results are released first, while the state set up by MiscGame still exists.
    for (RValue& value : m_results) FREE_RValue(&value);
    dbg_csol = m_saved;
    Debug_FreeTags();
    g_fVMDebug = g_fJSIgnoreBadRefs = g_OutputDebugOutput = false;
    g_TargetMultithreadedGC = true;
    for (int t = 0; t < int(CountedTable::Count); ++t) ResourceCounts_SetCounter(CountedTable(t), nullptr);
    DataStructures_Reset();
    BufferTable_Reset();
    MiscGame::TearDown();
  }
  // The result struct, kept until the test ends.
  QJObjectBase* Run(std::vector<RValue> arguments) {
    // Storing the value keeps its struct available to the caller. The returned pointer is to the
    // struct itself, so it stays good when a later Run makes the vector grow.
    m_results.push_back(CallAs("debug_event", nullptr, nullptr, std::move(arguments)));
    EXPECT_EQ(m_results.back().Kind(), VALUE_OBJECT);
    return m_results.back().pObj;
  }
  static int Members(const QJObjectBase* figures) {
    // A struct may have no variable map at all, which counts as no members.
    return figures->m_qjvarsMap != nullptr ? figures->m_qjvarsMap->count() : 0;
  }
  static double Member(QJObjectBase* figures, const char* name) {
    const RValue* value = figures->FindValue(name);
    EXPECT_NE(value, nullptr) << name;
    // -1 is a real figure, used for an empty table or an unmeasured amount, so a missing member
    // returns a number no test expects.
    if (value == nullptr) return -1000;
    EXPECT_EQ(value->Kind(), VALUE_INT64) << name;
    return double(value->v64);
  }

  RecordingConsole m_console;
  tagIConsole* m_saved = nullptr;
  std::vector<RValue> m_results;
};

TEST_F(DebugEvent, CommandsAreChosenByTheirLeadingCharacters) {
  struct Case {
    const char* command;
    bool* flag;
    bool expected;
  } cases[] = {
      {"VMTraceOn", &g_fVMDebug, true},
      {"VMTraceOff", &g_fVMDebug, false},
      {"VMBadRefsIgnore", &g_fJSIgnoreBadRefs, true},
      {"VMBadRefsCrash", &g_fJSIgnoreBadRefs, false},
      {"MultithreadGCOff", &g_TargetMultithreadedGC, false},
      {"MultithreadGCOn", &g_TargetMultithreadedGC, true},
      {"OutputDebugOnce more", &g_OutputDebugOutput, true},  // any text that begins with a name
      {"OutputDebugOff", &g_OutputDebugOutput, false},
  };
  // Each flag is first set to the opposite of the expected value, so a command that did nothing
  // would fail even where the default already matches.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    *c.flag = !c.expected;
    EXPECT_EQ(Members(Run({Text(c.command)})), 0);
    EXPECT_EQ(*c.flag, c.expected);
  }
}

TEST_F(DebugEvent, ATextShorterThanACommandsNameChoosesNothing) {
  // "Dump" is two characters short of choosing DumpMemory.
  QJObjectBase* nothing = Run({Text("Dump")});
  EXPECT_EQ(Members(nothing), 0);
  EXPECT_EQ(std::string(nothing->m_class), "Object");
  EXPECT_EQ(Members(Run({Text("GetUsed")})), 0);
  EXPECT_EQ(m_console.text, "");
}

TEST_F(DebugEvent, EveryCommandIsTaggedUnlessTheGameIsADebugBuild) {
  Run({Text("NoSuchCommand")});
  Run({Text("GetUsedMem")});
  g_DebugBuild = 1;
  Run({Text("VMTraceOn")});
  // An unknown command is queued like a known one. The third command ran with g_DebugBuild set and
  // left no tag.
  ASSERT_EQ(DebugTags_Queued().size(), 2u);
  EXPECT_EQ(DebugTags_Queued()[0].text, "NoSuchCommand");
  EXPECT_EQ(DebugTags_Queued()[1].text, "GetUsedMem");
  EXPECT_EQ(DebugTags_Queued()[1].kind, 1);
}

TEST_F(DebugEvent, UsedMemoryIsNotMeasured) {
  QJObjectBase* figures = Run({Text("GetUsedMem")});
  EXPECT_EQ(Member(figures, "usedMem"), -1);
  EXPECT_EQ(Members(figures), 1);
}

TEST_F(DebugEvent, NoCommandGivesAnEmptyStructAndNoTag) {
  EXPECT_EQ(Members(Run({})), 0);
  EXPECT_TRUE(DebugTags_Queued().empty());
}

TEST_F(DebugEvent, InstancesAreListedInTheRoomsOrder) {
  Make(kChild);
  CInstance* orphan = Make(kLoner);
  Make(kGrand);
  // An instance whose object does not exist is still listed and keeps its number; only the name is
  // left blank.
  orphan->i_objindex = 42;  // no such object
  Run({Text("DumpInstances")});
  EXPECT_EQ(m_console.text,
            "Instance 0 of type obj_child\nInstance 1 of unknown type \nInstance 2 of type obj_grand\n");
  // The index is made valid again, so the silence that follows comes from there being no current
  // room.
  orphan->i_objindex = kLoner;
  m_console.text.clear();
  Run_Room = nullptr;
  Run({Text("DumpInstances")});
  EXPECT_EQ(m_console.text, "");
}

// A counter returns the number in use and fills in the highest index and the allocated size
// through its references. The three results differ so that a mix-up would show.
int CountThreeSprites(int& maxIndex, int& allocatedSize) {
  maxIndex = 7;
  allocatedSize = 8;
  return 3;
}

TEST_F(DebugEvent, ResourceCountsGivesEveryFigureAndPrintsThemUnlessSilent) {
  DataStructures_Init();  // queues are destroyed through the routines it installs
  const int first = CreateDsMap(0);
  CreateDsMap(0);
  // The first map had index 0 and the second has 1. Destroying the first leaves a count of 1 with
  // a maximum index of 1, which shows that the maximum is not derived from the count.
  DestroyDsMap(first);
  DsQueueCreate();
  CreateBuffer(16, eBuffer_Format_Grow, 1);
  Make(kLoner);
  Make(kLoner);
  ResourceCounts_SetCounter(CountedTable::Sprites, CountThreeSprites);
  ResourceCounts_SetCounter(CountedTable::AudioEmitters, CountThreeSprites);

  // The second argument asks for silence: the figures are returned but nothing is printed.
  QJObjectBase* figures = Run({Text("ResourceCounts"), BoolValue(1)});
  EXPECT_EQ(m_console.text, "");
  const std::vector<std::string> tables = {"list",         "map",          "queue",      "grid",
                                           "priority",     "stack",        "mpGrid",     "buffer",
                                           "vertexBuffer", "audioEmitter", "partSystem", "partType"};
  for (const std::string& table : tables) {
    // Member checks that each name, such as mapMaxIndex, exists and is a 64-bit integer, so the
    // lookups in these loops are tests in themselves.
    SCOPED_TRACE(table);
    for (const char* suffix : {"Count", "MaxIndex", "ArrayAllocatedSize"})
      Member(figures, (table + suffix).c_str());
  }
  for (const char* single : {"surfaceCount", "partEmitterCount", "timeSourceCount", "spriteCount",
                             "pathCount", "fontCount", "roomCount", "timelineCount", "instanceCount"})
    Member(figures, single);
  // Twelve tables with three figures each and nine single counts make 45, so an extra member would
  // fail too.
  EXPECT_EQ(Members(figures), int(tables.size() * 3 + 9));
  EXPECT_EQ(Member(figures, "mapCount"), 1);
  EXPECT_EQ(Member(figures, "mapMaxIndex"), 1);
  EXPECT_EQ(Member(figures, "queueCount"), 1);
  EXPECT_EQ(Member(figures, "listMaxIndex"), -1);
  EXPECT_EQ(Member(figures, "bufferCount"), 1);
  EXPECT_EQ(Member(figures, "vertexBufferMaxIndex"), -1);
  EXPECT_EQ(Member(figures, "spriteCount"), 3);
  EXPECT_EQ(Member(figures, "instanceCount"), 2);

  Run({Text("ResourceCounts")});
  const std::string printed = m_console.text;
  // Some entries stop before the allocated size or the newline, which leaves sizes that depend on
  // a table's growth unchecked.
  const char* lines[] = {"Resource Counts\n",
                         "DS Lists: 0 (Max Index -1 Allocated Size 0)\n",
                         "DS Maps: 1 (Max Index 1 Allocated Size ",
                         "DS Queues: 1 (Max Index 0 Allocated Size ",
                         "DS Grids: 0 (Max Index -1 Allocated Size 0)\n",
                         "DS Priority: 0 ",
                         "DS Stacks: 0 ",
                         "MPGrids : 0 (Max Index -1 Allocated Size ",
                         "Buffers : 1 (Max Index 0 Allocated Size 32)\n",
                         "VertexBuffers : 0 (Max Index -1 Allocated Size 0)\n",
                         "Audio Emitters : 3 (Max Index 7 Allocated Size 8)\n",
                         "Particle Systems : 0 (Max Index -1 Allocated Size 0)\n",
                         "Particle Types : 0 (Max Index -1 Allocated Size 0)\n",
                         "Surfaces: 0\n",
                         "Particle Emitters: 0\n",
                         "Time Sources: 0\n",
                         "Sprites: 3\n",
                         "Paths: 0\n",
                         "Fonts: 0\n",
                         "Rooms: 0\n",
                         "Timelines: 0\n",
                         "Instances: 2\n"};
  // Each search starts just after the beginning of the previous match, so the lines must appear in
  // this order, though other text may stand between them.
  size_t at = 0;
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const size_t found = printed.find(line, at);
    ASSERT_NE(found, std::string::npos) << printed;
    at = found + 1;
  }
  // The last line is 13 characters long including its newline, so this holds only if nothing is
  // printed after it.
  EXPECT_EQ(printed.rfind("Instances: 2\n"), printed.size() - 13);
}

// Removes the recording OpenGL functions and the initialised flag before the ordinary teardown, so
// later tests do not find a context that is not there.
class DebugEventOpenGL : public DebugEvent {
 protected:
  void TearDown() override {
    g_GL = GLFunctions{};
    g_GraphicsInitialised = false;
    DebugEvent::TearDown();
  }
};

TEST_F(DebugEventOpenGL, GlErrorIsReadOnlyWhenAContextExists) {
  RecordingGL_Install();
  RecordingGL().pendingError = 0x0502;
  Run({Text("CheckGLError")});
  EXPECT_EQ(m_console.text, "");
  EXPECT_EQ(RecordingGL().pendingError, 0x0502u);  // not read without a context
  g_GraphicsInitialised = true;
  Run({Text("CheckGLError now")});
  // The line repeats the whole command text, including what follows the command's name, so a
  // caller can label the place of the check. Reading the error also clears it, which is why the
  // next check prints nothing.
  EXPECT_EQ(m_console.text, "OpenGL Error Check: CheckGLError now: 0x0502\n");
  m_console.text.clear();
  Run({Text("CheckGLError")});  // no error left
  EXPECT_EQ(m_console.text, "");
}

}  // namespace
}  // namespace misc_game
