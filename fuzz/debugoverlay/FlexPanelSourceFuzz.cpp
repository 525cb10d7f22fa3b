// Text typed into the flex-panel window's source: parsed with json-c and
// applied to the window's root node, refused texts giving a message. The
// tree that results is laid out; every node is freed after each input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Files/Base/Console.h"
#include "Files/DebugOverlay/FlexPanelWindow.h"
#include "Files/UILayer/KZYoga.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_fInhibitDefaultOutput = true;
  EnsureTestObjectContainer();
  const std::string text(reinterpret_cast<const char*>(data), size);
  YGNodeRef root = FLEXPANEL_Create_Node(nullptr);
  std::string error;
  FlexPanel_ConvertSource(root, text.c_str(), &error);
  YGNodeCalculateLayout(root, 1920, 1080, YGDirectionLTR);
  FLEXPANEL_Reset();
  SweepUnreachableForTest();
  return 0;
}
