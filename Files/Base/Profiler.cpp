/*
 * Turns nested measurements into a call tree, sent to the debugger as a binary block or dumped as
 * text sorted by time. BeginFrame sets g_bProfile when collection is enabled and not paused; Push
 * then moves m_current down to a child node, and Pop adds the elapsed time there and moves back
 * up. The cost of Push gathers in m_overhead, which step, frame and node times leave out. Init
 * must come first, as it creates the root node, and each Push needs its Pop within the same frame,
 * because BeginFrame empties the stack.
 */
#include "Files/Base/Profiler.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "Files/Base/Console.h"
#include "Platform/TimingInline.h"

bool g_bProfile = false;
int64_t g_ProfileCodeTime = 0;
CProfiler g_Profiler;

namespace {

// Indexed by ProfileTag, so the order must follow the enum: ePRF_DoAStep is 21 and finds
// "DoAStep". A name left out would shift the later ones and leave a null at the end.
constexpr const char* kTagNames[ePRF_TagCount] = {"HandleCollision",
                                                  "Collision_Instance",
                                                  "Compute_BoundingBox",
                                                  "PreciseCollision",
                                                  "HandleStep",
                                                  "HandleInstanceMovement",
                                                  "PhysicsWorldUpdate",
                                                  "UpdateActiveLists",
                                                  "HandleAlarm",
                                                  "HandleMouse",
                                                  "HandleOther",
                                                  "ParticleSystem_UpdateAll",
                                                  "DrawRoom",
                                                  "DrawTheRoom",
                                                  "GraphicsFlush",
                                                  "SpriteDraw",
                                                  "SpriteDrawSimple",
                                                  "SoundTick",
                                                  "ProcessMessages",
                                                  "Mainloop_Process",
                                                  "RoomSpeedSync",
                                                  "DoAStep",
                                                  "RoundTrip",
                                                  "ProfileCode",
                                                  "TickDebugger",
                                                  "Start_Frame",
                                                  "End_Frame"};

constexpr const char* kPlatformNames[] = {"Win32",   "MacOSX", "PSP",          "iOS",        "Android",
                                          "Symbian", "Linux",  "WindowsPhone", "Tizen",      "Windows8Native",
                                          "WiiU",    "3DS",    "PSVita",       "BB10",       "PS4",
                                          "XboxOne", "PS3",    "Xbox360",      "Windows UWP"};

constexpr size_t kFirstNodeRoom = 128;
constexpr size_t kOpenRoomStep = 10;
constexpr int kDumpLineMax = 1021;

ProfilerNames g_names;

// Packs the kind into the top 4 bits and the id into the low 28, so one compare matches both:
// engine tag 21 becomes 0x60000015.
uint32_t Key(int kind, int id) { return (uint32_t(kind) << 28) | (uint32_t(id) & 0x0FFFFFFFu); }

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
void PutS32(std::vector<uint8_t>& out, int32_t value) { PutU32(out, uint32_t(value)); }
void PutF32(std::vector<uint8_t>& out, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(out, bits);
}

__attribute__((format(printf, 2, 3))) void DumpLine(FILE* file, const char* format, ...) {
  char line[kDumpLineMax + 1];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  std::fputs(line, file);
  std::fputc('\n', file);
}

std::string EntryName(uint32_t key, int functionCount, int scriptCount) {
  const int kind = int(key >> 28);
  const int id = int(key & 0x0FFFFFFFu);
  const char* name = nullptr;
  if (kind == PRF_SCRIPT) {
    if (id < scriptCount && g_names.codeName) name = g_names.codeName(id);
  } else if (kind == PRF_ENGINE) {
    if (id < ePRF_TagCount) return std::string("[") + kTagNames[id] + "]";
  } else if (kind == PRF_FUNCTION) {
    if (id < functionCount && g_names.functionName) name = g_names.functionName(id);
  }
  return name != nullptr ? name : "<?>";
}

}  // namespace

const char* Profiler_TagName(int tag) { return tag >= 0 && tag < ePRF_TagCount ? kTagNames[tag] : "<?>"; }

const char* Profiler_PlatformName(int code) {
  const int count = int(sizeof kPlatformNames / sizeof kPlatformNames[0]);
  return code >= 0 && code < count ? kPlatformNames[code] : "?";
}

void Profiler_SetNames(const ProfilerNames* names) { g_names = names != nullptr ? *names : ProfilerNames{}; }

// Does not return. Push and Pop carry on below their checks as if those held, and Pop would
// otherwise read the back of an empty stack.
void CProfiler::Fail(const char* what) const {
  // A broken bracket would corrupt every later measurement: stop here.
  dbg_csol->Output("Profiler: %s\n", what);
  std::fprintf(stderr, "Profiler: %s\n", what);
  std::abort();
}

void CProfiler::Init(const char* dumpPath, int dumpIntervalSeconds, int functionCount, int scriptCount) {
  m_initialised = true;
  m_enabled = false;
  m_paused = false;
  m_frameOpen = false;
  m_dumpOn = dumpPath != nullptr;
  m_dumpPath = dumpPath != nullptr ? dumpPath : "";
  m_dumpInterval = dumpIntervalSeconds;
  m_lastDump = -1;
  m_functionCount = functionCount;
  m_scriptCount = scriptCount;
  m_open.clear();
  m_open.reserve(kOpenRoomStep);
  m_nodes.clear();
  m_nodes.reserve(kFirstNodeRoom);
  ResetData();
  m_haveFrameStart = false;
  m_frameStart = 0;
  m_stepStart = 0;
  m_lastStep = 0;
  m_overhead = 0;
  g_bProfile = false;
}

// Switching off takes hold at once, while switching on waits for the next BeginFrame, so no frame
// is collected from its middle.
void CProfiler::Enable(bool on) {
  m_enabled = on;
  if (!on) g_bProfile = false;
}

void CProfiler::Pause(bool on) {
  m_paused = on;
  if (on) g_bProfile = false;
}

void CProfiler::BeginFrame() {
  if (!m_initialised || !m_enabled || m_paused) {
    g_bProfile = false;
    // Forgets the last start, so time spent disabled or paused is not added to m_totalBetween when
    // collection resumes.
    m_haveFrameStart = false;
    return;
  }
  g_bProfile = true;
  m_frameOpen = true;
  g_ProfileCodeTime = m_overhead;
  m_overhead = 0;
  // Measurements left open when collection stopped in mid-frame are dropped here without being
  // counted.
  m_open.clear();
  m_current = 0;
  const int64_t now = Timing_Time();
  // Adds start to start, so it covers the previous frame and the gap after it; the first frame
  // after a break adds nothing.
  if (m_haveFrameStart) m_totalBetween += now - m_frameStart;
  m_frameStart = now;
  m_haveFrameStart = true;
}

void CProfiler::BeginStep() {
  if (!m_initialised) return;
  // With m_overhead taken off here and its later value in EndStep, what came before the step
  // cancels out and only Push time spent during it is left out, the Push below included.
  m_stepStart = Timing_Time() - m_overhead;
  m_lastStep = 0;
  Push(PRF_ENGINE, ePRF_DoAStep);
}

void CProfiler::EndStep() {
  if (!m_initialised) return;
  Pop();
  m_lastStep = Timing_Time() - (m_overhead + m_stepStart);
  m_totalStep += m_lastStep;
}

// Looks for the key among the children of m_current and appends a new last child if there is none.
// The walk is linear in the number of siblings, and m_current itself does not move.
int CProfiler::FindOrCreateNode(int kind, int id) {
  const uint32_t key = Key(kind, id);
  Node* nodes = m_nodes.data();
  const int hit = nodes[m_current].lastHit;
  if (hit >= 0 && nodes[hit].key == key) return hit;
  int last = -1;
  for (int child = nodes[m_current].firstChild; child >= 0; child = nodes[child].nextSibling) {
    if (nodes[child].key == key) {
      nodes[m_current].lastHit = child;
      return child;
    }
    last = child;
  }
  if (m_nodes.size() + 1 >= m_nodes.capacity()) m_nodes.reserve(m_nodes.capacity() * 2);
  const int index = int(m_nodes.size());
  m_nodes.push_back(Node{key, 0, 0, -1, -1, 0, -1});
  // Growing may have moved the nodes, so from here on they are reached by index and not through
  // the pointer taken above.
  Node& parent = m_nodes[size_t(m_current)];
  if (last < 0) {
    parent.firstChild = index;
  } else {
    m_nodes[size_t(last)].nextSibling = index;
  }
  parent.lastHit = index;
  return index;
}

void CProfiler::Push(int kind, int id) {
  if (!m_initialised) return;
  const int64_t t0 = Timing_TimeInline();
  const bool inRange =
      id >= 0 && ((kind == PRF_FUNCTION && id < m_functionCount) ||
                  (kind == PRF_SCRIPT && id < m_scriptCount) || (kind == PRF_ENGINE && id < ePRF_TagCount));
  if (!inRange) [[unlikely]]
    Fail("Push with an id outside its kind's range");
  // The repeated call under the same parent is answered here, without the
  // walk (FindOrCreateNode checks the same hint first for its other callers).
  const Node* nodes = m_nodes.data();
  const int hit = nodes[m_current].lastHit;
  const int node = hit >= 0 && nodes[hit].key == Key(kind, id) ? hit : FindOrCreateNode(kind, id);
  m_current = node;
  if (m_open.size() == m_open.capacity()) [[unlikely]]
    m_open.reserve(m_open.capacity() + kOpenRoomStep);
  Open& entry = m_open.emplace_back(Open{node, 0});
  const int64_t t1 = Timing_TimeInline();
  m_overhead += t1 - t0;
  // Stored with the overhead so far taken off, so that Pop can leave out later Pushes. With t1 =
  // 1000 and an overhead of 10, start is 990; if a nested Push costs 5 and Pop reads 1100, elapsed
  // is 1100 - (990 + 15) = 95.
  entry.start = t1 - m_overhead;
}

void CProfiler::Pop() {
  if (!m_initialised) return;
  const int64_t now = Timing_TimeInline();
  if (m_open.empty()) Fail("pNode != NULL");
  const Open entry = m_open.back();
  m_open.pop_back();
  const int64_t elapsed = now - (entry.start + m_overhead);
  Node& node = m_nodes[size_t(entry.node)];
  node.calls += 1;
  node.time += uint64_t(elapsed);
  node.frameTime += uint32_t(elapsed);
  m_current = m_open.empty() ? 0 : m_open.back().node;
}

// Books time the caller measured itself under the current node. No measurement is opened and
// m_current stays put, so no Pop is due.
void CProfiler::AddNodeDirect(int kind, int id, int64_t microseconds) {
  if (!m_initialised || !g_bProfile) return;
  Node& node = m_nodes[size_t(FindOrCreateNode(kind, id))];
  node.calls += 1;
  node.time += uint64_t(microseconds);
  node.frameTime += uint32_t(microseconds);
}

void CProfiler::EndFrame() {
  // Cleared even when the frame was not collected, because WriteProfileData holds its data back
  // while this is set.
  m_frameOpen = false;
  if (!m_initialised || !g_bProfile) return;
  m_frameCount += 1;
  const int64_t now = Timing_Time();
  m_totalFrame += now - (m_frameStart + m_overhead);
  if (!m_dumpOn || m_dumpInterval <= 0) return;
  // The first collected frame only starts the clock, so the first periodic dump comes after a full
  // interval.
  if (m_lastDump < 0) {
    m_lastDump = now;
  } else if (now - m_lastDump > int64_t(m_dumpInterval) * 1000000) {
    DumpProfileData();
    m_lastDump = now;
  }
}

void CProfiler::ResetData() {
  m_frameCount = 0;
  m_totalFrame = 0;
  m_totalStep = 0;
  m_totalBetween = 0;
  m_open.clear();
  m_nodes.clear();
  // Index 0 is the root. Its key equals that of function 0, but lookups compare only children, so
  // the two are not confused.
  m_nodes.push_back(Node{0, 0, 0, -1, -1, 0, -1});
  m_current = 0;
}

void CProfiler::WriteProfileData(std::vector<uint8_t>& out) {
  if (!m_initialised || m_frameOpen || m_frameCount == 0) {
    PutS32(out, 0);
    return;
  }
  PutS32(out, int32_t(m_frameCount));
  PutF32(out, float(double(m_totalFrame) / 1000.0));
  PutF32(out, float(double(m_totalStep) / 1000.0));
  PutF32(out, float(double(m_totalBetween) / 1000.0));
  PutS32(out, int32_t(m_nodes.size()));
  // With the root alone, the count of 1 goes out and neither node records nor the closing zero
  // follow it.
  if (m_nodes.size() >= 2) {
    for (const Node& node : m_nodes) {
      // The kind moves from the top bits to multiples of 100000: engine tag 21 is sent as 600021.
      PutU32(out, (node.key & 0x0FFFFFFFu) + (node.key >> 28) * 100000u);
      PutU32(out, uint32_t(node.calls));
      PutU32(out, uint32_t(node.time));
      PutS32(out, node.firstChild);
      PutS32(out, node.nextSibling);
    }
    PutU32(out, 0);
  }
  ResetData();
}

bool CProfiler::DumpProfileData() {
  FILE* file = std::fopen(m_dumpPath.c_str(), "w");
  dbg_csol->Output("Dumping profile data to %s\n", m_dumpPath.c_str());
  if (file == nullptr) {
    dbg_csol->Output("...FAILED to open file\n");
    return false;
  }
  struct Merged {
    uint32_t key;
    uint64_t calls;
    uint64_t time;
  };
  std::map<uint32_t, Merged> byKey;
  // Starts at 1 to pass over the root. A call reached through different parents has a node under
  // each, and these add up to a single line here.
  for (size_t i = 1; i < m_nodes.size(); ++i) {
    Merged& merged = byKey.try_emplace(m_nodes[i].key, Merged{m_nodes[i].key, 0, 0}).first->second;
    merged.calls += m_nodes[i].calls;
    merged.time += m_nodes[i].time;
  }
  std::vector<Merged> entries;
  entries.reserve(byKey.size());
  for (const auto& [key, merged] : byKey) entries.push_back(merged);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Merged& a, const Merged& b) { return a.time > b.time; });

  // A game that never collected dumps zeros rather than NaN averages.
  const double frames = m_frameCount > 0 ? double(m_frameCount) : 1.0;
  const double frameMs = double(m_totalFrame) / 1000.0;
  const double stepMs = double(m_totalStep) / 1000.0;
  DumpLine(file, "%s (%s)\n", g_names.gameName && g_names.gameName() ? g_names.gameName() : "",
           Profiler_PlatformName(g_names.platformCode ? g_names.platformCode() : -1));
  DumpLine(file, "%-30s %d", "Frame Count:", int(m_frameCount));
  DumpLine(file, "%-30s %d", "Frame total ms:", int(frameMs));
  DumpLine(file, "%-30s %.2f", "Average frame time(ms):", frameMs / frames);
  DumpLine(file, "%-30s %.2f", "Average step time(ms):", stepMs / frames);
  DumpLine(file, "%s", "");
  DumpLine(file, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
  for (const Merged& entry : entries) {
    const std::string name = EntryName(entry.key, m_functionCount, m_scriptCount);
    DumpLine(file, "%-50s %-12.3f %-12.3f %.3f", name.c_str(), double(entry.time) / frames * 0.001,
             entry.calls > 0 ? double(entry.time) / double(entry.calls) * 0.001 : 0.0,
             double(entry.calls) / frames);
  }
  std::fclose(file);
  return true;
}

void CProfiler::ProfileDump() {
  // Does not look at the interval, so a run with an interval of 0 still gets this dump. It has to
  // come before Clean, which drops the path.
  if (m_initialised && m_dumpOn) DumpProfileData();
}

// Removes even the root node. With m_initialised cleared, Push and Pop return before touching the
// empty tree until Init runs again.
void CProfiler::Clean() {
  if (!m_initialised) return;
  m_initialised = false;
  m_enabled = false;
  g_bProfile = false;
  m_nodes = {};
  m_open = {};
  m_dumpPath.clear();
  m_dumpOn = false;
}

CProfiler::ScopeBlock::ScopeBlock(CProfiler& profiler, int kind, int id) : m_profiler(nullptr) {
  if (!g_bProfile) return;
  profiler.Push(kind, id);
  m_profiler = &profiler;
}

// If collection stopped inside the block, its Push stays open until BeginFrame clears it. A block
// must not span a BeginFrame that collects, or this Pop meets a stack without its entry.
CProfiler::ScopeBlock::~ScopeBlock() {
  if (m_profiler != nullptr && g_bProfile) m_profiler->Pop();
}
