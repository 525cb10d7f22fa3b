/*
 * Carries error messages from job workers to the main thread, where they are shown as script
 * errors. Report queues a copy of the text, and whichever callback the job ends in,
 * ShowOnMainThread or DropReport, frees that copy.
 */
#include "Files/Runner/ScriptJobErrors.h"

#include <cstdio>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/TextUtils.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Run/JobManager.h"
#include "Files/Runner/Startup.h"

namespace {

void ShowOnMainThread(int64_t userData) {
  char* message = reinterpret_cast<char*>(userData);
  Error_Show_Action(message, false, true);
  delete[] message;
}

// At shutdown the queued reports are dropped, not shown.
void DropReport(int64_t userData) { delete[] reinterpret_cast<char*>(userData); }

}  // namespace

void ScriptJobErrorReport::Report(const char* message) {
  if (message == nullptr) return;
  if (IsMainThread()) {
    Error_Show_Action(message, false, true);
    return;
  }
  if (g_pJobMan != nullptr) {
    // The caller's text need not outlive this call, hence the copy. An accepted job owns it; on a
    // negative result it is freed here and the console gets the message instead.
    char* copy = NewTextCopy(message);
    if (g_pJobMan->AddNewJob(ShowOnMainThread, DropReport, reinterpret_cast<int64_t>(copy), -1, nullptr, 0,
                             true) >= 0)
      return;
    delete[] copy;
  }
  if (rel_csol) rel_csol->Output("%s", message);
}

void ScriptJobErrorReport::DescribeCurrentException(char* out, size_t size) {
  if (out == nullptr || size == 0) return;
  try {
    // Rethrows the exception being handled, so call this only from inside a catch block: with none
    // active the program terminates.
    throw;
  } catch (const QJKZLException& error) {
    std::snprintf(out, size, "%s", error.message());
  } catch (...) {
    JobErrors_DescribeStandard(out, size);
  }
}

ScriptJobErrorReport* ScriptJobErrors() {
  static ScriptJobErrorReport report;
  return &report;
}
