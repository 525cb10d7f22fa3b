// The profiler: where each frame's time goes, as a call tree rebuilt from the
// frame's nested measurements (built-in calls, script code, engine phases).
// Callers bracket their work with Push and Pop only while g_bProfile is set,
// so a frame without profiling costs one flag test per site. The debugger
// switches collection on and drains it with every ping reply; a dump file can
// also be written periodically and at the end of the game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Node kinds, the top 4 bits of a node key.
enum ProfileKind : int {
  PRF_FUNCTION = 0,  // a built-in by registry index
  PRF_SCRIPT = 1,    // a code block by code index
  PRF_ENGINE = 6,    // an engine phase tag
};

enum ProfileTag : int {
  ePRF_HandleCollision,
  ePRF_Collision_Instance,
  ePRF_Compute_BoundingBox,
  ePRF_PreciseCollision,
  ePRF_HandleStep,
  ePRF_HandleInstanceMovement,
  ePRF_PhysicsWorldUpdate,
  ePRF_UpdateActiveLists,
  ePRF_HandleAlarm,
  ePRF_HandleMouse,
  ePRF_HandleOther,
  ePRF_ParticleSystem_UpdateAll,
  ePRF_DrawRoom,
  ePRF_DrawTheRoom,
  ePRF_GraphicsFlush,
  ePRF_SpriteDraw,
  ePRF_SpriteDrawSimple,
  ePRF_SoundTick,
  ePRF_ProcessMessages,
  ePRF_Mainloop_Process,
  ePRF_RoomSpeedSync,
  ePRF_DoAStep,
  ePRF_RoundTrip,
  ePRF_ProfileCode,
  ePRF_TickDebugger,
  ePRF_Start_Frame,
  ePRF_End_Frame,
  ePRF_TagCount
};
const char* Profiler_TagName(int tag);

// Whether the current frame collects: read by every Push/Pop site.
extern bool g_bProfile;
// The time spent inside Push in the previous collected frame, microseconds.
extern int64_t g_ProfileCodeTime;

// What the dump needs to name things; installed by the start-up code.
struct ProfilerNames {
  const char* (*gameName)() = nullptr;
  int (*platformCode)() = nullptr;
  const char* (*codeName)(int codeIndex) = nullptr;          // null: none
  const char* (*functionName)(int registryIndex) = nullptr;  // null: none
};
void Profiler_SetNames(const ProfilerNames* names);
// The platform name for a platform code ("?" for an unknown code).
const char* Profiler_PlatformName(int code);

class CProfiler {
 public:
  struct Node {
    uint32_t key;
    uint64_t calls;
    uint64_t time;
    int32_t firstChild;
    int32_t nextSibling;
    uint32_t frameTime;
    // The child found or made last under this node (-1 none): a loop calls
    // the same thing again and again, so it is tried before the walk.
    int32_t lastHit;
  };

  // Once when the run starts; dumpPath null for no dump (a path without a
  // directory part is placed by the caller). The counts bound the ids of
  // built-ins and scripts.
  void Init(const char* dumpPath, int dumpIntervalSeconds, int functionCount, int scriptCount);
  void Enable(bool on);
  void Pause(bool on);
  void BeginFrame();
  void EndFrame();
  void BeginStep();
  void EndStep();
  // Every Pop closes the innermost Push of the same frame. An id outside its
  // kind's range, another kind, or a Pop without a Push stops the program.
  void Push(int kind, int id);
  void Pop();
  void AddNodeDirect(int kind, int id, int64_t microseconds);
  int FindOrCreateNode(int kind, int id);
  // The profile block of a ping reply, appended little-endian; resets the
  // collection unless a frame is open or nothing was counted.
  void WriteProfileData(std::vector<uint8_t>& out);
  void ResetData();
  // The dump at the end of the game (when initialised with a path).
  void ProfileDump();
  bool DumpProfileData();
  void Clean();

  bool Initialised() const { return m_initialised; }
  bool Enabled() const { return m_enabled; }
  bool FrameOpen() const { return m_frameOpen; }
  const std::vector<Node>& Nodes() const { return m_nodes; }
  int64_t FrameCount() const { return m_frameCount; }
  int64_t Overhead() const { return m_overhead; }

  // Pops in its destructor when it pushed.
  class ScopeBlock {
   public:
    ScopeBlock(CProfiler& profiler, int kind, int id);
    ~ScopeBlock();
    ScopeBlock(const ScopeBlock&) = delete;
    ScopeBlock& operator=(const ScopeBlock&) = delete;

   private:
    CProfiler* m_profiler;
  };

 private:
  // An open measurement: its node (which gives its kind and id) and start.
  struct Open {
    int node;
    int64_t start;
  };
  void Fail(const char* what) const;

  bool m_initialised = false;
  bool m_enabled = false;
  bool m_paused = false;
  bool m_frameOpen = false;
  std::string m_dumpPath;
  bool m_dumpOn = false;
  int m_dumpInterval = 0;
  int64_t m_lastDump = -1;
  int m_functionCount = 0;
  int m_scriptCount = 0;
  std::vector<Node> m_nodes;
  std::vector<Open> m_open;
  int m_current = 0;
  int64_t m_overhead = 0;
  int64_t m_frameCount = 0;
  int64_t m_totalFrame = 0;
  int64_t m_totalStep = 0;
  int64_t m_totalBetween = 0;
  int64_t m_frameStart = 0;
  bool m_haveFrameStart = false;
  int64_t m_stepStart = 0;
  int64_t m_lastStep = 0;
};

extern CProfiler g_Profiler;

// Brackets a scope while g_bProfile is set (one flag test when it is not).
#define PROFILE_SCOPE_JOIN2(a, b) a##b
#define PROFILE_SCOPE_JOIN(a, b) PROFILE_SCOPE_JOIN2(a, b)
#define PROFILE_SCOPE(kind, id) \
  CProfiler::ScopeBlock PROFILE_SCOPE_JOIN(profileScope, __LINE__)(g_Profiler, kind, id)
