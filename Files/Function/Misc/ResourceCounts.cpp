/*
 * Collects usage figures for the runtime's tables into a struct and optionally prints them. Some
 * counters are linked functions called directly; the rest go through g_counters, whose entries the
 * owners replace with ResourceCounts_SetCounter. ResourceCounts_Report drives a FigureWriter,
 * which keeps the struct and console forms of a figure together. Counters are read at report time,
 * so an owner must install its own before the report for its figures to show.
 */
#include "Files/Function/Misc/ResourceCounts.h"

#include <string>

#include "Files/Base/Console.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Instance/Room.h"
#include "Files/Motion/MotionGrid.h"
#include "Files/Path/PathMain.h"
#include "Files/Room/RoomList.h"
#include "Files/TimeLine/TimeLineTable.h"
#include "Files/TimeSource/TimeSources.h"

namespace {

// Writes both outputs as well as the count, so an uninstalled table reports -1 and 0 instead of
// leftovers.
int CountNothing(int& maxIndex, int& allocatedSize) {
  maxIndex = -1;
  allocatedSize = 0;
  return 0;
}

// One entry for each enumerator before Count. An enumerator added without an entry here would
// leave a null pointer that the report then calls.
ResourceCounter g_counters[int(CountedTable::Count)] = {
    CountNothing, CountNothing, CountNothing, CountNothing,
    CountNothing, CountNothing, CountNothing, CountNothing,
};

// Adapts a counter that takes pointers to the reference form that ResourceCounter requires.
int CountMpGrids(int& maxIndex, int& allocatedSize) { return CountMpGridEntries(&maxIndex, &allocatedSize); }

int CountBufferTable(int& maxIndex, int& allocatedSize) { return CountBuffers(maxIndex, allocatedSize); }

// For tables reported by count alone; the index and size are dropped.
int CountInstalled(CountedTable table) {
  int maxIndex = -1, allocatedSize = 0;
  return g_counters[int(table)](maxIndex, allocatedSize);
}

class FigureWriter {
 public:
  FigureWriter(QJObjectBase* figures, bool silent) : m_figures(figures), m_silent(silent) {}

  // Not affected by m_silent: the struct receives its figures even when nothing is printed.
  void Add(const char* name, int value) {
    m_figures->Add(name, static_cast<long long>(value), MEMBER_DEFAULT);
  }

  // Three members named prefix + "Count", "MaxIndex", "ArrayAllocatedSize"
  // and the line "<label>: count (Max Index m Allocated Size s)".
  void Table(const char* prefix, const char* label, ResourceCounter counter) {
    // The empty-table values stand if a counter leaves an output alone. The prefix "list" with 3
    // used entries yields listCount = 3, listMaxIndex and listArrayAllocatedSize.
    int maxIndex = -1, allocatedSize = 0;
    const int count = counter(maxIndex, allocatedSize);
    const std::string name(prefix);
    Add((name + "Count").c_str(), count);
    Add((name + "MaxIndex").c_str(), maxIndex);
    Add((name + "ArrayAllocatedSize").c_str(), allocatedSize);
    if (!m_silent)
      dbg_csol->Output("%s: %d (Max Index %d Allocated Size %d)\n", label, count, maxIndex, allocatedSize);
  }
  void Table(const char* prefix, const char* label, CountedTable table) {
    Table(prefix, label, g_counters[int(table)]);
  }

  void Line(const char* label, int value) {
    if (!m_silent) dbg_csol->Output("%s: %d\n", label, value);
  }

 private:
  QJObjectBase* m_figures;
  bool m_silent;
};

}  // namespace

// Null is replaced, never stored, so callers of g_counters need no check. The table must be a real
// one; Count itself lies past the end of the array.
void ResourceCounts_SetCounter(CountedTable table, ResourceCounter counter) {
  g_counters[int(table)] = counter != nullptr ? counter : CountNothing;
}

// The figures struct must exist even for a silent report, since members are added to it either
// way.
void ResourceCounts_Report(QJObjectBase* figures, bool silent) {
  if (!silent) dbg_csol->Output("Resource Counts\n");
  FigureWriter out(figures, silent);
  out.Table("list", "DS Lists", CountDsListEntries);
  out.Table("map", "DS Maps", CountDsMapEntries);
  out.Table("queue", "DS Queues", CountDsQueueEntries);
  out.Table("grid", "DS Grids", CountDsGridEntries);
  out.Table("priority", "DS Priority", CountDsPrioEntries);
  out.Table("stack", "DS Stacks", CountDsStackEntries);
  out.Table("mpGrid", "MPGrids ", CountMpGrids);
  out.Table("buffer", "Buffers ", CountBufferTable);
  out.Table("vertexBuffer", "VertexBuffers ", CountedTable::VertexBuffers);
  // The member is added here but its console line comes further down, so struct order and printed
  // order differ.
  const int surfaces = CountInstalled(CountedTable::Surfaces);
  out.Add("surfaceCount", surfaces);
  out.Table("audioEmitter", "Audio Emitters ", CountedTable::AudioEmitters);
  out.Table("partSystem", "Particle Systems ", CountedTable::ParticleSystems);
  const int particleEmitters = CountInstalled(CountedTable::ParticleEmitters);
  out.Add("partEmitterCount", particleEmitters);
  out.Table("partType", "Particle Types ", CountedTable::ParticleTypes);
  const int timeSources = CountTimeSources();
  const int sprites = CountInstalled(CountedTable::Sprites);
  const int paths = CountPaths();
  const int fonts = CountInstalled(CountedTable::Fonts);
  const int rooms = CountRooms();
  const int timelines = TimeLine_Number();
  out.Add("timeSourceCount", timeSources);
  out.Add("spriteCount", sprites);
  out.Add("pathCount", paths);
  out.Add("fontCount", fonts);
  out.Add("roomCount", rooms);
  out.Add("timelineCount", timelines);
  out.Line("Surfaces", surfaces);
  out.Line("Particle Emitters", particleEmitters);
  out.Line("Time Sources", timeSources);
  out.Line("Sprites", sprites);
  out.Line("Paths", paths);
  out.Line("Fonts", fonts);
  out.Line("Rooms", rooms);
  out.Line("Timelines", timelines);
  // With no current room, instanceCount is left out of the struct altogether rather than set to 0.
  if (Run_Room != nullptr) {
    const int instances = Run_Room->m_Active.count();
    out.Add("instanceCount", instances);
    out.Line("Instances", instances);
  }
}
