/*
 * Fills the report fields of a reply from the profiler and the text collectors. Sending output or
 * an error also consumes it, so the next reply does not repeat the text.
 */
#include "Files/Debug/DebugReports.h"

#include <string>

#include "Files/Base/DebugCollectors.h"
#include "Files/Base/Profiler.h"

void DebugProfiler_Enable(bool on) { g_Profiler.Enable(on); }
void DebugProfiler_Pause(bool on) { g_Profiler.Pause(on); }

void Debug_WriteProfileData(DbgWriter& out) {
  std::vector<uint8_t> block;
  g_Profiler.WriteProfileData(block);
  out.Bytes(block.data(), block.size());
}

void Debug_WriteOutput(DbgWriter& out) {
  WriteString(out, Debug_PendingOutput());
  Debug_ClearOutput();
}

void Debug_WriteErrorMessage(DbgWriter& out) { WriteString(out, Debug_TakeErrorMessage()); }
