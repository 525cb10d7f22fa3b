/*
 * Makes a known set of vertex buffers, connects the resource owners' counters and checks the
 * report in both of its forms: as members of a struct, and as text on the debug console. Buffers,
 * counters and console pointer are process-wide, so the test starts from a reset and undoes its
 * changes at the end.
 */
#include <gtest/gtest.h>

#include "Files/Base/Console.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Font/FontTable.h"
#include "Files/Function/Misc/ResourceCounts.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/Runner/ResourceCounters.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Surface/Surface.h"
#include "Files/Vertex/BufferVertex.h"
#include "tests/common/RecordingConsole.h"

namespace {

// A missing member or one that is not a 64-bit integer yields -1000, which no count can equal, so
// the comparison fails too and the test goes on without reading a null pointer.
double Member(QJObjectBase* figures, const char* name) {
  const RValue* value = figures->FindValue(name);
  EXPECT_NE(value, nullptr) << name;
  return value != nullptr && value->Kind() == VALUE_INT64 ? double(value->v64) : -1000;
}

TEST(ResourceCounters, TheOwnersCountsReachTheReport) {
  VertexBuffers_Reset();
  AllocBufferVertex(16);
  const int second = AllocBufferVertex(16);
  AllocBufferVertex(16);
  // After the reset the handles run 0, 1, 2, so this frees the last buffer. Two remain and the
  // highest used index drops to 1, which tells the maximum index apart from the number ever
  // allocated.
  FreeBufferVertex(second + 1);
  ResourceCounters_Install();
  QJObjectBase* figures = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  ResourceCounts_Report(figures, true);
  EXPECT_EQ(Member(figures, "vertexBufferCount"), 2);
  EXPECT_EQ(Member(figures, "vertexBufferMaxIndex"), second);
  // Compared with the owner's live count, not a fixed number, because this test does not control
  // how many surfaces, sprites or fonts exist.
  EXPECT_EQ(Member(figures, "surfaceCount"), GR_Surface_Count());
  EXPECT_EQ(Member(figures, "spriteCount"), CountSprites());
  EXPECT_EQ(Member(figures, "fontCount"), CountFonts());
  EXPECT_EQ(Member(figures, "audioEmitterCount"), 0);  // no audio engine here

  RecordingConsole console;
  // The recording console is a local object, so the global pointer must be put back before it goes
  // out of scope.
  tagIConsole* saved = dbg_csol;
  dbg_csol = &console;
  ResourceCounts_Report(figures, false);
  dbg_csol = saved;
  EXPECT_NE(console.text.find("Surfaces: " + std::to_string(GR_Surface_Count()) + "\n"), std::string::npos);
  EXPECT_NE(console.text.find("VertexBuffers : 2 (Max Index 1 Allocated Size"), std::string::npos)
      << console.text;
  // Disconnects each counter, so later reports in this process do not go on using the ones
  // installed here.
  for (int t = 0; t < int(CountedTable::Count); ++t) ResourceCounts_SetCounter(CountedTable(t), nullptr);
  VertexBuffers_Reset();
  QJObjectBase::Free(figures, true);
  CleanUpStructs(1000000);
}

}  // namespace
